// Opening a selection list over 10,000 rows (currencies, outside currencies,
// price lists): the form is built, its START event runs and the grid shows
// its first page; the query's statement is declared once and reused, as in a
// session. On SQLite and PostgreSQL.
#include <benchmark/benchmark.h>

#include "currency/lists/wselmone.h"
#include "currency/lists/wsmonzrn.h"
#include "pricing/screen/wselprec.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "testing/forms/formdriver.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

void fill(testing::TestDatabase& db, int rows) {
  create_schema(schema_files());
  const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(rows) + ") ";
  db.exec(n + "INSERT INTO MONEDA (Cod_moneda, Nom_moneda) SELECT i, 'MONEDA ' || i FROM n");
  db.exec(n + "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) SELECT i, 'LISTA' || i, i % 3, ' ' "
              "FROM n");
  // Three-character outside codes: "A" followed by two of 36 characters
  // would give too few, so the codes run over three base-36 digits.
  db.exec(n + "INSERT INTO YMONEDA (MonCod, Mondes) SELECT "
              "substr('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', (i / 1296) % 36 + 1, 1) || "
              "substr('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', (i / 36) % 36 + 1, 1) || "
              "substr('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', i % 36 + 1, 1), 'MONEDA EXTERNA ' || i FROM n");
}

template <class List>
void BM_OpenList(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db, 10000);
  int shown = 0;
  for (auto _ : state) {
    QVApplication::get().reset();
    List list(0);
    FormDriver d(list);
    d.open();
    shown = list.grid->live_rows();
    benchmark::DoNotOptimize(shown);
  }
  if (shown < 1) state.SkipWithError("the first page was not shown");
  state.counters["rows_shown"] = shown;
}

void BM_OpenWselmone(benchmark::State& state, Backend backend) { BM_OpenList<CW1386>(state, backend); }
void BM_OpenWsmonzrn(benchmark::State& state, Backend backend) { BM_OpenList<CW1513>(state, backend); }
void BM_OpenWselprec(benchmark::State& state, Backend backend) { BM_OpenList<CW1435>(state, backend); }

BENCHMARK_CAPTURE(BM_OpenWselmone, sqlite, Backend::SQLite)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenWselmone, postgres, Backend::PostgreSQL)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenWsmonzrn, sqlite, Backend::SQLite)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenWsmonzrn, postgres, Backend::PostgreSQL)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenWselprec, sqlite, Backend::SQLite)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenWselprec, postgres, Backend::PostgreSQL)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
