// A member of a zip file (a workbook's part), as unzip prints it.
#pragma once

#include <cstdio>
#include <string>

namespace brevant::xkernel {

inline std::string unzip(const std::string& zip, const std::string& member) {
  std::string cmd = "unzip -p '" + zip + "' '" + member + "' 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace brevant::xkernel
