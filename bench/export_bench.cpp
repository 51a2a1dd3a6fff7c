// Exports of a 100,000-row result cursor to a workbook (the full layout with
// totals and filter) and to tab-delimited text: time per export, and the
// peak resident memory the export adds over the filled cursor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/export.h"
#include "library/resultdef.h"

namespace {

using namespace brevant;
using namespace brevant::xkernel;

// Size of the shared cursor; fill also compares against it to decide whether the cursor can be
// reused.
constexpr int k_rows = 100000;

// Resident set high-water mark in kB, and its reset to the current size.
long peak_kb() {
  // Reads the first word of each line and skips the rest until the key matches; the value follows
  // in kB. Where the file or the key is missing, the result is 0.
  std::ifstream s("/proc/self/status");
  std::string key;
  long value = 0;
  while (s >> key) {
    if (key == "VmHWM:") {
      s >> value;
      return value;
    }
    s.ignore(256, '\n');
  }
  return 0;
}
long resident_kb() {
  std::ifstream s("/proc/self/status");
  std::string key;
  long value = 0;
  while (s >> key) {
    if (key == "VmRSS:") {
      s >> value;
      return value;
    }
    s.ignore(256, '\n');
  }
  return 0;
}
// Writing 5 makes Linux lower VmHWM to the current resident size. The temporary stream closes at
// the end of the statement, which flushes the write before anything is measured.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The cursor outlives a benchmark, so the second export reuses the rows built for the first. It is
// rebuilt only when absent or of another length.
void fill() {
  if (micursor() && micursor()->row_count() == k_rows) return;
  xbegin(Value(), "P");
  xtitle("Ventas por artículo");
  xnewatt("codigo", 'N', 8, 0, "", Value("S"));
  xnewatt("nombre", 'C', 30);
  xnewatt("alta", 'D', 8);
  xnewatt("cantidad", 'N', 12, 2, "S");
  xnewatt("importe", 'N', 14, 2, "S");
  xend();
  for (int i = 1; i <= k_rows; ++i) {
    xappe();
    xreplace("codigo", Value(i));
    xreplace("nombre", Value("Artículo número " + std::to_string(i)));
    // Days stop at 28, so the date is valid in each month. Row 100,000 gives month 1 + 4 and day 1
    // + 12: 2024-05-13.
    xreplace("alta", Value(Date(2024, 1 + i % 12, 1 + i % 28)));
    xreplace("cantidad", Value(Decimal(i % 97)));
    xreplace("importe", Value(Decimal::from_double(i * 1.25, 2)));
  }
}

// The process id in the name keeps two simultaneous runs from writing the same file.
std::string out(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("brevant-bench-") + std::to_string(::getpid()) + name))
      .string();
}

template <class F>
void measure(benchmark::State& state, const std::string& file, F export_once) {
  fill();
  long before = resident_kb();
  reset_peak();
  for (auto _ : state) export_once();
  state.counters["peak_added_MB"] = static_cast<double>(peak_kb() - before) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  state.counters["rows"] = k_rows;
  std::filesystem::remove(file);
}

void BM_ExportWorkbook(benchmark::State& state) {
  std::string file = out(".xlsx");
  measure(state, file, [&] {
    std::string error;
    if (!write_result_workbook(file, "Ventas", error)) state.SkipWithError(error.c_str());
  });
}
// Three exports overwrite the same file, so file_MB describes the last one.
BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportText(benchmark::State& state) {
  std::string file = out(".txt");
  measure(state, file, [&] {
    if (!xexport(file, "TXT")) state.SkipWithError("export failed");
  });
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
