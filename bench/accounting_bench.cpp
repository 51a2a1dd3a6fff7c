// Sales entries posted per second: 1,000 confirmed invoices of five lines
// each (two tax codes, stored unit costs, cost of sales on), each posted into
// the day's sales and cost-of-sales entries with its customer, tax and
// rounding lines.
#include <benchmark/benchmark.h>

#include <string>

#include "accounting/accounting.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

// Serves both as the number of invoices inserted and as the fixed iteration count of each
// benchmark, so the two can't drift apart.
constexpr long k_documents = 1000;
// Products and invoice lines are both counted from this, so each line finds its product. The
// header amounts in fill() are written out for five lines: another value here needs a new total
// and tax there.
constexpr long k_lines = 5;

void fill(testing::TestDatabase& db) {
  create_schema(schema_files());
  // The exchange rate (2026-03-01) and the tax rates (2026-01-01) are dated before the documents'
  // 2026-03-02, so they are already in force on the day being posted.
  const char* rows[] = {
      "INSERT INTO MONEDA (Cod_moneda) VALUES (1)",
      "INSERT INTO MONEDA (Cod_moneda) VALUES (2)",
      "INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (2, '2026-03-01', 40, 0, 0)",
      "INSERT INTO NUMAST (Num_asto, Ult_asto) VALUES (0, 0)",
      "INSERT INTO RUBROS (Cod_rubro, Cod_moneda, CarpTip) VALUES (1, 1, 'CLIE')",
      "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1101, 1)",
      "INSERT INTO DEUDOR (Nro_deudor, Nom_deudor, Cod_imputa, Cod_lista) VALUES (5, 'ANA PEREZ', 1101, 1)",
      "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamTipo, Com_imputa, Ven_Imputa, ProdIva, Cst_Imputa) "
      "VALUES (1, 1, '  ', 1301, 4101, 3, 5101)",
      "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamTipo, Com_imputa, Ven_Imputa, ProdIva, Cst_Imputa) "
      "VALUES (1, 2, '  ', 1302, 4102, 2, 5102)",
      "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo) VALUES (1, 1, ' ')",
      "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'MINIMO')",
      "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (3, 'BASICO')",
      "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (2, 'IV', 2102)",
      "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (3, 'IV', 2103)",
      "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2026-01-01', 10, 0, 10)",
      "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (3, '2026-01-01', 22, 0, 22)",
      "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 8, 4191)",
      "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 11, 4199)",
      "INSERT INTO PREFVE (PrefCod, PrefAsient, PrefSepDes, PrefCstVta) VALUES (0, ' ', 'N', 'S')",
      "INSERT INTO SPRF (SPrfCod, PrefCriter) VALUES (0, 'POND')",
  };
  for (const char* r : rows) db.exec(r);
  for (long p = 1; p <= k_lines; ++p) {
    // Odd products take subfamily 1 and even ones 2, which puts both tax codes in every invoice.
    // Product 4, for example, gets account 4102 and tax code 2, the same pair its SUBFAM row
    // holds.
    const std::string sub = p % 2 ? "1" : "2";
    db.exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, Des_prod) VALUES (" + std::to_string(p) + ", 1, " +
            sub + ", 'PRODUCTO')");
    db.exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu, Pcod_iva) VALUES (1, " + std::to_string(p) +
            ", 410" + sub + ", " + (p % 2 ? "3" : "2") + ")");
  }
  // The amounts follow from the lines: five of 200 net make 1000; products 1, 3 and 5 at 22% give
  // 132 and products 2 and 4 at 10% give 40, hence tax 172 and total 1172.
  static const StatementDef doc = {
      "P99991",
      "INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuMoneda, Nro_deudor, DocuStatus, DocuTotal, DocuIva, "
      "DocuNAsie, SucuCod, DocuDto1, DocuDto2, CarpTipo, CarpNro, DocuDUA, DocuCodIva, Cod_sector, Cod_seccio) "
      "VALUES ('FC     ', ?, '2026-03-02', 1, 5, 0, 1172, 172, 0, 1, 0, 0, ' ', 0, ' ', 0, 0, 0)",
      {},
      {b_long(7)}};
  // Net is price 100 by quantity 2. The stored costs agree with the exchange rate of 40: 60 / 40 =
  // 1.5.
  static const StatementDef line = {
      "P99992",
      "INSERT INTO DOCULI (DocuTip, DocuNro, DocuNroLin, Cod_prod, DLinList, Por_iva, DLinPlazo, DocuBoniLi, "
      "DocuDescLi, Precio, DocuCantid, DocuNetoLi, Precio2, LogCosMN, LogCosMO, LogCosUS) "
      "VALUES ('FC     ', ?, ?, ?, 1, 22, 0, 0, 0, 100, 2, 200, 0, 60, 0, 1.5)",
      {},
      {b_long(7), b_short(3), b_dec(15, 0)}};
  Statement d(doc, "BENCH"), l(line, "BENCH");
  for (long n = 1; n <= k_documents; ++n) {
    d.set(1, n).execute();
    // k is both the line number and the product code, so an invoice never repeats a product.
    for (long k = 1; k <= k_lines; ++k) l.set(1, n).set(2, k).set(3, k).execute();
    // Keeps a transaction to 100 invoices, 600 inserts.
    if (n % 100 == 0) qv_commit();
  }
  // Covers the remainder when the invoice count isn't a multiple of 100.
  qv_commit();
}

// `held`: the commits of one document are held and made once at its end and
// its postings folded, as the daemon's confirmation of a document does.
void BM_Pasiven2(benchmark::State& state, Backend backend, bool held) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db);
  qvreadevents = false;  // posted as the daemon's called procedure
  // Read after fill(), so the inserts of the setup stay out of the per-entry counters.
  const auto before = QV_DB_RoundTrips(hconn_default);
  // Incremented before each use: the iterations post invoices 1 to 1000, each once.
  long n = 0;
  for (auto _ : state) {
    if (held) {
      HeldCommits unit;
      PostingFold fold;
      pasiven2("FC", ++n, &fold);
      // The folded postings are written before the release, so that they fall within the
      // document's single commit.
      fold.write();
      unit.release();
    } else {
      pasiven2("FC", ++n);
    }
  }
  const auto after = QV_DB_RoundTrips(hconn_default);
  // Turns the differences into averages: 3,000 statements over 1,000 iterations would show as 3.
  const double docs = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  // The library divides this by the elapsed time, which is wall-clock time here because of
  // UseRealTime.
  state.counters["entries/s"] = benchmark::Counter(docs, benchmark::Counter::kIsRate);
  state.counters["stmts/entry"] = static_cast<double>(after.statements - before.statements) / docs;
  state.counters["commits/entry"] = static_cast<double>(after.commits - before.commits) / docs;
  state.counters["savepoints/entry"] = static_cast<double>(after.savepoints - before.savepoints) / docs;
}

// The fixed iteration count matters: left to choose its own, the library could run past the last
// invoice inserted. Real time is used because waiting on a database server costs this process
// little CPU time.
BENCHMARK_CAPTURE(BM_Pasiven2, sqlite, Backend::SQLite, false)
    ->Iterations(k_documents)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Pasiven2, postgres, Backend::PostgreSQL, false)
    ->Iterations(k_documents)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Differs from the run above only in the held commits and folded postings, so comparing the two
// shows what these save.
BENCHMARK_CAPTURE(BM_Pasiven2, postgres_held, Backend::PostgreSQL, true)
    ->Iterations(k_documents)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
