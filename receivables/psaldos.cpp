// The customer balance: moves a customer's balance owed and credit window by
// one document, caps the window at its ceiling, stamps the account and leaves
// a memo of the old and new values; a window that changes sign leaves a
// customer note where the installation keeps point-of-sale notes.
#include <cstdio>

#include "currency/procedures/currency.h"
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"

namespace brevant {

namespace {
// Only the existence of this row matters; its columns are never read.
const StatementDef k_switch = {"P26382", "SELECT FIRST 1 SisCod, Global FROM SISIMP WHERE Global = 0 AND SisCod = 'POS'",
                               {b_char(3), b_int(4)},
                               {}};
const StatementDef k_document = {"P26383",
                                 "SELECT FIRST 1 DocuNro, DocuTip, DocuTotal, DocuAfcFch, DocuFchEmi, DocuMoneda, "
                                 "Nro_deudor FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
                                 {b_long(7), b_char(7), b_dec(12, 2), b_date(), b_date(), b_int(2), b_long(6)},
                                 {b_char(7), b_long(7)}};
// The row is locked because psaldos computes the new figures itself and writes them back as
// absolute values; a change made by another session in between would be overwritten. DeudWindMN is
// the ceiling and is only read.
const StatementDef k_account = {"P26384",
                                "SELECT FIRST 1 DeudAdeuda, DeudWindow, DeudWindMN, DeudTimeSt FROM DEUDOR "
                                "WHERE Nro_deudor = ? FOR UPDATE OF DeudAdeuda, DeudWindow, DeudTimeSt",
                                {b_dec(12, 2), b_dec(12, 2), b_dec(12, 2), b_datetime()},
                                {b_long(6)}};
const StatementDef k_memo = {"P26385",
                             "INSERT INTO VMEMO (DocuTip, DocuNro, vMemoTS, vMemoTexto, vMemoUsua, vMemoStat) "
                             "VALUES (?, ?, ?, ?, 0, 0)",
                             {},
                             {b_char(7), b_long(7), b_datetime(), b_text(256)}};
const StatementDef k_update = {"P26386",
                               "UPDATE DEUDOR SET DeudAdeuda = ?, DeudWindow = ?, DeudTimeSt = ? WHERE Nro_deudor = ?",
                               {},
                               {b_dec(12, 2), b_dec(12, 2), b_datetime(), b_long(6)}};

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// An amount right-aligned in 12 with two decimals; a wider one is shown whole.
std::string amount_12_2(const Decimal& v) {
  std::string text = v.to_string(2);
  return text.size() >= 12 ? text : std::string(12 - text.size(), ' ') + text;
}

std::string two_digits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Currency 1 and anything below it counts as national and is left alone, so a document with
// currency 0 is not converted.
void to_national(Decimal& amount, long currency, const Date& date) {
  if (currency <= 1) return;
  Decimal converted;
  pxchange(amount, currency, k_national_currency, date, "<", converted);
  amount = converted;
}
}  // namespace

void psaldos(const std::string& doc_type, long doc_number) {
  Procedure p("PSALDOS", {.commits = false, .cancellable = false});
  // Taken once, so the note, the memo and the account's stamp all carry the same moment.
  const DateTime started = clock().now();

  bool notes_on = false;
  Statement sw = p.statement(k_switch);
  p.first_row(sw, [&](Statement&) { notes_on = true; });

  bool found = false;
  std::string type;
  long number = 0, currency = 0, client = 0;
  Decimal total;
  Date affected_date, issued;
  Statement doc = p.statement(k_document);
  doc.set(1, doc_type).set(2, doc_number);
  p.first_row(doc, [&](Statement& row) {
    found = true;
    number = row.i(1);
    type = row.s(2);
    total = row.d(3);
    affected_date = row.date(4);
    issued = row.date(5);
    currency = row.i(6);
    client = row.i(7);
  });
  // An unknown document ends here, before anything is written.
  if (!found) return;

  Decimal old_balance, old_window, ceiling;
  DateTime stamp;
  Statement account = p.statement(k_account);
  account.set(1, client);
  p.first_row(account, [&](Statement& row) {
    old_balance = row.d(1);
    old_window = row.d(2);
    ceiling = row.d(3);
    stamp = row.dt(4);
  });

  const bool debit_side = starts_with(type, "FC") || starts_with(type, "DC") || starts_with(type, "DEV");
  // A type that matches neither list moves nothing, yet the memo is still written and the account
  // still stamped.
  const bool credit_side = !debit_side && (starts_with(type, "N") || starts_with(type, "PAG") ||
                                           starts_with(type, "SEÑ") || starts_with(type, "CCD"));
  Decimal debit = debit_side ? total : Decimal();
  Decimal credit = credit_side ? total : Decimal();
  // Types beginning with N convert at the affected document's date when there is one, so the
  // credit uses that day's rate; the rest use the issue date.
  Date conversion_date = starts_with(type, "N") && !affected_date.is_min() ? affected_date : issued;
  to_national(debit, currency, conversion_date);
  to_national(credit, currency, conversion_date);
  const Decimal new_balance = old_balance + debit - credit;

  // The window starts again from the document's total in its own currency, because the optional
  // rules may change the amount before it is converted. Balance and window can therefore move by
  // different amounts.
  Decimal window_debit, window_credit;
  const CreditWindowParts& rules = credit_window_parts();
  if (debit_side) {
    window_debit = total;
    if (rules.debit) rules.debit(doc_type, doc_number, window_debit);
  } else if (credit_side) {
    window_credit = total;
    // With no credit rule installed the window converts at the issue date, even where the balance
    // has just used the affected document's date.
    if (rules.credit)
      rules.credit(doc_type, doc_number, conversion_date, window_credit);
    else
      conversion_date = issued;
  }
  to_national(window_debit, currency, conversion_date);
  to_national(window_credit, currency, conversion_date);

  // The window moves against the balance: a debit of 200 raises a balance of 1000 to 1200 and
  // lowers a window of 500 to 300.
  Decimal new_window = old_window - window_debit + window_credit;
  const Decimal zero;
  // With a ceiling of 500, a window of 450 and a credit of 100 give 550, cut to 500. A capped
  // window leaves no note, even if it changed sign.
  if (new_window > ceiling) {
    new_window = ceiling;
  } else if (notes_on && ((new_window < zero && old_window > zero) || (new_window > zero && old_window < zero))) {
    // The new window comes first and the old one stands in brackets at the end.
    std::string note = "CAPM " + amount_12_2(new_window) + "  " + type + " " +
                       qv_rjust(number, 7) + "  " + two_digits(started.hour) + ":" + two_digits(started.minute) +
                       ":" + two_digits(started.second) + "  (" + amount_12_2(old_window) + ")";
    paudideu(client, note);
  }

  // The stamp never moves back: one already later than this run is kept.
  if (stamp.is_min() || stamp < started) stamp = started;

  const std::string memo = qv_rjust(client, 6) + " " + doc_type + qv_rjust(number, 8) + " G: " +
                           amount_12_2(old_balance) + " -> " + amount_12_2(new_balance) + "  W: " +
                           amount_12_2(old_window) + " -> " + amount_12_2(new_window);
  Statement ins = p.statement(k_memo);
  // The memo is filed under the type and number read from the document, while its text shows the
  // type as the caller passed it.
  ins.set(1, type).set(2, number).set(3, started).set(4, memo);
  p.insert(ins);

  Statement upd = p.statement(k_update);
  upd.set(1, new_balance).set(2, new_window).set(3, stamp).set(4, client);
  upd.execute();
}

}  // namespace brevant
