// Tests: a folder of the test's own under /tmp, short whatever folder the
// checkout lives in (a Unix socket's path, folder and name, must fit in the
// 108 bytes of its address), removed with what it holds.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace brevant::testing {

class ShortFolder {
 public:
  explicit ShortFolder(const std::string& stem = "brevant") {
    std::string name = "/tmp/" + stem + ".XXXXXX";
    if (::mkdtemp(name.data())) path_ = name;
  }
  ~ShortFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ShortFolder(const ShortFolder&) = delete;
  ShortFolder& operator=(const ShortFolder&) = delete;
  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace brevant::testing
