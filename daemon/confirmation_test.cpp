// The confirmation of queued documents, on the sample and on small queued
// documents of its own, on each backend. Expected values are worked out by
// hand from the sample's queue rows (sample_data.cpp).
#include <algorithm>

#include <gtest/gtest.h>

#include "testing/daemon/confirm_fixture.h"

namespace brevant {
namespace {

class Confirmation : public ConfirmDb {
 public:
  using SessionDb::exec;
  // A queued document in the sample's till and session (test-only SQL of
  // constants).
  void queue(const std::string& type, long number, const std::string& more_columns = "",
             const std::string& more_values = "") {
    exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt, kvensucu, kvenmoneda, Nro_deudor, "
         "ksescod, LogiWkSt, kvenpagomn, kvenafctip, kvenafcnro, kvenobs, SCliNro" + more_columns +
         ") VALUES ('" + fit_width(type, 7) + "', " + std::to_string(number) +
         ", 0, '2026-03-10 09:00:00', 1, 1, 500, 'S20260310420', 'CAJA01    ', 0, '       ', 0, 'Obs', 1" + more_values +
         ")");
  }
  void line(const std::string& type, long number, int n, const std::string& product, const std::string& quantity,
            const std::string& price, const std::string& kind, const std::string& profile = "1") {
    exec("INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, Cod_prod, kvencantid, kvenprecio, kvenbonili, "
         "kvendtolin, kvenreclin, kPor_iva, kvenflag, kvenplazo, kvenusuali, kvenlista, MesaCod, MozoCod, "
         "MediCod, kvenasotip, kvenasonro, klinPagoHo) VALUES ('" + fit_width(type, 7) + "', " + std::to_string(number) + ", " +
         std::to_string(n) + ", " + product + ", " + quantity + ", " + price + ", 0, 0, 0, 0, '" + kind + "', " +
         profile + ", 42, 1, 0, 0, 0, '       ', 0, 0)");
  }
  long status(const std::string& type, long number) {
    return std::stol(one("SELECT kvenstatus FROM KVENTA WHERE kventip = '" + fit_width(type, 7) +
                         "' AND kvennro = " + std::to_string(number)));
  }
  // Every row that belongs to one document, by table.
  std::vector<long> traces(const std::string& type, long number) {
    const std::string key = "DocuTip = '" + fit_width(type, 7) + "' AND DocuNro = " + std::to_string(number);
    const std::string n = std::to_string(number);
    return {count("DOCUME WHERE " + key), count("DOCULI WHERE " + key),
            count("STKMOV WHERE StkMTipo = '" + fit_width(type, 7) + "' AND StkMNro = " + n),
            count("VENCIM WHERE " + key + " OR (DocuAsoTip = '" + fit_width(type, 7) + "' AND DocuAsoNro = " + n + ")"),
            count("VMEMO WHERE " + key),
            count("LINAST WHERE Asto_compr LIKE '" + type + "%" + n + "%'"),
            count("AUDITO WHERE AudiTexto LIKE '%" + type + "%" + n + "%'")};
  }
};

// One pass over the sample: every document's error and queue status.
TEST_P(Confirmation, SampleQueueStatusesAndErrors) {
  confirm_sample();
  const auto& shown = op_->statuses();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Qor Confirmando Comprobante  FC          101"), shown.end());
  EXPECT_EQ(rows("SELECT kventip, kvennro, kvenstatus FROM KVENTA ORDER BY kvenTimeSt", "sii"),
            (Rows{{"FC", "101", "2"}, {"NC", "201", "2"}, {"TI", "301", "2"}, {"TICKET", "401", "2"},
                  {"TICKET", "402", "0"}, {"TICKET", "403", "2"}, {"FC", "102", "0"}, {"FC", "103", "2"},
                  {"FC", "104", "0"}, {"FC", "105", "2"}, {"FC", "106", "2"}}));
  // FC 104's currency has no rate for its date: it waits, said with them.
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "FC 104 sin cotización de la moneda 3 para el 10/03/2026: queda pendiente"),
            shown.end());
}

TEST_P(Confirmation, SampleDocumentRows) {
  confirm_sample();
  // FC 101: net 180 + 142.5 + 33 (direct, 10 % surcharge) + 0 + 10 = 365.5;
  // VAT 39.6 + 14.25 + 1 = 54.85. Its pending amount is recomputed by the credit
  // note: 409.35 planned (the "E" line plans nothing) less 109.8 paid.
  // NC 201: 90 + 19.8, all of it paid on the invoice: pending 0, status 2.
  // FC 106: session of branch 3 opened yesterday under cashier 7.
  EXPECT_EQ(rows("SELECT DocuTip, DocuNro, DocuFchEmi, DocuAfcTip, DocuAfcNro, DocuAfcFch, DocuMoneda, DocuStatus, "
                 "DocuPend, DocuTotal, DocuNeto, DocuIva, DocuMerca, DocuUltLin, DocuCorr, DocuSCli, SucuCod, "
                 "DocuDeposi, Cod_sector, Cod_seccio, Nro_deudor, DocuComent FROM DOCUME ORDER BY DocuTip, DocuNro",
                 "sitsitiiddddddiiiiiiis"),
            (Rows{{"FC", "101", "2026-03-10", "", "0", "2026-03-10", "1", "0", "299.55", "420.35", "365.5", "54.85",
                   "365.5", "5", "42", "0", "1", "10", "4", "5", "500", "Venta mostrador"},
                  {"FC", "106", "2026-03-09", "", "0", "2026-03-09", "1", "0", "22", "22", "20", "2", "20", "1", "7",
                   "1", "5", "50", "4", "5", "500", ""},
                  {"NC", "201", "2026-03-10", "FC", "101", "2026-03-10", "1", "2", "0", "109.8", "90", "19.8", "90",
                   "1", "42", "999", "1", "10", "4", "5", "500",
                   "Anulación de Venta FC          101 (FC          101)"}}));
  // The queue row's own columns travel unchanged; the rest are constants.
  EXPECT_EQ(rows("SELECT DocuEntrDi, DocuCotiza, DocuCedula, DocuStatDG, DocuFirmaT, DocuFirmaF, DocuIdResp, "
                 "DocuSobre, DocuProvee, DocuDigest, DocuAdenda, DocuXML, PediFch, DocuAtados, DocuPaquet, "
                 "DocuCajas, PediNro, DocuForm, DocuRecarg, CarpTipo, CarpNro, DocuRango, DocuBROU, DocuTipoRe, "
                 "DocuFmaPag, DocuViaTra, DocuModVen, DocuDepoDe, DocuSector, DocuSeccD, DocuCodIva, DocuPorIva, "
                 "DocuDto1, DocuDto2, LinTUltNro FROM DOCUME WHERE DocuTip = 'FC     ' AND DocuNro = 101",
                 "sdsistdsissstiiiiidsissiiiiiiiidddi"),
            (Rows{{"Av. 18 de Julio 1234", "1", "1.234.567-8", "0", "FIRMA-FC", "2026-03-10", "101", "SOBRE-1", "0",
                   "DIGEST", "FLETE: Av. Italia 2020", "<CFE/>", "0001-01-01", "0", "0", "0", "0", "0", "0", "", "0",
                   "", "", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}}));
  // Every document got its accounting entry, whose customer line carries
  // the document's total on the customer's account.
  EXPECT_EQ(count("DOCUME WHERE DocuNAsie <= 0"), 0);
  // Every entry balances (sales, taxes by code, customer). SQLite sums
  // decimals as doubles: compare to the cent.
  EXPECT_EQ(rows("SELECT Nro_asient FROM LINAST GROUP BY Nro_asient "
                 "HAVING ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) <> 0", "i"),
            Rows{});
  // One sales entry per day: FC 106 is dated yesterday.
  EXPECT_EQ(rows("SELECT Fecha_asie, Tipo_diari FROM CABAST ORDER BY Fecha_asie", "ti"),
            (Rows{{"2026-03-09", "3"}, {"2026-03-10", "3"}}));
  EXPECT_EQ(rows("SELECT Asto_compr, Debe_haber, Imp_mn FROM LINAST WHERE Cod_imputa = 1201 ORDER BY Asto_compr",
                 "ssd"),
            (Rows{{"FC          101    500", "D", "420.35"},
                  {"FC          106    500", "D", "22"},
                  {"NC          201    500", "H", "109.8"}}));
}

TEST_P(Confirmation, SampleLineRows) {
  confirm_sample();
  // Numbered by processed line: FC 101's ignored "X" line takes no number.
  // The rounding-only FC 103 keeps no line.
  EXPECT_EQ(rows("SELECT DocuTip, DocuNro, DocuNroLin, Cod_prod, Cod_deposi, DocuCantid, DocuNetoLi, Por_iva, "
                 "Precio, DocuORDEN, DLinPlazo, DLinIndFac, DocuBoniLi, DocuDescLi, LogCriteri, LogFecha, DLinVend, "
                 "DLinList, MesaCod, MozoCod, MediCod, LogCantida FROM DOCULI ORDER BY DocuTip, DocuNro, DocuNroLin",
                 "siiiidddddiiddstiiiiid"),
            (Rows{{"FC", "101", "1", "1001", "10", "2", "180", "22", "100", "2", "2", "0", "0", "10", "POND",
                   "2026-03-10", "42", "1", "7", "8", "9", "2"},
                  {"FC", "101", "2", "1002", "10", "3", "142.5", "10", "50", "1", "1", "0", "5", "0", "POND",
                   "2026-03-10", "42", "1", "7", "8", "9", "3"},
                  {"FC", "101", "3", "1003", "10", "1", "33", "0", "30", "1", "0", "6", "0", "0", "POND",
                   "2026-03-10", "42", "1", "7", "8", "9", "1"},
                  {"FC", "101", "4", "1001", "10", "0", "0", "22", "10", "2", "2", "0", "0", "0", "POND",
                   "2026-03-10", "42", "1", "7", "8", "9", "0"},
                  {"FC", "101", "5", "1002", "10", "1", "10", "10", "10", "1", "1", "0", "0", "0", "POND",
                   "2026-03-10", "42", "1", "7", "8", "9", "1"},
                  {"FC", "106", "1", "1002", "50", "2", "20", "10", "10", "1", "1", "0", "0", "0", "POND",
                   "2026-03-09", "42", "1", "7", "8", "9", "2"},
                  {"NC", "201", "1", "1001", "10", "1", "90", "22", "100", "2", "2", "0", "0", "10", "POND",
                   "2026-03-10", "42", "1", "7", "8", "9", "1"}}));
  // A product line carries its product's unit costs for the cost of sales.
  EXPECT_EQ(rows("SELECT LogCosMN, LogCosUS FROM DOCULI WHERE DocuTip = 'FC     ' AND DocuNro = 101 AND DocuNroLin = 1",
                 "dd"),
            (Rows{{"60", "1.5"}}));
}

TEST_P(Confirmation, SampleStock) {
  confirm_sample();
  // Sales leave the depot, the credit note brings its unit back, tickets go
  // through the ticket posting, the refused ones and the zero-quantity and
  // direct lines move nothing; FC 106 sells from branch 5's depot 50.
  EXPECT_EQ(rows("SELECT StkMTipo, StkMNro, StkMLin, Cod_prod, Cod_deposi, StkMLogCan, StkMFech FROM STKMOV "
                 "ORDER BY StkMTipo, StkMNro, StkMLin",
                 "siiiidt"),
            (Rows{{"FC", "101", "1", "1001", "10", "-2", "2026-03-10"},
                  {"FC", "101", "2", "1002", "10", "-3", "2026-03-10"},
                  {"FC", "101", "5", "1002", "10", "-1", "2026-03-10"},
                  {"FC", "106", "1", "1002", "50", "-2", "2026-03-09"},
                  {"NC", "201", "1", "1001", "10", "1", "2026-03-10"},
                  {"TI", "301", "1", "1002", "10", "-2", "2026-03-10"},
                  {"TICKET", "401", "1", "1001", "10", "-1", "2026-03-10"},
                  {"TICKET", "403", "1", "1002", "10", "-1", "2026-03-10"}}));
  EXPECT_EQ(rows("SELECT Cod_prod, Cod_deposi, Stk_deposi FROM STKDEP ORDER BY Cod_prod, Cod_deposi", "iid"),
            (Rows{{"1001", "10", "48"}, {"1002", "10", "73"}, {"1002", "50", "-2"}}));
}

TEST_P(Confirmation, SampleDueDatesBalanceAndAudit) {
  confirm_sample();
  // FC 101: line 1 (219.6, 30 days, class "A C"); line 2 (156.75 less the
  // 20 paid at the till, at once, "A E") and the direct line (33, no down
  // payment) share one instalment; the 20 is its own row. The credit note
  // pays 109.8 on the invoice's "A C" instalment. FC 103's 0.05 stays planned.
  EXPECT_EQ(rows("SELECT DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, "
                 "VencPlazCo FROM VENCIM ORDER BY DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo",
                 "sitsisddi"),
            (Rows{{"FC", "101", "2026-03-10", "FC", "101", "A", "20", "0", "999"},
                  {"FC", "101", "2026-03-10", "FC", "101", "A E", "169.75", "0", "1"},
                  {"FC", "101", "2026-04-10", "FC", "101", "A C", "219.6", "0", "2"},
                  {"FC", "101", "2026-04-10", "NC", "201", "A C", "0", "109.8", "2"},
                  {"FC", "103", "2026-03-10", "FC", "103", "A E", "0.05", "0", "1"},
                  {"FC", "106", "2026-03-09", "FC", "106", "A E", "22", "0", "1"}}));
  // Invoices move the balance; the credit note does not. FC 104, in a
  // currency without rate, waits queued: nothing of it is booked.
  EXPECT_EQ(one("SELECT DeudAdeuda FROM DEUDOR WHERE Nro_deudor = 500", 'd'), "442.35");
  EXPECT_EQ(rows("SELECT DocuTip, DocuNro FROM VMEMO ORDER BY DocuTip, DocuNro", "si"),
            (Rows{{"FC", "101"}, {"FC", "106"}}));
  EXPECT_EQ(rows("SELECT UsuaCod, AudiTexto FROM AUDITO ORDER BY AudiFecha, AudiHora", "is"),
            (Rows{{"42", "Confirma: FC          101    500"},
                  {"42", "Confirma: NC          201    500"},
                  {"42", "El Demonio NO procesó TICKET      402    500 Sin KPAGO"},
                  {"42", "Solo Redondeo: FC          103"},
                  {"42", "FC 104 sin cotización de la moneda 3 para el 10/03/2026: queda pendiente"},
                  {"7", "Confirma: FC          106    500"}}));
  // The stamp goes to the sales depot's branch (5), not the session's (3).
  EXPECT_EQ(rows("SELECT SucuCod, SucuTime FROM SUCU ORDER BY SucuCod", "im"),
            (Rows{{"1", "2026-03-10 09:05:03"}, {"3", "0001-01-01 00:00:00"}, {"5", "2026-03-10 09:05:03"}}));
}

// An invoice whose addendum begins "FLETE:" is forwarded by freight; a
// credit note with the same addendum and an invoice without one are not.
TEST_P(Confirmation, FreightInvoicesAreForwarded) {
  confirm_sample();
  EXPECT_EQ(rows("SELECT DocuTip, DocuNro, DocuViaTra FROM DOCUME ORDER BY DocuTip, DocuNro", "sii"),
            (Rows{{"FC", "101", "1"}, {"FC", "106", "0"}, {"NC", "201", "0"}}));
}

// What the confirmation hands on, and when.
TEST_P(Confirmation, HandsOnReturnsTicketsAndFreight) {
  std::vector<std::string> calls;
  auto name = [](const std::string& t, long n) { return t.substr(0, t.find(' ')) + std::to_string(n); };
  ConfirmationSteps before = set_confirmation_steps(
      {[&](const std::string& at, long an, const std::string& t, long n) {
         calls.push_back("return " + name(at, an) + " " + name(t, n));
       },
       [&](const std::string& t, long n, const Date& d) {
         calls.push_back("ticket " + name(t, n) + " " + qv_date_to_str(d));
       },
       [&](const std::string& t, long n) {
         // After the confirmation's commit: the queue row is confirmed.
         calls.push_back("freight " + name(t, n) + " status " + std::to_string(status(t, n)));
       }});
  confirm_sample();
  set_confirmation_steps(before);
  EXPECT_EQ(calls, (std::vector<std::string>{"freight FC101 status 2", "return FC101 NC201",
                                             "ticket TI301 2026-03-10", "ticket TICKET401 2026-03-10",
                                             "ticket TICKET403 2026-03-10", "freight FC103 status 2"}));
}

TEST_P(Confirmation, TicketReadWithStatus2IsNotPostedAgain) {
  exec("UPDATE KVENTA SET kvenstatus = 2 WHERE kventip = 'TI     ' AND kvennro = 301");
  EXPECT_EQ(confirm("TI", 301), 0);
  EXPECT_EQ(count("STKMOV WHERE StkMTipo = 'TI     '"), 0);
  EXPECT_EQ(status("TI", 301), 2);
}

TEST_P(Confirmation, Refusals) {
  exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuTotal) VALUES ('FC     ', 101, 1)");
  exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuTotal) VALUES ('TI     ', 301, 1)");
  exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuTotal) VALUES ('TICKET ', 403, 1)");
  // A ticket of branch 0, paid and without payment rows.
  queue("TICKET", 405);
  exec("UPDATE KVENTA SET kvensucu = 0, kvenpagomn = 5 WHERE kvennro = 405");
  struct Case {
    const char* type;
    long number;
    long error;
    Rows audit;
  };
  const Case cases[] = {
      {"FC", 101, 3, {{"666", "No se procesó FC          101 DUPLICADO"}}},
      {"TI", 301, 3, {{"666", "No se procesó TI          301 DUPLICADO"}}},
      {"TICKET", 403, 0, {}},  // "TICK" tickets are not checked against DOCUME
      {"TICKET", 402, 2, {{"42", "El Demonio NO procesó TICKET      402    500 Sin KPAGO"}}},
      {"FC", 102, 1, {}},      // branch 0: no audit record
      {"TICKET", 405, 1, {}},  // branch 0 comes before the payment check
      {"FC", 999, 0, {}},      // no queue row: nothing written
  };
  const std::string audit = "SELECT UsuaCod, AudiTexto FROM AUDITO ORDER BY AudiFecha, AudiHora";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + std::to_string(c.number));
    const Rows before = rows(audit, "is");
    EXPECT_EQ(confirm(c.type, c.number), c.error);
    const Rows after = rows(audit, "is");
    EXPECT_EQ(Rows(after.begin() + static_cast<long>(before.size()), after.end()), c.audit);
    if (c.error != 0) {
      EXPECT_EQ(status(c.type, c.number), 0);
      EXPECT_EQ(count("STKMOV WHERE StkMTipo = '" + fit_width(c.type, 7) + "' AND StkMNro = " +
                      std::to_string(c.number)),
                0);
      EXPECT_EQ(count("DOCULI"), 0);
    }
  }
  EXPECT_EQ(count("DOCUME"), 3);
  // The refusals' audit records and the ticket's confirmation were
  // committed: a stop of the program now loses none of them.
  EXPECT_THROW(qv_csabn("Stopped"), testing::FatalStop);
  reconnect();
  EXPECT_EQ(count("AUDITO"), 3);
  EXPECT_EQ(status("TICKET", 403), 2);
}

// Where the document stops being a rounding: net + VAT above 0.1, or any
// stock moved.
TEST_P(Confirmation, RoundingOnlyThreshold) {
  struct Case {
    long number;
    const char* quantity;
    const char* price;
    const char* kind;
    bool real;
  };
  const Case cases[] = {
      {901, "1", "0.10", "R", false},  // exactly 0.1: rounding
      {902, "1", "0.11", "R", true},
      {903, "1", "0.01", "V", true},   // moves stock
      {904, "0", "0.50", "V", false},  // no stock, total 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    queue("FC", c.number);
    line("FC", c.number, 1, "1003", c.quantity, c.price, c.kind);
    EXPECT_EQ(confirm("FC", c.number), 0);
    const std::string key = "DocuTip = 'FC     ' AND DocuNro = " + std::to_string(c.number);
    EXPECT_EQ(count("DOCUME WHERE " + key), c.real ? 1 : 0);
    EXPECT_EQ(count("DOCULI WHERE " + key), c.real ? 1 : 0);
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Solo Redondeo: FC      " + qv_rjust(c.number, 7) + "%'"),
              c.real ? 0 : 1);
    EXPECT_EQ(status("FC", c.number), 2);
  }
}

// A credit note's pending amount is what its lines did not apply (an "E"
// line plans nothing), to one decimal; lines that refer to a ticket leave an
// open credit against the sale reference.
TEST_P(Confirmation, CreditNotePendingAmount) {
  exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuStatus, DocuPend, DocuTotal, DocuMoneda, Nro_deudor) "
       "VALUES ('FC     ', 700, 0, 20, 20, 1, 500)");
  exec("INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, "
       "VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES ('FC     ', 700, '2026-03-10', 'FC     ', 700, 'A E', "
       "20, 0, 1, 0, 0, 0)");
  struct Line {
    const char* kind;
    const char* price;
    const char* refers;
  };
  struct Case {
    long number;
    std::vector<Line> lines;
    const char* pend;
    long status;
    const char* affected;
  };
  const Case cases[] = {
      {711, {{"E", "0.04", "FC"}, {"R", "5", "FC"}}, "0", 2, "FC 700"},
      {712, {{"E", "0.06", "FC"}, {"R", "5", "FC"}}, "0.1", 0, "FC 700"},
      {713, {{"R", "5", "TI"}}, "5", 0, "TI 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string n = std::to_string(c.number);
    queue("NC", c.number);
    exec("UPDATE KVENTA SET kvenafctip = 'TI     ', kvenafcnro = 9 WHERE kventip = 'NC     ' AND kvennro = " + n);
    int k = 0;
    for (const Line& l : c.lines) {
      line("NC", c.number, ++k, "1003", "1", l.price, l.kind);
        exec("UPDATE KVENTA1 SET kvenasotip = '" + fit_width(l.refers, 7) + "', kvenasonro = " +
           (std::string(l.refers) == "FC" ? "700" : "8") + " WHERE kvennro = " + n + " AND kvennrolin = " +
           std::to_string(k));
    }
    EXPECT_EQ(confirm("NC", c.number), 0);
    EXPECT_EQ(rows("SELECT DocuPend, DocuStatus, DocuAfcTip, DocuAfcNro FROM DOCUME WHERE DocuTip = 'NC     ' AND "
                   "DocuNro = " + n, "disi"),
              (Rows{{c.pend, std::to_string(c.status), std::string(c.affected).substr(0, 2),
                     std::string(c.affected).substr(3)}}));
  }
}

// Rows the tills should not have sent are confirmed or refused as they
// stand, never half-written.
TEST_P(Confirmation, BadQueueRows) {
  struct Case {
    const char* what;
    std::function<void(Confirmation&)> setup;
    long error;
    long documents;  // DOCUME rows of FC 950
    long lines;      // DOCULI rows of FC 950
    long stock;      // STKMOV rows of FC 950
  };
  const Case cases[] = {
      // A product line naming no product would post revenue on no account:
      // refused before anything is written.
      {"product missing from PRODUC",
       [](Confirmation& t) { t.line("FC", 950, 1, "777", "2", "10", "V"); }, k_error_unknown_product, 0, 0, 0},
      {"profile missing from PERFIL",
       [](Confirmation& t) { t.line("FC", 950, 1, "1001", "1", "10", "V", "77"); }, 0, 1, 1, 1},
      {"NULL branch",
       [](Confirmation& t) {
         t.line("FC", 950, 1, "1001", "1", "10", "V");
         t.exec("UPDATE KVENTA SET kvensucu = NULL WHERE kvennro = 950");
       },
       1, 0, 0, 0},
      {"NULL line kind, quantity and price",
       [](Confirmation& t) {
         t.line("FC", 950, 1, "1001", "NULL", "NULL", "V");
         t.line("FC", 950, 2, "1001", "1", "10", "V");
         t.exec("UPDATE KVENTA1 SET kvenflag = NULL WHERE kvennro = 950 AND kvennrolin = 2");
       },
       0, 0, 0, 0},  // nothing but a line of 0: rounding only
      {"NULL customer",
       [](Confirmation& t) {
         t.line("FC", 950, 1, "1001", "1", "10", "V");
         t.exec("UPDATE KVENTA SET Nro_deudor = NULL WHERE kvennro = 950");
       },
       k_error_unknown_customer, 0, 0, 0},
      // Not booked at a rate that is not there: it waits queued.
      {"currency without rate",
       [](Confirmation& t) {
         t.line("FC", 950, 1, "1001", "1", "10", "V");
         t.exec("UPDATE KVENTA SET kvenmoneda = 3 WHERE kvennro = 950");
       },
       k_awaits_rate, 0, 0, 0},
      {"NULL session",
       [](Confirmation& t) {
         t.line("FC", 950, 1, "1001", "1", "10", "V");
         t.exec("UPDATE KVENTA SET ksescod = NULL WHERE kvennro = 950");
       },
       0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM KVENTA WHERE kvennro = 950");
    exec("DELETE FROM KVENTA1 WHERE kvennro = 950");
    for (const char* t : {"DOCUME", "DOCULI", "VENCIM"}) exec(std::string("DELETE FROM ") + t + " WHERE DocuNro = 950");
    exec("DELETE FROM STKMOV WHERE StkMNro = 950");
    queue("FC", 950);
    c.setup(*this);
    EXPECT_EQ(confirm("FC", 950), c.error);
    EXPECT_EQ(count("DOCUME WHERE DocuNro = 950"), c.documents);
    EXPECT_EQ(count("DOCULI WHERE DocuNro = 950"), c.lines);
    EXPECT_EQ(count("STKMOV WHERE StkMNro = 950"), c.stock);
    EXPECT_EQ(status("FC", 950), c.error == 0 ? 2 : 0);
  }
  // A session that is missing: the date comes from the queue time stamp.
  EXPECT_EQ(one("SELECT DocuFchEmi FROM DOCUME WHERE DocuNro = 950", 't'), "2026-03-10");
}

// The queue row's workstation and session as the document takes them: keys
// written with and without trailing blanks on either side, rows missing,
// NULL keys and NULL columns. A queue row of a branch without its sales
// system row stamps the session's branch.
TEST_P(Confirmation, WorkstationAndSessionOfTheQueueRow) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkStDesc, Cod_sector, Cod_seccio) VALUES ('CAJA02', 'Caja 2', 6, 7)");
  exec("INSERT INTO LOGIN (LogiWkSt, WkStDesc, Cod_sector, Cod_seccio) VALUES ('CAJA03    ', 'Caja 3', 8, 9)");
  exec("INSERT INTO LOGIN (LogiWkSt, WkStDesc, Cod_sector, Cod_seccio) VALUES ('CAJA04', 'Caja 4', NULL, 3)");
  exec("INSERT INTO LOGIN (LogiWkSt, WkStDesc, Cod_sector, Cod_seccio) VALUES ('', 'Sin nombre', 2, 1)");
  // The dollar's rate of the sessions' days before the sample's.
  exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (2, '2026-03-01', 40, 1, 0)");
  exec("INSERT INTO KSESION (ksescod, SucuCod, ksesini, UsuaCod) VALUES ('S2', 3, '2026-03-08 20:00:00', 9)");
  exec("INSERT INTO KSESION (ksescod, SucuCod, ksesini, UsuaCod) VALUES ('S3          ', 5, '2026-03-07 08:00:00', 0)");
  exec("INSERT INTO KSESION (ksescod, SucuCod, ksesini, UsuaCod) VALUES ('S20260311777', NULL, NULL, NULL)");
  struct Case {
    const char* what;
    const char* station;  // SQL values of the queue row
    const char* session;
    Rows document;  // DocuFchEmi, DocuCorr, Cod_sector, Cod_seccio
    Rows stamped;   // branches whose time was stamped
  };
  const Case cases[] = {
      {"keys as written", "'CAJA01    '", "'S20260310420'", {{"2026-03-10", "42", "4", "5"}}, {{"1"}}},
      {"the queue's station padded, the login's not", "'CAJA02    '", "'S2          '",
       {{"2026-03-08", "9", "6", "7"}}, {{"3"}}},
      {"the login's station padded, the queue's not", "'CAJA03'", "'S3'", {{"2026-03-07", "0", "8", "9"}},
       {{"5"}}},
      {"no login, no session", "'CAJA99'", "'S20260310555'", {{"2026-03-10", "55", "0", "0"}}, {}},
      {"NULL columns of the login and the session", "'CAJA04'", "'S20260311777'",
       {{"2026-03-10", "177", "0", "3"}}, {}},
      {"NULL station and session", "NULL", "NULL", {{"2026-03-10", "0", "2", "1"}}, {}},
  };
  long number = 960;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("UPDATE SUCU SET SucuTime = NULL");
    queue("FC", number);
    exec("UPDATE KVENTA SET kvensucu = 3, LogiWkSt = " + std::string(c.station) + ", ksescod = " +
         c.session + " WHERE kvennro = " + std::to_string(number));
    line("FC", number, 1, "1001", "1", "10", "V");
    EXPECT_EQ(confirm("FC", number), 0);
    EXPECT_EQ(rows("SELECT DocuFchEmi, DocuCorr, Cod_sector, Cod_seccio FROM DOCUME WHERE DocuNro = " +
                       std::to_string(number), "tiii"),
              c.document);
    EXPECT_EQ(rows("SELECT SucuCod FROM SUCU WHERE SucuTime IS NOT NULL", "i"), c.stamped);
    ++number;
  }
}

// One document, one transaction: a stop at any point before the
// confirmation's commit leaves nothing of the document, and the next pass
// confirms it from the start as if nothing had happened.
TEST_P(Confirmation, StopAtEachCommitPointLeavesNothingHalfDone) {
  ASSERT_EQ(confirm("FC", 101), 0);
  const std::string before_pend = one("SELECT DocuPend FROM DOCUME WHERE DocuTip = 'FC     ' AND DocuNro = 101", 'd');
  const std::string before_stock = one("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = 1001", 'd');
  struct Case {
    const char* type;
    long number;
    const char* point;
  };
  const Case cases[] = {{"NC", 201, "pending"}, {"NC", 201, "audit"}, {"NC", 201, "entry"},
                        {"NC", 201, "commit"},  {"FC", 103, "audit"}, {"FC", 103, "commit"},
                        {"TI", 301, "commit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + std::to_string(c.number) + " at " + c.point);
    const std::vector<long> nothing = traces(c.type, c.number);
    set_confirmation_checkpoint([&](const std::string& point) {
      if (point == c.point) qv_csabn("Stopped at " + point);
    });
    long error = 0;
    EXPECT_THROW(pdaem2015(c.type, c.number, error), testing::FatalStop);
    set_confirmation_checkpoint(nullptr);
    reconnect();
    EXPECT_EQ(traces(c.type, c.number), nothing);
    EXPECT_EQ(status(c.type, c.number), 0);
    EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE DocuTip = 'FC     ' AND DocuNro = 101", 'd'), before_pend);
    EXPECT_EQ(one("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = 1001", 'd'), before_stock);
  }
  // The next passes confirm them in full.
  EXPECT_EQ(confirm("NC", 201), 0);
  EXPECT_EQ(confirm("FC", 103), 0);
  EXPECT_EQ(confirm("TI", 301), 0);
  EXPECT_EQ(traces("NC", 201), (std::vector<long>{1, 1, 1, 1, 0, 3, 1}));
  EXPECT_EQ(traces("FC", 103), (std::vector<long>{0, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(count("STKMOV WHERE StkMTipo = 'TI     '"), 1);
  EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE DocuTip = 'FC     ' AND DocuNro = 101", 'd'), "299.55");

  // A stop after the commit keeps the confirmed document.
  set_confirmation_checkpoint([](const std::string& point) {
    if (point == "done") qv_csabn("Stopped at done");
  });
  long error = 0;
  // FC 104's currency gets its rate (it waits for one otherwise).
  exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
       "VALUES (3, '2026-03-10', 44, 0, 0)");
  EXPECT_THROW(pdaem2015("FC", 104, error), testing::FatalStop);
  set_confirmation_checkpoint(nullptr);
  reconnect();
  EXPECT_EQ(status("FC", 104), 2);
  EXPECT_EQ(count("DOCUME WHERE DocuTip = 'FC     ' AND DocuNro = 104"), 1);
}

BREVANT_ALL_BACKENDS(Confirmation);

}  // namespace
}  // namespace brevant
