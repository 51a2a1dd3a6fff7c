// The confirmation of queued invoices on PostgreSQL: 1,000 invoices of 5
// lines each, confirmed one by one as the polling cycle does, into empty
// tables and into tables already holding 10,000 confirmed invoices.
// Counters: documents per second and round trips per document (statements,
// and everything sent including savepoints and commits).
#include <memory>

#include <benchmark/benchmark.h>

#include "daemon/confirmation.h"
#include "daemon/sample/sample_data.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/test_db.h"
#include "testing/scripted_operator.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

constexpr long k_batch = 1000;
constexpr int k_lines = 5;

// Queues `count` invoices numbered from `first` and commits them.
void queue_invoices(long first, long count, const DateTime& now) {
  for (long n = 0; n < count; ++n) queue_sample_invoice(first + n, k_lines, now.add_seconds(-count + n));
  qv_commit();
}

bool confirm_invoices(long first, long count) {
  for (long n = 0; n < count; ++n) {
    long error = 0;
    pdaem2015("FC", first + n, error);
    if (error != 0) return false;
  }
  return true;
}

void BM_ConfirmInvoices(benchmark::State& state) {
  const long existing = state.range(0);
  testing::TestDatabase db(Backend::PostgreSQL);
  if (!db.available()) return state.SkipWithError("PostgreSQL not available (BREVANT_TEST_PG)");
  create_schema(schema_files());
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  qvreadevents = false;
  const DateTime now = brevant::clock().now();
  load_sample_masters(now);
  long next = 1;
  if (existing > 0) {
    queue_invoices(next, existing, now);
    if (!confirm_invoices(next, existing)) return state.SkipWithError("filling confirmation failed");
    next += existing;
  }
  long documents = 0;
  QvRoundTrips used;
  for (auto _ : state) {
    state.PauseTiming();
    queue_invoices(next, k_batch, now);
    const QvRoundTrips before = QV_DB_RoundTrips(hconn_default);
    state.ResumeTiming();
    if (!confirm_invoices(next, k_batch)) return state.SkipWithError("confirmation failed");
    state.PauseTiming();
    const QvRoundTrips after = QV_DB_RoundTrips(hconn_default);
    used.statements += after.statements - before.statements;
    used.savepoints += after.savepoints - before.savepoints;
    used.rollbacks += after.rollbacks - before.rollbacks;
    used.commits += after.commits - before.commits;
    documents += k_batch;
    next += k_batch;
    state.ResumeTiming();
  }
  const double docs = static_cast<double>(documents);
  state.counters["docs_per_sec"] = benchmark::Counter(docs, benchmark::Counter::kIsRate);
  state.counters["stmts_per_doc"] = static_cast<double>(used.statements) / docs;
  state.counters["trips_per_doc"] = static_cast<double>(used.total()) / docs;
  state.counters["commits_per_doc"] = static_cast<double>(used.commits) / docs;
}

}  // namespace

BENCHMARK(BM_ConfirmInvoices)
    ->ArgName("confirmed_before")
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
