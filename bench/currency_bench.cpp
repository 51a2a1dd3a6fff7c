// Conversions per second: a national-currency amount into a third currency
// (dollar rate, the third currency's rate), on SQLite and PostgreSQL.
#include <benchmark/benchmark.h>

#include "currency/procedures/currency.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

// Stores 90 daily rates for currencies 2 and 3, from 2026-06-30 back to 2026-04-02, and none for
// currency 1, the source of the conversion. Setup stays outside the timed loop, so only the
// conversion calls are measured.
void BM_Pxchange(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  create_schema(schema_files());
  for (int c : {1, 2, 3}) db.exec("INSERT INTO MONEDA (Cod_moneda) VALUES (" + std::to_string(c) + ")");
  Date day(2026, 6, 30);
  for (int i = 0; i < 90; ++i) {
    std::string d = qv_date_to_str(day.add_days(-i));
    db.exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (2, '" + d +
            "', 40, 0, 0)");
    db.exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (3, '" + d +
            "', 20, 0, 0)");
  }
  Decimal amount = Decimal::from_text("1234.56"), result;
  long n = 0;
  for (auto _ : state) {
    // The date moves back one day per call and wraps after 20, from 2026-06-30 to 2026-06-11 and
    // round again. Each of these days has its own row in COTIZA, well inside the 90 stored.
    pxchange(amount, 1, 3, day.add_days(-(n++ % 20)), "<", result);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

// The iteration count is fixed: 20,000 calls here ask for each of the 20 dates 1,000 times, and
// the 5,000 below ask 250 times.
BENCHMARK_CAPTURE(BM_Pxchange, sqlite, Backend::SQLite)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pxchange, postgres, Backend::PostgreSQL)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
