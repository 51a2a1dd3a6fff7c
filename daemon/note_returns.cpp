// What a credit note may return of its invoices and what it books for it:
// the running books of an invoice's lines and the checks 13 and 14 (the rule
// is at the head of note_returns.h).
#include "daemon/note_returns.h"

#include <algorithm>
#include <array>

#include "currency/procedures/currency.h"
#include "daemon/confirmation.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/support/text.h"

namespace brevant::note_returns {
namespace {

// Where a credit note's invoice stands: its DOCUME row (kind 1, with its
// status and total, and the date, currency and customer its entry was
// booked at) and its queue row (kind 2, with its status and currency; a row
// without status counts as settled, one pending without a time stamp is
// awaited: the daemon's pass takes it by its key).
const StatementDef P074316 = {
    "P074316",
    "SELECT 1, DocuStatus, DocuTotal, DocuFchEmi, DocuMoneda, Nro_deudor FROM DOCUME "
    "WHERE DocuTip = ? AND DocuNro = ? "
    "UNION ALL SELECT 2, COALESCE(kvenstatus, 2), 0, NULL, COALESCE(kvenmoneda, 0), 0 FROM KVENTA "
    "WHERE kventip = ? AND kvennro = ? ORDER BY 1",
    {b_short(1), b_long(5), b_dec(12, 2), b_date(), b_long(9), b_long(6)},
    {b_char(7), b_long(7), b_char(7), b_long(7)},
    4};

// What a confirmed invoice sold (kind 1: quantity by product, from its
// lines, each with its line number, what the notes returned of it, its
// unit costs, its Precio2 and its costing criterion) and what the credit notes confirmed against it took back: the
// queued lines of every confirmed note that name it (kind 2: a note with its
// DOCUME row; one confirmed as rounding only returned nothing), whichever
// invoice the note's own row names, with what their amounts are made of;
// and, for a note whose queued lines are gone (or one another program
// wrote), its VAT and total (kind 3) and its lines' quantities (kind 4) when
// its row names the invoice; and, for an invoice without DOCUME row (one
// confirmed as rounding only), what it sold by its own queued lines (kind 5,
// which also give what the invoice booked, group by group); and the lines
// of those notes that were their own roundings at their confirmation (kind
// 6: their DOCULI rows marked so, matched by product, quantity and price to
// the note's direct lines that name the invoice). Queued lines come with
// their list, term and line number, which their accounts go by, and their
// document's key.
const StatementDef P074317 = {
    "P074317",
    "SELECT 1, Cod_prod, DocuCantid, 0, 0, 0, 0, 0, ' ', 0, 0, DocuNroLin, ' ', 0, COALESCE(DLinDevoPr, 0), "
    "COALESCE(LogCosMN, 0), COALESCE(LogCosUS, 0), COALESCE(Precio2, 0), LogCriteri FROM DOCULI "
    "WHERE DocuTip = ? AND DocuNro = ? "
    "UNION ALL SELECT 2, L.Cod_prod, L.kvencantid, L.kvenprecio, L.kvenbonili, L.kvendtolin, L.kPor_iva, "
    "L.kvenreclin, L.kvenflag, L.kvenlista, L.kvenplazo, L.kvennrolin, L.kventip, L.kvennro, 0, 0, 0, 0, ' ' "
    "FROM KVENTA1 L "
    "WHERE L.kvenasotip = ? AND L.kvenasonro = ? AND "
    "L.kventip " BREVANT_CREDIT_NOTE_LIKE " AND EXISTS (SELECT 1 FROM DOCUME N WHERE N.DocuTip = L.kventip AND "
    "N.DocuNro = L.kvennro) "
    "UNION ALL SELECT 3, 0, N.DocuIva, N.DocuTotal, 0, 0, 0, 0, ' ', 0, 0, 0, ' ', 0, 0, 0, 0, 0, ' ' FROM DOCUME N "
    "WHERE N.DocuAfcTip = ? AND "
    "N.DocuAfcNro = ? AND N.DocuTip " BREVANT_CREDIT_NOTE_LIKE " AND NOT EXISTS (SELECT 1 FROM KVENTA1 Q WHERE "
    "Q.kventip = N.DocuTip AND Q.kvennro = N.DocuNro AND Q.kvenasotip = N.DocuAfcTip AND "
    "Q.kvenasonro = N.DocuAfcNro) "
    "UNION ALL SELECT 4, L.Cod_prod, L.DocuCantid, 0, 0, 0, 0, 0, ' ', 0, 0, 0, ' ', 0, 0, 0, 0, 0, ' ' "
    "FROM DOCUME N, DOCULI L "
    "WHERE "
    "N.DocuAfcTip = ? AND N.DocuAfcNro = ? AND N.DocuTip " BREVANT_CREDIT_NOTE_LIKE " AND L.DocuTip = N.DocuTip AND "
    "L.DocuNro = N.DocuNro AND NOT EXISTS (SELECT 1 FROM KVENTA1 Q WHERE Q.kventip = N.DocuTip AND "
    "Q.kvennro = N.DocuNro AND Q.kvenasotip = N.DocuAfcTip AND Q.kvenasonro = N.DocuAfcNro) "
    "UNION ALL SELECT 5, I.Cod_prod, I.kvencantid, I.kvenprecio, I.kvenbonili, I.kvendtolin, I.kPor_iva, "
    "I.kvenreclin, I.kvenflag, I.kvenlista, I.kvenplazo, I.kvennrolin, I.kventip, I.kvennro, 0, 0, 0, 0, ' ' "
    "FROM KVENTA1 I "
    "WHERE I.kventip = ? AND I.kvennro = ? "
    "UNION ALL SELECT DISTINCT 6, D.Cod_prod, D.DocuCantid, D.Precio, 0, 0, 0, 0, ' ', 0, 0, D.DocuNroLin, "
    "D.DocuTip, D.DocuNro, 0, 0, 0, 0, ' ' FROM KVENTA1 O, DOCULI D WHERE O.kvenasotip = ? AND O.kvenasonro = ? AND "
    "O.kventip " BREVANT_CREDIT_NOTE_LIKE " AND O.kvenflag = 'R' AND D.DocuTip = O.kventip AND "
    "D.DocuNro = O.kvennro AND D.Cod_prod = O.Cod_prod AND D.Precio = O.kvenprecio AND D.DocuCantid = O.kvencantid "
    "AND D.DLinDevoRe = 1",
    {b_short(1), b_dec(15, 0), b_dec(14, 4), b_dec(12, 2), b_dec(7, 3), b_dec(6, 2), b_dec(5, 2), b_dec(6, 2),
     b_char(1), b_long(9), b_long(9), b_short(4), b_char(7), b_long(7), b_dec(12, 4), b_dec(13, 4), b_dec(13, 4),
     b_dec(14, 5), b_char(4)},
    {b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7),
     b_char(7), b_long(7)},
    10};

// What the credit notes returned of an invoice's line, kept on the line
// itself: DLinDevoPr, the quantity returned, which the confirmation writes 0.
const StatementDef P074320 = {"P074320",
                              "UPDATE DOCULI SET DLinDevoPr = ROUND(COALESCE(DLinDevoPr, 0) + ?, 4) "
                              "WHERE DocuTip = ? AND DocuNro = ? AND DocuNroLin = ?",
                              {},
                              {b_dec(12, 4), b_char(7), b_long(7), b_int(3)}};


// A note's line that is its own till rounding, so marked on its DOCULI row
// (DLinDevoRe 1): the later notes of its invoice read it so, whatever order
// they replay the notes in.
const StatementDef P074321 = {"P074321",
                              "UPDATE DOCULI SET DLinDevoRe = 1 WHERE DocuTip = ? AND DocuNro = ? AND DocuNroLin = ?",
                              {},
                              {b_char(7), b_long(7), b_int(3)}};

// When a credit note was confirmed, for replaying its invoice's notes in
// that order: its DOCUME row's date and customer, and the first audit
// record of its confirmation ("Confirma: NC      201    500") on or after
// that date (by the audit's key, which begins with the date).
const StatementDef P074322 = {"P074322",
                              "SELECT DocuFchEmi, Nro_deudor FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
                              {b_date(), b_long(6)},
                              {b_char(7), b_long(7)}};
const StatementDef P074323 = {"P074323",
                              "SELECT AudiFecha, AudiHora FROM AUDITO WHERE AudiFecha >= ? AND AudiTexto = ? "
                              "ORDER BY AudiFecha, AudiHora",
                              {b_date(), b_char(12)},
                              {b_date(), b_char(80)}};

// What one credit note credits on one invoice: its lines' quantities by
// product, their amount (unrounded) and how many lines.
struct Credit {
  std::map<long long, Decimal> quantities;
  Decimal amount;
  long lines = 0;
  std::set<Decimal> rates;  // of its taxed lines
};

}  // namespace

// The amounts of a queued line, unrounded, by its kind.
SaleLineAmounts amounts_of(const QueueLine& l) {
  return sale_line_amounts(is_direct_kind(l.kind) ? SaleLineKind::Direct : SaleLineKind::Product, l.price, l.quantity,
                           l.bonus, l.discount, l.surcharge, l.vat_rate);
}

std::string shown_document(const std::string& type, long number) {
  return qv_rtrim(type) + " " + std::to_string(number);
}


// The invoices ("FC...") a credit note's lines name, each once, in the
// order of its lines.
bool credits_invoice(const QueueLine& l) {
  return is_processed_kind(l.kind) && begins(l.affected_type, "FC") && l.affected_number != 0;
}
std::vector<DocumentKey> credited_invoices(const std::vector<QueueLine>& lines) {
  std::vector<DocumentKey> invoices;
  for (const QueueLine& l : lines) {
    if (!credits_invoice(l)) continue;
    const DocumentKey key = key_of(l.affected_type, l.affected_number);
    if (std::find(invoices.begin(), invoices.end(), key) == invoices.end()) invoices.push_back(key);
  }
  return invoices;
}

// What a queued line credits: its net and VAT.
Decimal credited_amount(const QueueLine& l) {
  const SaleLineAmounts a = amounts_of(l);
  return a.net + a.vat;
}

// A till's rounding: a direct line of 0.10 or less, either way.
bool rounding_sized(const QueueLine& l) {
  return is_direct_kind(l.kind) && credited_amount(l).abs() <= k_rounding_only_total;
}

// A till's rounding in kind: one of its size, or a direct line priced at
// one that comes to more (0.10 with a surcharge, 3 x 0.04).
bool rounding_kind(const QueueLine& l) {
  return rounding_sized(l) ||
         (is_direct_kind(l.kind) && l.price > Decimal() && l.price <= k_rounding_only_total);
}

char line_class(const QueueLine& l) {
  return is_direct_kind(l.kind) ? 'R' : plans_due_dates(l.kind) ? 'V' : 'E';
}
RevenueGroup revenue_group(const QueueLine& l) {
  const bool direct = is_direct_kind(l.kind);
  return {l.sales_account, direct ? Decimal() : l.vat_account, l.product.to_integer(), line_class(l),
          direct ? Decimal() : l.vat_rate};
}
VatGroup vat_group(const QueueLine& l) { return {l.vat_rate, l.vat_account, plans_due_dates(l.kind)}; }

// Each rate and VAT account's VAT, the rate on `base` rounded to the cent
// once (vat_of_base, the entry's own rule), shared between the groups that
// plan due dates and those that do not in proportion to their exact VAT.
void share_vat(std::map<VatGroup, Booked>& vat, const std::map<VatKey, Decimal>& base) {
  std::map<VatKey, Decimal> exact_vat;
  for (const auto& [group, booked] : vat) exact_vat[vat_key(group)] += booked.exact;
  for (const auto& [key, key_base] : base) {
    const auto& [rate, account] = key;
    const Decimal tax = vat_of_base(key_base, rate);
    auto planning = vat.find({rate, account, true});
    auto other = vat.find({rate, account, false});
    Decimal planning_tax = tax;
    if (other != vat.end()) {
      planning_tax = planning == vat.end() || exact_vat[key].is_zero()
                         ? Decimal()
                         : (tax * planning->second.exact / exact_vat[key]).round_cents();
      other->second.cents = tax - planning_tax;
    }
    if (planning != vat.end()) planning->second.cents = planning_tax;
  }
}

// What a document of these lines books: each line its net at the cent (as
// its DOCULI row keeps it), each revenue group the sum of its lines'; the
// VAT of each rate and VAT account on the sum of its lines' cents.
GroupBooks books_of(const std::vector<QueueLine>& lines) {
  GroupBooks b;
  std::map<VatKey, Decimal> base;
  for (const QueueLine& l : lines) {
    if (!is_processed_kind(l.kind)) continue;
    const SaleLineAmounts a = amounts_of(l);
    Booked& revenue = b.revenue[revenue_group(l)];
    revenue.exact += a.net;
    revenue.cents += a.net.round_cents();
    if (is_direct_kind(l.kind)) continue;
    base[vat_key(vat_group(l))] += a.net.round_cents();
    b.vat[vat_group(l)].exact += a.vat;
  }
  share_vat(b.vat, base);
  return b;
}

// Where a group's running sum stands once `exact` of it is booked: its
// document's cents in proportion (all of them once all of it is), or, with
// no document to follow, the exact sum rounded to the cent.
Decimal cents_at(const Booked* whole, const Decimal& exact) {
  if (!whole || whole->exact.is_zero()) return exact.round_cents();
  return (whole->cents * exact / whole->exact).round_cents();
}

std::vector<long> RunningBooks::alike_lines(const QueueLine& l) const {
  const bool direct = is_direct_kind(l.kind);
  const bool follows = direct && last_returned >= 0;
  // Each line's rank, the first line of its price, surcharge, list and kind
  // (which keeps lines alike in all of them together), and its place.
  struct Ranked {
    std::array<bool, 4> rank;
    long group;  // the first line alike to it in price, surcharge, list and kind
    bool away;    // a charge that follows no line alike to the one the note's line before returned
    bool before;  // a charge at or before the line the note's line before returned
    long at;
    bool operator<(const Ranked& o) const {
      return std::tie(rank, group, away, before, at) < std::tie(o.rank, o.group, o.away, o.before, o.at);
    }
  };
  std::vector<Ranked> ranked;
  std::map<std::tuple<Decimal, Decimal, long, std::string>, long> first_alike;
  for (size_t i = 0; i < sold.size(); ++i) {
    const QueueLine& s = sold[i];
    if (s.product != l.product || line_class(s) != line_class(l) || (!direct && s.vat_rate != l.vat_rate))
      continue;
    // A charge returns a charge, and a discount the discount of its price.
    if (direct && (s.price < Decimal()) != (l.price < Decimal())) continue;
    if (direct && l.price < Decimal() && s.price != l.price) continue;
    const long at = static_cast<long>(i);
    const long group = first_alike.try_emplace({s.price, s.surcharge, s.list, s.kind}, at).first->second;
    ranked.push_back({{s.price != l.price, s.surcharge != l.surcharge, s.list != l.list, s.kind != l.kind}, group,
                      follows && !sold_alike(followed(at), followed(last_returned)),
                      follows && at <= last_returned, at});
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<long> alike;
  for (const Ranked& r : ranked) alike.push_back(r.at);
  return alike;
}
// The invoice line a charge of no product follows: the nearest line before
// it that is no such charge (any other line is its own).
const QueueLine& RunningBooks::followed(long at) const {
  size_t i = static_cast<size_t>(at);
  while (i > 0 && is_direct_kind(sold[i].kind) && sold[i].product.is_zero()) --i;
  return sold[i];
}
// Two invoice lines alike in all but their quantity.
bool RunningBooks::sold_alike(const QueueLine& a, const QueueLine& b) {
  return a.product == b.product && a.kind == b.kind && a.price == b.price && a.list == b.list &&
         a.vat_rate == b.vat_rate && a.surcharge == b.surcharge;
}
// A direct line of 0.10 or less, either way, that finds no charge of its
// product, price and surcharge left on a held invoice (one an earlier note
// returned is not in its way): the till's rounding of the note, not a
// return of the invoice's lines.
bool RunningBooks::own_rounding(const QueueLine& l) const {
  if (!holds || !rounding_kind(l)) return false;
  for (size_t i = 0; i < sold.size(); ++i) {
    const QueueLine& s = sold[i];
    if (is_direct_kind(s.kind) && s.product == l.product && s.price == l.price && s.surcharge == l.surcharge &&
        i < unreturned.size() && unreturned[i] > Decimal())
      return false;
  }
  return true;
}

// What the invoice's lines alike to a note's line have left.
Decimal RunningBooks::left_of(const QueueLine& l) const {
  Decimal left;
  for (long at : alike_lines(l))
    if (static_cast<size_t>(at) < unreturned.size() && unreturned[static_cast<size_t>(at)] > Decimal())
      left += unreturned[static_cast<size_t>(at)];
  return left;
}
// A note's line in the parts it returns of the invoice's lines alike to
// it, each part on the accounts of its invoice line (`returns`), what is
// left of one taken before the next; the line whole, as its own note gives
// it, when it returns no line of the invoice (its revenue summed by
// product, whatever sales account its note gives it, with no invoice to
// follow), or when it is the note's own rounding. `too_much` is set when
// the alike lines have less left than the line returns (the rest goes on
// the last part), or when a held invoice has no line of its kind.
std::vector<QueueLine> RunningBooks::take(const QueueLine& l, bool& too_much) {
  const bool own = own_rounding(l);
  const std::vector<long> alike = own ? std::vector<long>() : alike_lines(l);
  if (alike.empty()) {
    QueueLine whole = l;
    whole.own_rounding = own;
    too_much = too_much || (holds && !own);
    if (sold.empty()) whole.sales_account = Decimal();
    return {whole};
  }
  struct Part {
    long at;
    Decimal quantity, before;  // what the line's notes returned before it
  };
  std::vector<Part> parts;
  auto returned = [&](long at) {
    return sold[static_cast<size_t>(at)].quantity - unreturned[static_cast<size_t>(at)];
  };
  Decimal left = l.quantity;
  for (long at : alike) {
    Decimal& open = unreturned[static_cast<size_t>(at)];
    if (left <= Decimal()) break;
    if (open <= Decimal()) continue;
    const Decimal part = std::min(left, open);
    parts.push_back({at, part, returned(at)});
    open -= part;
    left -= part;
  }
  if (left > Decimal() || parts.empty()) {
    too_much = too_much || left > Decimal();
    if (parts.empty()) parts.push_back({alike.front(), Decimal(), returned(alike.front())});
    parts.back().quantity += left;
    unreturned[static_cast<size_t>(parts.back().at)] -= left;
  }
  last_returned = parts.back().at;
  std::vector<QueueLine> lines;
  Decimal paid;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    const QueueLine& s = sold[static_cast<size_t>(p.at)];
    QueueLine& part = lines.emplace_back(l);
    part.quantity = p.quantity;
    part.sales_account = s.sales_account;
    part.vat_account = s.vat_account;
    part.returns = p.at;
    part.sold_quantity = s.quantity;
    part.returned_before = p.before;
    // What the till took back of the line, shared in proportion.
    if (parts.size() > 1) {
      part.paid_at_till = i + 1 == parts.size() ? l.paid_at_till - paid
                                                : (l.paid_at_till * p.quantity / l.quantity).round_cents();
      paid += part.paid_at_till;
    }
  }
  return lines;
}
// What the notes returned of each invoice line, as its DOCULI row keeps
// it, when the invoice's rows are its queued lines, line by line.
void RunningBooks::keep(const std::map<long, KeptRow>& rows) {
  kept_rows = !sold.empty() && rows.size() == sold.size();
  for (size_t i = 0; kept_rows && i < sold.size(); ++i) {
    auto at = rows.find(static_cast<long>(i + 1));
    kept_rows = at != rows.end() && at->second.product == sold[i].product.to_integer();
    if (kept_rows) {
      kept.push_back(at->second.returned);
      kept_costs.push_back(at->second);
    }
  }
  if (!kept_rows) {
    kept.clear();
    kept_costs.clear();
  }
}

// With no invoice to follow, where the VAT groups stand: as the invoice
// would book what has been credited so far.
std::map<VatGroup, Booked> RunningBooks::as_booked() const {
  std::map<VatGroup, Booked> v;
  std::map<VatKey, Decimal> base;
  for (const auto& [group, exact] : revenue)
    if (std::get<3>(group) != 'R') base[{std::get<4>(group), std::get<1>(group)}] += exact.round_cents();
  for (const auto& [group, exact] : vat) v[group].exact = exact;
  share_vat(v, base);
  return v;
}
Decimal RunningBooks::cents_of(const std::map<VatGroup, Booked>& v, const VatGroup& g) {
  auto at = v.find(g);
  return at == v.end() ? Decimal() : at->second.cents;
}

// The positions of what the earlier notes credited (add()), for the
// next note's lines.
void RunningBooks::start() {
  last_returned = -1;
  for (const auto& [group, exact] : revenue) {
    const Booked* w = whole ? find(whole->revenue, group) : nullptr;
    total_at += revenue_at[group] = cents_at(w, exact);
  }
  const std::map<VatGroup, Booked> booked = whole ? std::map<VatGroup, Booked>() : as_booked();
  for (const auto& [group, exact] : vat) {
    const Decimal at = whole ? cents_at(find(whole->vat, group), exact) : cents_of(booked, group);
    rate_at[vat_key(group)] += at;
    total_at += at;
  }
}
template <class Key>
const Booked* RunningBooks::find(const std::map<Key, Booked>& groups, const Key& key) {
  auto at = groups.find(key);
  return at == groups.end() ? nullptr : &at->second;
}

template <class Key>
Decimal RunningBooks::next(const std::map<Key, Booked>* groups, std::map<Key, Decimal>& sums, const Key& key,
                          const Decimal& amount) {
  const Booked* whole = groups ? find(*groups, key) : nullptr;
  Decimal& sum = sums[key];
  const Decimal before = cents_at(whole, sum);
  sum += amount;
  return cents_at(whole, sum) - before;
}
// What the line books, the positions moved past it.
LineBooked RunningBooks::next(const QueueLine& l) {
  const SaleLineAmounts a = amounts_of(l);
  const RevenueGroup group = revenue_group(l);
  const bool direct = is_direct_kind(l.kind);
  const bool as_invoice = !whole && !own && !direct;
  const std::map<VatGroup, Booked> before = as_invoice ? as_booked() : std::map<VatGroup, Booked>();
  LineBooked b;
  b.net = own ? a.net.round_cents() : next(whole ? &whole->revenue : nullptr, revenue, group, a.net);
  b.net_before = revenue_at[group];
  revenue_at[group] += b.net;
  if (!direct) {
    const VatGroup vg = vat_group(l);
    if (as_invoice) {
      vat[vg] += a.vat;
      b.vat = cents_of(as_booked(), vg) - cents_of(before, vg);
    } else {
      b.vat = next(whole ? &whole->vat : nullptr, vat, vg, a.vat);
    }
    b.vat_before = rate_at[vat_key(vg)];
    rate_at[vat_key(vg)] += b.vat;
  }
  total_at += b.net + b.vat;
  return b;
}
// What an earlier note's line credited.
void RunningBooks::add(const QueueLine& l) {
  const SaleLineAmounts a = amounts_of(l);
  revenue[revenue_group(l)] += a.net;
  if (!is_direct_kind(l.kind)) vat[vat_group(l)] += a.vat;
}

// Where a credit note's invoice stands: in DOCUME (with the total, date,
// currency and customer its entry was booked at) and in the queue (with its
// status, and its currency when it has no DOCUME row).
struct InvoiceStanding {
  bool in_docume = false, queued = false;
  long queued_status = 0, currency = 0, customer = 0;
  Date date;
  Decimal total;
  // Confirmed as rounding only: queue status 2 without a DOCUME row.
  bool rounding_only() const { return !in_docume && queued && queued_status == 2; }
};
InvoiceStanding invoice_standing(Procedure& p, const DocumentKey& invoice) {
  const auto& [type, number] = invoice;
  InvoiceStanding s;
  Statement state = p.statement(P074316);
  state.set(1, type).set(2, number).set(3, type).set(4, number);
  p.for_each(state, [&](Statement& r) {
    if (r.i(1) == 1) {
      s.in_docume = true;
      s.total = r.d(3);
      s.date = r.date(4);
      s.currency = r.i(5);
      s.customer = r.i(6);
    } else {
      s.queued = true;
      s.queued_status = r.i(2);
      if (!s.in_docume) s.currency = r.i(5);
    }
    return Row::Next;
  });
  return s;
}

// What an invoice sold and what the notes confirmed against it before
// credited (P074317): what is left of each product, the amount they
// credited (unrounded) and how many amounts were rounded, the rates of their
// lines, its queued lines and theirs, and what its DOCULI rows keep as
// returned of each line.
struct InvoiceReturns {
  std::map<long long, Decimal> left;
  bool has_lines = false;
  Decimal credited, sold;
  long rounded = 0;
  std::set<Decimal> rates;
  std::vector<QueueLine> sold_lines, credited_lines;
  std::map<long, KeptRow> kept;  // by DOCULI line
  // How many of each confirmed note's lines of a product, quantity and
  // price were its own roundings when it was confirmed.
  std::map<OwnKey, long> own_roundings;
};
// A note's line as its own rounding was marked: the note, the product, the
// quantity and the price at their DOCULI scales.
OwnKey own_key(const std::string& note_type, long note, const Decimal& product, const Decimal& quantity,
               const Decimal& price) {
  return {qv_rtrim(note_type), note, product.to_integer(), quantity.round(4), price.round(5)};
}

// A queued line of P074317 (kinds 2 and 5), with the key of its document.
QueueLine returned_row(const Statement& r) {
  QueueLine l;
  l.product = r.d(2);
  l.quantity = r.d(3);
  l.price = r.d(4);
  l.bonus = r.d(5);
  l.discount = r.d(6);
  l.vat_rate = r.d(7);
  l.surcharge = r.d(8);
  l.kind = r.s(9);
  l.list = r.i(10);
  l.profile = r.i(11);
  l.number = r.i(12);
  l.affected_type = r.s(13);  // here: the document whose line it is
  l.affected_number = r.i(14);
  return l;
}

InvoiceReturns invoice_returns(Procedure& p, const DocumentKey& invoice, bool in_docume) {
  const auto& [type, number] = invoice;
  InvoiceReturns h;
  Statement rows = p.statement(P074317);
  for (int i = 0; i < 6; ++i) rows.set(2 * i + 1, type).set(2 * i + 2, number);
  p.for_each(rows, [&](Statement& r) {
    const long kind = r.i(1);
    const long long product = r.d(2).to_integer();
    if (kind == 1) {
      h.has_lines = true;
      h.left[product] += r.d(3);
      h.kept[r.i(12)] = {product, r.d(15), {r.d(16), Decimal(), r.d(17)}, r.d(18), r.s(19)};
    } else if (kind == 2 || kind == 5) {
      const QueueLine l = returned_row(r);
      if (!is_processed_kind(l.kind)) return Row::Next;
      if (kind == 5) {
        h.sold_lines.push_back(l);
        if (in_docume) return Row::Next;
        // What a rounding-only invoice sold: its queued lines.
        h.has_lines = true;
        h.left[product] += l.quantity;
        h.sold += credited_amount(l);
        return Row::Next;
      }
      h.left[product] -= l.quantity;
      h.credited += credited_amount(l);
      if (!is_direct_kind(l.kind)) h.rates.insert(l.vat_rate);
      h.credited_lines.push_back(l);
      ++h.rounded;
    } else if (kind == 3) {
      h.credited += r.d(4);
      ++h.rounded;
    } else if (kind == 4) {
      h.left[product] -= r.d(3);
    } else if (kind == 6) {
      ++h.own_roundings[own_key(r.s(13), r.i(14), r.d(2), r.d(3), r.d(4))];
    }
    return Row::Next;
  });
  return h;
}

// Where a confirmed note stands in the order its invoice's notes were
// confirmed: the moment of its confirmation's audit record (its date alone
// when the record is gone), then its number.
using ReplayKey = std::tuple<Date, std::string, long>;
using ReplayOrder = std::map<DocumentKey, ReplayKey>;
ReplayKey confirmed_at(Procedure& p, const DocumentKey& note) {
  Date date;
  long customer = 0;
  Statement row = p.statement(P074322);
  row.set(1, note.first).set(2, note.second);
  p.first_row(row, [&](Statement& r) {
    date = r.date(1);
    customer = r.i(2);
  });
  ReplayKey key{date, std::string(), note.second};
  Statement audit = p.statement(P074323);
  audit.set(1, date).set(2, fit_width("Confirma: " + fit_width(note.first, 7) + " " + qv_rjust(note.second, 7) +
                                          " " + qv_rjust(customer, 6),
                                      80));
  p.first_row(audit, [&](Statement& r) { key = {r.date(1), r.s(2), note.second}; });
  return key;
}
// The order of an invoice's earlier notes, read only where it tells: two
// notes or more, and a line among theirs that may have been its note's own
// rounding, unmarked (one confirmed before the marks were kept); else the
// numbers' order.
ReplayOrder replay_order(Procedure& p, const InvoiceReturns& h) {
  ReplayOrder order;
  std::set<DocumentKey> notes;
  bool unmarked = false;
  for (const QueueLine& l : h.credited_lines) {
    notes.insert(key_of(l.affected_type, l.affected_number));
    unmarked = unmarked || (rounding_kind(l) && !h.own_roundings.count(own_key(l.affected_type, l.affected_number,
                                                                                  l.product, l.quantity, l.price)));
  }
  if (notes.size() < 2 || !unmarked) return order;
  for (const DocumentKey& note : notes) order[note] = confirmed_at(p, note);
  return order;
}

// An earlier note's till rounding, unmarked, that would take more of the
// invoice's charges of its price than the replay has left of them: it
// can't have been confirmed as a return (it would have been refused), so
// it was its note's own, whichever order the notes are replayed in.
bool past_what_is_left(const RunningBooks& books, const QueueLine& l) {
  if (!books.holds || !rounding_kind(l)) return false;
  RunningBooks trial = books;
  bool over = false;
  trial.take(l, over);
  return over;
}

// The running books of a credited invoice: the invoice as it was booked,
// from its queued lines in their order, each on the accounts its entry
// posted it on, worked out as its entry did (at its date, in its currency,
// for its customer; one another program wrote has none, and its notes follow
// what they credited), and what its earlier notes returned of each line and
// credited on each account. What they returned is what the invoice's lines
// keep of it, whatever order the notes were numbered and confirmed in (and
// also of notes whose queued lines are gone); their lines are replayed in
// their numbers' order on what each invoice line kept, for the accounts
// they credited (on what it sold when its rows keep nothing, or less than
// the notes' lines returned: rows another program wrote, notes confirmed
// before the lines kept it), in the order the notes were confirmed where
// their own roundings are not all marked (`order`), else their numbers'; an
// unmarked rounding that the replay finds more of than is left was its
// note's own.
void follow_invoice(RunningBooks& books, InvoiceReturns& h, const InvoiceStanding& s, const DocumentKey& invoice,
                    AccountChain& chain, const ReplayOrder& order) {
  std::sort(h.sold_lines.begin(), h.sold_lines.end(),
            [](const QueueLine& a, const QueueLine& b) { return a.number < b.number; });
  {
    std::optional<AccountChain> own;
    if (s.in_docume) own.emplace(invoice.first, s.currency, s.customer, s.date);
    AccountChain& invoice_chain = own ? *own : chain;
    invoice_chain.carry(Decimal());
    for (QueueLine& l : h.sold_lines) invoice_chain.next(l);
  }
  books.sold = h.sold_lines;
  books.holds = s.queued && h.has_lines;
  books.booked = s.in_docume;
  books.date = s.date;
  if (!h.sold_lines.empty()) books.whole = books_of(h.sold_lines);
  books.keep(h.kept);
  auto rank = [&](const QueueLine& l) {
    const DocumentKey note = key_of(l.affected_type, l.affected_number);
    const auto at = order.find(note);
    return std::make_tuple(at == order.end() ? ReplayKey{} : at->second, note, l.number);
  };
  std::stable_sort(h.credited_lines.begin(), h.credited_lines.end(),
                   [&](const QueueLine& a, const QueueLine& b) { return rank(a) < rank(b); });
  // The lines that were their notes' own roundings at their confirmation
  // stay so: they took nothing of the invoice.
  std::vector<bool> own(h.credited_lines.size());
  for (size_t i = 0; i < own.size(); ++i) {
    const QueueLine& l = h.credited_lines[i];
    auto marked = h.own_roundings.find(own_key(l.affected_type, l.affected_number, l.product, l.quantity, l.price));
    if (is_direct_kind(l.kind) && marked != h.own_roundings.end() && marked->second > 0) {
      --marked->second;
      own[i] = true;
    }
  }
  Decimal kept, returned;
  for (const Decimal& k : books.kept) kept += k;
  for (size_t i = 0; i < own.size(); ++i)
    if (!own[i] && !books.alike_lines(h.credited_lines[i]).empty()) returned += h.credited_lines[i].quantity;
  // Less kept than the notes' queued lines returned: notes confirmed
  // before the lines kept it. More: notes whose queued lines are gone.
  const bool by_kept = books.kept_rows && kept >= returned;
  for (size_t i = 0; i < books.sold.size(); ++i)
    books.unreturned.push_back(by_kept ? books.kept[i] : books.sold[i].quantity);
  for (size_t i = 0; i < h.credited_lines.size(); ++i) {
    QueueLine& l = h.credited_lines[i];
    if (i == 0 || key_of(l.affected_type, l.affected_number) !=
                      key_of(h.credited_lines[i - 1].affected_type, h.credited_lines[i - 1].affected_number))
      books.last_returned = -1;
    chain.carry(Decimal());
    chain.next(l);
    own[i] = own[i] || past_what_is_left(books, l);
    bool over = false;
    const std::vector<QueueLine> parts = own[i] ? std::vector<QueueLine>{} : books.take(l, over);
    // An earlier note's own rounding took nothing of the invoice.
    if (own[i] || parts.front().own_rounding) {
      h.left[l.product.to_integer()] += l.quantity;
      h.credited -= credited_amount(l);
      --h.rounded;
      continue;
    }
    for (const QueueLine& part : parts) books.add(part);
  }
  if (by_kept)
    for (size_t i = 0; i < books.sold.size(); ++i) books.unreturned[i] = books.sold[i].quantity - books.kept[i];
  books.start();
}

// What a note credits on one invoice must be left of it: of each product,
// what the invoice sold less what its notes took back (when it has lines:
// an invoice written without lines, by another program, has no quantities
// to hold the note to), and in amount its total less what its notes
// credited, unrounded, beyond what the rounding of the invoice's total and
// of each credited line cannot explain (half a cent each, with its VAT, and
// each rate's VAT rounded once more). 0, or 13 with its reason.
long credit_left(const Credit& credit, InvoiceReturns& h, const DocumentKey& invoice, const Decimal& total,
                 std::string& reason) {
  const std::string shown = shown_document(invoice.first, invoice.second);
  for (const auto& [product, quantity] : credit.quantities) {
    if (h.has_lines && quantity > h.left[product]) {
      reason = "excede lo que queda de " + shown + " (producto " + std::to_string(product) + ")";
      return k_error_credits_too_much;
    }
  }
  std::set<Decimal> rates = h.rates;
  rates.insert(credit.rates.begin(), credit.rates.end());
  const Decimal top_rate = rates.empty() ? Decimal() : *rates.rbegin();
  const long rounded = h.rounded + credit.lines + 1;  // the invoice's total is rounded too
  const Decimal explained =
      half_cents(rounded) * (Decimal(1) + top_rate / Decimal(100)) + half_cents(static_cast<long>(rates.size()));
  // What the invoice's lines were sold for: its total before the till's
  // roundings that took something off it, which a note of its goods may
  // credit before the note of its rounding.
  Decimal rounded_off;
  for (const QueueLine& l : h.sold_lines)
    if (rounding_sized(l) && credited_amount(l) < Decimal()) rounded_off -= credited_amount(l);
  if (h.credited + credit.amount > total + rounded_off + explained) {
    reason = "excede lo que queda de " + shown + " (importe)";
    return k_error_credits_too_much;
  }
  return 0;
}

std::string negative_reason(const QueueLine& l, const char* what, const Decimal& value) {
  return "linea " + std::to_string(l.number) + " devuelve en negativo (" + what + " " + value.to_string() + ")";
}

// A note's discount: a direct line of a negative amount beyond a till's
// rounding, which only the invoice's own discount of its price can take.
bool discount_line(const QueueLine& l) {
  return is_direct_kind(l.kind) && credited_amount(l) < Decimal() && !rounding_sized(l);
}

// 14 with its reason for a credit note's line that returns a negative
// quantity, a product line of a negative amount, a discount that names no
// invoice, or for lines that together give back less than nothing beyond a
// till's rounding (the discounts they return apart): a note gives back, and
// what sells again would take off the customer's account what it can't take
// off the invoice's instalments.
long negative_line(const std::vector<QueueLine>& lines, std::string& reason) {
  Decimal total;
  for (const QueueLine& l : lines) {
    if (!is_processed_kind(l.kind)) continue;
    if (l.quantity < Decimal()) {
      reason = negative_reason(l, "cantidad", l.quantity);
      return k_error_cannot_credit;
    }
    const Decimal amount = credited_amount(l);
    if (amount < Decimal() && !rounding_sized(l) && (!is_direct_kind(l.kind) || !credits_invoice(l))) {
      reason = negative_reason(l, "importe", amount.round_cents());
      return k_error_cannot_credit;
    }
    if (credits_invoice(l) && !discount_line(l)) total += amount;
  }
  if (total < -k_rounding_only_total) {
    reason = "devuelve en negativo (importe " + total.round_cents().to_string() + ")";
    return k_error_cannot_credit;
  }
  return 0;
}

// What one credit note's lines credit on one of its invoices, taken in
// their order on a copy of its running books as the confirmation takes
// them: all but the note's own roundings, which take nothing of it. 14 with
// its reason for a discount that finds no discount of its price left on
// the invoice.
long credit_on(const std::vector<QueueLine>& lines, const DocumentKey& invoice, const RunningBooks& books,
               Credit& c, std::string& reason) {
  RunningBooks trial = books;
  for (const QueueLine& l : lines) {
    if (!credits_invoice(l) || key_of(l.affected_type, l.affected_number) != invoice) continue;
    if (discount_line(l) && (!trial.holds || trial.left_of(l) <= Decimal())) {
      reason = negative_reason(l, "importe", credited_amount(l).round_cents());
      return k_error_cannot_credit;
    }
    bool over = false;
    if (trial.take(l, over).front().own_rounding) continue;
    c.quantities[l.product.to_integer()] += l.quantity;
    c.amount += credited_amount(l);
    if (!is_direct_kind(l.kind)) c.rates.insert(l.vat_rate);
    ++c.lines;
  }
  return 0;
}

// A credit note's invoices ("FC..."), each as its lines name it: each must
// be confirmed (into DOCUME, or as rounding only), or the note waits behind
// it while it is queued and is refused when it was refused; a confirmed one
// must be in the note's currency (`currency`) and have left what the note
// credits (credit_left). An invoice that was never queued is credited as it
// comes. Gives 0 (take the note), k_awaits_invoice (with the invoice in
// `awaited`) or a refusal number (with its reason); `before` gets the
// running sums of the notes confirmed earlier on each invoice
// (follow_invoice), also one not confirmed yet, so an invoice queued after
// its notes has them pay its total to the cent.
long check_credited_invoices(Procedure& p, const std::vector<QueueLine>& lines, long currency, std::string& reason,
                             std::pair<std::string, long>& awaited, std::map<DocumentKey, RunningBooks>& before,
                             AccountChain& chain) {
  if (const long refusal = negative_line(lines, reason); refusal != 0) return refusal;
  long outcome = 0;
  for (const DocumentKey& invoice : credited_invoices(lines)) {
    const auto& [type, number] = invoice;
    const InvoiceStanding s = invoice_standing(p, invoice);
    if (!s.in_docume && !s.rounding_only() && s.queued) {
      if (s.queued_status == -6) {
        reason = "su factura " + shown_document(type, number) + " fue rechazada";
        return k_error_invoice_refused;
      }
      if (s.queued_status == 0 && outcome == 0) {
        outcome = k_awaits_invoice;
        awaited = invoice;
        reason = "espera su factura " + shown_document(type, number);
      }
      continue;
    }
    // A note's payment on its invoice's instalments is one amount, the
    // note's paid and the invoice's payment at once, in no currency of its
    // own: it can't be in another currency than the invoice's.
    if ((s.in_docume || s.queued) && s.currency != currency) {
      reason = "en moneda " + std::to_string(currency) + ", su factura " + shown_document(type, number) +
               " en moneda " + std::to_string(s.currency);
      return k_error_cannot_credit;
    }
    InvoiceReturns h = invoice_returns(p, invoice, s.in_docume);
    RunningBooks& books = before[invoice];
    books = RunningBooks();
    follow_invoice(books, h, s, invoice, chain, replay_order(p, h));
    Credit credit;
    if (const long refusal = credit_on(lines, invoice, books, credit, reason); refusal != 0) return refusal;
    if (!s.queued) continue;  // never queued: nothing to hold the note to
    const Decimal total = s.rounding_only() ? h.sold.round_cents() : s.total;
    if (const long refusal = credit_left(credit, h, invoice, total, reason); refusal != 0) return refusal;
  }
  return outcome;
}

void keep_returned(Procedure& p, const DocumentKey& invoice, long line, const Decimal& quantity) {
  p.statement(P074320).set(1, quantity).set(2, invoice.first).set(3, invoice.second).set(4, line).execute();
}

void keep_own_rounding(Procedure& p, const DocumentKey& note, long line) {
  p.statement(P074321).set(1, note.first).set(2, note.second).set(3, line).execute();
}

}  // namespace brevant::note_returns
