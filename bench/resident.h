// The resident memory of the benchmark's own process, for the benchmarks
// that show it stays flat over a long run.
#pragma once

#include <fstream>
#include <string>

inline long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
