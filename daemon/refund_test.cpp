// Refund documents of queued sales paid by a collection or against a
// payment order: the refund's header, instalment rows, instrument movements,
// payment-order marks and cash entry, on each backend.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/daemon/cancel_operator.h"
#include "testing/daemon/confirm_fixture.h"
#include "daemon/refund.h"
#include "runtime/data/qvconnect.h"
#include "runtime/support/operator.h"

namespace brevant {
namespace {

const Date k_refund_date(2026, 3, 10);

class RefundDb : public ConfirmDb {
 protected:
  void SetUp() override {
    ConfirmDb::SetUp();
    if (IsSkipped()) return;
    exec("UPDATE DEUDOR SET Cod_imputa = 1201 WHERE Nro_deudor = 500");
    exec("INSERT INTO KSESION (ksescod, SucuCod, UsuaCod) VALUES ('SREF00000001', 1, 7)");
  }
  void TearDown() override {
    set_refund_number_source(nullptr);
    ConfirmDb::TearDown();
  }

 public:  // the cases of a table arrange their data through these
  void queue(const std::string& type, long number, const std::string& session = "SREF00000001") {
    exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, ksescod) VALUES ('" + type + "', " +
         std::to_string(number) + ", 1, '" + session + "')");
  }
  void payment(const std::string& sale, long number, const std::string& kind, const std::string& instrument,
               long issuer, const std::string& amount) {
    exec("INSERT INTO KPAGO (kventip, kvennro, OpFiTipo, kOpFiNro, kOpFiEmitN, kCod_moned, kOpFiImpor) VALUES ('" +
         sale + "', " + std::to_string(number) + ", '" + kind + "', '" + instrument + "', " + std::to_string(issuer) +
         ", 1, " + amount + ")");
  }
  void line(const std::string& sale, long number, long line_no, const std::string& aso_type, long aso_number) {
    exec("INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, kvenasotip, kvenasonro) VALUES ('" + sale + "', " +
         std::to_string(number) + ", " + std::to_string(line_no) + ", '" + aso_type + "', " +
         std::to_string(aso_number) + ")");
  }
  void vencim(const std::string& type, long number, const std::string& due, const std::string& aso_type,
              long aso_number, const std::string& kind, const std::string& paid, const std::string& order = "0",
              long profile = 0) {
    exec("INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, "
         "VencPlazCo, VencOrden) VALUES ('" + type + "', " + std::to_string(number) + ", '" + due + "', '" + aso_type +
         "', " + std::to_string(aso_number) + ", '" + kind + "', 0, " + paid + ", " + std::to_string(profile) + ", " +
         order + ")");
  }
  void document(const std::string& type, long number, const std::string& pending, const std::string& total,
                const std::string& extra_cols = "", const std::string& extra_values = "") {
    exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, Nro_deudor, DocuMoneda, DocuStatus, DocuPend, DocuTotal, "
         "DocuNeto, DocuIva, DocuComent, SucuCod, DocuNAsie, DocuSector" + extra_cols + ") VALUES ('" + type + "', " +
         std::to_string(number) + ", '2026-02-01', 500, 1, 0, " + pending + ", " + total + ", 250, 50, " +
         "'Nota de credito de prueba con un comentario largo', 1, 0, 0" + extra_values + ")");
  }
  void instrument(const std::string& kind, const std::string& number, long issuer, long last_movement) {
    exec("INSERT INTO OPFI (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiImport, Cod_moneda, OpFiLibrad, OpfiUltMov) VALUES ('" +
         kind + "', '" + number + "', " + std::to_string(issuer) + ", 300, 1, 'CLIENTE', " +
         std::to_string(last_movement) + ")");
  }
  void movement(const std::string& kind, const std::string& number, long issuer, long mov, const std::string& aso_type,
                const std::string& aso_number, const std::string& account, const std::string& amount) {
    exec("INSERT INTO OFMOV (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiMovimi, OpFiMoviFe, SisCod, OpFiStatus, OpFiAsocTi, "
         "OpFiAsocNr, OpFiAsocEm, Cod_imputa, OFMvImport) VALUES ('" + kind + "', '" + number + "', " +
         std::to_string(issuer) + ", " + std::to_string(mov) + ", '2026-02-01', 'VEN', 1, '" + aso_type + "', '" +
         aso_number + "', 4, " + account + ", " + amount + ")");
  }

  // Sale FC 900 paid by collection RC 345, which paid invoice FC 100; of the
  // documents that paid FC 100 that same amount, credit note NC 77 is the one
  // with the latest due date, so it is the document refunded.
  void collection_fixture() {
    queue("FC", 900);
    payment("FC", 900, "COBR", "RC         344", 0, "300");  // read first: the last row decides
    payment("FC", 900, "COBR", "RC         345", 0, "300");
    vencim("FC", 100, "2026-02-01", "RC", 345, "PAG", "0", "300", 2);
    vencim("FC", 100, "2026-01-10", "NC", 76, "PAG", "300");
    vencim("FC", 100, "2026-02-01", "NC", 77, "PAG", "300");
    vencim("FC", 100, "2026-03-01", "NC", 78, "PAG", "250");
    vencim("NC", 77, "2026-02-01", "NC", 77, "CUO", "0");
    vencim("kk", 0, "2026-02-01", "NC", 77, "CUO", "0");
    vencim("FC", -8, "2026-02-01", "NC", 77, "CUO", "0");
    document("NC", 77, "300", "300", ", DocuAdenda", ", 'ADENDA DE PRUEBA'");
    document("FC", 100, "0", "300");
    instrument("CHEQUE", "000123", 9, 4);
    movement("CHEQUE", "000123", 9, 3, "NC", "            77", "1201", "100");
    movement("CHEQUE", "000123", 9, 4, "NC", "            77", "1201", "200");
    movement("CHEQUE", "000123", 9, 2, "NC", "          77  ", "1201", "300");
    movement("CHEQUE", "000123", 9, 1, "NC", "            77", "9999", "300");
    movement("EFECT", "1", 0, 1, "NC", "            77", "1201", "50");  // its instrument is missing
  }

  // Sale FC 901 with a line of payment order OPAGO1 55 (the first of two),
  // which refunds invoice FC 200 with 300.00 pending; the sale's last payment
  // row is the card TARJ 000777 that gave back 500.00.
  void payment_order_fixture(const std::string& refunded_pending, const std::string& session = "SREF00000001") {
    queue("FC", 901, session);
    line("FC", 901, 1, "XX", 3);
    line("FC", 901, 2, "OPAGO1", 55);
    line("FC", 901, 3, "OPAGO1", 56);
    payment("FC", 901, "CHEQUE", "000111", 3, "100");
    payment("FC", 901, "TARJ", "000777", 12, "-500");
    queue("OPAGO1", 55);
    document("OPAGO1", 55, "500", "500", ", DocuAfcTip, DocuAfcNro, CarpTipo, CarpNro, DocuRango",
             ", 'FC', 200, 'CA', 9, 'R1'");
    document("FC", 200, refunded_pending, "800");
    document("OPAGO1", 56, "90", "90", ", DocuAfcTip, DocuAfcNro", ", 'FC', 201");  // a later line's order
    document("FC", 201, "90", "90");
    exec("INSERT INTO OFSTIM (OpFiStatus, OpFiTipo, Cod_moneda, OFSt_imput) VALUES (3, 'TARJ', 1, 1101.5)");
  }

  long entries() { return count("CABAST"); }
  Rows refund_instalments() {
    return rows("SELECT DocuTip, DocuFchVto, DocuAsoTip, DocuAsoNro, DocuPagado, VencPlazCo FROM VENCIM "
                "WHERE DocuTip = 'DEVO' OR DocuAsoTip = 'DEVO' ORDER BY DocuAsoTip, DocuAsoNro",
                "stsidi");
  }
};

TEST_P(RefundDb, CollectionRefundCopiesTheRefundedDocumentAndItsMovements) {
  collection_fixture();
  const long entries_before = entries();
  RefundOutcome r = pdaem98("FC", 900, k_refund_date);
  ASSERT_EQ(r.error, 0) << r.message;
  EXPECT_EQ(r.settled_by, "COBR");
  EXPECT_EQ(r.refunded_number, 77);
  ASSERT_EQ(r.refund_number, 1);
  EXPECT_EQ(r.amount, Decimal(300));

  EXPECT_EQ(rows("SELECT DocuFchEmi, DocuAfcTip, DocuAfcNro, DocuAfcFch, Nro_deudor, DocuStatus, DocuTotal, DocuNeto, "
                 "DocuIva, DocuComent, DocuAdenda, SucuCod FROM DOCUME WHERE DocuTip = 'DEVO' AND DocuNro = 1",
                 "tsitiidddssi"),
            (Rows{{"2026-03-10", "NC", "77", "2026-03-10", "500", "0", "300", "250", "50",
                   "FC         900/#Nota de credito de prueba con un co", "ADENDA DE PRUEBA", "1"}}));
  // The refund is posted into the day's cash entry, opened for it.
  EXPECT_EQ(entries(), entries_before + 1);
  EXPECT_EQ(one("SELECT DocuNAsie FROM DOCUME WHERE DocuTip = 'DEVO' AND DocuNro = 1"), std::to_string(r.entry));
  EXPECT_GT(r.entry, 0);

  // The refunded document's instalment rows are gone but its placeholders.
  EXPECT_EQ(rows("SELECT DocuTip, DocuNro FROM VENCIM WHERE DocuAsoTip = 'NC' AND DocuAsoNro = 77 "
                 "AND DocuTip <> 'DEVO' ORDER BY DocuTip, DocuNro",
                 "si"),
            (Rows{{"FC", "-8"}, {"kk", "0"}}));
  EXPECT_EQ(count("VENCIM WHERE DocuTip = 'FC' AND DocuNro = 100"), 3);

  // Movements on the customer account, numbered in 14 characters, become the
  // refund's, numbered on from the instrument's last movement.
  EXPECT_EQ(rows("SELECT OpFiMovimi, OpFiStatus, OpFiAsocNr, OpFiAsocEm, Cod_imputa, OFMvImport, SisCod, OpFiMoviFe "
                 "FROM OFMOV WHERE OpFiAsocTi = 'DEVO' ORDER BY OpFiMovimi",
                 "iisiddst"),
            (Rows{{"5", "3", "             1", "4", "1201", "100", "VEN", "2026-02-01"},
                  {"6", "3", "             1", "4", "1201", "200", "VEN", "2026-02-01"}}));
  EXPECT_EQ(count("OFMOV WHERE OpFiAsocTi = 'DEVO' AND OpFiAsocNr = '             1'"), 2);
  EXPECT_EQ(one("SELECT OpfiUltMov FROM OPFI WHERE OpFiTipo = 'CHEQUE'"), "6");
  EXPECT_EQ(count("OFMOV WHERE OpFiAsocTi = 'NC'"), 5);  // the movements read stay
  // The refund owes its amount on the refund date with the collection's
  // profile, and the credit note's credit pays it.
  EXPECT_EQ(refund_instalments(), (Rows{{"DEVO", "2026-03-10", "DEVO", "1", "-300", "2"},
                                        {"DEVO", "2026-03-10", "NC", "77", "300", "2"}}));
}

TEST_P(RefundDb, PaymentOrderRefundCreatesTheInstrumentAndMarksTheOrder) {
  payment_order_fixture("300");
  RefundOutcome r = pdaem98("FC", 901, k_refund_date);
  ASSERT_EQ(r.error, 0) << r.message;
  EXPECT_EQ(r.settled_by, "OPAG");
  EXPECT_EQ(r.refunded_type, "FC     ");
  EXPECT_EQ(r.refunded_number, 200);
  ASSERT_EQ(r.refund_number, 1);

  EXPECT_EQ(rows("SELECT DocuAfcTip, DocuAfcNro, DocuTotal, DocuNeto, DocuMerca, CarpTipo, CarpNro, DocuRango, "
                 "DocuCorr, DocuIva FROM DOCUME WHERE DocuTip = 'DEVO' AND DocuNro = 1",
                 "sidddsisid"),
            (Rows{{"FC", "200", "500", "500", "500", "CA", "9", "R1", "7", "50"}}));
  // The instrument of the sale's last payment row, amount reversed, with its
  // first movement on the account of status 3.
  EXPECT_EQ(rows("SELECT OpFiTipo, OpFiNro, OpFiEmitNr, OpFiImport, Cod_moneda, OpFiLibrad, OpFiLibrFe, OpFiVencFe, "
                 "OpfiUltMov, OpfiUltSta, OpFiAcr, OpFiOPAG FROM OPFI",
                 "ssidisttiiii"),
            (Rows{{"TARJ", "000777", "12", "500", "1", "LA EMPRESA", "2026-03-10", "2026-03-10", "1", "0", "0",
                   "0"}}));
  EXPECT_EQ(rows("SELECT OpFiMovimi, OpFiMoviFe, SisCod, OpFiStatus, OpFiAsocTi, OpFiAsocNr, OpFiAsocEm, Cod_imputa, "
                 "OFMvImport FROM OFMOV",
                 "itsissidd"),
            (Rows{{"1", "2026-03-10", "VEN", "3", "DEVO", "             1", "0", "1101.5", "500"}}));
  EXPECT_EQ(count("OFMOV WHERE OpFiAsocNr = '             1'"), 1);
  // The payment order leaves the queue confirmed and carries sector 1; the
  // sale's own queue row is left as it was.
  EXPECT_EQ(one("SELECT kvenstatus FROM KVENTA WHERE kventip = 'OPAGO1' AND kvennro = 55"), "2");
  EXPECT_EQ(one("SELECT DocuSector FROM DOCUME WHERE DocuTip = 'OPAGO1' AND DocuNro = 55"), "1");
  EXPECT_EQ(one("SELECT kvenstatus FROM KVENTA WHERE kventip = 'FC' AND kvennro = 901"), "1");
  EXPECT_GT(r.entry, 0);
  // The refund owes the order's total; the invoice's pending pays 300 of
  // it, which leaves 200 pending on the refund.
  EXPECT_EQ(refund_instalments(), (Rows{{"DEVO", "2026-03-10", "DEVO", "1", "-500", "0"},
                                        {"DEVO", "2026-03-10", "FC", "200", "300", "0"}}));
  EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE DocuTip = 'DEVO' AND DocuNro = 1", 'd'), "200");
}

// With nothing pending on the refunded document the order's money has no
// credit to come back against: the refund is refused, nothing drawn, no
// instrument, no entry (its customer line would face account 0).
TEST_P(RefundDb, PaymentOrderRefundWithNothingPendingWritesNoInstrument) {
  payment_order_fixture("0");
  const long entries_before = entries();
  RefundOutcome r = pdaem98("FC", 901, k_refund_date);
  EXPECT_EQ(r.error, 2);
  EXPECT_EQ(r.message, "FC 200 no tiene nada pendiente que pague la orden de pago OPAGO1 55: la devolución no se hace");
  EXPECT_EQ(r.refund_number, 0);
  EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), 0);
  EXPECT_EQ(count("OPFI"), 0);
  EXPECT_EQ(count("OFMOV"), 0);
  EXPECT_EQ(entries(), entries_before);
}

// Sales whose refund finds nothing to take back: no number is drawn, nothing
// is posted and no cash entry is opened; a payment order found is still
// marked confirmed.
TEST_P(RefundDb, NothingToRefundDrawsNoNumberAndOpensNoEntry) {
  struct Case {
    const char* what;
    void (*arrange)(RefundDb&);
    bool order_marked;
  };
  const Case cases[] = {
      {"no payment rows, no lines", [](RefundDb& t) { t.queue("FC", 902); }, false},
      {"collection type of seven letters gives no number",
       [](RefundDb& t) {
         t.queue("FC", 902);
         t.payment("FC", 902, "COBR", "RECIBOS    345", 0, "300");
         t.vencim("FC", 100, "2026-02-01", "RECIBOS", 345, "PAG", "0", "300", 2);
         t.vencim("FC", 100, "2026-02-01", "NC", 77, "PAG", "300");
         t.document("NC", 77, "300", "300");
       },
       false},
      {"first payment-order line has number 0",
       [](RefundDb& t) {
         t.queue("FC", 902);
         t.line("FC", 902, 1, "OPAGO1", 0);
         t.line("FC", 902, 2, "OPAGO1", 55);
         t.document("OPAGO1", 55, "500", "500", ", DocuAfcTip, DocuAfcNro", ", 'FC', 200");
         t.document("FC", 200, "300", "800");
       },
       false},
      {"collection paid no amount that matches",
       [](RefundDb& t) {
         t.queue("FC", 902);
         t.payment("FC", 902, "COBR", "RC         345", 0, "300");
         t.vencim("FC", 100, "2026-02-01", "RC", 345, "PAG", "0", "300", 2);
         t.vencim("FC", 100, "2026-02-01", "NC", 77, "PAG", "299.99");
         t.document("NC", 77, "300", "300");
       },
       false},
      {"payment order without its refunded document",
       [](RefundDb& t) {
         t.queue("FC", 902);
         t.line("FC", 902, 1, "OPAGO1", 55);
         t.queue("OPAGO1", 55);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM KVENTA WHERE kventip <> 'FC' OR kvennro = 902");
    for (const char* t : {"KPAGO", "KVENTA1", "VENCIM", "OPFI", "OFMOV"}) exec(std::string("DELETE FROM ") + t);
    exec("DELETE FROM DOCUME WHERE DocuTip IN ('NC', 'OPAGO1') OR (DocuTip = 'FC' AND DocuNro = 200)");
    c.arrange(*this);
    bool drawn = false;
    set_refund_number_source([&](std::string& type, long& number, long& branch) {
      drawn = true;
      pkgetnro(type, number, branch);
    });
    const long entries_before = entries();
    RefundOutcome r = pdaem98("FC", 902, k_refund_date);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(r.refund_number, 0);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), 0);
    EXPECT_EQ(count("VENCIM WHERE DocuTip = 'DEVO' OR DocuAsoTip = 'DEVO'"), 0);
    EXPECT_EQ(entries(), entries_before);
    EXPECT_EQ(r.payment_order_marked, c.order_marked);
    if (c.order_marked) {
      EXPECT_EQ(one("SELECT kvenstatus FROM KVENTA WHERE kventip = 'OPAGO1' AND kvennro = 55"), "2");
    }
  }
}

// A number that another refund already holds stops the refund at its header:
// the other refund's rows, the refunded document's instalments and the
// instruments stay as they were and no entry is posted.
TEST_P(RefundDb, DuplicateRefundNumberStopsWithAnError) {
  collection_fixture();
  exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuTotal, DocuPend, DocuAfcTip, DocuAfcNro) "
       "VALUES ('DEVO', 5, 40, 40, 'FC', 1)");
  vencim("DEVO", 5, "2026-03-01", "DEVO", 5, "CUO", "0");
  set_refund_number_source([](std::string&, long& number, long&) { number = 5; });
  const long entries_before = entries();
  const long vencim_before = count("VENCIM");
  RefundOutcome r = pdaem98("FC", 900, k_refund_date);
  EXPECT_EQ(r.error, 1);
  EXPECT_NE(r.message.find("DEVO 5 ya existe"), std::string::npos) << r.message;
  EXPECT_EQ(r.refund_number, 0);
  EXPECT_EQ(rows("SELECT DocuTotal, DocuPend, DocuAfcTip, DocuAfcNro FROM DOCUME WHERE DocuTip = 'DEVO'", "ddsi"),
            (Rows{{"40", "40", "FC", "1"}}));
  EXPECT_EQ(count("VENCIM"), vencim_before);
  EXPECT_EQ(count("VENCIM WHERE DocuTip = 'NC' AND DocuNro = 77"), 1);
  EXPECT_EQ(count("OFMOV WHERE OpFiAsocTi = 'DEVO'"), 0);
  EXPECT_EQ(one("SELECT OpfiUltMov FROM OPFI WHERE OpFiTipo = 'CHEQUE'"), "4");
  EXPECT_EQ(entries(), entries_before);
}

TEST_P(RefundDb, NumbersFollowTheHighestRefundOfTheType) {
  exec("INSERT INTO DOCUME (DocuTip, DocuNro) VALUES ('DEVO', 41)");
  exec("INSERT INTO DOCUME (DocuTip, DocuNro) VALUES ('DEVO', 7)");
  exec("INSERT INTO DOCUME (DocuTip, DocuNro) VALUES ('DEVOX', 900)");
  std::string type = "DEVO";
  long number = 0, branch = 0;
  pkgetnro(type, number, branch);
  EXPECT_EQ(number, 42);
  type = "NUEVO";
  pkgetnro(type, number, branch);
  EXPECT_EQ(number, 1);
}

// The refund's user is the sale's cash-session user, 0 when the session is
// missing; the sale is refunded all the same.
TEST_P(RefundDb, RefundUserComesFromTheSalesSession) {
  struct Case {
    const char* session;
    const char* user;
  };
  for (const Case& c : {Case{"SREF00000001", "7"}, Case{"SNOSUCHSESS1", "0"}}) {
    SCOPED_TRACE(c.session);
    for (const char* t : {"KPAGO", "KVENTA1", "VENCIM", "OPFI", "OFMOV", "OFSTIM"}) exec(std::string("DELETE FROM ") + t);
    exec("DELETE FROM KVENTA WHERE kvennro IN (55, 901)");
    exec("DELETE FROM DOCUME WHERE DocuTip IN ('DEVO', 'OPAGO1') OR (DocuTip = 'FC' AND DocuNro IN (200, 201))");
    payment_order_fixture("300", c.session);
    RefundOutcome r = pdaem98("FC", 901, k_refund_date);
    ASSERT_EQ(r.refund_number, 1) << r.message;
    EXPECT_EQ(one("SELECT DocuCorr FROM DOCUME WHERE DocuTip = 'DEVO' AND DocuNro = 1"), c.user);
  }
}

BREVANT_ALL_BACKENDS(RefundDb);

// The refund's paths, each run twice, run together, killed at each point
// its steps reach and cancelled at each of its loops.
class RefundPaths : public RefundDb {
 public:
  struct Path {
    const char* what;
    long sale;
    bool books;  // a refund is made
    void (*arrange)(RefundPaths&);
  };
  // Whatever the paths wrote, gone, and `path`'s data arranged.
  void arrange(const Path& path) {
    for (const char* t : {"KPAGO", "KVENTA1", "VENCIM", "OPFI", "OFMOV", "OFSTIM", "CABAST", "LINAST", "PIEAST"})
      exec(std::string("DELETE FROM ") + t);
    exec("DELETE FROM KVENTA WHERE kvennro IN (55, 900, 901, 903)");
    exec("DELETE FROM DOCUME WHERE DocuTip IN ('DEVO', 'NC', 'OPAGO1') OR (DocuTip = 'FC' AND DocuNro IN (100, 200, "
         "201))");
    exec("UPDATE DEUDOR SET DeudAdeuda = 0 WHERE Nro_deudor = 500");
    exec("UPDATE NUMAST SET Ult_asto = 0");
    path.arrange(*this);
  }
  // The rows a refund writes or moves, as counts and sums.
  std::vector<std::string> state() {
    std::vector<std::string> out;
    for (const char* q : {"SELECT COUNT(*) FROM DOCUME", "SELECT COUNT(*) FROM VENCIM", "SELECT COUNT(*) FROM OFMOV",
                          "SELECT COUNT(*) FROM OPFI", "SELECT COUNT(*) FROM CABAST", "SELECT COUNT(*) FROM LINAST",
                          "SELECT COALESCE(MAX(Ult_asto), 0) FROM NUMAST", "SELECT COALESCE(SUM(kvenstatus), 0) FROM KVENTA",
                          "SELECT COALESCE(SUM(OpfiUltMov), 0) FROM OPFI",
                          "SELECT COUNT(*) FROM LINAST WHERE Cod_imputa = 0"})
      out.push_back(one(q));
    for (const char* q : {"SELECT COALESCE(SUM(DocuPend), 0) FROM DOCUME", "SELECT COALESCE(SUM(DocuPagado), 0) FROM VENCIM",
                          "SELECT COALESCE(SUM(DeudAdeuda), 0) FROM DEUDOR", "SELECT COALESCE(SUM(Imp_mn), 0) FROM LINAST"})
      out.push_back(one(q, 'd'));
    return out;
  }
  enum End { k_booked = 10, k_found_earlier = 11, k_failed = 12, k_nothing = 13 };
  // `runs` refunds of `sale`, each a process of its own on its own
  // connection, let go at once; each child's checkpoint is `at`. Gives each
  // one's end, or -signal.
  std::vector<int> in_children(int runs, long sale, const RefundCheckpoint& at = nullptr) {
    qv_commit();
    qv_csend();
    int gate[2];
    EXPECT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int n = 0; n < runs; ++n) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(gate[1]);
        reconnect();
        set_refund_checkpoint(at);
        char c;
        while (read(gate[0], &c, 1) < 0) {
        }
        const RefundOutcome r = pdaem98("FC", sale, k_refund_date);
        qv_csend();
        std::_Exit(r.error != 0 ? k_failed : r.refund_number > 0 ? k_booked
                                           : !r.earlier_refund.empty() ? k_found_earlier : k_nothing);
      }
      children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<int> ends;
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      ends.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1);
    }
    reconnect();
    std::sort(ends.begin(), ends.end());
    return ends;
  }
  static const std::vector<Path>& paths() {
    static const std::vector<Path> all = {
        {"payment order", 901, true, [](RefundPaths& t) { t.payment_order_fixture("300"); }},
        {"collection, one candidate", 900, true,
         [](RefundPaths& t) {
           t.collection_fixture();
           t.exec("DELETE FROM VENCIM WHERE DocuTip = 'FC' AND DocuNro = 100 AND DocuAsoTip = 'NC' AND DocuAsoNro = 76");
         }},
        // NC 76 paid FC 100 the collected amount too: once NC 77's rows are
        // gone a lookup finds NC 76, which could be refunded as well.
        {"collection, several candidates", 900, true,
         [](RefundPaths& t) {
           t.collection_fixture();
           t.document("NC", 76, "300", "300");
           t.vencim("NC", 76, "2026-01-10", "NC", 76, "CUO", "0");
           t.instrument("CHEQUE", "000124", 9, 1);
           t.movement("CHEQUE", "000124", 9, 1, "NC", "            76", "1201", "300");
         }},
        {"neither", 903, false,
         [](RefundPaths& t) {
           t.queue("FC", 903);
           t.payment("FC", 903, "EFEC", "1", 0, "300");
         }},
    };
    return all;
  }
};

TEST_P(RefundPaths, EachPathRefundsOnceAndWholeHoweverItIsRun) {
  for (const Path& path : paths()) {
    SCOPED_TRACE(path.what);
    // What one run leaves: every other way of running it leaves the same.
    arrange(path);
    const std::vector<std::string> before = state();
    const RefundOutcome first = pdaem98("FC", path.sale, k_refund_date);
    EXPECT_EQ(first.error, 0) << first.message;
    EXPECT_EQ(first.refund_number, path.books ? 1 : 0) << first.message;
    const std::vector<std::string> whole = state();
    EXPECT_EQ(whole[9], "0") << "a line on account 0";
    {
      SCOPED_TRACE("run twice");
      const RefundOutcome again = pdaem98("FC", path.sale, k_refund_date);
      EXPECT_EQ(again.error, 0);
      EXPECT_EQ(again.refund_number, 0);
      EXPECT_EQ(again.message, path.books ? "ya se devolvió con DEVO 1" : first.message);
      EXPECT_EQ(state(), whole);
    }
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("run together, round " + std::to_string(round));
      arrange(path);
      const std::vector<int> ends = in_children(3, path.sale);
      EXPECT_EQ(ends, path.books ? (std::vector<int>{k_booked, k_found_earlier, k_found_earlier})
                                 : (std::vector<int>{k_nothing, k_nothing, k_nothing}));
      EXPECT_EQ(state(), whole);
    }
    for (const char* point : {"instalments", "order", "balance", "entry number", "entry"}) {
      if (!path.books) break;
      SCOPED_TRACE(std::string("killed at ") + point);
      arrange(path);
      const std::string at = point;
      EXPECT_EQ(in_children(1, path.sale, [at](const std::string& reached) {
                  if (reached == at) kill(getpid(), SIGKILL);
                }),
                std::vector<int>{-SIGKILL});
      EXPECT_EQ(state(), before);
      EXPECT_EQ(pdaem98("FC", path.sale, k_refund_date).refund_number, 1);
      EXPECT_EQ(state(), whole);
    }
    // Cancelled at each cancel check its loops make.
    arrange(path);
    auto counter = std::make_shared<CancelAtCheck>(0);
    auto previous = set_operator(counter);
    pdaem98("FC", path.sale, k_refund_date);
    set_operator(previous);
    ASSERT_GT(counter->polls, 0);
    int not_cancelled = 0;
    for (int at = 1; at <= counter->polls; ++at) {
      SCOPED_TRACE("cancelled at check " + std::to_string(at));
      arrange(path);
      previous = set_operator(std::make_shared<CancelAtCheck>(at));
      const RefundOutcome cancelled = pdaem98("FC", path.sale, k_refund_date);
      set_operator(previous);
      // A rounding's look at the keyboard keeps no cancel (its callers take
      // the result as it comes): the refund then goes on whole.
      if (!cancelled.cancelled) {
        ++not_cancelled;
        EXPECT_EQ(state(), whole);
        continue;
      }
      EXPECT_EQ(cancelled.message, "Programa cancelado por el usuario");
      EXPECT_EQ(cancelled.refund_number, 0);
      EXPECT_EQ(state(), before);
      EXPECT_EQ(pdaem98("FC", path.sale, k_refund_date).refund_number, path.books ? 1 : 0);
      EXPECT_EQ(state(), whole);
    }
    EXPECT_LE(2 * not_cancelled, counter->polls) << counter->polls << " checks";
  }
}

// A payment order other than what the till gave back on the note refunds
// within what the note and its instrument cover, every line of the cash
// entry on its account; a line whose account is missing refuses the refund
// naming it, and nothing is drawn or booked.
TEST_P(RefundPaths, OrderAboveOrBelowTheNoteAndMissingAccounts) {
  struct Case {
    const char* what;
    const char* order;
    const char* change;  // SQL run after the arrangement, or nullptr
    long refund_number;
    const char* amount;
    const char* left_pending;  // on the refunded document
    const char* message;
  };
  const Case cases[] = {
      {"order as given back", "50.04", nullptr, 1, "50.04", "0", ""},
      {"order above what was given back", "60", nullptr, 1, "50.04", "0", ""},
      {"order below what was given back", "40", nullptr, 1, "40", "10.04", ""},
      {"customer without an account", "50.04", "UPDATE DEUDOR SET Cod_imputa = 0 WHERE Nro_deudor = 500", 0, "0",
       "50.04", "el cliente 500 no tiene cuenta contable (DEUDOR.Cod_imputa): la devolución no se hace"},
      {"instrument without its account", "50.04", "DELETE FROM OFSTIM", 0, "0", "50.04",
       "el valor TARJ en moneda 1 no tiene cuenta para el estado 3 (OFSTIM): la devolución no se hace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arrange(paths()[0]);
    exec("UPDATE DEUDOR SET Cod_imputa = 1201 WHERE Nro_deudor = 500");
    exec("UPDATE DOCUME SET DocuPend = 50.04 WHERE DocuTip = 'FC' AND DocuNro = 200");
    exec(std::string("UPDATE DOCUME SET DocuTotal = ") + c.order + " WHERE DocuTip = 'OPAGO1' AND DocuNro = 55");
    exec("UPDATE KPAGO SET kOpFiImpor = -50.04 WHERE kventip = 'FC' AND kvennro = 901 AND OpFiTipo = 'TARJ'");
    if (c.change) exec(c.change);
    const std::vector<std::string> before = state();
    const RefundOutcome r = pdaem98("FC", 901, k_refund_date);
    EXPECT_EQ(r.refund_number, c.refund_number) << r.message;
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(count("LINAST WHERE Cod_imputa = 0"), 0);
    if (c.refund_number == 0) {
      EXPECT_EQ(r.error, 2);
      EXPECT_EQ(state(), before);
      continue;
    }
    EXPECT_EQ(r.amount.to_string(), c.amount);
    // What the note's credit pays the refund, and what it keeps.
    EXPECT_EQ(one("SELECT DocuPagado FROM VENCIM WHERE DocuTip = 'DEVO' AND DocuAsoTip = 'FC' AND DocuAsoNro = 200",
                  'd'),
              c.amount);
    EXPECT_EQ((Decimal::from_text("50.04") - r.amount).to_string(), c.left_pending);
    EXPECT_EQ(rows("SELECT Cod_imputa, Debe_haber, Imp_mn FROM LINAST WHERE Nro_asient = " + std::to_string(r.entry) +
                       " ORDER BY Debe_haber",
                   "dsd"),
              (Rows{{"1201", "D", c.amount}, {"1101.5", "H", c.amount}}));
  }
}

// A refund dated a day without a dollar rate waits as a sale does: nothing
// drawn or booked, said with the currency and the day; dated a day with the
// rate it books, its dollar column beside the pesos.
TEST_P(RefundPaths, ADayWithoutADollarRateWaits) {
  arrange(paths()[0]);
  const std::vector<std::string> before = state();
  const RefundOutcome waits = pdaem98("FC", 901, Date(2025, 6, 1));
  EXPECT_TRUE(waits.waits);
  EXPECT_EQ(waits.error, 0);
  EXPECT_EQ(waits.refund_number, 0);
  EXPECT_EQ(waits.message, "en espera (sin cotización de la moneda 2 para el 01/06/2025): queda pendiente");
  EXPECT_EQ(state(), before);
  const RefundOutcome booked = pdaem98("FC", 901, k_refund_date);
  ASSERT_EQ(booked.refund_number, 1) << booked.message;
  EXPECT_EQ(count("LINAST WHERE Dol_ajusta = 0"), 0);
}

BREVANT_ALL_BACKENDS(RefundPaths);

}  // namespace
}  // namespace brevant
