// The confirmation of queued invoices: 1,000 invoices of 5 lines each,
// confirmed one by one as the polling cycle does, into empty tables and into
// tables already holding confirmed invoices of the same few products and
// customers (10,000 by default; BREVANT_BENCH_HISTORY names others, comma
// separated); then 1,000 more confirmed by the daemon's own one-shot pass
// (its queue scan, heartbeat and status lines included); the two batches
// are measured BREVANT_BENCH_BATCHES times (3 by default), each confirmed
// batch adding to the history. Counters: documents per second, round trips
// per document (statements, and everything sent including savepoints,
// commits and the driver's own BEGINs), the bare round trip (a select by
// key, timed among each batch's documents, and alone before it: "idle_")
// and the time of a document in bare round trips, as the batches'
// medians, for the direct calls and for the pass ("pass_" counters); the
// growth of resident memory over the measured batches and the resident
// memory after them. On standard error, the statements that took the most
// time per document, for each history size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/resident.h"
#include "daemon/confirmation.h"
#include "daemon/confirmation_unit.h"
#include "daemon/cycle.h"
#include "daemon/sample/sample_data.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "testing/common/scripted_operator.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

constexpr long k_batch = 1000;
constexpr int k_lines = 5;

const StatementDef k_by_key = {"P99981", "SELECT SucuCod, SucuNom FROM SUCU WHERE SucuCod = ?",
                               {b_int(3), b_char(25)}, {b_int(3)}};

// The median of the values.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Bare round trips (a select by key) timed among a batch's documents, so
// that a document's time is compared with them under the same load on the
// machine; the time they take is left out of the batch's.
struct BareSamples {
  std::vector<double> us;
  double spent_seconds = 0;
  QvRoundTrips trips;  // theirs, left out of the batch's
  void take(int n) {
    const QvRoundTrips before = QV_DB_RoundTrips(hconn_default);
    const auto start = std::chrono::steady_clock::now();
    Statement s(k_by_key, "BENCH");
    for (int i = 0; i < n; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      s.set(1, 1L);
      s.fetch_first();
      s.closable();
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    spent_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const QvRoundTrips after = QV_DB_RoundTrips(hconn_default);
    trips.statements += after.statements - before.statements;
    trips.begins += after.begins - before.begins;
  }
};

// The same round trip timed alone, before a batch, on an idle server.
double idle_round_trip_us(int n) {
  BareSamples alone;
  alone.take(n);
  qv_commit();
  return median(alone.us);
}
BareSamples* g_samples = nullptr;  // while a batch is measured
constexpr int k_samples_every = 2;  // documents

// Queues `count` invoices numbered from `first` and commits them.
void queue_invoices(long first, long count, const DateTime& now) {
  for (long n = 0; n < count; ++n) queue_sample_invoice(first + n, k_lines, now.add_seconds(-count + n));
  qv_commit();
}

// One by one, each as the daemon's unit of work (rolled back and left
// queued at a fault).
bool confirm_invoices(long first, long count) {
  // As the daemon's pass runs its documents.
  ChainedCommits chained;
  KeptAnswers answers(confirmation_answer_tables(), confirmation_answer_seconds());
  for (long n = 0; n < count; ++n) {
    long error = 0;
    {
      FaultScope unit(FaultScope::Document);
      pdaem2015("FC", first + n, error);
    }
    if (error != 0) return false;
    if (g_samples && n % k_samples_every == 0) g_samples->take(2);
  }
  return true;
}

// The daemon's one-shot pass over the queue; the number of documents it
// confirmed without error.
long daemon_pass() {
  long confirmed = 0;
  CycleSteps steps;
  steps.confirm = [&](const std::string& type, long number, long& error) {
    pdaem2015(type, number, error);
    if (error == 0) ++confirmed;
    if (g_samples && number % k_samples_every == 0) {
      FaultScope outside(FaultScope::Connection);  // read, never answered from memory
      g_samples->take(2);
    }
  };
  std::string mode = "FUGAZ";
  Date day;
  pdem2015(mode, day, steps);
  return confirmed;
}

// Real time whose waits pass at once: the pass's pauses between passes cost
// nothing, its records carry real times.
class SkippingClock : public Clock {
 public:
  DateTime now() override { return real_.now().add_seconds(skipped_); }
  void sleep(double seconds) override { skipped_ += static_cast<long long>(seconds + 0.999); }

 private:
  SystemClock real_;
  long long skipped_ = 0;
};

// Batches measured one after the other; each batch's time is also divided
// by the median of the bare round trips timed among its documents, since
// the loopback's own speed drifts with the machine's load. Speeds and ratios are the batches'
// medians.
struct Measured {
  long documents = 0;
  double seconds = 0;
  long rss_growth = 0;
  QvRoundTrips used;
  std::vector<double> docs_per_sec, in_bare_trips, bare_us, idle_us;
  std::map<std::string, QvStatementTime> times;

  // Runs `work` (which confirms `count` documents) under the counters.
  template <class Work>
  bool run(long count, Work work) {
    idle_us.push_back(idle_round_trip_us(500));
    BareSamples samples;
    g_samples = &samples;
    const QvRoundTrips before = QV_DB_RoundTrips(hconn_default);
    const long rss_before = resident_kb();
    QV_DB_StatementTimes(hconn_default);
    QV_DB_TimeStatements(hconn_default, true);
    const auto t0 = std::chrono::steady_clock::now();
    const bool done = work();
    QV_DB_TimeStatements(hconn_default, false);
    if (!done) return false;
    for (const auto& [what, t] : QV_DB_StatementTimes(hconn_default)) {
      if (what.rfind("BENCH/", 0) == 0) continue;  // the bare round trips
      times[what].count += t.count;
      times[what].micros += t.micros;
    }
    g_samples = nullptr;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() -
                        samples.spent_seconds;
    const long rss_after = resident_kb();
    const QvRoundTrips after = QV_DB_RoundTrips(hconn_default);
    const double bare = median(samples.us);
    seconds += took;
    docs_per_sec.push_back(static_cast<double>(count) / took);
    in_bare_trips.push_back(took * 1e6 / static_cast<double>(count) / bare);
    bare_us.push_back(bare);
    rss_growth += rss_after - rss_before;
    used.statements += after.statements - before.statements - samples.trips.statements;
    used.savepoints += after.savepoints - before.savepoints;
    used.rollbacks += after.rollbacks - before.rollbacks;
    used.commits += after.commits - before.commits;
    used.begins += after.begins - before.begins - samples.trips.begins;
    documents += count;
    return true;
  }
  void report(benchmark::State& state, const std::string& prefix) const {
    const double docs = static_cast<double>(documents);
    state.counters[prefix + "docs_per_sec"] = median(docs_per_sec);
    state.counters[prefix + "stmts_per_doc"] = static_cast<double>(used.statements) / docs;
    state.counters[prefix + "savepoints_per_doc"] = static_cast<double>(used.savepoints) / docs;
    state.counters[prefix + "trips_per_doc"] = static_cast<double>(used.total()) / docs;
    state.counters[prefix + "commits_per_doc"] = static_cast<double>(used.commits) / docs;
    state.counters[prefix + "begins_per_doc"] = static_cast<double>(used.begins) / docs;
    state.counters[prefix + "doc_in_bare_trips"] = median(in_bare_trips);
    state.counters[prefix + "bare_trip_us"] = median(bare_us);
    state.counters[prefix + "idle_bare_trip_us"] = median(idle_us);
    state.counters[prefix + "rss_growth_kb"] = static_cast<double>(rss_growth);
  }
  // The statements that take the most time, per document: where a growing
  // history would show.
  void print_statements(const std::string& title) const {
    std::vector<std::pair<std::string, QvStatementTime>> rows(times.begin(), times.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.micros > b.second.micros; });
    const double docs = static_cast<double>(std::max(documents, 1L));
    double total = 0;
    for (const auto& r : rows) total += r.second.micros;
    std::fprintf(stderr, "%s: %.0f us per document in statements and commits; the first of them:\n", title.c_str(),
                 total / docs);
    for (size_t i = 0; i < rows.size() && i < 12; ++i)
      std::fprintf(stderr, "  %-28s %7.1f us/doc %5.2f runs/doc %6.1f us/run\n", rows[i].first.c_str(),
                   rows[i].second.micros / docs, static_cast<double>(rows[i].second.count) / docs,
                   rows[i].second.micros / static_cast<double>(std::max(rows[i].second.count, 1L)));
  }
};

void BM_ConfirmInvoices(benchmark::State& state, Backend backend) {
  const long existing = state.range(0);
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  create_schema(schema_files());
  auto op = std::make_shared<QuietOperator>();
  OperatorScope scope(op, std::make_shared<SkippingClock>());
  qvreadevents = false;
  const DateTime now = brevant::clock().now();
  load_sample_masters(now);
  long next = 1;
  for (long done = 0; done < existing; done += k_batch) {
    const long n = std::min(k_batch, existing - done);
    queue_invoices(next, n, now);
    if (!confirm_invoices(next, n)) return state.SkipWithError("filling confirmation failed");
    qv_commit();
    next += n;
  }
  Measured direct, pass;
  for (auto _ : state) {
    state.PauseTiming();
    queue_invoices(next, k_batch, brevant::clock().now());
    state.ResumeTiming();
    if (!direct.run(k_batch, [&] { return confirm_invoices(next, k_batch); }))
      return state.SkipWithError("confirmation failed");
    state.PauseTiming();
    next += k_batch;
    queue_invoices(next, k_batch, brevant::clock().now());
    if (!pass.run(k_batch, [&] { return daemon_pass() == k_batch; }))
      return state.SkipWithError("the daemon's pass did not confirm every document");
    next += k_batch;
    state.ResumeTiming();
  }
  direct.report(state, "");
  pass.report(state, "pass_");
  const std::string where = std::string(backend == Backend::PostgreSQL ? "PostgreSQL" : "SQLite") + " over " +
                            std::to_string(existing) + " documents";
  direct.print_statements(where + ", direct");
  pass.print_statements(where + ", pass");
  state.counters["rss_after_kb"] = static_cast<double>(resident_kb());
}

// How many batches of each kind a size is measured over
// (BREVANT_BENCH_BATCHES, 3 by default).
long batches() {
  const char* v = std::getenv("BREVANT_BENCH_BATCHES");
  const long n = v ? std::atol(v) : 3;
  return n > 0 ? n : 1;
}

std::vector<long> history_sizes() {
  std::vector<long> sizes = {0, 10000};
  if (const char* v = std::getenv("BREVANT_BENCH_HISTORY")) {
    sizes.clear();
    std::stringstream in(v);
    std::string item;
    while (std::getline(in, item, ','))
      if (!item.empty()) sizes.push_back(std::stol(item));
  }
  return sizes;
}

void register_benchmarks() {
  for (auto [name, backend] : {std::pair{"PostgreSQL", Backend::PostgreSQL}, std::pair{"SQLite", Backend::SQLite}}) {
    auto* b = benchmark::RegisterBenchmark((std::string("BM_ConfirmInvoices/") + name).c_str(), BM_ConfirmInvoices,
                                           backend);
    b->ArgName("confirmed_before")->Iterations(batches())->UseRealTime()->Unit(benchmark::kMillisecond);
    for (long n : history_sizes()) b->Arg(n);
  }
}

const bool registered = (register_benchmarks(), true);

}  // namespace
