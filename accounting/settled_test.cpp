// Entries of documents settled by financial instruments, with their exchange
// difference and the ticket's sales account, and of capital instalments.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "testing/accounting/test_fixture.h"

namespace brevant {
namespace {

using namespace accounting_testing;
using Lines = std::vector<std::string>;

// Runs pjasiven and pjasicuca against a small seeded database and compares the journal lines they
// leave with written-out expectations. The Settled fixture seeds accounts and a customer and opens
// one entry, whose number stays in entry_. Its tests insert a document and perhaps an instrument
// movement, call pjasiven with that entry and read the lines back. Capital builds on the same seed
// for pjasicuca, which takes no entry number and must find the entry by itself. Expected lines
// give account, side, amount, a zero column and the amount at 40 to the dollar, so 100 shows 2.50.
const Date k_day(2026, 3, 2);

// Account numbers in the seed differ from one another so that an expected line shows which row
// supplied it: 1101 the customer, 4301 and 4302 items 1 and 2, 4101 and 4102 the two subfamilies.
class Settled : public AccountingDb {
 protected:
  void SetUp() override {
    AccountingDb::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so without this test the
    // inserts below would still run.
    if (IsSkipped()) return;
    const char* rows[] = {
        "INSERT INTO DEUDOR (Nro_deudor, Nom_deudor, Cod_imputa, DeudCapInt, Deu_ult_li) "
        "VALUES (5, 'ANA PEREZ', 1101, 1000, 0)",
        "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 1, 4301, 2, 3)",
        "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 2, 4302, 4, 5)",
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, Des_prod) VALUES (1001, 1, 1, 'TORNILLO')",
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, Des_prod) VALUES (1002, 1, 2, 'TUERCA')",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, Ven_Imputa) VALUES (1, 1, 4101)",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, Ven_Imputa) VALUES (1, 2, 4102)",
        "INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 3, 2)",
    };
    for (const char* r : rows) exec(r);
    long user = 0;
    std::string form = " ";
    pcassis("CYF", "S", k_day, 2, entry_, form, user);
  }

 public:
  // DocuNAsie starts at 7, so a test can tell a document that was posted from one left alone.
  // SucuCod is 0, which keeps the document's branch apart from the workstation's 2. The emission
  // date repeats k_day as text, so the two must change together.
  void document(const std::string& type, long number, const char* total) {
    exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuMoneda, Nro_deudor, DocuTotal, SucuCod, DocuAfcTip, "
         "DocuComent, DocuNAsie) VALUES ('" + fit_width(type, 7) + "', " + std::to_string(number) +
         ", '2026-03-02', 1, 5, " + total + ", 0, ' ', ' ', 7)");
  }
  // An instrument and its movement for the document; the movement moves the
  // instrument's amount unless `moved` says otherwise.
  void movement(const std::string& doc_type, long doc_number, const char* instrument, const char* amount,
                long currency, const char* account, const char* moved = nullptr) {
    if (!moved) moved = amount;
    char association[32];
    // The movement finds its document through text: the number is right-aligned in 14 characters,
    // so 123 becomes eleven blanks and 123. Another width would break the match.
    std::snprintf(association, sizeof association, "%14ld", doc_number);
    exec(std::string("INSERT INTO OPFI (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiImport, Cod_moneda) VALUES ('EFECTIV', '") +
         fit_width(instrument, 14) + "', 0, " + amount + ", " + std::to_string(currency) + ")");
    exec(std::string("INSERT INTO OFMOV (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiMovimi, SisCod, OpFiAsocTi, OpFiAsocNr, "
                     "Cod_imputa, OFMvImport) VALUES ('EFECTIV', '") +
         fit_width(instrument, 14) + "', 0, 1, 'VEN', '" + fit_width(doc_type, 7) + "', '" + association + "', " +
         account + ", " + moved + ")");
  }
  long posted(const std::string& type, long doc_number) {
    return number("SELECT DocuNAsie FROM DOCUME WHERE DocuTip = '" + fit_width(type, 7) +
                  "' AND DocuNro = " + std::to_string(doc_number))
        .to_integer();
  }

 protected:
  long entry_ = 0;
};

// The customer's line takes side D for DEVO and H for FC, the instrument's line the opposite one,
// and a difference goes to whichever side balances the entry.
TEST_P(Settled, CustomerMovementAndExchangeDifferenceLines) {
  struct Case {
    const char* name;
    std::string type;
    const char* total;
    // Takes the fixture as a parameter because the table is built without capturing it. The
    // lambdas sit in a class derived from Settled and call through a Settled&, which protected
    // access would refuse; movement is therefore public.
    std::function<void(Settled&)> movements;
    long previous_status;
    const char* exchange_switch;
    Lines expected;
    long stored;
  };
  // At 40 to the dollar, 10 dollars settle 400 of a 500 refund, and the missing 100 goes to 4302.
  // A payment of 103 on a sale of 100 leaves 3 on side H, and its 0.075 dollars round to 0.08.
  // With no movement at all the whole amount goes to 4301 instead. A movement of 0 counts as the
  // instrument's full 100, while 100 moved out of 180 posts 100.
  const Case cases[] = {
      {"refund settled in full", "DEVO", "100",
       [](Settled& t) { t.movement("DEVO", 123, "00000000000001", "100", 1, "1201"); }, -1, "S",
       {"1101.000 D 100.00 0.00 2.50", "1201.000 H 100.00 0.00 2.50"}, 101},
      {"refund by dollars worth less", "DEVO", "500",
       [](Settled& t) { t.movement("DEVO", 123, "00000000000001", "10", 2, "1202"); }, -1, "S",
       {"1101.000 D 500.00 0.00 12.50", "1202.000 H 400.00 0.00 10.00", "4302.000 H 100.00 0.00 2.50"}, 101},
      {"refund without movements", "DEVO", "100", [](Settled&) {}, -1, "S",
       {"1101.000 D 100.00 0.00 2.50", "4301.000 H 100.00 0.00 2.50"}, 101},
      {"sale whose movements exceed it", "FC", "100",
       [](Settled& t) { t.movement("FC", 123, "00000000000001", "103", 1, "1201"); }, -1, "S",
       {"1101.000 H 100.00 0.00 2.50", "1201.000 D 103.00 0.00 2.58", "4302.000 H 3.00 0.00 0.08"}, 101},
      {"no difference line without the switch", "FC", "100",
       [](Settled& t) { t.movement("FC", 123, "00000000000001", "103", 1, "1201"); }, -1, "N",
       {"1101.000 H 100.00 0.00 2.50", "1201.000 D 103.00 0.00 2.58"}, 101},
      {"movement of the instrument's whole amount", "FC", "100",
       [](Settled& t) { t.movement("FC", 123, "00000000000001", "100", 1, "1201", "0"); }, -1, "S",
       {"1101.000 H 100.00 0.00 2.50", "1201.000 D 100.00 0.00 2.50"}, 101},
      {"movement of part of the instrument", "FC", "100",
       [](Settled& t) { t.movement("FC", 123, "00000000000001", "180", 1, "1201", "100"); }, -1, "S",
       {"1101.000 H 100.00 0.00 2.50", "1201.000 D 100.00 0.00 2.50"}, 101},
      {"previous status other than -1", "DEVO", "100",
       [](Settled& t) { t.movement("DEVO", 123, "00000000000001", "100", 1, "1201"); }, 0, "S", {}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share document 123, the same instrument number and entry_, so rows left by one
    // case would show up in the next one's lines.
    for (const char* t : {"LINAST", "DOCUME", "OFMOV", "OPFI"}) exec(std::string("DELETE FROM ") + t);
    document(c.type, 123, c.total);
    c.movements(*this);
    pjasiven(c.type, 123, entry_, c.previous_status, Decimal(0), " ", c.exchange_switch);
    EXPECT_EQ(briefs(entry_), c.expected);
    // Checked apart from the lines: a posted document changes from 7 to 101, and one with a
    // previous status of 0 must keep its 7.
    EXPECT_EQ(posted(c.type, 123), c.stored);
  }
}

TEST_P(Settled, VouchersConceptsAndBranch) {
  document("DEVO", 123, "500");
  movement("DEVO", 123, "00000000000001", "10", 2, "1202");
  pjasiven("DEVO", 123, entry_, -1, Decimal(0), " ", "S");
  std::vector<JournalLine> got = lines(entry_);
  // Stops the test here on a wrong count, since the indexes below would otherwise read past the
  // end.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].voucher, fit_width("DEVO    123", 22));
  EXPECT_EQ(got[0].concept_text, fit_width("     5 ANA PEREZ", 30));
  // The instrument's line is identified by the instrument, not the document: 7 characters of type,
  // 14 of number and one blank make the 22.
  EXPECT_EQ(got[1].voucher, "EFECTIV00000000000001 ");
  EXPECT_EQ(got[2].voucher, fit_width("DEVO    123", 22));
  EXPECT_EQ(got[2].concept_text, fit_width("Por Diferencia de Cambio", 30));
  // Sector and section come from the same CONAUT row as account 4302, item 2.
  EXPECT_EQ(got[2].sector, 4);
  EXPECT_EQ(got[2].section, 5);
  for (const JournalLine& l : got) EXPECT_EQ(l.branch, 2);  // the workstation's
  // Both sides reach 500: the customer's debit against 400 plus the difference of 100.
  EXPECT_EQ(header(entry_).mn_d, header(entry_).mn_h);
}

TEST_P(Settled, TicketTakesTheSalesAccountOfItsFirstCLine) {
  exec("INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, Cod_prod, kvenflag) VALUES ('TICKCON', 42, 1, 1001, 'N')");
  exec("INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, Cod_prod, kvenflag) VALUES ('TICKCON', 42, 2, 1002, 'C')");
  exec("INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, Cod_prod, kvenflag) VALUES ('TICKCON', 42, 3, 1001, 'C')");
  // The order matters: the AUXRUB row is added in the second pass and not removed, so the pass
  // without it must come first. Once present, its 1109 takes precedence over the ticket's account.
  for (bool auxiliary : {false, true}) {
    SCOPED_TRACE(auxiliary);
    exec("DELETE FROM LINAST");
    exec("DELETE FROM DOCUME");
    if (auxiliary) exec("INSERT INTO AUXRUB (AuxRTipo, AuxRNro, Cod_moneda, AuxRImputa) VALUES ('DXV', 5, 1, 1109)");
    document("FC", 9, "100");
    // The document names its ticket in the comment text: 7 characters of type, then the number as
    // 7 digits with leading zeros.
    exec("UPDATE DOCUME SET DocuComent = 'TICKCON0000042'");
    pjasiven("FC", 9, entry_, -1, Decimal(0), " ", "N");
    EXPECT_EQ(briefs(entry_), Lines{auxiliary ? "1109.000 H 100.00 0.00 2.50" : "4102.000 H 100.00 0.00 2.50"});
  }
}

// Counts the whole table rather than the entry's lines, so a line posted under another entry would
// fail the test too.
TEST_P(Settled, MissingDocumentPostsNothing) {
  pjasiven("DEVO", 555, entry_, -1, Decimal(0), "R", "S");
  EXPECT_EQ(count("LINAST"), 0);
}

BREVANT_ALL_BACKENDS(Settled);

// Capital instalments on folder GECT 17 of customer 5.
class Capital : public Settled {
 protected:
  void SetUp() override {
    Settled::SetUp();
    if (IsSkipped()) return;
    // The folder type leads to product 1001, then to subfamily 1 and its account 4101, which is
    // where the first debit of an instalment comes from.
    exec("INSERT INTO FOLDER (CarpTipo, CarpNro, CarpCli) VALUES ('GECT', 17, 5)");
    exec("INSERT INTO CARPTI (CarpTipo, CTiPrC1) VALUES ('GECT', 1001)");
    exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 39, 2201, 1, 1)");
    exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 6, 1110, 2, 2)");
    exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 5, 2202, 3, 3)");
  }
  Decimal capital() { return number("SELECT DeudCapInt FROM DEUDOR WHERE Nro_deudor = 5"); }
  // Reads the customer notes in line order. The column comes back as 70 characters, so trailing
  // blanks are cut before comparing.
  std::vector<std::string> notes() {
    static const StatementDef q = {"X90201", "SELECT Deu_texto FROM DEULIN ORDER BY Deu_linea", {b_char(70)}, {}};
    Statement s(q, "TEST");
    std::vector<std::string> out;
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
      std::string t = s.s(1);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      out.push_back(t);
    }
    s.closable();
    return out;
  }
};

// Capital goes from 1000 to 1250. The four lines are two balanced pairs of 250: 4101 against item
// 39, then item 6 against item 5.
TEST_P(Capital, PaymentPostsFourLinesInTheDaysCashEntry) {
  pjasicuca("GECT", 17, dec("250"), k_day, fit_width("PA", 7), 345);
  EXPECT_EQ(capital(), dec("1250"));
  // The day's cash entry of the workstation's branch, user 3: the one opened
  // by the fixture.
  std::vector<JournalLine> got = lines(entry_);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(briefs(entry_), (Lines{"4101.000 D 250.00 0.00 6.25", "2201.000 H 250.00 0.00 6.25",
                                   "1110.000 D 250.00 0.00 6.25", "2202.000 H 250.00 0.00 6.25"}));
  for (const JournalLine& l : got) {
    EXPECT_EQ(l.concept_text, fit_width("cuota capital", 30));
    EXPECT_EQ(l.voucher, fit_width(fit_width("PA", 7) + "  " + "   345", 22));
    EXPECT_EQ(l.folder_type, "GECT");
    // The lines carry the folder's type but not its number, although the call passes 17.
    EXPECT_EQ(l.folder_number, 0);
    EXPECT_EQ(l.branch, 2);
  }
  EXPECT_EQ(got[0].sector, 0);
  EXPECT_EQ(got[2].sector, 2);
  EXPECT_TRUE(notes().empty());
}

// A negative amount lowers the capital from 1000 to 750 and is noted without its sign. Zero
// changes nothing and adds no second note.
TEST_P(Capital, ReturnLeavesANoteAndNoLines) {
  pjasicuca("GECT", 17, dec("-250"), k_day, "DEVO", 12);
  EXPECT_EQ(capital(), dec("750"));
  EXPECT_EQ(count("LINAST"), 0);
  EXPECT_EQ(notes(), std::vector<std::string>{"Devuelve capital integrado DEVO      12 por 250.00"});

  pjasicuca("GECT", 17, dec("0"), k_day, "PA", 1);
  EXPECT_EQ(capital(), dec("750"));
  EXPECT_EQ(count("LINAST"), 0);
  EXPECT_EQ(notes().size(), 1u);
}

// Items 39 and 5 with equal account, sector and section merge on the same side: 250 and 250 become
// one line of 500, kept in the earlier position. Without item 39 its credit reuses the preceding
// 4101, yet stays a separate line because the side differs.
TEST_P(Capital, ItemsShareALineOrRepeatTheOneBefore) {
  struct Case {
    const char* name;
    const char* change;
    Lines expected;
  } cases[] = {
      {"items 39 and 5 alike", "UPDATE CONAUT SET Cod_imputa = 2201, Cod_sector = 1, Cod_seccio = 1 WHERE ConNroPant = 5",
       {"4101.000 D 250.00 0.00 6.25", "2201.000 H 500.00 0.00 12.50", "1110.000 D 250.00 0.00 6.25"}},
      {"no item 39", "DELETE FROM CONAUT WHERE ConNroPant = 39",
       {"4101.000 D 250.00 0.00 6.25", "4101.000 H 250.00 0.00 6.25", "1110.000 D 250.00 0.00 6.25",
        "2202.000 H 250.00 0.00 6.25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM LINAST");
    // Each change alters or deletes an item, so the three are rebuilt first; otherwise the second
    // case would start from the first one's edited item 5.
    exec("DELETE FROM CONAUT WHERE ConNroPant IN (5, 6, 39)");
    exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 39, 2201, 1, 1)");
    exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 6, 1110, 2, 2)");
    exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa, Cod_sector, Cod_seccio) VALUES (0, 5, 2202, 3, 3)");
    exec(c.change);
    pjasicuca("GECT", 17, dec("250"), k_day, "PA", 1);
    EXPECT_EQ(briefs(entry_), c.expected);
  }
}

// Capital is a suite of its own for gtest and does not take over the instantiation made for
// Settled.
BREVANT_ALL_BACKENDS(Capital);

}  // namespace
}  // namespace brevant
