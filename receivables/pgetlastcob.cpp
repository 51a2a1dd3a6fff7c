// The dates of a client's last collection that the card window's rules
// test, and the limit date of the installations whose switch asks for one.
// A collection is a payment ("PAG...") or a collection document ("CC...")
// of the client that is confirmed (status 0 or more).
#include <cctype>
#include <cstdlib>

#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {

namespace {
const StatementDef k_last_collection = {
    "P30140",
    "SELECT FIRST 1 DocuFchEmi FROM DOCUME WHERE Nro_deudor = ? AND DocuStatus >= 0 "
    "AND (DocuTip LIKE 'PAG%' OR DocuTip LIKE 'CC%') ORDER BY DocuFchEmi DESC",
    {b_date()},
    {b_long(6)}};
const StatementDef k_last_paid_due = {
    "P30141",
    "SELECT FIRST 1 T1.DocuFchVto FROM VENCIM T1 INNER JOIN DOCUME T2 "
    "ON T2.DocuTip = T1.DocuAsoTip AND T2.DocuNro = T1.DocuAsoNro "
    "WHERE T2.Nro_deudor = ? AND T2.DocuStatus >= 0 AND (T2.DocuTip LIKE 'PAG%' OR T2.DocuTip LIKE 'CC%') "
    "AND T1.DocuPagado > 0 ORDER BY T1.DocuFchVto DESC",
    {b_date()},
    {b_long(6)}};
const StatementDef k_closing_code = {
    "P30142",
    "SELECT FIRST 1 T2.CierCod FROM DEUDOR T1 INNER JOIN HABILI T2 ON T2.HabiCod = T1.HabiCod "
    "WHERE T1.Nro_deudor = ?",
    {b_int(3)},
    {b_long(6)}};
const StatementDef k_closing_day = {"P30143",
                                    "SELECT FIRST 1 CierFDay FROM CIEFCH WHERE CierCod = ? AND CierFch = ?",
                                    {b_short()},
                                    {b_int(3), b_date()}};

// The first date of one query on the client; empty when it finds none.
Date first_date(const char* program, const StatementDef& def, long client) {
  Procedure p(program, {.commits = false, .cancellable = false});
  Date date;
  Statement s = p.statement(def);
  s.set(1, client);
  p.first_row(s, [&](Statement& row) { date = row.date(1); });
  return date;
}
}  // namespace

void pgetlastcob(long client, Date& date) { date = first_date("PGETLASTCOB", k_last_collection, client); }

void pgetlastcobf(long client, Date& date) { date = first_date("PGETLASTCOBF", k_last_paid_due, client); }

void pgetapecli(long client, const Date& doc_date, const std::string& kind, Date& limit) {
  Procedure p("PGETAPECLI", {.commits = false, .cancellable = false});
  // The statements ahead: the number before the "V" ("1V" one), at least one.
  long statements = std::atol(kind.c_str());
  if (statements < 1) statements = 1;
  const Date ahead = qvfaddmw(doc_date, static_cast<int>(statements));

  long closing_code = 0;
  bool calendar = false;
  Statement code = p.statement(k_closing_code);
  code.set(1, client);
  p.first_row(code, [&](Statement& row) {
    closing_code = row.i(1);
    calendar = closing_code != 0;
  });
  Date closing = ahead;
  if (calendar) {
    // The closing of that month's statement: its closing day, the month's
    // last day for 0 or 28 and more.
    const Date month_end = qvfeomvf(ahead);
    long day = 0;
    Statement cal = p.statement(k_closing_day);
    cal.set(1, closing_code).set(2, month_end);
    p.first_row(cal, [&](Statement& row) { day = row.i(1); });
    closing = day <= 0 || day >= 28 ? month_end : Date(ahead.year, ahead.month, static_cast<int>(day));
  }
  limit = closing.add_days(1);
}

}  // namespace brevant
