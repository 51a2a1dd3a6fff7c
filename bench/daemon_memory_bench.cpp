// The daemon's resident memory over a long run: 10,000 queued invoices of
// three lines confirmed by the polling cycle, with the resident set read
// after 1,000 and after 10,000 documents (it must stay flat), on SQLite and
// on PostgreSQL.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/resident.h"
#include "daemon/confirmation.h"
#include "daemon/cycle.h"
#include "daemon/sample/sample_data.h"
#include "daemon/services.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "testing/common/scripted_operator.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

// Queues the invoices first, then times the polling cycle with a confirm step that wraps the real
// confirmation and samples memory as documents pass. The sampling points follow from the documents
// argument: with 10,000 they fall after the 1,000th and the 10,000th call.
void BM_DaemonMemory(benchmark::State& state, Backend backend, long documents) {
  setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  create_schema(schema_files());
  const DateTime now(Date(2026, 3, 11), 11, 0, 0);
  load_sample_masters(now);
  for (long d = 1; d <= documents; ++d) {
    // Queue times run from 19,999 seconds before now (d = 1) to 10,000 seconds before it (d =
    // 10,000), so each invoice already lies in the past on the manual clock.
    queue_sample_invoice(100000 + d, 3, now.add_seconds(-20000 + d));
    if (d % 500 == 0) qv_commit();
  }
  // Commits the tail left when the count is not a multiple of 500.
  qv_commit();
  install_back_office_services();
  auto clock = std::make_shared<ManualClock>(now);
  OperatorScope scope(std::make_shared<QuietOperator>(clock), clock);
  long confirmed = 0, rss_first = 0, rss_last = 0;
  CycleSteps steps;
  steps.confirm = [&](const std::string& type, long number, long& error) {
    pdaem2015(type, number, error);
    // Counts finished calls whatever error they report. If the cycle confirms fewer documents than
    // were queued, rss_last stays 0 and the documents counter shows the shortfall.
    ++confirmed;
    if (confirmed == documents / 10) rss_first = resident_kb();
    if (confirmed == documents) rss_last = resident_kb();
  };
  for (auto _ : state) {
    std::string mode = "FUGAZ";
    Date day;
    pdem2015(mode, day, steps);
  }
  state.counters["documents"] = static_cast<double>(confirmed);
  state.counters["rss_kb_at_10pct"] = static_cast<double>(rss_first);
  state.counters["rss_kb_at_end"] = static_cast<double>(rss_last);
}

// One iteration only, because the queue is filled once before the loop and a second pass would not
// find the same work.
BENCHMARK_CAPTURE(BM_DaemonMemory, sqlite_10000, Backend::SQLite, 10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DaemonMemory, postgresql_10000, Backend::PostgreSQL, 10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
