// A confirmation whose lines' writes are folded inside the document's unit
// of work (each product and depot row written once and the movements
// together; the amounts of each instalment row added up and the rows written
// together; the document lines written together) writes the same rows, on
// each backend, as one line at a time.
#include <gtest/gtest.h>

#include "testing/daemon/confirm_fixture.h"

namespace brevant {
namespace {

// What the lines of a confirmation write.
const std::pair<const char*, const char*> k_written[] = {
    {"SELECT Cod_prod, Cosmn_prod, Cosme_prod, Cosdo_prod, Stk_prod, ProdUCOMFe, Ucomn_prod, Ucodo_prod, "
     "Ucomo_prod FROM PRODUC ORDER BY Cod_prod",
     "iddddtddd"},
    {"SELECT Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi FROM STKDEP ORDER BY Cod_prod, Cod_deposi", "iidd"},
    {"SELECT SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, StkMFech, StkMCMNPon, StkMCMOPon, "
     "StkMCUSPon, StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMMon, StkMOriCan, StkMLogCan, StkMPrec, Cod_prod, "
     "StkMCDif, StkmOrden FROM STKMOV ORDER BY SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi",
     "ssiiiitddddddiddiss"},
    {"SELECT DocuTip, DocuNro, DocuNroLin, Cod_prod, Cod_deposi, DocuCantid, DocuNetoLi, Por_iva, Precio, "
     "DocuORDEN, LogFecha, LogCosMN, LogCosMO, LogCosUS, DLinPagoHo FROM DOCULI "
     "ORDER BY DocuTip, DocuNro, DocuNroLin",
     "siiiidddditdddd"},
    {"SELECT DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, VencPlazCo "
     "FROM VENCIM ORDER BY DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo",
     "sitsisddi"},
    {"SELECT DocuTip, DocuNro, DocuUltLin, DocuNeto, DocuIva, DocuPend, DocuTotal, DocuNAsie FROM DOCUME "
     "ORDER BY DocuTip, DocuNro",
     "siiddddi"},
    {"SELECT kventip, kvennro, kvenstatus FROM KVENTA ORDER BY kventip, kvennro", "sii"},
    // The entries: of the lines as kept, also where one was there already.
    {"SELECT Nro_asient, Nro_renglo, Cod_imputa, Imp_mn, Imp_me, Debe_haber, Line_conce FROM LINAST "
     "ORDER BY Nro_asient, Nro_renglo",
     "iidddss"},
};

struct Variant {
  const char* what;
  std::vector<std::string> setup;  // run after the sample is loaded
  int invoices = 0;                // five-line invoices of two products queued after it
  long error = 0;                  // the confirmation's error for the first of them
};

// The dollar's rate of a day the sales are dated back to: without it they
// wait for it.
const char* const k_dollar_dated_back =
    "INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (2, '2026-01-15', 40, 1, 0)";

const Variant k_variants[] = {
    {"the sample as loaded", {}},
    {"with five-line invoices of two products", {}, 3},
    {"dated back: the cost at the date is read between the lines",
     {"UPDATE KSESION SET ksesini = '2026-01-15 09:00:00'", k_dollar_dated_back},
     2},
    {"a product's depot row missing, and a line already posted",
     {"DELETE FROM STKDEP WHERE Cod_prod = 1002",
      "INSERT INTO STKMOV (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, StkMFech, StkMLogCan, "
      "Cod_prod) VALUES ('VEN', 'FC     ', 9001, 500, 3, 10, '2026-01-15', -1, 1001)"},
     2},
    {"a document line and an instalment row there already",
     {"UPDATE KSESION SET ksesini = '2026-01-15 09:00:00'", k_dollar_dated_back,
      "INSERT INTO DOCULI (DocuTip, DocuNro, DocuNroLin, Cod_prod, DocuCantid) VALUES ('FC     ', 9001, 2, 1002, 7)",
      "INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, "
      "VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES ('FC     ', 9001, '2026-01-15', 'FC     ', 9001, 'A E', "
      "5, 1, 0, 0, 0, 0)"},
     2, k_error_line_not_written},
    {"a pack product: its base product moves",
     {"INSERT INTO SUBFAM (Cod_famili, SFamCod, StkActua, VenActua, ComActua, CstActua, LoteActua, PiezActua, "
      "Com_imputa, Ven_Imputa, ProdIva, SFamPrior, SFamDesc) VALUES (1, 2, 'N', 'S', 'S', 'N', 'N', 'N', 5101, "
      "4101, 1, 'A', 'PACKS')",
      "UPDATE PRODUC SET SFamCod = 2, ProdMult = 1001, ProdFactor = 6 WHERE Cod_prod = 1002"},
     2},
    {"a pack whose base product is missing",
     {"INSERT INTO SUBFAM (Cod_famili, SFamCod, StkActua, VenActua, ComActua, CstActua, LoteActua, PiezActua, "
      "Com_imputa, Ven_Imputa, ProdIva, SFamPrior, SFamDesc) VALUES (1, 2, 'N', 'S', 'S', 'N', 'N', 'N', 5101, "
      "4101, 1, 'A', 'PACKS')",
      "UPDATE PRODUC SET SFamCod = 2, ProdMult = 1999, ProdFactor = 6 WHERE Cod_prod = 1002"},
     2},
};

class DocumentFolding : public ConfirmDb {
 protected:
  void fold(bool on) { writes_ = on ? UnitWrites::Folded : UnitWrites::OneRow; }
  // A fresh database with the sample and the variant, its queue confirmed.
  std::vector<Rows> confirmed(const Variant& v, bool folding, long& statements) {
    db_.reset();
    db_ = std::make_unique<testing::TestDatabase>(GetParam(), testing::Tables::All);
    load_sample_data();
    for (const std::string& sql : v.setup) exec(sql);
    const DateTime now = clock().now();
    for (int n = 1; n <= v.invoices; ++n) queue_sample_invoice(9000 + n, 5, now.add_seconds(n));
    qv_commit();
    fold(folding);
    const long before = QV_DB_RoundTrips(hconn_default).statements;
    confirm_sample();
    for (int n = 1; n <= v.invoices; ++n) EXPECT_EQ(confirm("FC", 9000 + n), n == 1 ? v.error : 0);
    statements = QV_DB_RoundTrips(hconn_default).statements - before;
    std::vector<Rows> out;
    for (const auto& [sql, kinds] : k_written) out.push_back(rows(sql, kinds));
    return out;
  }
};

TEST_P(DocumentFolding, SameRowsAsWritingLineByLine) {
  for (const Variant& v : k_variants) {
    SCOPED_TRACE(v.what);
    long line_by_line = 0, folded = 0;
    const std::vector<Rows> expected = confirmed(v, false, line_by_line);
    const std::vector<Rows> got = confirmed(v, true, folded);
    ASSERT_FALSE(expected[2].empty());  // movements were posted
    for (size_t t = 0; t < std::size(k_written); ++t) EXPECT_EQ(got[t], expected[t]) << k_written[t].first;
    EXPECT_LT(folded, line_by_line);
  }
}

BREVANT_ALL_BACKENDS(DocumentFolding);

}  // namespace
}  // namespace brevant
