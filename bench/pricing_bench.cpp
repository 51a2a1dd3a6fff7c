// Price lookups per second: 10,000 products with three dated prices each in
// one list, looked up at dates between them.
#include <benchmark/benchmark.h>

#include "pricing/pricing.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

// Fills a fresh database, then times only the pgetpriz calls, since the fill runs before the state
// loop. The loop's counter picks both product and date, so no lookup repeats the product of the
// one before. The fixed iteration count spares the library its trial runs, which would each repeat
// the fill.
constexpr long k_products = 10000;

void fill(testing::TestDatabase& db) {
  create_schema(schema_files());
  db.exec("INSERT INTO MONEDA (Cod_moneda) VALUES (1)");
  db.exec("INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (1, 1, ' ', 0)");
  static const StatementDef prod = {"P99981", "INSERT INTO PRODUC (Cod_prod) VALUES (?)", {}, {b_dec(15, 0)}};
  static const StatementDef pp = {"P99982", "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta) VALUES (1, ?, 1)",
                                  {}, {b_dec(15, 0)}};
  static const StatementDef fp = {"P99983",
                                  "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, ?, ?, ?)",
                                  {}, {b_dec(15, 0), b_date(), b_dec(13, 4)}};
  Statement a(prod, "BENCH"), b(pp, "BENCH"), c(fp, "BENCH");
  for (long p = 1; p <= k_products; ++p) {
    a.set(1, Decimal(p)).execute();
    b.set(1, Decimal(p)).execute();
    // The prices start on 1 March, 1 June and 1 September: product 5 gets 6, 7 and 8.
    for (int m = 1; m <= 3; ++m) c.set(1, Decimal(p)).set(2, Date(2026, m * 3, 1)).set(3, Decimal(p + m)).execute();
    if (p % 1000 == 0) qv_commit();
  }
  qv_commit();
}

void BM_Pgetpriz(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db);
  long n = 0;
  Decimal price;
  for (auto _ : state) {
    long p = n % k_products + 1;
    // The month follows n, so January and February dates fall before the first dated price. As
    // 10,000 leaves 4 over 12, a product's next lookup comes four months on: product 1 in January,
    // then May.
    pgetpriz(1, Decimal(p), 1, Date(2026, 1 + n % 12, 15), "NOPR", Date(), Decimal(), price);
    benchmark::DoNotOptimize(price);
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Pgetpriz, sqlite, Backend::SQLite)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pgetpriz, postgres, Backend::PostgreSQL)->Iterations(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
