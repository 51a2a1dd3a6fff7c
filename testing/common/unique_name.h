// Names for what a test makes (files, folders, databases): 64 random bits,
// so no other case of this run or any other can meet them, even where
// process ids wrap around.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace brevant::testing {

// 16 lower-case hex digits, new at every call.
inline std::string unique_suffix() {
  static thread_local std::random_device source;
  std::uint64_t v = (static_cast<std::uint64_t>(source()) << 32) ^ source();
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// A new path `name_<suffix>` in the run's folder for what tests make
// (BREVANT_TEST_TMP, else the system's temporary folder), made if missing.
inline std::filesystem::path scratch_path(const std::string& name) {
  const char* tmp = std::getenv("BREVANT_TEST_TMP");
  std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  return dir / (name + "_" + unique_suffix());
}

}  // namespace brevant::testing
