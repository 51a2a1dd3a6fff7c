// Stock postings per second: 1,000 and 10,000 movements over 100 stocked
// products (purchases and sales taking turns, ten lines a document, a commit
// per document), on SQLite and PostgreSQL. "last_1000" is the rate of the
// run's last thousand movements: a history that slows the posting shows as a
// last_1000 rate below the run's rate. "trips_per_movement" counts statements,
// savepoints and commits sent to the server.
#include <chrono>

#include <benchmark/benchmark.h>

#include "costing/costing.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

// Posts a generated sequence of movements through pstock2015 and reports its rates and server
// trips as counters. The loop index alone fixes product, document, line and direction, so the
// sequence is the same on both backends. No StockFold is passed, so each posting writes its own
// rows. The fill comes before the trip baseline and the timed loop, so neither counts it.
constexpr long k_products = 100;
constexpr long k_lines = 10;

void fill(testing::TestDatabase& db) {
  create_schema(schema_files());
  for (int c : {1, 2}) db.exec("INSERT INTO MONEDA (Cod_moneda) VALUES (" + std::to_string(c) + ")");
  db.exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES "
          "(2, '" + qv_date_to_str(brevant::clock().now().date) + "', 40, 0, 0)");
  db.exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, StkActua, VenActua, ComActua, CstActua, LoteActua, PiezActua, "
          "Com_imputa) VALUES (1, 1, 'S', 'S', 'S', 'S', 'N', ' ', 0)");
  // The starting costs agree with the quotation of 40 above: 50 / 40 = 1.25.
  static const StatementDef prod = {
      "P99971",
      "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, ProdMult, ProdFactor, Stkmin_pro, Stk_prod, Cosmn_prod, "
      "Cosme_prod, Cosdo_prod, ProdUCOMFe, Ucomn_prod, Ucodo_prod, Ucomo_prod) "
      "VALUES (?, 1, 1, 0, 0, 0, 100, 50, 50, 1.25, '0001-01-01', 0, 0, 0)",
      {},
      {b_dec(15, 0)}};
  Statement a(prod, "BENCH");
  for (long p = 1; p <= k_products; ++p) a.set(1, Decimal(p)).execute();
  qv_commit();
}

void BM_Pstock2015(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  qvreadevents = false;
  fill(db);
  const long movements = state.range(0);
  const Date today = brevant::clock().now().date;
  double last_seconds = 0;
  const long trips_before = QV_DB_RoundTrips(hconn_default).total();
  for (auto _ : state) {
    auto mark = std::chrono::steady_clock::now();
    for (long n = 0; n < movements; ++n) {
      // With 1,000 movements the mark is taken again at n = 0, so last_1000 covers the whole run.
      if (n == movements - 1000) mark = std::chrono::steady_clock::now();
      const long product = n % k_products + 1;
      const long document = n / k_lines + 1, line = n % k_lines + 1;
      // The direction flips after a full round of products. Flipping at each movement would give
      // half the products purchases only, as 100 is even.
      const bool purchase = (n / k_products) % 2 == 0;
      // Fresh zeros for each movement: the posting hands the new average back in them, and a value
      // left from the line before would count as a given cost.
      Decimal mn, mo, us;
      pstock2015(line, purchase ? "COM" : "VEN", "POND", product, Decimal(purchase ? 2 : 80), purchase ? 2 : 1,
                 today, 1, Decimal(purchase ? 3 : -2), 0, purchase ? "FCOMP" : "FC", document, 1, mn, mo, us);
      if (line == k_lines) qv_commit();
    }
    qv_commit();
    last_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - mark).count();
  }
  state.counters["movements_per_second"] =
      benchmark::Counter(static_cast<double>(movements), benchmark::Counter::kIsRate);
  state.counters["last_1000"] = last_seconds > 0 ? 1000.0 / last_seconds : 0;
  state.counters["trips_per_movement"] =
      static_cast<double>(QV_DB_RoundTrips(hconn_default).total() - trips_before) / static_cast<double>(movements);
}

// One iteration only: a second would repeat the document and line numbers, and lines already
// posted are not written again. Real time makes the rate include waiting for the server.
BENCHMARK_CAPTURE(BM_Pstock2015, sqlite, Backend::SQLite)
    ->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Pstock2015, postgres, Backend::PostgreSQL)
    ->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
