// The price-list screen over a list of 10,000 products, each with three
// dated prices: the screen opens on the list and one product of it, and the
// product level shows that product (read with its lock, its related names
// looked up) with its dated prices in the grid. On SQLite and PostgreSQL.
#include <benchmark/benchmark.h>

#include "pricing/screen/tnewpri.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "testing/forms/formdriver.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

constexpr int k_products = 10000;

void fill(testing::TestDatabase& db) {
  create_schema(schema_files());
  const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(k_products) + ") ";
  db.exec("INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')");
  db.exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (1, 'GENERAL', 1, "
          "' ', 0)");
  db.exec("INSERT INTO IMESI (Cod_imesi, Des_imesi) VALUES (0, 'SIN IMESI')");
  db.exec("INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')");
  db.exec("INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410101001, 'VENTAS')");
  db.exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 410101001)");
  db.exec(n + "INSERT INTO PRODUC (Cod_prod, Des_prod) SELECT i, 'PRODUCTO ' || i FROM n");
  db.exec(n + "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig, VigFecha, "
              "PromAble, VigPromo, PromoPct, CodCaPro, Cod_imesi, Upre_imesi, PrecioMapa) "
              "SELECT 1, i, 1, 2, 1.001, i, '2026-06-01', 'N', 0, 0, 0, 0, 1, 0 FROM n");
  for (const char* day : {"2026-01-01", "2026-03-01", "2026-06-01"})
    db.exec(n + "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis, VigHFMai) SELECT 1, i, '" + day +
            "', i, '0001-01-01' FROM n");
  qv_commit();
}

void BM_ProductLevelShows(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db);
  long n = 0;
  bool shown = true;
  for (auto _ : state) {
    QVApplication::get().reset();
    qvtb_release();
    const long product = 1 + (n++ * 7919) % k_products;
    CT344 screen(1, Decimal(product), Date(2026, 6, 1), -1, Decimal(0));
    FormDriver d(screen);
    d.open();
    d.tab();  // from the list's description into the product level
    shown = shown && screen.number("a333cod_pr") == Decimal(product) && screen.qv_mode == Mode::update;
    state.PauseTiming();
    screen.ReleaseAll();
    state.ResumeTiming();
  }
  if (!shown) state.SkipWithError("the product level did not show the product");
}

BENCHMARK_CAPTURE(BM_ProductLevelShows, sqlite, Backend::SQLite)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductLevelShows, postgres, Backend::PostgreSQL)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
