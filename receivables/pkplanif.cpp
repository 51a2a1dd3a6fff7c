// The due-date planner: splits one document line's amount over the lines of
// its payment profile into instalment rows of VENCIM, dated by the profile's
// plan type, with an optional down-payment row and monthly interest; a credit
// note against another document writes the same split as payment rows on it.
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "receivables/receivables.h"
#include "runtime/data/bulk_insert.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/text.h"

namespace brevant {

namespace {

const StatementDef k_affected = {
    "P20012",
    "SELECT FIRST 1 DocuNro, DocuTip, DocuPend, DocuFchEmi, DocuTotal FROM DOCUME "
    "WHERE DocuTip = ? AND DocuNro = ? ORDER BY DocuTip, DocuNro",
    {b_long(7), b_char(7), b_dec(12, 2), b_date(), b_dec(12, 2)},
    {b_char(7), b_long(7)}};
const StatementDef k_issue_rows = {
    "P20013",
    "SELECT DocuTip, DocuNro, DocuFchVto, VencPlazCo, DocuPagado, DocuAsoTip, DocuAsoNro, VencTipo "
    "FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? "
    "ORDER BY DocuTip, DocuNro, DocuFchVto",
    {b_char(7), b_long(7), b_date(), b_int(3), b_dec(12, 2), b_char(7), b_long(7), b_char(3)},
    {b_char(7), b_long(7), b_date()},
    10};
const StatementDef k_profile = {
    "P20014",
    "SELECT T2.MPagCod, T1.PlazCod, T1.PlazPorcen, T3.MPagClase, T2.PlazTip, T1.PlazDias "
    "FROM PLAZOS T1 INNER JOIN PERFIL T2 ON T1.PlazCod = T2.PlazCod "
    "LEFT OUTER JOIN KMPAG T3 ON T2.MPagCod = T3.MPagCod "
    "WHERE T1.PlazCod = ? ORDER BY T1.PlazCod, T1.PlazDias",
    {b_int(3), b_int(3), b_dec(8, 4), b_char(1), b_char(1), b_int(4)},
    {b_int(3)},
    10};
// The closing code's own statement offset is read as well: it serves the
// months that have no calendar row.
const StatementDef k_closing = {
    "P20015",
    "SELECT FIRST 1 T1.HabiCod, T1.Nro_deudor, T2.CierCod, T3.CierDay, T3.CierMVen "
    "FROM DEUDOR T1 LEFT OUTER JOIN HABILI T2 ON T1.HabiCod = T2.HabiCod "
    "LEFT OUTER JOIN CIERRES T3 ON T2.CierCod = T3.CierCod WHERE T1.Nro_deudor = ?",
    {b_long(6), b_long(6), b_int(3), b_short(), b_short()},
    {b_long(6)}};
const StatementDef k_calendar = {
    "P20016",
    "SELECT FIRST 1 T1.CierFch, T1.CierCod, T1.CierFDay, T2.CierMVen "
    "FROM CIEFCH T1 INNER JOIN CIERRES T2 ON T1.CierCod = T2.CierCod "
    "WHERE T1.CierCod = ? AND T1.CierFch = ?",
    {b_date(), b_int(3), b_short(), b_short()},
    {b_int(3), b_date()}};
const StatementDef k_insert_down = {
    "P20017",
    "INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, "
    "DocuPagado, VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, 0)",
    {},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3), b_dec(12, 2), b_int(3)}};
const StatementDef k_add_down = {
    "P20018",
    "UPDATE VENCIM SET DocuMonto = DocuMonto + ? WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? "
    "AND DocuAsoTip = ? AND DocuAsoNro = ? AND VencTipo = ?",
    {},
    {b_dec(12, 2), b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};
const StatementDef k_insert_row = {
    "P20019",
    "INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, "
    "DocuPagado, VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)",
    {},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3), b_dec(12, 2), b_dec(12, 2), b_int(3)}};
const StatementDef k_lock_row = {
    "P200110",
    "SELECT FIRST 1 DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuPagado, DocuMonto "
    "FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? AND DocuAsoTip = ? "
    "AND DocuAsoNro = ? AND VencTipo = ? FOR UPDATE OF DocuPagado, DocuMonto",
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3), b_dec(12, 2), b_dec(12, 2)},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};
const StatementDef k_update_row = {
    "P200111",
    "UPDATE VENCIM SET DocuPagado = ?, DocuMonto = ? WHERE DocuTip = ? AND DocuNro = ? "
    "AND DocuFchVto = ? AND DocuAsoTip = ? AND DocuAsoNro = ? AND VencTipo = ?",
    {},
    {b_dec(12, 2), b_dec(12, 2), b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};

// Every row a credited document owes or was paid on, by due date and class.
const StatementDef k_owed_rows = {
    "P200113",
    "SELECT DocuFchVto, VencTipo, DocuAsoTip, DocuAsoNro, DocuMonto, DocuPagado, VencPlazCo FROM VENCIM "
    "WHERE DocuTip = ? AND DocuNro = ? ORDER BY DocuTip, DocuNro, DocuFchVto, VencTipo",
    {b_date(), b_char(3), b_char(7), b_long(7), b_dec(12, 2), b_dec(12, 2), b_int(3)},
    {b_char(7), b_long(7)},
    10};

const StatementDef k_delete_row = {
    "P200114",
    "DELETE FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? AND DocuAsoTip = ? "
    "AND DocuAsoNro = ? AND VencTipo = ?",
    {},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};

// The keys of a document's rows, for the fold's write.
const StatementDef k_document_rows = {
    "P200112",
    "SELECT DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo FROM VENCIM WHERE DocuTip = ? AND DocuNro = ?",
    {b_date(), b_char(7), b_long(7), b_char(3)},
    {b_char(7), b_long(7)},
    10};

constexpr size_t k_max_profile_lines = 200;

struct ProfileLine {
  long days;
  Decimal percent;
};

Date last_day_of_previous_month(const Date& d) { return qvymdtd5(d.year, d.month, 1).add_days(-1); }

// The key of an instalment row: affected type and number, due date, document
// type and number, class.
using RowKey = std::tuple<std::string, long, Date, std::string, long, std::string>;

}  // namespace

struct InstalmentFold::Rows {
  struct Row {
    Decimal owed, paid;  // DocuMonto, DocuPagado the unit adds
    long profile = 0;    // VencPlazCo of the row's first planning
    RowKey key;          // as first planned, written so
  };
  // By the key as compared (texts without the blanks on the right), so that
  // two plannings of one row whose texts differ only in those blanks add up.
  std::map<RowKey, Row> rows;
  std::vector<RowKey> order;  // as first planned
};

namespace {

// Adds to a row that is there already, read for update.
void add_to_row(Procedure& p, const RowKey& key, const Decimal& owed, const Decimal& paid) {
  const auto& [affected_type, affected_number, due, doc_type, doc_number, instalment_class] = key;
  Statement lock = p.statement(k_lock_row);
  lock.set(1, affected_type).set(2, affected_number).set(3, due).set(4, doc_type).set(5, doc_number);
  lock.set(6, instalment_class);
  p.first_row(lock, [&](Statement& row) {
    Statement upd = p.statement(k_update_row);
    upd.set(1, row.d(7) + paid).set(2, row.d(8) + owed).set(3, affected_type).set(4, affected_number).set(5, due);
    upd.set(6, doc_type).set(7, doc_number).set(8, instalment_class);
    upd.execute();
  });
}

// The key with its texts as compared: without the blanks on the right.
RowKey trimmed(RowKey key) {
  for (std::string* t : {&std::get<0>(key), &std::get<3>(key), &std::get<5>(key)}) *t = qv_rtrim(*t);
  return key;
}

// Writes the folded rows and forgets them: each one that was there already
// read for update and added to, the new ones together. Only the confirmation
// of the document itself writes its rows, under the lock of its queue row, so
// none appears between the read and the insert; one that did would leave the
// insert unable to say which rows went in, and the unit is abandoned as at a
// lock, to be done again.
void write_rows(InstalmentFold::Rows& f) {
  if (f.order.empty()) return;
  Procedure p("PKPLANIF", {.commits = false, .cancellable = false});
  std::set<RowKey> existing;
  std::set<std::pair<std::string, long>> documents;
  for (const RowKey& compared : f.order) {
    const RowKey& key = f.rows[compared].key;
    documents.insert({std::get<0>(key), std::get<1>(key)});
  }
  for (const auto& [type, number] : documents) {
    Statement rows = p.statement(k_document_rows);
    rows.set(1, type).set(2, number);
    p.for_each(rows, [&](Statement& r) {
      existing.insert(trimmed({type, number, r.date(1), r.s(2), r.i(3), r.s(4)}));
      return Row::Next;
    });
  }
  BulkInsert fresh(k_insert_row, "PKPLANIF");
  for (const RowKey& compared : f.order) {
    const InstalmentFold::Rows::Row& r = f.rows[compared];
    if (existing.count(compared)) {
      add_to_row(p, r.key, r.owed, r.paid);
      continue;
    }
    const auto& [affected_type, affected_number, due, doc_type, doc_number, instalment_class] = r.key;
    fresh.row().set(1, affected_type).set(2, affected_number).set(3, due).set(4, doc_type).set(5, doc_number);
    fresh.set(6, instalment_class).set(7, r.owed).set(8, r.paid).set(9, r.profile);
  }
  f.rows.clear();
  f.order.clear();
  if (fresh.insert() == k_qv_duplicate)
    throw DataUnitError(DataFault::Lock, 0, "P20019", "instalment rows written meanwhile by another program");
}

// An amount planned on a row: folded, or inserted (added to the row when it
// is there already).
void plan_row(Procedure& p, InstalmentFold::Rows* f, const RowKey& key, const Decimal& owed, const Decimal& paid,
              long profile, const StatementDef& insert) {
  if (f) {
    auto [it, fresh] = f->rows.try_emplace(trimmed(key));
    if (fresh) {
      it->second.profile = profile;
      it->second.key = key;
      f->order.push_back(it->first);
    }
    it->second.owed += owed;
    it->second.paid += paid;
    return;
  }
  const auto& [affected_type, affected_number, due, doc_type, doc_number, instalment_class] = key;
  Statement ins = p.statement(insert);
  ins.set(1, affected_type).set(2, affected_number).set(3, due).set(4, doc_type).set(5, doc_number);
  ins.set(6, instalment_class).set(7, owed);
  if (&insert == &k_insert_row)
    ins.set(8, paid).set(9, profile);
  else
    ins.set(8, profile);
  if (p.insert(ins) != k_qv_duplicate) return;
  if (&insert == &k_insert_row) {
    add_to_row(p, key, owed, paid);
  } else {
    Statement add = p.statement(k_add_down);
    add.set(1, owed).set(2, affected_type).set(3, affected_number).set(4, due).set(5, doc_type).set(6, doc_number);
    add.set(7, instalment_class);
    add.execute();
  }
}

// What one instalment of a credited document still owes: its own rows'
// amount less every payment due on that date under that class.
struct Owing {
  Date due;
  std::string instalment_class;  // as the document's own row has it
  long profile = 0;              // VencPlazCo of that row
  Decimal owed, paid;
};

// The credited document's instalments in due order (then by class), with
// what each still owes; the unit's rows written first, so the note's
// earlier lines are counted. A row `aside` takes (when given) is left out.
std::vector<Owing> owing_instalments(Procedure& p, InstalmentFold* fold, const std::string& type, long number,
                                     const std::function<bool(Statement&)>& aside = nullptr) {
  if (fold) fold->write();
  std::vector<Owing> owing;
  std::map<std::pair<Date, std::string>, size_t> at;
  Statement rows = p.statement(k_owed_rows);
  rows.set(1, type).set(2, number);
  p.for_each(rows, [&](Statement& r) {
    if (aside && aside(r)) return Row::Next;
    const std::string cls = r.s(2);
    auto [it, fresh] = at.try_emplace({r.date(1), qv_rtrim(cls)}, owing.size());
    if (fresh) owing.push_back({r.date(1), cls, r.i(7), Decimal(), Decimal()});
    Owing& o = owing[it->second];
    const bool own = qv_rtrim(r.s(3)) == qv_rtrim(type) && r.i(4) == number;
    if (own) {
      o.instalment_class = cls;
      o.profile = r.i(7);
    }
    o.owed += r.d(5);
    o.paid += r.d(6);
    return Row::Next;
  });
  return owing;
}

// Where a payment that no instalment owes goes: a row of its own at `due`
// under `instalment_class`, or the first day after it on which no
// instalment of that class is due, so it adds to no instalment's payments.
Date own_row_date(const std::vector<Owing>& owing, Date due, const std::string& instalment_class) {
  const std::string cls = qv_rtrim(instalment_class);
  for (bool taken = true; taken;) {
    taken = false;
    for (const Owing& o : owing)
      if (o.due == due && o.owed > Decimal() && qv_rtrim(o.instalment_class) == cls) {
        taken = true;
        due = due.add_days(1);
        break;
      }
  }
  return due;
}

// What a credited document already received on its issue date under this
// profile from documents other than credit notes (what the till took at the
// sale); its same-day entries are not paid twice. Another credit note's
// payments are its share of those entries, not a payment of them: they
// leave this note's share in place, so two notes pay the same in either
// order. False when the document is not in DOCUME. A share larger than what
// the document still owes is paid all the same (what its instalments owe,
// the rest on a row of its own): the note's entry takes all of it off the
// customer's account.
bool credited_issue_payments(Procedure& p, InstalmentFold* fold, const std::string& type, long number, long profile,
                             Decimal& issue_payments) {
  Statement doc = p.statement(k_affected);
  doc.set(1, type).set(2, number);
  bool found = false;
  Decimal pending, total;
  Date issued;
  p.first_row(doc, [&](Statement& s) {
    found = true;
    pending = s.d(3);
    issued = s.date(4);
    total = s.d(5);
  });
  if (!found || pending.round_tenths() >= total.round_tenths()) return found;
  if (fold) fold->write();  // the rows read below include the unit's own
  Statement rows = p.statement(k_issue_rows);
  rows.set(1, type).set(2, number).set(3, issued);
  p.for_each(rows, [&](Statement& s) {
    if (s.d(5) > Decimal() && s.i(4) == profile && s.s(6).rfind("NC", 0) != 0) issue_payments += s.d(5);
    return Row::Next;
  });
  return true;
}

// A card plan's closing: the customer's statement closing date in the
// document's month (the calendar's day for that month, else the closing
// code's day; its end past the 27th) and the statement's months of offset.
void card_closing(Procedure& p, long client, const Date& doc_date, Date& closing_date, long& statement_offset) {
  long closing_code = 0, closing_day = 0;
  Statement s = p.statement(k_closing);
  s.set(1, client);
  p.first_row(s, [&](Statement& row) {
    closing_code = row.i(3);
    closing_day = row.i(4);
    statement_offset = row.i(5);
  });
  const Date month_end = qvfeomvf(doc_date);
  Statement cal = p.statement(k_calendar);
  cal.set(1, closing_code).set(2, month_end);
  p.first_row(cal, [&](Statement& row) {
    closing_day = row.i(3);
    statement_offset = row.i(4);
  });
  closing_date = closing_day == 0 || closing_day >= 28 ? month_end
                                                       : qvymdtd5(doc_date.year, doc_date.month, closing_day);
}

}  // namespace

void pkplanif(const std::string& doc_type, long doc_number, Decimal& amount, long profile,
              std::string& instalment_class, const Date& doc_date, std::string& affected_type,
              long& affected_number, const Decimal& down_payment, const Decimal& annual_rate,
              long client, InstalmentFold* fold) {
  Procedure p("PKPLANIF", {.commits = false, .cancellable = false});
  InstalmentFold::Rows* const f = fold ? &fold->rows() : nullptr;

  const bool credit_note = doc_type.rfind("NC", 0) == 0 && affected_number != 0;
  if (!credit_note) {
    affected_type = doc_type;
    affected_number = doc_number;
  }

  // What the credited document already received on its issue date under
  // this profile (see issue_payments), and whether it is in DOCUME.
  Decimal issue_payments;
  const bool credited_found =
      credit_note && credited_issue_payments(p, fold, affected_type, affected_number, profile, issue_payments);

  std::vector<ProfileLine> lines;
  std::string plan_type = " ", payment_class = " ";
  {
    Statement s = p.statement(k_profile);
    s.set(1, profile);
    p.for_each(s, [&](Statement& row) {
      if (lines.size() >= k_max_profile_lines) return Row::Leave;
      lines.push_back({row.i(6), row.d(3)});
      payment_class = row.s(4).substr(0, 1);
      plan_type = row.s(5).substr(0, 1);
      return Row::Next;
    });
  }
  if (lines.empty()) lines.push_back({0, Decimal(100)});
  if (payment_class.empty()) payment_class = " ";
  if (plan_type.empty()) plan_type = " ";

  // Card plans place instalments by the customer's statement closing.
  Date closing_date;
  long statement_offset = 0;
  if (plan_type == "T") card_closing(p, client, doc_date, closing_date, statement_offset);

  instalment_class.resize(3, ' ');
  if (instalment_class[2] == ' ') instalment_class = instalment_class.substr(0, 1) + " " + payment_class;

  const Decimal zero;
  if (credit_note && down_payment > zero) {
    // What the till gave back of a note's line is the note's to keep pending
    // (its refund settles it): only the rest is paid, nothing past it.
    amount = down_payment >= amount ? zero : amount - down_payment;
    if (amount <= zero) return;
  } else if (down_payment > zero && down_payment < amount && plan_type != "X") {
    const std::string down_class = instalment_class.substr(0, 1) + "  ";
    plan_row(p, f, {doc_type, doc_number, doc_date, doc_type, doc_number, down_class}, down_payment, zero,
             k_down_payment_profile, k_insert_down);
    amount -= down_payment;
  }

  // A credit note's share of each due date is paid on the credited
  // document's instalment of that date and profile up to what it still
  // owes, the rest on the next owing ones in due order: no instalment is
  // paid past its amount. What none owes is paid on the share's own date.
  std::vector<Owing> owing;
  const bool fills = credit_note && credited_found;
  if (fills) owing = owing_instalments(p, fold, affected_type, affected_number);
  auto pay_share = [&](const Date& due, const Decimal& value) {
    Decimal left = value;
    auto pay_on = [&](Owing& o) {
      const Decimal still = o.owed - o.paid;
      if (still <= zero || left <= zero) return;
      const Decimal pay = still < left ? still : left;
      plan_row(p, f, {affected_type, affected_number, o.due, doc_type, doc_number, o.instalment_class}, zero, pay,
               profile, k_insert_row);
      o.paid += pay;
      left -= pay;
    };
    for (Owing& o : owing)
      if (o.due == due && o.profile == profile) pay_on(o);
    for (Owing& o : owing) pay_on(o);
    if (left > zero)
      plan_row(p, f, {affected_type, affected_number, own_row_date(owing, due, instalment_class), doc_type, doc_number,
                      instalment_class},
               zero, left, profile, k_insert_row);
  };

  // A fixed-day plan takes the down payment as its first instalment and
  // spreads what remains over the later lines in proportion to their shares.
  const bool fixed_day_down = !credit_note && plan_type == "X" && down_payment > zero;
  Decimal spread;  // the factor of the later lines' shares
  const Decimal hundred(100);

  Decimal running, written;
  bool first = true;
  for (size_t n = 0; n < lines.size() && lines[n].percent > zero; ++n) {
    const ProfileLine& line = lines[n];
    if (credit_note && line.days == 0 && issue_payments > zero) continue;

    const long months = line.days / 30;
    const long rest = line.days - 30 * months;
    const Date base = qvfaddmw(doc_date, static_cast<int>(months));
    Date due;
    if (plan_type == "T") {
      Date month_end = doc_date <= closing_date ? last_day_of_previous_month(base) : qvfeomvf(base);
      due = qvfeomvf(qvfaddmw(month_end, static_cast<int>(statement_offset)));
    } else if (plan_type == "C") {
      due = qvfeomvf(base);
    } else if (plan_type == "X") {
      due = base.add_days(rest - base.day);
      if (due < doc_date) due = line.days == 0 ? doc_date : qvfaddmw(due, 1);
    } else {
      due = base.add_days(rest);
    }

    Decimal share;
    if (fixed_day_down) {
      if (first) {
        share = down_payment;
        spread = (amount - down_payment) * hundred / ((hundred - line.percent) * amount);
      } else {
        share = amount * line.percent / hundred * spread;
      }
    } else {
      share = amount * line.percent / hundred;
    }
    first = false;
    Decimal interest;
    if (annual_rate > zero) {
      interest = share * Decimal(months) * annual_rate / Decimal(1200);
      amount += interest;
    }
    running += line.percent;
    if (running >= hundred) {
      share = amount - written;
      interest = Decimal();
    }
    // Each row holds cents; the total counts what the rows hold, and the row
    // that brings the shares to 100 % takes the rest, so the rows add up to
    // the amount to the cent.
    const Decimal value = (share + interest).round_cents();
    written += value;

    if (fills) {
      pay_share(due, value);
      continue;
    }
    plan_row(p, f, {affected_type, affected_number, due, doc_type, doc_number, instalment_class},
             credit_note ? zero : value, credit_note ? value : zero, profile, k_insert_row);
  }
}

void pkfitpaid(const std::string& doc_type, long doc_number, InstalmentFold* fold) {
  Procedure p("PKPLANIF", {.commits = false, .cancellable = false});
  // The document's own instalments by due date and class, with what other
  // payments than the notes' took; the notes' payment rows, by note.
  struct NoteRow {
    Date due;
    std::string instalment_class;
    Decimal paid;
  };
  std::vector<std::pair<std::string, long>> notes;
  std::map<std::pair<std::string, long>, std::vector<NoteRow>> rows_of;
  std::vector<Owing> owing = owing_instalments(p, fold, doc_type, doc_number, [&](Statement& r) {
    const std::string aso_type = r.s(3);
    const std::pair<std::string, long> key{aso_type, r.i(4)};
    const bool own = qv_rtrim(aso_type) == qv_rtrim(doc_type) && key.second == doc_number;
    if (own || aso_type.rfind("NC", 0) != 0 || !r.d(5).is_zero() || r.d(6) <= Decimal()) return false;
    auto [it, fresh] = rows_of.try_emplace(key);
    if (fresh) notes.push_back(key);
    it->second.push_back({r.date(1), r.s(2), r.d(6)});
    return true;
  });
  if (notes.empty()) return;
  std::map<std::pair<Date, std::string>, size_t> at;
  for (size_t i = 0; i < owing.size(); ++i) at[{owing[i].due, qv_rtrim(owing[i].instalment_class)}] = i;
  // Nothing to do while every instalment the notes paid on owes that much.
  bool overpaid = false;
  std::map<std::pair<Date, std::string>, Decimal> paid_at;
  for (const auto& [note, list] : rows_of)
    for (const NoteRow& n : list) paid_at[{n.due, qv_rtrim(n.instalment_class)}] += n.paid;
  for (const auto& [due_class, paid] : paid_at) {
    auto it = at.find(due_class);
    if (it == at.end() || owing[it->second].owed - owing[it->second].paid < paid) overpaid = true;
  }
  std::vector<Owing*> own;
  for (Owing& o : owing)
    if (o.owed > Decimal()) own.push_back(&o);
  if (!overpaid || own.empty()) return;
  const Decimal zero;
  for (const auto& note : notes) {
    Decimal left;
    for (const NoteRow& n : rows_of[note]) {
      left += n.paid;
      Statement del = p.statement(k_delete_row);
      del.set(1, doc_type).set(2, doc_number).set(3, n.due).set(4, note.first).set(5, note.second);
      del.set(6, n.instalment_class).execute();
    }
    for (size_t i = 0; i < own.size() && left > zero; ++i) {
      Owing& o = *own[i];
      const Decimal still = o.owed - o.paid;
      const Decimal pay = still < left ? still : left;
      if (pay <= zero) continue;
      plan_row(p, nullptr, {doc_type, doc_number, o.due, note.first, note.second, o.instalment_class}, zero, pay,
               o.profile, k_insert_row);
      o.paid += pay;
      left -= pay;
    }
    // What none owes goes on a row of its own after the last instalment.
    if (left > zero) {
      const Owing& last = *own.back();
      plan_row(p, nullptr,
               {doc_type, doc_number, own_row_date(owing, last.due, last.instalment_class), note.first, note.second,
                last.instalment_class},
               zero, left, last.profile, k_insert_row);
    }
  }
}

InstalmentFold::InstalmentFold() : rows_(std::make_unique<Rows>()) {}
InstalmentFold::~InstalmentFold() = default;

void InstalmentFold::write() { write_rows(*rows_); }

}  // namespace brevant
