// pcassis: finds the day's journal entry of a journal, kind, date, branch and
// user, or opens a new one with the next number of NUMAST, its header and its
// footer line.
#include "accounting/accounting.h"

#include "daemon/session/session.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/switches.h"

namespace brevant {
namespace {

// Settles the user and the journal first, since both the search and a new header depend on them,
// then looks for an entry that can be reused. If one fits, its number is returned and no entry is
// written. Otherwise a number is drawn and committed, and the header and footer are inserted under
// it, in that order. The entry, form and user go back through the caller's references.
const StatementDef P03682 = {"P03682", "SELECT LogiWkSt, WkstUsua FROM LOGIN WHERE LogiWkSt = ?",
                             {b_char(10), b_short(3)}, {b_char(10)}};
const StatementDef P03683 = {"P03683", "SELECT PrefCod, PrefAsient FROM PREFVE WHERE PrefCod = 0",
                             {b_short(4), b_char(1)}, {}};
const StatementDef P03684 = {"P03684", "SELECT CPrefCod, CPrefAsien FROM PREFCO WHERE CPrefCod = 0",
                             {b_short(4), b_char(1)}, {}};
const StatementDef P03685 = {"P03685", "SELECT SPrfCod, SPrfAsient FROM SPRF WHERE SPrfCod = 0",
                             {b_short(4), b_char(1)}, {}};
const StatementDef P03686 = {
    "P03686",
    "SELECT Nro_asient, CSucuCod, UsuaCod, Asto_actua, Cult_numer, NroAsAn FROM CABAST "
    "WHERE Tipo_diari = ? AND Fecha_asie = ? ORDER BY Tipo_diari, Fecha_asie, Nro_asient",
    {b_long(6), b_short(3), b_short(3), b_char(1), b_long(5), b_long(9)},
    {b_short(1), b_date()},
    10};
// The row lock makes two stations drawing at once wait for each other, so they cannot read the
// same last number.
const StatementDef P03687 = {"P03687",
                             "SELECT FIRST 1 Num_asto, Ult_asto FROM NUMAST WHERE Num_asto = 0 FOR UPDATE OF Ult_asto",
                             {b_long(6), b_long(6)}, {}};
const StatementDef P03688 = {"P03688", "UPDATE NUMAST SET Ult_asto = ? WHERE Num_asto = ?", {},
                             {b_long(6), b_long(6)}};
const StatementDef P03689 = {"P03689",
                             "INSERT INTO PIEAST (Nro_asient, Pie_asient, Pie_concep, PNroAsAn) VALUES (?, 1, ?, 0)",
                             {}, {b_long(6), b_char(50)}};
// A store without counter row 0 gets one holding the highest entry number,
// so a number is never handed out twice and never 0.
const StatementDef P03690 = {"P03690", "SELECT MAX(Nro_asient) FROM CABAST", {b_long(9)}, {}};
const StatementDef P03691 = {"P03691", "INSERT INTO NUMAST (Num_asto, Ult_asto) VALUES (0, ?)", {}, {b_long(6)}};

struct Journal {
  long type = 0;
  std::string footer;
};

// The footer text ends open because the caller appends the date. kind matters just for COM, where
// M selects the purchases wording; an unlisted system yields type 0 and empty text.
Journal journal_of(const std::string& system, const std::string& kind) {
  if (system == "GEN") return {k_journal_general, "Por las cuotas sociales al "};
  if (system == "CYF") return {k_journal_cash, "Por los Movimientos de Caja al "};
  if (system == "VEN") return {k_journal_sales, "Por las Ventas al "};
  if (system == "COM") {
    return {k_journal_stock, kind == "M" ? "Por las Compras al " : "Por los Movimientos de Mercaderias al "};
  }
  if (system == "CDV") return {k_journal_cost, "Por los Costos de Ventas al "};
  return {};
}

// Draws the next entry number; the commit releases the counter at once.
long draw_number(Procedure& p) {
  Statement counter = p.statement(P03687);
  // The second pass serves a missing counter row: with 57 as the highest entry, the first pass
  // inserts 57 and the second reads it back, stores 58 and returns 58.
  for (int attempt = 0; attempt < 2; ++attempt) {
    long number = 0;
    long key = 0;
    bool found = p.first_row(counter, [&](Statement& row) {
      key = row.i(1);
      number = row.i(2) + 1;
    });
    if (found) {
      p.statement(P03688).set(1, number).set(2, key).execute();
      p.commit();
      return number;
    }
    long highest = 0;
    Statement top = p.statement(P03690);
    p.first_row(top, [&](Statement& row) { highest = row.i(1); });
    Statement ins = p.statement(P03691);
    ins.set(1, highest);
    p.insert(ins);  // a duplicate means another station created it: read again
  }
  return 0;
}

}  // namespace

void pcassis(const std::string& system, const std::string& kind, const Date& date, long branch, long& entry,
             std::string& form, long& user) {
  Procedure p("PCASSIS", {.commits = true, .cancellable = true});
  long brulo = 0;
  long tinex = 0;
  pesbrulo(brulo);
  pestinex(tinex);

  // A user of 0 asks for the one recorded for this station, or 1 when there is none. It must be
  // settled before the search, which compares it.
  if (user == 0) {
    Statement login = p.statement(P03682);
    login.set(1, station_name());
    p.first_row(login, [&](Statement& row) { user = row.i(2); });
    if (user == 0) user = 1;
  }

  const Journal journal = journal_of(system, kind);
  const StatementDef* preference = nullptr;
  if (system == "VEN") {
    preference = &P03683;
  } else if (system == "COM") {
    preference = kind == "M" ? &P03684 : &P03685;
  }
  // Runs before the search so that form is looked up for a reused entry too; the other systems
  // keep the caller's value.
  if (preference) {
    Statement pref = p.statement(*preference);
    p.first_row(pref, [&](Statement& row) { form = row.s(2); });
  }

  entry = 0;
  // With brulo at 1 and tinex at 0, stock postings skip the search and open a new entry each time.
  if (!(brulo == 1 && journal.type == k_journal_stock && tinex == 0)) {
    Statement search = p.statement(P03686);
    search.set(1, journal.type).set(2, date);
    const std::string wanted_kind = fit_width(kind, 1);
    p.for_each(search, [&](Statement& row) {
      // Rows arrive by ascending number, so the lowest entry that meets every condition is taken.
      // An entry whose line counter has passed k_entry_reuse_limit is no longer reused.
      if (row.i(2) == branch && row.i(3) == user && row.s(4) == wanted_kind && row.i(5) <= k_entry_reuse_limit &&
          row.i(6) <= 0) {
        entry = row.i(1);
        return Row::Leave;
      }
      return Row::Next;
    });
  }
  if (entry != 0) return p.end();

  entry = draw_number(p);
  pgencab(entry, date, journal.type, user, branch, kind);
  Statement footer = p.statement(P03689);
  footer.set(1, entry).set(2, journal.footer + qvdtoc(date));
  p.insert(footer);
  p.end();
}

}  // namespace brevant
