// The part of a credit document that frees the customer's credit window: its
// amount less what it paid on instalments beyond the window, ordinary
// instalments by a limit date, card instalments by the closing rules of the
// statement its date falls in.
#include "receivables/receivables.h"
#include "receivables/window_common.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/switches.h"

namespace brevant {

using window_detail::pattern_matches;
using window_detail::statement_reference;

namespace {
const StatementDef k_document = {
    "P30122",
    "SELECT FIRST 1 T2.HabiCod, T1.DocuNro, T1.DocuTip, T3.CierCod, T4.CierMVen, T1.DocuMoneda, T1.DocuFchEmi, "
    "T1.Nro_deudor FROM DOCUME T1 LEFT OUTER JOIN DEUDOR T2 ON T1.Nro_deudor = T2.Nro_deudor "
    "LEFT OUTER JOIN HABILI T3 ON T2.HabiCod = T3.HabiCod LEFT OUTER JOIN CIERRES T4 ON T3.CierCod = T4.CierCod "
    "WHERE T1.DocuTip = ? AND T1.DocuNro = ? ORDER BY T1.DocuTip, T1.DocuNro",
    {b_long(6), b_long(7), b_char(7), b_int(3), b_short(), b_int(2), b_date(), b_long(6)},
    {b_char(7), b_long(7)}};
const StatementDef k_rows = {
    "P30123",
    "SELECT DocuAsoNro, DocuAsoTip, VencPlazCo, DocuPagado, DocuFchVto, DocuTip, DocuNro, VencTipo FROM VENCIM "
    "WHERE DocuAsoTip = ? AND DocuAsoNro = ? ORDER BY DocuAsoTip, DocuAsoNro, DocuFchVto",
    {b_long(7), b_char(7), b_int(3), b_dec(12, 2), b_date(), b_char(7), b_long(7), b_char(3)},
    {b_char(7), b_long(7)},
    10};
const StatementDef k_calendar = {"P30124",
                                 "SELECT FIRST 1 CierFch, CierCod, CierFDay FROM CIEFCH "
                                 "WHERE CierCod = ? AND CierFch = ?",
                                 {b_date(), b_int(3), b_short()},
                                 {b_int(3), b_date()}};

struct Payment {
  Date due;
  std::string kind;
  Decimal paid;
  bool card = false;
  bool taken_off = false;  // already subtracted as beyond the limit date
};
}  // namespace

void pwincred(const std::string& doc_type, long doc_number, Date& date, Decimal& credit) {
  Procedure p("PWINCRED", {.commits = false, .cancellable = false});
  const Decimal tested = credit;
  const long by_collections_calendar = pesbrulo();
  long closing_code = 0, offset = 0, currency = 0, client = 0;
  Statement doc = p.statement(k_document);
  doc.set(1, doc_type).set(2, doc_number);
  p.first_row(doc, [&](Statement& row) {
    closing_code = row.i(4);
    offset = row.i(5);
    currency = row.i(6);
    date = row.date(7);
    client = row.i(8);
  });
  const Date doc_date = date;

  const ReceivablesServices& services = receivables_services();
  Date last_collection, last_collection_closing;
  if (services.last_collection) services.last_collection(client, last_collection);
  if (services.last_collection_closing) services.last_collection_closing(client, last_collection_closing);

  Date limit;
  if (by_collections_calendar == 1 && services.limit_date) {
    services.limit_date(client, doc_date, "1V", limit);
  } else {
    limit = qvfaddmw(doc_date, 1).add_days(1);
  }

  // The rows are read once: the first pass stops at the first card row, the
  // second looks at all of them.
  std::vector<Payment> rows;
  Statement read = p.statement(k_rows);
  read.set(1, doc_type).set(2, doc_number);
  p.for_each(read, [&](Statement& row) {
    Payment r;
    r.paid = row.d(4);
    r.due = row.date(5);
    r.kind = row.s(8);
    std::string plan;
    pgetplaztip(row.i(3), plan);
    r.card = plan == "T";
    rows.push_back(r);
    return Row::Next;
  });
  bool any_card = false;
  for (Payment& r : rows) {
    if (r.card) {
      any_card = true;
      break;
    }
    if (r.due >= limit) {
      credit -= r.paid;
      r.taken_off = true;
    }
  }

  if (any_card && credit > Decimal()) {
    const Date reference = statement_reference(p, k_calendar, closing_code, offset, doc_date);
    std::vector<ClosingRule> rules;
    long count = 0;
    pcieinfo(closing_code, reference, "R", rules, count);
    for (const Payment& r : rows) {
      // What was already taken off as beyond the limit is not taken off twice.
      if (r.due == doc_date || r.taken_off) continue;
      bool frees = false;
      for (long i = 0; i < count && i < static_cast<long>(rules.size()) && !frees; ++i) {
        const ClosingRule& rule = rules[i];
        if (rule.currency != 0 && rule.currency != currency) continue;
        Date start = rule.start, end = rule.end;
        if (rule.kind == "@") {
          start = doc_date;
          end = qvfaddmw(doc_date, 1);
        }
        if (!(start <= r.due && r.due <= end) || !pattern_matches(rule.pattern, r.kind)) continue;
        if (rule.kind == "N" && r.kind.size() >= 3 && r.kind[2] == '$') {
          const Date floor = qvfeomvf(start) < end ? Date(end.year, end.month, 1) : start;
          frees = !last_collection.empty() && r.due <= last_collection && !last_collection_closing.empty() &&
                  floor <= last_collection_closing && last_collection_closing <= end;
        } else {
          frees = true;
        }
      }
      if (!frees) credit -= r.paid;
    }
  }
  // The part that frees lies between nothing and the amount tested: a
  // credit document never takes the window down, nor frees more than itself.
  if (credit < Decimal()) credit = Decimal();
  if (credit > tested && tested >= Decimal()) credit = tested;
}

}  // namespace brevant
