// The day's entry and journal line posting: which entry a posting joins, the
// numbering, the three ledger amounts and their side, merging, header totals,
// monthly balances and the audit records of blocked periods and lines
// without a balance.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "testing/accounting/test_fixture.h"

namespace brevant {
namespace {

using namespace accounting_testing;

const Date k_day(2026, 3, 2);

using DayEntry = AccountingDb;

TEST_P(DayEntry, OpensOnceAndReusesTheDaysEntry) {
  long entry = 0, user = 7;
  std::string form = " ";
  pcassis("VEN", "V", Date(2024, 3, 5), 3, entry, form, user);
  EXPECT_EQ(entry, 101);
  EXPECT_EQ(number("SELECT Ult_asto FROM NUMAST WHERE Num_asto = 0"), Decimal(101));
  Header h = header(101);
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.date, Date(2024, 3, 5));
  EXPECT_EQ(h.journal, k_journal_sales);
  EXPECT_EQ(h.footers, 1);
  EXPECT_EQ(h.user, 7);
  EXPECT_EQ(h.branch, 3);
  EXPECT_EQ(h.kind, "V");
  EXPECT_EQ(h.mn_d + h.mn_h + h.us_d + h.us_h, Decimal(0));
  EXPECT_EQ(h.last_line, 0);
  EXPECT_EQ(footers(101), std::vector<std::string>{"1 Por las Ventas al 05/03/24"});

  long again = 0;
  pcassis("VEN", "V", Date(2024, 3, 5), 3, again, form, user);
  EXPECT_EQ(again, 101);
  EXPECT_EQ(number("SELECT Ult_asto FROM NUMAST WHERE Num_asto = 0"), Decimal(101));
  EXPECT_EQ(count("CABAST"), 1);
  EXPECT_EQ(count("PIEAST"), 1);
}

TEST_P(DayEntry, ReusesOnlyAnEntryOfTheSameKeyStillOpen) {
  // Each case seeds one header (or two) and asks for VEN/V on 2026-03-02,
  // branch 3, user 7; a new entry is number 101.
  struct Case {
    const char* name;
    std::vector<std::string> headers;  // Nro_asient, Fecha_asie, Tipo_diari, CSucuCod, UsuaCod, Asto_actua, Cult, NroAsAn
    long expected;
  };
  const Case cases[] = {
      {"same key", {"40, '2026-03-02', 3, 3, 7, 'V', 12, 0"}, 40},
      {"counter at the limit", {"40, '2026-03-02', 3, 3, 7, 'V', 99800, 0"}, 40},
      {"counter past the limit", {"40, '2026-03-02', 3, 3, 7, 'V', 99801, 0"}, 101},
      {"closed by another program", {"40, '2026-03-02', 3, 3, 7, 'V', 0, 1"}, 101},
      {"other branch", {"40, '2026-03-02', 3, 4, 7, 'V', 0, 0"}, 101},
      {"branch 0", {"40, '2026-03-02', 3, 0, 7, 'V', 0, 0"}, 101},
      {"other user", {"40, '2026-03-02', 3, 3, 8, 'V', 0, 0"}, 101},
      {"other kind", {"40, '2026-03-02', 3, 3, 7, 'X', 0, 0"}, 101},
      {"other day", {"40, '2026-03-03', 3, 3, 7, 'V', 0, 0"}, 101},
      {"other journal", {"40, '2026-03-02', 5, 3, 7, 'V', 0, 0"}, 101},
      {"lowest of two", {"50, '2026-03-02', 3, 3, 7, 'V', 0, 0", "45, '2026-03-02', 3, 3, 7, 'V', 0, 0"}, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CABAST");
    exec("DELETE FROM PIEAST");
    exec("UPDATE NUMAST SET Ult_asto = 100");
    for (const std::string& h : c.headers) {
      exec("INSERT INTO CABAST (Nro_asient, Fecha_asie, Tipo_diari, CSucuCod, UsuaCod, Asto_actua, Cult_numer, "
           "NroAsAn) VALUES (" + h + ")");
    }
    long entry = 0, user = 7;
    std::string form = " ";
    pcassis("VEN", "V", k_day, 3, entry, form, user);
    EXPECT_EQ(entry, c.expected);
    EXPECT_EQ(count("PIEAST"), c.expected == 101 ? 1 : 0);
  }
}

TEST_P(DayEntry, UserZeroIsTheWorkstationsUserElseOne) {
  long entry = 0, user = 0;
  std::string form = " ";
  pcassis("CYF", "S", k_day, 1, entry, form, user);
  EXPECT_EQ(user, 1);
  EXPECT_EQ(header(entry).user, 1);

  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 666, 1)");
  long second = 0;
  user = 0;
  pcassis("CYF", "S", k_day, 1, second, form, user);
  EXPECT_EQ(user, 666);
  EXPECT_NE(second, entry);
  EXPECT_EQ(header(second).user, 666);
  EXPECT_EQ(header(second).journal, k_journal_cash);
}

TEST_P(DayEntry, EntryFormComesFromTheJournalsPreferences) {
  exec("INSERT INTO PREFVE (PrefCod, PrefAsient) VALUES (0, 'R')");
  exec("INSERT INTO PREFCO (CPrefCod, CPrefAsien) VALUES (0, 'P')");
  exec("INSERT INTO SPRF (SPrfCod, SPrfAsient) VALUES (0, 'Q')");
  struct Case {
    const char* system;
    const char* kind;
    const char* form;
    long journal;
    const char* footer;
  } cases[] = {
      {"VEN", "V", "R", 3, "Por las Ventas al 02/03/26"},
      {"COM", "M", "P", 4, "Por las Compras al 02/03/26"},
      {"COM", "S", "Q", 4, "Por los Movimientos de Mercaderias al 02/03/26"},
      {"CYF", "S", "x", 2, "Por los Movimientos de Caja al 02/03/26"},
      {"CDV", "X", "x", 5, "Por los Costos de Ventas al 02/03/26"},
      {"GEN", "G", "x", 1, "Por las cuotas sociales al 02/03/26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + c.kind);
    long entry = 0, user = 9;
    std::string form = "x";
    pcassis(c.system, c.kind, k_day, 1, entry, form, user);
    EXPECT_EQ(form, c.form);
    EXPECT_EQ(header(entry).journal, c.journal);
    EXPECT_EQ(footers(entry), std::vector<std::string>{std::string("1 ") + c.footer});
  }
  exec("DELETE FROM PREFVE");
  long entry = 0, user = 9;
  std::string form = "x";
  pcassis("VEN", "V", k_day, 1, entry, form, user);
  EXPECT_EQ(form, "x");
}

TEST_P(DayEntry, StockEntriesAreNeverSharedUnderTheFirstSwitchAlone) {
  struct Case {
    int brulo, tinex;
    bool stock_shared;
  } cases[] = {{1, 0, false}, {1, 1, true}, {0, 0, true}, {0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.brulo) + std::to_string(c.tinex));
    exec("DELETE FROM CABAST");
    switches(c.brulo, c.tinex);
    long a = 0, b = 0, v1 = 0, v2 = 0, user = 3;
    std::string form = " ";
    pcassis("COM", "M", k_day, 1, a, form, user);
    pcassis("COM", "M", k_day, 1, b, form, user);
    pcassis("VEN", "V", k_day, 1, v1, form, user);
    pcassis("VEN", "V", k_day, 1, v2, form, user);
    EXPECT_EQ(a == b, c.stock_shared);
    EXPECT_EQ(v1, v2);
  }
}

TEST_P(DayEntry, WithoutCounterRowNumbersFollowTheHighestEntry) {
  exec("DELETE FROM NUMAST");
  exec("INSERT INTO CABAST (Nro_asient, Fecha_asie, Tipo_diari) VALUES (250, '2025-01-01', 1)");
  long entry = 0, user = 3;
  std::string form = " ";
  pcassis("VEN", "V", k_day, 1, entry, form, user);
  EXPECT_EQ(entry, 251);
  EXPECT_EQ(number("SELECT Ult_asto FROM NUMAST WHERE Num_asto = 0"), Decimal(251));
}

BREVANT_ALL_BACKENDS(DayEntry);

// Line posting into entry 101 (VEN, kind "V", 2 March 2026, branch 1).
class Posting : public AccountingDb {
 protected:
  void SetUp() override {
    AccountingDb::SetUp();
    if (IsSkipped()) return;
    exec("INSERT INTO RUBROS (Cod_rubro, Cod_moneda) VALUES (41, 1)");
    exec("INSERT INTO RUBROS (Cod_rubro, Cod_moneda) VALUES (11, 2)");
    exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4101, 41)");
    exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1102, 11)");
    entry_ = open("VEN", "V");
  }
  long open(const char* system, const char* kind) {
    long entry = 0, user = 5;
    std::string form = " ";
    pcassis(system, kind, k_day, 1, entry, form, user);
    return entry;
  }
  LinePosting line(const char* account, const char* amount, const char* side = "D", long currency = 1) {
    LinePosting l;
    l.entry = entry_;
    l.account = dec(account);
    l.amount = dec(amount);
    l.rate_date = k_day;
    l.currency = currency;
    l.side = side;
    l.description = "VENTA";
    l.voucher = "FC      1";
    l.branch = 1;
    return l;
  }
  struct Balance {
    Decimal mn_d, mn_c, me_d, me_c, us_d, us_c;
    long rows;
  };
  Balance balance(const char* account) {
    const std::string where = " FROM COSAME WHERE Cod_imputa = " + std::string(account) +
                              " AND RubFecha = '2026-03-31' AND SucuCod = 1";
    return {number("SELECT RubMnD" + where), number("SELECT RubMnC" + where), number("SELECT RubMeD" + where),
            number("SELECT RubMeC" + where), number("SELECT RubDaD" + where), number("SELECT RubDaC" + where),
            number("SELECT COUNT(*)" + where).to_integer()};
  }
  long entry_ = 0;
};

TEST_P(Posting, NegativePostingGoesToTheOtherSide) {
  LinePosting l = line("4101", "-250.00", "D");
  pgrlinew(l);
  ASSERT_EQ(briefs(entry_), std::vector<std::string>{"4101.000 H 250.00 0.00 6.25"});
  Header h = header(entry_);
  EXPECT_EQ(h.mn_h, dec("250"));
  EXPECT_EQ(h.us_h, dec("6.25"));
  EXPECT_EQ(h.mn_d + h.us_d, Decimal(0));
  EXPECT_EQ(h.last_line, 1);
  Balance b = balance("4101");
  EXPECT_EQ(b.rows, 1);
  EXPECT_EQ(b.mn_c, dec("250"));
  EXPECT_EQ(b.us_c, dec("6.25"));
  EXPECT_EQ(b.mn_d + b.me_d + b.us_d + b.me_c, Decimal(0));

  // The same month and branch adds to that balance, on either side.
  LinePosting debit = line("4101", "40", "D");
  pgrlinew(debit);
  b = balance("4101");
  EXPECT_EQ(b.rows, 1);
  EXPECT_EQ(b.mn_d, dec("40"));
  EXPECT_EQ(b.us_d, dec("1"));
  EXPECT_EQ(b.mn_c, dec("250"));
}

TEST_P(Posting, LedgerAmountsByAccountCurrencyAndGivenAmounts) {
  struct Case {
    const char* name;
    const char* account;
    const char* amount;
    long currency;
    const char* side;
    const char *given_mn, *given_us, *given_other;
    long other;
    const char* expected;
  } cases[] = {
      {"national account, pesos", "4101", "1000", 1, "H", "0", "0", "0", 0, "4101.000 H 1000.00 0.00 25.00"},
      {"dollar account, dollars", "1102", "100", 2, "D", "0", "0", "0", 0, "1102.000 D 4000.00 100.00 100.00"},
      {"dollar account, pesos", "1102", "400", 1, "D", "0", "0", "0", 0, "1102.000 D 400.00 10.00 10.00"},
      {"given, negative dollar flips", "4101", "0", 1, "H", "100", "-2.5", "2.5", 2, "4101.000 D 100.00 0.00 2.50"},
      {"given, dollar account takes dollars", "1102", "0", 1, "D", "400", "10", "0", 2,
       "1102.000 D 400.00 10.00 10.00"},
      {"given, other amount in the account's currency", "1102", "0", 1, "D", "400", "10", "12", 2,
       "1102.000 D 400.00 12.00 10.00"},
      {"given national 0: amount converted", "4101", "80", 1, "D", "0", "5", "5", 2, "4101.000 D 80.00 0.00 2.00"},
      {"given national 0, amount 0: a line of zeros", "4101", "0", 1, "D", "0", "5", "5", 2,
       "4101.000 D 0.00 0.00 0.00"},
      {"rounded half away from zero", "4101", "0.125", 1, "D", "0", "0", "0", 0, "4101.000 D 0.13 0.00 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM LINAST");
    LinePosting l = line(c.account, c.amount, c.side, c.currency);
    l.given_mn = dec(c.given_mn);
    l.given_us = dec(c.given_us);
    l.given_other = dec(c.given_other);
    l.other_currency = c.other;
    pgrlinew(l);
    EXPECT_EQ(briefs(entry_), std::vector<std::string>{c.expected});
  }
}

TEST_P(Posting, NothingToPostWritesAndCommitsNothing) {
  exec("INSERT INTO CONPRE (Con_pre, DeFecAS) VALUES (0, '2026-12-31')");
  const long before = commits();
  LinePosting l = line("4101", "0");
  l.other_currency = 2;
  pgrlinew(l);
  EXPECT_EQ(commits(), before);
  EXPECT_EQ(count("LINAST"), 0);
  EXPECT_EQ(count("COSAME"), 0);
  EXPECT_TRUE(audits().empty());
}

TEST_P(Posting, BranchOfAHundredOrMoreIsNinetyNine) {
  LinePosting l = line("4101", "10");
  l.branch = 120;
  pgrlinew(l);
  EXPECT_EQ(l.branch, 99);
  EXPECT_EQ(lines(entry_).at(0).branch, 99);
  EXPECT_EQ(count("COSAME WHERE SucuCod = 99"), 1);
}

TEST_P(Posting, SummarisedEntryMergesEqualLines) {
  for (const char* form : {"R", " "}) {
    SCOPED_TRACE(form);
    exec("DELETE FROM LINAST");
    exec("DELETE FROM COSAME");
    exec("UPDATE CABAST SET Cult_numer = 0, Tmn_debe = 0, Tda_debe = 0, Tmn_haber = 0, Tda_haber = 0");
    for (const char* amount : {"100", "60"}) {
      LinePosting l = line("4101", amount, "H");
      l.form = form;
      l.folder_type = "GE01";
      l.sector = 2;
      l.section = 3;
      pgrlinew(l);
    }
    // A posting that differs in its folder stays apart.
    LinePosting other = line("4101", "5", "H");
    other.form = form;
    pgrlinew(other);

    std::vector<JournalLine> got = lines(entry_);
    if (std::string(form) == "R") {
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].brief(), "4101.000 H 160.00 0.00 4.00");
      EXPECT_EQ(got[0].concept_text, std::string(30, ' '));
      EXPECT_EQ(got[0].voucher, std::string(22, ' '));
      EXPECT_EQ(got[1].number, 2);
      EXPECT_EQ(header(entry_).last_line, 2);
    } else {
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[0].brief(), "4101.000 H 100.00 0.00 2.50");
      EXPECT_EQ(got[1].brief(), "4101.000 H 60.00 0.00 1.50");
      EXPECT_EQ(got[1].number, 2);
      EXPECT_EQ(got[1].concept_text, fit_width("VENTA", 30));
    }
    EXPECT_EQ(header(entry_).mn_h, dec("165"));
    EXPECT_EQ(balance("4101").mn_c, dec("165"));
  }
}

TEST_P(Posting, LineWithoutBalanceIsAudited) {
  LinePosting l = line("4101", "10");
  l.form = "R";
  l.branch = 0;
  pgrlinew(l);
  EXPECT_EQ(count("LINAST"), 1);
  EXPECT_EQ(count("COSAME"), 0);
  LinePosting zero_account = line("0", "10");
  pgrlinew(zero_account);
  EXPECT_EQ(count("LINAST"), 2);
  EXPECT_EQ(count("COSAME"), 0);
  EXPECT_EQ(audits(), (std::vector<std::string>{"Null A:101 I:4101.00 F:02/03/26 S:0",
                                                "Null A:101 I:   0.00 F:02/03/26 S:1"}));
}

TEST_P(Posting, EntryWithoutHeader) {
  LinePosting l = line("4101", "10");
  l.entry = 999;
  pgrlinew(l);
  std::vector<JournalLine> got = lines(999);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number, 0);
  EXPECT_TRUE(got[0].entry_date.empty());
  EXPECT_TRUE(got[0].rate_date.empty());
  EXPECT_EQ(audits(), std::vector<std::string>{"Null A:999 I:4101.00 F:  /  /   S:1"});
}

TEST_P(Posting, StoredRateDateStaysInTheEntrysMonth) {
  const long general = open("GEN", "D");
  struct Case {
    long entry;
    Date rate;
    Date stored;
  } cases[] = {
      {entry_, Date(2026, 2, 28), k_day},
      {general, Date(2026, 2, 28), Date(2026, 2, 28)},
      {entry_, Date(2026, 3, 1), Date(2026, 3, 1)},
      {general, Date(2026, 3, 1), Date(2026, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    exec("DELETE FROM LINAST");
    LinePosting l = line("4101", "40");
    l.entry = c.entry;
    l.rate_date = c.rate;
    pgrlinew(l);
    EXPECT_EQ(lines(c.entry).at(0).rate_date, c.stored);
  }
}

TEST_P(Posting, BlockedPeriodIsAuditedAndStillPosted) {
  exec("INSERT INTO CONPRE (Con_pre, DeFecAS) VALUES (0, '2026-03-03')");
  LinePosting l = line("4101", "40");
  pgrlinew(l);
  l = line("4101", "40");
  l.form = "R";
  pgrlinew(l);
  EXPECT_EQ(audits(), (std::vector<std::string>{"Violación de Bloqueo Asto. 101 Lin. 1",
                                                "Violación de Bloqueo Asto. 101 Lin. 1"}));
  EXPECT_EQ(briefs(entry_), std::vector<std::string>{"4101.000 D 80.00 0.00 2.00"});
  EXPECT_EQ(header(entry_).mn_d, dec("80"));
  EXPECT_EQ(balance("4101").mn_d, dec("80"));

  // The first day after the period is open.
  exec("DELETE FROM AUDITO");
  exec("UPDATE CONPRE SET DeFecAS = '2026-03-02'");
  l = line("4101", "40");
  pgrlinew(l);
  EXPECT_TRUE(audits().empty());
}

TEST_P(Posting, AccruedLinesAreMarked) {
  LinePosting l = line("4101", "40");
  l.other_currency = 90;
  pgrlinew(l);
  JournalLine got = lines(entry_).at(0);
  EXPECT_EQ(got.accrued, "A");
  EXPECT_EQ(got.brief(), "4101.000 D 40.00 0.00 1.00");
}

TEST_P(Posting, LineNumbersStepOverLinesBeyondTheCounter) {
  exec("UPDATE CABAST SET Cult_numer = 5");
  long n = 0;
  psumras(entry_, n);
  EXPECT_EQ(n, 6);
  for (int k : {7, 8, 10}) {
    exec("INSERT INTO LINAST (Nro_asient, Nro_renglo) VALUES (101, " + std::to_string(k) + ")");
  }
  psumras(entry_, n);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(header(entry_).last_line, 11);
  long untouched = 42;
  psumras(555, untouched);
  EXPECT_EQ(untouched, 42);
}

BREVANT_ALL_BACKENDS(Posting);

}  // namespace
}  // namespace brevant
