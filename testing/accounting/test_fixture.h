// A database with the session tables, a workstation, exchange rates, the
// entry counter, and readers of the journal for the accounting tests.
#pragma once

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "accounting/accounting.h"
#include "testing/session/session_fixture.h"

namespace brevant::accounting_testing {

inline Decimal dec(const char* text) { return Decimal::from_text(text); }

// A journal line as the tests compare it: "account side national own dollars".
struct JournalLine {
  // Members stand in the order of the SELECT in lines(), which fills them by position, so a member
  // added or moved here needs the same change in the query, its column list and the push_back.
  long number = 0;
  Decimal account;
  std::string side;
  Decimal mn, me, us;
  std::string concept_text, voucher;
  long branch = 0;
  std::string folder_type;
  long folder_number = 0;
  Date rate_date, entry_date;
  long sector = 0, section = 0;
  std::string accrued;
  // Prints three decimals for the account and two for the amounts, the scales lines() declares for
  // those columns. Sector, section, voucher and the rest are left out, so a test on them has to
  // look at the members.
  std::string brief() const {
    return account.to_string(3) + " " + side + " " + mn.to_string(2) + " " + me.to_string(2) + " " + us.to_string(2);
  }
};

// found stays false when the entry has no row, which tells a missing header from one whose totals
// are zero.
struct Header {
  bool found = false;
  Date date;
  long journal = 0, footers = 0, user = 0, branch = 0;
  std::string kind;
  Decimal mn_d, mn_h, us_d, us_h;
  long last_line = 0;
};

class AccountingDb : public SessionDb {
 protected:
  void SetUp() override {
    SessionDb::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the inserts
    // below would still run.
    if (IsSkipped()) return;
    exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (1, 'PESOS')");
    exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (2, 'DOLARES')");
    // Only currency 2 gets a rate, 40 on 2026-02-01; currency 1 has no row here.
    exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
         "VALUES (2, '2026-02-01', 40, 0, 0)");
    exec("INSERT INTO NUMAST (Num_asto, Ult_asto) VALUES (0, 100)");
  }
  void TearDown() override {
    // Environment variables belong to the whole process, so a switch left set would reach the
    // tests that run after this one.
    unsetenv("BREVANT_SWITCH_BRULO");
    unsetenv("BREVANT_SWITCH_TINEX");
    SessionDb::TearDown();
  }
  // The last argument of setenv lets a later call in the same test replace the earlier values,
  // which then hold until TearDown.
  static void switches(int brulo, int tinex) {
    setenv("BREVANT_SWITCH_BRULO", std::to_string(brulo).c_str(), 1);
    setenv("BREVANT_SWITCH_TINEX", std::to_string(tinex).c_str(), 1);
  }

  std::vector<JournalLine> lines(long entry) {
    static const StatementDef q = {
        "X90001",
        "SELECT Nro_renglo, Cod_imputa, Debe_haber, Imp_mn, Imp_me, Dol_ajusta, Line_conce, Asto_compr, RengSucu, "
        "CarpTipo, CarpNro, Fec_cotiza, FechaAsien, Cod_sector, Cod_seccio, AstoDeveng FROM LINAST "
        "WHERE Nro_asient = ? ORDER BY Nro_renglo",
        {b_long(5), b_dec(8, 3), b_char(1), b_dec(14, 2), b_dec(12, 2), b_dec(12, 2), b_char(30), b_char(22),
         b_short(3), b_char(4), b_long(9), b_date(), b_date(), b_short(3), b_short(3), b_char(1)},
        {b_long(6)}};
    Statement s(q, "TEST");
    s.set(1, entry);
    std::vector<JournalLine> out;
    // A return of 0 means a row was fetched and any other value ends the loop, so an entry without
    // lines gives an empty vector.
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
      out.push_back({s.i(1), s.d(2), s.s(3), s.d(4), s.d(5), s.d(6), s.s(7), s.s(8), s.i(9), s.s(10), s.i(11),
                     s.date(12), s.date(13), s.i(14), s.i(15), s.s(16)});
    }
    s.closable();
    return out;
  }
  std::vector<std::string> briefs(long entry) {
    std::vector<std::string> out;
    for (const JournalLine& l : lines(entry)) out.push_back(l.brief());
    return out;
  }

  Header header(long entry) {
    static const StatementDef q = {
        "X90002",
        "SELECT Fecha_asie, Tipo_diari, UltPie, UsuaCod, CSucuCod, Asto_actua, Tmn_debe, Tmn_haber, Tda_debe, "
        "Tda_haber, Cult_numer FROM CABAST WHERE Nro_asient = ?",
        {b_date(), b_short(1), b_short(1), b_short(3), b_short(3), b_char(1), b_dec(14, 2), b_dec(14, 2),
         b_dec(14, 2), b_dec(14, 2), b_long(5)},
        {b_long(6)}};
    Statement s(q, "TEST");
    s.set(1, entry);
    Header h;
    if (s.fetch_first() == 0) {
      // The leading true fills found, so from there each member sits one place after its column:
      // column 1 goes to the second member, date.
      h = {true,      s.date(1), s.i(2), s.i(3), s.i(4), s.i(5), s.s(6),
           s.d(7),    s.d(8),    s.d(9), s.d(10), s.i(11)};
    }
    s.closable();
    return h;
  }

  // Footer lines of an entry: "number text".
  std::vector<std::string> footers(long entry) {
    static const StatementDef q = {"X90005",
                                   "SELECT Pie_asient, Pie_concep FROM PIEAST WHERE Nro_asient = ? ORDER BY Pie_asient",
                                   {b_short(1), b_char(50)}, {b_long(6)}};
    Statement s(q, "TEST");
    s.set(1, entry);
    std::vector<std::string> out;
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
      std::string t = s.s(2);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      // Number 2 with the text "ABC" padded with blanks gives "2 ABC"; an all-blank text leaves "2
      // " with its separating space.
      out.push_back(std::to_string(s.i(1)) + " " + t);
    }
    s.closable();
    return out;
  }

  // Texts of the audit records, oldest first, trailing blanks removed.
  std::vector<std::string> audits() {
    static const StatementDef q = {"X90003", "SELECT AudiTexto FROM AUDITO ORDER BY AudiFecha, AudiHora",
                                   {b_char(80)}, {}};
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

  // One number from a query without parameters; each text is declared under
  // an id of its own.
  Decimal number(const std::string& sql) {
    texts_.push_back(sql);
    // The size is read after the query went in and before the id does, so the first call makes
    // X910001 and the second X910003. Repeating a query still gets a new id.
    texts_.push_back("X9" + std::to_string(10000 + texts_.size()));
    // The id was pushed last, so it is back() and the query is the element before it.
    defs_.push_back({texts_.back().c_str(), texts_[texts_.size() - 2].c_str(), {b_dec(18, 4)}, {}});
    Statement s(defs_.back(), "TEST");
    Decimal v;
    if (s.fetch_first() == 0) v = s.d(1);
    s.closable();
    return v;
  }
  long count(const std::string& table) { return number("SELECT COUNT(*) FROM " + table).to_integer(); }

 private:
  // A deque's push_back leaves existing elements where they are, so the c_str() pointers in
  // earlier definitions stay valid. A vector would move its strings as it grows.
  std::deque<std::string> texts_;
  std::deque<StatementDef> defs_;
};

}  // namespace brevant::accounting_testing
