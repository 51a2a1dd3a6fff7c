// The sales entries of a confirmation written with their postings folded
// (each header and monthly balance written once, the lines together) are the
// same rows, on each backend, as the entries posted one line at a time.
#include <gtest/gtest.h>

#include <set>

#include "runtime/data/qvlib.h"
#include "testing/daemon/confirm_fixture.h"
#include "runtime/support/datetime.h"
#include "runtime/support/qvdates.h"

namespace brevant {
namespace {

// Everything the sales entries write, and what the confirmation keeps of them.
const std::pair<const char*, const char*> k_written[] = {
    {"SELECT Nro_asient, Fecha_asie, Tipo_diari, UltPie, UsuaCod, CSucuCod, Asto_actua, NroAsAn, Tmn_debe, "
     "Tmn_haber, Tda_debe, Tda_haber, Cult_numer FROM CABAST ORDER BY Nro_asient",
     "itiiiisiddddi"},
    {"SELECT Nro_asient, Nro_renglo, Cod_imputa, Imp_mn, Imp_me, Debe_haber, Fec_cotiza, Dol_ajusta, Asto_compr, "
     "Line_conce, RengSucu, FechaAsien, CarpTipo, CarpNro, SinCotAuto, Cod_sector, Cod_seccio, AstoDeveng, Imp_mh, "
     "LNroAsAn FROM LINAST ORDER BY Nro_asient, Nro_renglo",
     "iidddstdssitsiiiisdi"},
    {"SELECT Cod_imputa, RubFecha, SucuCod, RubMnD, RubMnC, RubMeD, RubMeC, RubDaD, RubDaC, RubIPMD, RubIPMC, "
     "RubMhD, RubMhC, RubIPMH FROM COSAME ORDER BY Cod_imputa, RubFecha, SucuCod",
     "dtiddddddddddd"},
    {"SELECT Nro_asient, Pie_asient, Pie_concep, PNroAsAn FROM PIEAST ORDER BY Nro_asient, Pie_asient", "iisi"},
    {"SELECT Num_asto, Ult_asto FROM NUMAST", "ii"},
    {"SELECT UsuaCod, AudiTexto FROM AUDITO ORDER BY AudiTexto, UsuaCod", "is"},
    {"SELECT DocuTip, DocuNro, DocuNAsie, DocuDUA FROM DOCUME ORDER BY DocuTip, DocuNro", "siis"},
    {"SELECT DocuTip, DocuNro, DocuNroLin, Precio2 FROM DOCULI ORDER BY DocuTip, DocuNro, DocuNroLin", "siid"},
};

struct Variant {
  const char* what;
  std::vector<std::string> setup;  // run after the sample is loaded
  // Every account already has a monthly balance in every branch for the
  // months the sample is dated in, some of its sums NULL.
  bool balances_there = false;
};

const Variant k_variants[] = {
    {"the sample as loaded", {}},
    {"summarised entries (equal lines merged) with costs of sales",
     {"UPDATE PREFVE SET PrefAsient = 'R', PrefCstVta = 'S'"}},
    {"every entry in the blocked period; the first entry already has lines 2 and 5 beyond its counter",
     {"INSERT INTO CONPRE (Con_pre, DeFecAS, Cod_moneda, AuxZRN) VALUES (0, '2027-01-01', 1, 'N')",
      "INSERT INTO LINAST (Nro_asient, Nro_renglo, Cod_imputa, Imp_mn, Imp_me, Debe_haber) "
      "VALUES (1, 2, 9999, 1, 0, 'D')",
      "INSERT INTO LINAST (Nro_asient, Nro_renglo, Cod_imputa, Imp_mn, Imp_me, Debe_haber) "
      "VALUES (1, 5, 9999, 1, 0, 'H')"}},
    {"monthly balances already there, with NULL sums", {}, true},
    {"costs of sales by FIFO, valued from the movements the lines post",
     {"UPDATE PREFVE SET PrefCstVta = 'S'", "UPDATE SPRF SET PrefCriter = 'FIFO' WHERE SPrfCod = 0"}},
    {"discounts posted apart, at percentages and nets finer than the lines keep",
     {"UPDATE PREFVE SET PrefSepDes = 'S'", "UPDATE KVENTA1 SET kvenbonili = 2.125, kvendtolin = 1.35"}},
};

class EntryFolding : public ConfirmDb {
 protected:
  // A fresh database with the sample and the variant, its queue confirmed.
  std::vector<Rows> confirmed(const Variant& v, bool folding, long& statements) {
    db_.reset();
    db_ = std::make_unique<testing::TestDatabase>(GetParam(), testing::Tables::All);
    load_sample_data();
    for (const std::string& sql : v.setup) exec(sql);
    if (v.balances_there) insert_balances();
    writes_ = folding ? UnitWrites::Folded : UnitWrites::OneRow;
    const long before = QV_DB_RoundTrips(hconn_default).statements;
    QV_DB_StatementTimes(hconn_default);
    QV_DB_TimeStatements(hconn_default, true);
    confirm_sample();
    QV_DB_TimeStatements(hconn_default, false);
    statements = QV_DB_RoundTrips(hconn_default).statements - before;
    read_back_ = 0;
    for (const auto& [what, t] : QV_DB_StatementTimes(hconn_default))
      if (what == "PASIVEN2/P011417" || what == "PASIVEN2/P011416") read_back_ += t.count;
    std::vector<Rows> out;
    for (const auto& [sql, kinds] : k_written) out.push_back(rows(sql, kinds));
    return out;
  }
  // The balances of every account and branch for the month ends of today
  // and the two days before.
  void insert_balances() {
    const Date today = clock().now().date;
    std::set<Date> month_ends;
    for (int back = 0; back <= 2; ++back) month_ends.insert(qvfeomvf(today.add_days(-back)));
    for (const Date& month_end : month_ends)
      exec("INSERT INTO COSAME (Cod_imputa, RubFecha, SucuCod, RubMnD, RubMnC, RubMeD, RubMeC, RubDaD, RubDaC, "
           "RubIPMD, RubIPMC, RubMhD, RubMhC, RubIPMH) SELECT i.Cod_imputa, DATETIME(" + qv_date_to_str(month_end) +
           ") YEAR TO DAY, s.SucuCod, CAST(NULL AS DECIMAL(14,2)), 1.25, 0, CAST(NULL AS DECIMAL(14,2)), 2.5, "
           "CAST(NULL AS DECIMAL(14,2)), 0, 0, 0, 0, 0 FROM IMPUTA i, SUCU s");
    balances_there_ = count("COSAME");
  }
  long balances_there_ = 0;
  long read_back_ = 0;  // the sales entries' reads of DOCUME and DOCULI by key, folded
};

TEST_P(EntryFolding, SameRowsAsPostingLineByLine) {
  for (const Variant& v : k_variants) {
    SCOPED_TRACE(v.what);
    long line_by_line = 0, folded = 0;
    const std::vector<Rows> expected = confirmed(v, false, line_by_line);
    const std::vector<Rows> got = confirmed(v, true, folded);
    ASSERT_FALSE(expected[1].empty());  // lines were posted
    // Balances that were there were added to (their NULL sums became sums).
    if (v.balances_there) {
      EXPECT_LT(count("COSAME WHERE RubMeC IS NULL"), balances_there_);
    }
    for (size_t t = 0; t < std::size(k_written); ++t) EXPECT_EQ(got[t], expected[t]) << k_written[t].first;
    EXPECT_LT(folded, line_by_line);
    // Folded, an entry reads back neither the document nor the lines its
    // confirmation wrote.
    EXPECT_EQ(read_back_, 0);
  }
}

BREVANT_ALL_BACKENDS(EntryFolding);

}  // namespace
}  // namespace brevant
