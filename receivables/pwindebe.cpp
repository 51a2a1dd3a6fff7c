// The part of a debit document that enters the customer's credit window: its
// ordinary instalments due within a month of the document's date, and its
// card instalments that a closing rule of the statement it enters takes.
#include "receivables/receivables.h"
#include "receivables/window_common.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {

using window_detail::pattern_matches;
using window_detail::statement_reference;

namespace {
const StatementDef k_document = {
    "P30132",
    "SELECT FIRST 1 T1.Nro_deudor, T2.HabiCod, T1.DocuTip, T1.DocuNro, T3.CierCod, T4.CierMVen, T1.DocuMoneda, "
    "T1.DocuFchEmi FROM DOCUME T1 LEFT OUTER JOIN DEUDOR T2 ON T1.Nro_deudor = T2.Nro_deudor "
    "LEFT OUTER JOIN HABILI T3 ON T2.HabiCod = T3.HabiCod LEFT OUTER JOIN CIERRES T4 ON T3.CierCod = T4.CierCod "
    "WHERE T1.DocuTip = ? AND T1.DocuNro = ? ORDER BY T1.DocuTip, T1.DocuNro",
    {b_long(6), b_long(6), b_char(7), b_long(7), b_int(3), b_short(), b_int(2), b_date()},
    {b_char(7), b_long(7)}};
const StatementDef k_rows = {
    "P30133",
    "SELECT DocuTip, DocuNro, VencPlazCo, DocuMonto, DocuPagado, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo "
    "FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? ORDER BY DocuTip, DocuNro, DocuFchVto",
    {b_char(7), b_long(7), b_int(3), b_dec(12, 2), b_dec(12, 2), b_date(), b_char(7), b_long(7), b_char(3)},
    {b_char(7), b_long(7)},
    10};
const StatementDef k_calendar = {"P30134",
                                 "SELECT FIRST 1 CierFch, CierCod, CierFDay FROM CIEFCH "
                                 "WHERE CierCod = ? AND CierFch = ?",
                                 {b_date(), b_int(3), b_short()},
                                 {b_int(3), b_date()}};

struct Instalment {
  Date due;
  std::string kind;
  Decimal part;  // what it owes, plus what was paid back on it
  bool card = false;
};
}  // namespace

void pwindebe(const std::string& doc_type, long doc_number, Decimal& debit) {
  Procedure p("PWINDEBE", {.commits = false, .cancellable = false});
  debit = Decimal();
  long closing_code = 0, offset = 0, currency = 0;
  Date doc_date;
  Statement doc = p.statement(k_document);
  doc.set(1, doc_type).set(2, doc_number);
  p.first_row(doc, [&](Statement& row) {
    closing_code = row.i(5);
    offset = row.i(6);
    currency = row.i(7);
    doc_date = row.date(8);
  });
  const Date month_limit = qvfaddmw(doc_date, 1);

  // One read of the rows serves both passes.
  std::vector<Instalment> rows;
  bool any_card = false;
  Statement read = p.statement(k_rows);
  read.set(1, doc_type).set(2, doc_number);
  p.for_each(read, [&](Statement& row) {
    Instalment r;
    r.due = row.date(6);
    r.kind = row.s(9);
    const Decimal paid = row.d(5);
    r.part = row.d(4) + (paid < Decimal() ? -paid : Decimal());
    std::string plan;
    pgetplaztip(row.i(3), plan);
    r.card = plan == "T";
    any_card = any_card || r.card;
    if (!r.card && !doc_date.empty() && doc_date <= r.due && r.due <= month_limit) debit += r.part;
    rows.push_back(r);
    return Row::Next;
  });

  if (any_card) {
    const Date reference = statement_reference(p, k_calendar, closing_code, offset, doc_date);
    std::vector<ClosingRule> rules;
    long count = 0;
    pcieinfo(closing_code, reference, "R", rules, count);
    for (const Instalment& r : rows) {
      if (!r.card) continue;
      for (long i = 0; i < count && i < static_cast<long>(rules.size()); ++i) {
        const ClosingRule& rule = rules[i];
        if (rule.currency != 0 && rule.currency != currency) continue;
        Date start = rule.start, end = rule.end;
        if (rule.kind == "@") {
          start = doc_date;
          end = month_limit;
        } else {
          // A window over more than one month counts from the end's month.
          if (qvfeomvf(start) < end) start = Date(end.year, end.month, 1);
          if (rule.kind == "G") start = start.add_days(-1);
        }
        if (start <= r.due && r.due <= end && pattern_matches(rule.pattern, r.kind)) {
          debit += r.part;
          break;
        }
      }
    }
  }
  // Rows owing negative amounts cannot make a purchase free the window.
  if (debit < Decimal()) debit = Decimal();
}

}  // namespace brevant
