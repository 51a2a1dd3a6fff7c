// FIFO valuations per second: 1,000 products valued first in, first out over
// a history of 10,000 and of 100,000 movements (purchases and sales taking
// turns over three depots and a year), on SQLite and PostgreSQL. Each
// product's stock grows by one unit per purchase and sale, so a longer
// history means both more rows to pass and more layers to cover the stock.
// "movements_per_product" gives the history length; comparing the two runs'
// products_per_second shows how the cost grows with it.
#include <benchmark/benchmark.h>

#include "costing/costing.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/support/operator.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

constexpr long k_products = 1000;
const Date k_today(2026, 6, 30);

void fill(testing::TestDatabase& db, long movements) {
  create_schema(schema_files());
  for (int c : {1, 2}) db.exec("INSERT INTO MONEDA (Cod_moneda) VALUES (" + std::to_string(c) + ")");
  db.exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, StkActua, VenActua, ComActua, CstActua, LoteActua, PiezActua, "
          "Com_imputa) VALUES (1, 1, 'S', 'S', 'S', 'S', 'N', ' ', 0)");
  for (int d : {1, 2, 3}) db.exec("INSERT INTO DEPOSI (Cod_deposi) VALUES (" + std::to_string(d) + ")");
  std::string sql;
  for (long p = 1; p <= k_products; ++p) {
    sql += (sql.empty() ? "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES " : ", ");
    sql += "(" + std::to_string(p) + ", 1, 1)";
  }
  db.exec(sql);
  const long per_product = movements / k_products;
  sql.clear();
  long rows = 0;
  for (long p = 1; p <= k_products; ++p) {
    for (long n = 0; n < per_product; ++n) {
      const bool purchase = n % 2 == 0;
      const Date day = k_today.add_days(-(per_product - n) * 365 / per_product);
      const long depot = n % 3 + 1, number = p * 1000 + n;
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.year, day.month, day.day);
      const int priority = purchase ? 9 : 4;
      sql += (sql.empty() ? "INSERT INTO STKMOV (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, StkMFech, "
                            "StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMOriCan, StkMLogCan, StkMBltCan, Cod_prod) VALUES "
                          : ", ");
      sql += std::string("('") + (purchase ? "COM', 'FCOMP  '" : "VEN', 'FC     '") + ", " + std::to_string(number) +
             ", 1, 1, " + std::to_string(depot) + ", '" + date + "', " + std::to_string(10 + n % 7) + ", " +
             std::to_string(10 + n % 7) + ", 0.25, " + std::to_string(priority * 1000000L + 999999 - number) + ", " +
             (purchase ? "3" : "-2") + ", 0, " + std::to_string(p) + ")";
      if (++rows % 1000 == 0) {
        db.exec(sql);
        sql.clear();
      }
    }
  }
  if (!sql.empty()) db.exec(sql);
  qv_commit();
  db.exec("ANALYZE STKMOV");
}

// The product line of the opening balances goes nowhere during the run.
class Silent : public Operator {
 public:
  void status(const std::string&) override {}
  Answer message_box(const std::string&, const std::string&, Icon, Buttons, Answer answer) override {
    return answer;
  }
  int poll_key(double) override { return -1; }
};

void BM_Fifo(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  qvreadevents = false;
  const long movements = state.range(0);
  fill(db, movements);
  auto previous = set_operator(std::make_shared<Silent>());
  Decimal check;
  const long trips_before = QV_DB_RoundTrips(hconn_default).total();
  for (auto _ : state) {
    for (long p = 1; p <= k_products; ++p) {
      Decimal mn, mo, us;
      pgetcosfifo(p, k_today, mn, mo, us);
      check += mn;
    }
  }
  set_operator(previous);
  if (!(check > Decimal(0))) state.SkipWithError("the valuation found no cost");
  state.counters["products_per_second"] =
      benchmark::Counter(static_cast<double>(k_products), benchmark::Counter::kIsRate);
  state.counters["trips_per_product"] =
      static_cast<double>(QV_DB_RoundTrips(hconn_default).total() - trips_before) / k_products;
  state.counters["movements_per_product"] = static_cast<double>(movements / k_products);
}

BENCHMARK_CAPTURE(BM_Fifo, sqlite, Backend::SQLite)
    ->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Fifo, postgres, Backend::PostgreSQL)
    ->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
