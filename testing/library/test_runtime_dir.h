// Tests: a runtime folder of the test process's own, so the temporary files
// of one test process are never cleaned by another running beside it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/common/unique_name.h"

namespace brevant::xkernel {

class PrivateRuntimeDir {
 public:
  PrivateRuntimeDir() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    had_ = old != nullptr;
    if (old) saved_ = old;
    dir_ = std::filesystem::temp_directory_path() / ("brevant-rt-" + brevant::testing::unique_suffix());
    std::filesystem::create_directories(dir_);
    ::chmod(dir_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  ~PrivateRuntimeDir() {
    if (had_) ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
  PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;
  // The folder the library's temporary files go to.
  std::string temp_dir() const { return (dir_ / "brevant").string() + "/"; }

 private:
  std::filesystem::path dir_;
  std::string saved_;
  bool had_ = false;
};

}  // namespace brevant::xkernel
