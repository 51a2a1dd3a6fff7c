// pdaem2015: the confirmation of one queued point-of-sale document. Checks
// the queue row, posts each line's stock, document line and due dates, then
// writes the document with its pending amount, customer balance and
// accounting entry (or, for a total of cents, only notes the rounding), hands
// tickets and freight invoices on, and marks the queue row confirmed.
//
// The steps are DocumentConfirmation's: checks(), post_lines(),
// write_document() and finish(), run in one unit of work by
// confirm_in_one_unit(). Its guard commits the unit once, on whichever
// return ends the steps: a document confirmed, or refused by the checks that
// return (1 to 3, of which 2 and 3 write their audit records, and the
// refusals of the books outside the daemon's cycle, which write nothing). Inside the cycle the
// refusals 5 to 14 throw (qv_refuse_unit): the unit is left uncommitted, the
// cycle rolls it back and writes the refusal's audit record after. No step
// commits by itself.
#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "accounting/accounting.h"
#include "costing/costing.h"
#include "currency/procedures/currency.h"
#include "daemon/confirmation.h"
#include "daemon/confirmation_rules.h"
#include "daemon/confirmation_unit.h"
#include "daemon/session/session.h"
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {

static_assert(k_error_entry_disagrees == k_entry_refusal, "one refusal number for an entry that disagrees");

namespace {

// What a document of no stock may total, either way, and be a rounding only;
// and what a direct line may amount to, either way, and be a till's rounding.
const Decimal k_rounding_only_total = Decimal(1) / Decimal(10);

const StatementDef P07432 = {"P07432",
                             "SELECT FIRST 1 DocuNro, DocuTip FROM DOCUME WHERE DocuTip = ? AND DocuNro = ? "
                             "ORDER BY DocuTip, DocuNro",
                             {b_long(7), b_char(7)},
                             {b_char(7), b_long(7)}};

// The queue row, locked, with its workstation's section and sector, its
// session's branch, start and user (NULL where there is no such row), what
// other documents already paid on the document's instalments, and its
// currency's rounding step. Each
// is looked up by its key as the queue row holds it, a NULL key as blanks;
// the lock takes the queue row only.
const StatementDef P07433 = {
    "P07433",
    "SELECT kventip, kvennro, kvenstatus, kvenTimeSt, kvensucu, kvenmoneda, Nro_deudor, ksescod, LogiWkSt, "
    "kvenpagomn, kvenafctip, kvenafcnro, kvenobs, SCliNro, kvenCedula, kvenDir, kvenCotiza, kvenStatDG, "
    "kvenFirmaT, kvenFirmaF, kvenIdResp, kvenSobre, kvenProvee, KvenDigest, kvenAdenda, kvenXML, "
    "(SELECT FIRST 1 L.Cod_seccio FROM LOGIN L WHERE L.LogiWkSt = COALESCE(K.LogiWkSt, '')), "
    "(SELECT FIRST 1 L.Cod_sector FROM LOGIN L WHERE L.LogiWkSt = COALESCE(K.LogiWkSt, '')), "
    "(SELECT FIRST 1 S.SucuCod FROM KSESION S WHERE S.ksescod = COALESCE(K.ksescod, '')), "
    "(SELECT FIRST 1 S.ksesini FROM KSESION S WHERE S.ksescod = COALESCE(K.ksescod, '')), "
    "(SELECT FIRST 1 S.UsuaCod FROM KSESION S WHERE S.ksescod = COALESCE(K.ksescod, '')), "
    "(SELECT SUM(V.DocuPagado) FROM VENCIM V WHERE V.DocuTip = K.kventip AND V.DocuNro = K.kvennro), "
    "(SELECT M.Redondeo_m FROM MONEDA M WHERE M.Cod_moneda = K.kvenmoneda) "
    "FROM KVENTA K WHERE kventip = ? AND kvennro = ? FOR UPDATE OF kvenstatus",
    {b_char(7), b_long(7), b_int(5), b_datetime(), b_short(4), b_long(9), b_long(6), b_char(12), b_char(10),
     b_dec(12, 2), b_char(7), b_long(7), b_char(60), b_short(4), b_char(14), b_char(80), b_dec(12, 4), b_short(4),
     b_char(25), b_date(), b_dec(18, 0), b_char(40), b_long(9), b_char(30), b_text(2500), b_text(120832),
     b_int(3), b_int(3), b_int(3), b_datetime(), b_int(3), b_dec(14, 2), b_dec(6, 3)},
    {b_char(7), b_long(7)}};

const StatementDef P07436 = {"P07436", "SELECT FIRST 1 SucuTime FROM SUCU WHERE SucuCod = ? FOR UPDATE OF SucuTime",
                             {b_datetime()},
                             {b_int(3)}};

const StatementDef P07437 = {"P07437",
                             "SELECT kventip, kvennro, kOpFiImpor, OpFiTipo, kOpFiNro, kOpFiEmitN FROM KPAGO "
                             "WHERE kventip = ? AND kvennro = ? ORDER BY kventip, kvennro, OpFiTipo",
                             {b_char(7), b_long(7), b_dec(12, 2), b_char(7), b_char(14), b_long(9)},
                             {b_char(7), b_long(7)},
                             10};

const StatementDef P07438 = {"P07438",
                             "SELECT FIRST 1 SucuCod, SisCod, Global, Cod_deposi FROM SISUC "
                             "WHERE Global = 0 AND SisCod = 'VEN' AND SucuCod = ? ORDER BY Global, SisCod, SucuCod",
                             {b_int(3), b_char(3), b_short(4), b_int(3)},
                             {b_int(3)}};

// Lines whose product or subfamily is missing still come back, with those
// columns empty.
const StatementDef P07439 = {
    "P07439",
    "SELECT T2.Cod_famili, T2.SFamCod, T1.kventip, T1.kvennro, T1.kvencantid, T1.kvenusuali, T1.kvenlista, "
    "T1.MesaCod, T1.MozoCod, T1.MediCod, T1.Cod_prod, T1.kvenflag, T1.kvenplazo, T3.SFamPrior, T1.kvenprecio, "
    "T1.kvendtolin, T1.kvenbonili, T1.kPor_iva, T1.kvenreclin, T1.kvenasotip, T1.kvenasonro, T1.klinPagoHo, "
    "T1.kvennrolin FROM KVENTA1 T1 LEFT OUTER JOIN (PRODUC T2 LEFT OUTER JOIN SUBFAM T3 "
    "ON T2.Cod_famili = T3.Cod_famili AND T2.SFamCod = T3.SFamCod) ON T1.Cod_prod = T2.Cod_prod "
    "WHERE T1.kventip = ? AND T1.kvennro = ? ORDER BY T1.kventip, T1.kvennro, T1.kvennrolin",
    {b_short(4), b_long(9), b_char(7), b_long(7), b_dec(14, 4), b_short(4), b_long(9), b_int(6), b_int(6),
     b_int(6), b_dec(15, 0), b_char(1), b_long(9), b_char(1), b_dec(12, 2), b_dec(6, 2), b_dec(7, 3),
     b_dec(5, 2), b_dec(6, 2), b_char(7), b_long(9), b_dec(12, 2), b_short(4)},
    {b_char(7), b_long(7)},
    10};

const StatementDef P074311 = {
    "P074311",
    "INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuAfcTip, DocuAfcNro, DocuAfcFch, DocuMoneda, "
    "Nro_deudor, DocuStatus, DocuComent, DocuEntrDi, DocuCotiza, SucuCod, DocuDeposi, DocuUltLin, DocuDto1, "
    "DocuDto2, DocuNeto, DocuIva, DocuMerca, DocuPend, DocuTotal, LinTUltNro, DocuCorr, DocuSCli, Cod_sector, "
    "Cod_seccio, DocuCedula, DocuStatDG, DocuFirmaT, DocuFirmaF, DocuIdResp, DocuSobre, DocuProvee, "
    "DocuDigest, DocuAdenda, DocuXML, DocuAtados, DocuPaquet, DocuCajas, PediFch, PediNro, DocuForm, "
    "DocuRecarg, CarpTipo, CarpNro, DocuRango, DocuDUA, DocuBROU, DocuNAsie, DocuTipoRe, DocuFmaPag, "
    "DocuViaTra, DocuModVen, DocuDepoDe, DocuSector, DocuSeccD, DocuCodIva, DocuPorIva) VALUES (?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, "
    "DATETIME(0001-01-01) YEAR TO DAY, 0, 0, 0, ' ', 0, ' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
    {},
    {b_char(7),  b_long(7),   b_date(),     b_char(7),  b_long(7),  b_date(),   b_int(2),   b_long(6),
     b_int(2),   b_char(60),  b_char(80),   b_dec(12, 4), b_int(3), b_int(3),   b_int(3),   b_dec(5, 2),
     b_dec(5, 2), b_dec(12, 2), b_dec(12, 2), b_dec(12, 2), b_dec(12, 2), b_dec(12, 2), b_int(3), b_int(3),
     b_int(3),   b_int(3),    b_int(3),     b_char(14), b_int(2),   b_char(25), b_date(),   b_dec(10, 0),
     b_char(40), b_long(6),   b_char(30),   b_text(2500), b_text(120832)}};

const StatementDef P074312 = {"P074312", "DELETE FROM DOCULI WHERE DocuTip = ? AND DocuNro = ?", {},
                              {b_char(7), b_long(7)}};
const StatementDef P074313 = {"P074313", "UPDATE SUCU SET SucuTime = ? WHERE SucuCod = ?", {},
                              {b_datetime(), b_int(3)}};
const StatementDef P074314 = {"P074314", "UPDATE KVENTA SET kvenstatus = ? WHERE kventip = ? AND kvennro = ?", {},
                              {b_int(5), b_char(7), b_long(7)}};

// What the books of an invoice or credit note need before they are written:
// a known currency and customer, a product and a tax rate on every product
// line. One row per kind, in that order, with the document's count of faults
// of that kind (0 when none); the four counts in one round trip. The lines'
// counts are read first: the queue row is locked already, so the lines are
// what another session may hold here (LOCK TABLE KVENTA1), and the table a
// read is held on is named as the first it reads.
const StatementDef P074315 = {
    "P074315",
    "SELECT 3, COUNT(*) FROM KVENTA1 T1 LEFT OUTER JOIN PRODUC T2 ON T1.Cod_prod = T2.Cod_prod "
    "WHERE T1.kventip = ? AND T1.kvennro = ? AND T1.kvenflag IN " BREVANT_PRODUCT_KINDS_SQL " "
    "AND T2.Cod_prod IS NULL "
    "UNION ALL SELECT 4, COUNT(*) FROM KVENTA1 WHERE kventip = ? AND kvennro = ? AND "
    "kvenflag IN " BREVANT_PRODUCT_KINDS_SQL " AND kPor_iva IS NULL "
    "UNION ALL SELECT 1, COUNT(*) FROM KVENTA K WHERE K.kventip = ? AND K.kvennro = ? AND "
    "(K.kvenmoneda IS NULL OR NOT EXISTS (SELECT 1 FROM MONEDA M WHERE M.Cod_moneda = K.kvenmoneda)) "
    "UNION ALL SELECT 2, COUNT(*) FROM KVENTA K WHERE K.kventip = ? AND K.kvennro = ? AND "
    "(K.Nro_deudor IS NULL OR NOT EXISTS (SELECT 1 FROM DEUDOR D WHERE D.Nro_deudor = K.Nro_deudor)) "
    "ORDER BY 1",
    {b_short(1), b_long(9)},
    {b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7)},
    4};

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
// lines, each with its line number, what the notes returned of it and its
// unit costs) and what the credit notes confirmed against it took back: the
// queued lines of every confirmed note that name it (kind 2: a note with its
// DOCUME row, or one confirmed as rounding only, which has none), whichever
// invoice the note's own row names, with what their amounts are made of;
// and, for a note whose queued lines are gone (or one another program
// wrote), its VAT and total (kind 3) and its lines' quantities (kind 4) when
// its row names the invoice; and, for an invoice without DOCUME row (one
// confirmed as rounding only), what it sold by its own queued lines (kind 5,
// which also give what the invoice booked, group by group). Queued lines
// come with their list, term and line number, which their accounts go by,
// and their document's key.
const StatementDef P074317 = {
    "P074317",
    "SELECT 1, Cod_prod, DocuCantid, 0, 0, 0, 0, 0, ' ', 0, 0, DocuNroLin, ' ', 0, COALESCE(DLinDevoPr, 0), "
    "COALESCE(LogCosMN, 0), COALESCE(LogCosUS, 0) FROM DOCULI "
    "WHERE DocuTip = ? AND DocuNro = ? "
    "UNION ALL SELECT 2, L.Cod_prod, L.kvencantid, L.kvenprecio, L.kvenbonili, L.kvendtolin, L.kPor_iva, "
    "L.kvenreclin, L.kvenflag, L.kvenlista, L.kvenplazo, L.kvennrolin, L.kventip, L.kvennro, 0, 0, 0 FROM KVENTA1 L "
    "WHERE L.kvenasotip = ? AND L.kvenasonro = ? AND "
    "L.kventip " BREVANT_CREDIT_NOTE_LIKE " AND (EXISTS (SELECT 1 FROM DOCUME N WHERE N.DocuTip = L.kventip AND "
    "N.DocuNro = L.kvennro) OR EXISTS (SELECT 1 FROM KVENTA Q WHERE Q.kventip = L.kventip AND "
    "Q.kvennro = L.kvennro AND Q.kvenstatus = 2)) "
    "UNION ALL SELECT 3, 0, N.DocuIva, N.DocuTotal, 0, 0, 0, 0, ' ', 0, 0, 0, ' ', 0, 0, 0, 0 FROM DOCUME N "
    "WHERE N.DocuAfcTip = ? AND "
    "N.DocuAfcNro = ? AND N.DocuTip " BREVANT_CREDIT_NOTE_LIKE " AND NOT EXISTS (SELECT 1 FROM KVENTA1 Q WHERE "
    "Q.kventip = N.DocuTip AND Q.kvennro = N.DocuNro AND Q.kvenasotip = N.DocuAfcTip AND "
    "Q.kvenasonro = N.DocuAfcNro) "
    "UNION ALL SELECT 4, L.Cod_prod, L.DocuCantid, 0, 0, 0, 0, 0, ' ', 0, 0, 0, ' ', 0, 0, 0, 0 "
    "FROM DOCUME N, DOCULI L "
    "WHERE "
    "N.DocuAfcTip = ? AND N.DocuAfcNro = ? AND N.DocuTip " BREVANT_CREDIT_NOTE_LIKE " AND L.DocuTip = N.DocuTip AND "
    "L.DocuNro = N.DocuNro AND NOT EXISTS (SELECT 1 FROM KVENTA1 Q WHERE Q.kventip = N.DocuTip AND "
    "Q.kvennro = N.DocuNro AND Q.kvenasotip = N.DocuAfcTip AND Q.kvenasonro = N.DocuAfcNro) "
    "UNION ALL SELECT 5, I.Cod_prod, I.kvencantid, I.kvenprecio, I.kvenbonili, I.kvendtolin, I.kPor_iva, "
    "I.kvenreclin, I.kvenflag, I.kvenlista, I.kvenplazo, I.kvennrolin, I.kventip, I.kvennro, 0, 0, 0 FROM KVENTA1 I "
    "WHERE I.kventip = ? AND I.kvennro = ?",
    {b_short(1), b_dec(15, 0), b_dec(14, 4), b_dec(12, 2), b_dec(7, 3), b_dec(6, 2), b_dec(5, 2), b_dec(6, 2),
     b_char(1), b_long(9), b_long(9), b_short(4), b_char(7), b_long(7), b_dec(12, 4), b_dec(13, 4), b_dec(13, 4)},
    {b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7), b_char(7), b_long(7)},
    10};

// What the credit notes returned of an invoice's line, kept on the line
// itself: DLinDevoPr, the quantity returned, which the confirmation writes 0.
const StatementDef P074320 = {"P074320",
                              "UPDATE DOCULI SET DLinDevoPr = COALESCE(DLinDevoPr, 0) + ? "
                              "WHERE DocuTip = ? AND DocuNro = ? AND DocuNroLin = ?",
                              {},
                              {b_dec(12, 4), b_char(7), b_long(7), b_int(3)}};

// The first product line that names no product of PRODUC: its till line
// number and the product it names (the reason of refusal 8).
const StatementDef P074318 = {
    "P074318",
    "SELECT FIRST 1 T1.kvennrolin, T1.Cod_prod FROM KVENTA1 T1 LEFT OUTER JOIN PRODUC T2 "
    "ON T1.Cod_prod = T2.Cod_prod WHERE T1.kventip = ? AND T1.kvennro = ? AND "
    "T1.kvenflag IN " BREVANT_PRODUCT_KINDS_SQL " AND T2.Cod_prod IS NULL ORDER BY T1.kvennrolin",
    {b_short(4), b_dec(15, 0)},
    {b_char(7), b_long(7)}};

// An audit record of the day with this text: a document that waits for an
// exchange rate says so once a day, not at every pass.
const StatementDef P074319 = {"P074319",
                              "SELECT FIRST 1 AudiTexto FROM AUDITO WHERE AudiFecha = ? AND AudiTexto = ?",
                              {b_char(80)},
                              {b_date(), b_char(80)}};

// The currency whose rate a document in `currency` at `date` lacks to be
// booked in national currency and in dollars: the dollar's (through which
// every conversion goes), else its own; 0 when both are there.
long currency_without_rate(long currency, const Date& date) {
  Decimal converted;
  if (!pxchange_found(Decimal(1), k_dollar, k_national_currency, date, "<", converted)) return k_dollar;
  if (!pxchange_found(Decimal(1), currency, k_national_currency, date, "<", converted)) return currency;
  return 0;
}

// The first refusal number the document's books call for, or 0; `reason`
// names the line and the product of a line without product.
long books_refusal(Procedure& p, const std::string& doc_type, long doc_number, std::string& reason) {
  static const long k_errors[] = {k_error_unknown_currency, k_error_unknown_customer, k_error_unknown_product,
                                  k_error_no_tax_rate};
  Statement s = p.statement(P074315);
  for (int i = 0; i < 4; ++i) s.set(2 * i + 1, doc_type).set(2 * i + 2, doc_number);
  long refusal = 0;
  p.for_each(s, [&](Statement& r) {
    const long kind = r.i(1);
    if (r.i(2) > 0 && kind >= 1 && kind <= 4) {
      refusal = k_errors[kind - 1];
      return Row::Leave;
    }
    return Row::Next;
  });
  if (refusal == k_error_unknown_product) {
    Statement line = p.statement(P074318);
    line.set(1, doc_type).set(2, doc_number);
    p.first_row(line, [&](Statement& r) {
      reason = confirmation_refusal_text(refusal) + ": linea " + std::to_string(r.i(1)) + ", producto " +
               r.d(2).to_string();
    });
  }
  return refusal;
}

ConfirmationSteps& steps() {
  static ConfirmationSteps s{pdaemdevoreal, pdaemon919, penvipos2};
  return s;
}

ConfirmationCheckpoint& checkpoint_hook() {
  static ConfirmationCheckpoint hook;
  return hook;
}

void checkpoint(const char* point) {
  if (checkpoint_hook()) checkpoint_hook()(point);
}

bool begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The queue row's columns that the document row copies.
struct QueueRow {
  long status = 0;
  DateTime stamp;
  long branch = 0, currency = 0, customer = 0;
  std::string session, station;
  Decimal paid_mn;
  std::string sale_type;
  long sale_number = 0;
  std::string observation;
  long sub_customer = 0;
  std::string id_number, address;
  Decimal rate;
  long fiscal_status = 0;
  std::string signature;
  Date signature_date;
  Decimal response_id;
  std::string envelope;
  long provider = 0;
  std::string digest, addendum, xml;
};

QueueRow read_queue_row(const Statement& s) {
  QueueRow q;
  q.status = s.i(3);
  q.stamp = s.dt(4);
  q.branch = s.i(5);
  q.currency = s.i(6);
  q.customer = s.i(7);
  q.session = s.s(8);
  q.station = s.s(9);
  q.paid_mn = s.d(10);
  q.sale_type = s.s(11);
  q.sale_number = s.i(12);
  q.observation = s.s(13);
  q.sub_customer = s.i(14);
  q.id_number = s.s(15);
  q.address = s.s(16);
  q.rate = s.d(17);
  q.fiscal_status = s.i(18);
  q.signature = s.s(19);
  q.signature_date = s.date(20);
  q.response_id = s.d(21);
  q.envelope = s.s(22);
  q.provider = s.i(23);
  q.digest = s.s(24);
  q.addendum = s.s(25);
  q.xml = s.s(26);
  return q;
}

// The columns of a queue line (P07439) that its confirmation uses.
struct QueueLine {
  std::string kind, priority, affected_type;
  Decimal quantity, price, product, discount, bonus, vat_rate, surcharge, paid_at_till;
  long usual = 0, list = 0, table = 0, waiter = 0, doctor = 0, profile = 0, affected_number = 0, number = 0;
  // The accounts its books go by: the sales account and the VAT account
  // (its tax code's) its entry posts it on (see AccountChain).
  Decimal sales_account, vat_account;
  // A credit note's line (or part of one): the line of its invoice it
  // returns, by its place in the invoice's lines; -1 for none; and what that
  // line sold and what its notes had returned of it before this part.
  long returns = -1;
  Decimal sold_quantity, returned_before;
  // A note's till rounding: a direct line of 0.10 or less of a price its
  // invoice charges nowhere, the note's own (see RunningBooks::own_rounding).
  bool own_rounding = false;
};

QueueLine read_queue_line(const Statement& l) {
  QueueLine line;
  line.quantity = l.d(5);
  line.usual = l.i(6);
  line.list = l.i(7);
  line.table = l.i(8);
  line.waiter = l.i(9);
  line.doctor = l.i(10);
  line.product = l.d(11);
  line.kind = l.s(12);
  line.profile = l.i(13);
  line.priority = l.s(14);
  line.price = l.d(15);
  line.discount = l.d(16);
  line.bonus = l.d(17);
  line.vat_rate = l.d(18);
  line.surcharge = l.d(19);
  line.affected_type = l.s(20);
  line.affected_number = l.i(21);
  line.paid_at_till = l.d(22);
  line.number = l.i(23);
  return line;
}

// The amounts of a queued line, unrounded, by its kind.
SaleLineAmounts amounts_of(const QueueLine& l) {
  return sale_line_amounts(is_direct_kind(l.kind) ? SaleLineKind::Direct : SaleLineKind::Product, l.price, l.quantity,
                           l.bonus, l.discount, l.surcharge, l.vat_rate);
}

std::string shown_document(const std::string& type, long number) {
  return qv_rtrim(type) + " " + std::to_string(number);
}

// What one credit note credits on one invoice: its lines' quantities by
// product, their amount (unrounded) and how many lines.
struct Credit {
  std::map<long long, Decimal> quantities;
  Decimal amount;
  long lines = 0;
  std::set<Decimal> rates;  // of its taxed lines
};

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

// A note's line that is its till's rounding and returns nothing of an
// invoice that sold `sold`: a direct line of 0.10 or less, either way, of a
// price that no charge of its product on the invoice has.
bool own_rounding(const QueueLine& l, const std::vector<QueueLine>& sold) {
  return rounding_sized(l) && std::none_of(sold.begin(), sold.end(), [&](const QueueLine& s) {
           return is_direct_kind(s.kind) && s.product == l.product && s.price == l.price;
         });
}

// The cents that bring `exact` + `amount` to its rounded value.
Decimal next_cents(Decimal& exact, Decimal& cents, const Decimal& amount) {
  exact += amount;
  const Decimal step = exact.round_cents() - cents;
  cents += step;
  return step;
}

// A document's books by the groups its entry posts on: the revenue of a
// product at a rate on its sales account, by the line's class (a direct
// line; a product line that plans due dates or one that does not), and the
// VAT of a rate on its VAT account by whether its lines plan due dates, so
// what the notes pay follows what the invoice planned. Each group holds its
// amount exact (as the lines give it) and at cents (as the books keep it).
using RevenueGroup = std::tuple<Decimal, Decimal, long long, char, Decimal>;
using VatKey = std::pair<Decimal, Decimal>;  // a rate and a VAT account
using VatGroup = std::tuple<Decimal, Decimal, bool>;
VatKey vat_key(const VatGroup& g) { return {std::get<0>(g), std::get<1>(g)}; }
struct Booked {
  Decimal exact, cents;
};
struct GroupBooks {
  std::map<RevenueGroup, Booked> revenue;
  std::map<VatGroup, Booked> vat;
};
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

// The accounts of a document's lines, in their order, as its entry posts
// them (the sales account handed from line to line), each line's VAT
// account that of its tax code at the document's date.
class AccountChain {
 public:
  AccountChain(const std::string& doc_type, long currency, long customer, const Date& date)
      : rules_(sale_account_rules(doc_type, currency, customer, std::string(4, ' '), date)) {
    ZrnTable zrn;
    pcargar2(taxes_, zrn, date);
  }
  // The next line's accounts; `account_` moves on with them.
  void next(QueueLine& l) {
    SalesLine line;
    line.product = static_cast<long>(l.product.to_integer());
    line.list = l.list;
    line.rate = l.vat_rate;
    line.plazo = l.profile;
    line.kind = is_direct_kind(l.kind) ? SaleLineKind::Direct : SaleLineKind::Product;
    long code = 0;
    sale_line_account(rules_, line, 0, account_, code);
    l.sales_account = account_;
    l.vat_account = !is_direct_kind(l.kind) && code >= 1 && code <= 20 ? taxes_.at(static_cast<int>(code), 4)
                                                                       : Decimal();
  }
  // The account the next line gets from this one.
  void carry(const Decimal& account) { account_ = account; }

 private:
  SaleAccountRules rules_;
  TaxTable taxes_;
  Decimal account_;
};

// Where a group's running sum stands once `exact` of it is booked: its
// document's cents in proportion (all of them once all of it is), or, with
// no document to follow, the exact sum rounded to the cent.
Decimal cents_at(const Booked* whole, const Decimal& exact) {
  if (!whole || whole->exact.is_zero()) return exact.round_cents();
  return (whole->cents * exact / whole->exact).round_cents();
}

// What one line books, at cents, and where its revenue group's and its
// VAT account's running sums stood before it.
struct LineBooked {
  Decimal net, vat, net_before, vat_before;
};
// A booked invoice's DOCULI row as its notes read it: its product, what they
// returned of it and the unit costs it keeps.
struct KeptRow {
  long long product = 0;
  Decimal returned;
  UnitCosts costs;
};

// The running sums of a document's groups, and the document they follow:
// the document itself as it books its own lines (each line's net at the
// cent, its VAT the cents its rate and account's running sum takes), or,
// for the notes of an invoice, the invoice as it was booked, with what its
// notes confirmed before. A line's cents on each group are those that bring
// the group's running sum to where it stands after it, so the lines of a
// document book its VAT per rate and account to the cent and the notes of
// an invoice returned whole book every one of its groups back, to the
// cent, in any order. Notes of an invoice that was never queued follow
// what the invoice books of what they credited: each revenue group at the
// cent and the VAT of each rate and account on their sum.
struct RunningBooks {
  std::optional<GroupBooks> whole;  // none: the invoice was never queued
  bool own = false;                 // the document's own lines
  // The invoice's lines with their accounts, in their order (none when it
  // was never queued), what of each its notes have not returned yet, and
  // the one the note's line before returned (-1: none yet).
  std::vector<QueueLine> sold;
  std::vector<Decimal> unreturned;
  long last_returned = -1;
  // The invoice holds its notes to what is left of its lines (it was queued
  // and has lines).
  bool holds = false;
  // What its notes returned of each line, as the invoice's DOCULI rows keep
  // it (kept_rows: they line up with its queued lines), and the unit costs
  // each row keeps.
  std::vector<Decimal> kept;
  std::vector<UnitCosts> kept_costs;
  bool kept_rows = false;
  // The invoice is booked (it has its DOCUME row and entry), at its date.
  bool booked = false;
  Date date;
  // The exact sums so far, by group.
  std::map<RevenueGroup, Decimal> revenue;
  std::map<VatGroup, Decimal> vat;
  // Where they stand at cents: each revenue group, the VAT of each rate and
  // account, and the total (the customer's), as the books posted them.
  std::map<RevenueGroup, Decimal> revenue_at;
  std::map<VatKey, Decimal> rate_at;
  Decimal total_at;

  // The invoice's lines a note's line returns from, in the order it takes
  // them: those of its product and kind (and rate, for a product line), best
  // those at its price, then on its price list, then of its very kind, the
  // next ranks after (so a return of units sold at its price is not held to
  // the list they were sold on); within a rank the lines alike in price,
  // list and kind together, in their order, a direct line's first those that
  // follow the line the note's line before it returned or a line alike to
  // it (a note's line of lines alike may have returned either), each from
  // the first such charge after that line. Empty when none is of its
  // product and kind.
  std::vector<long> alike_lines(const QueueLine& l) const {
    const bool direct = is_direct_kind(l.kind);
    const bool follows = direct && last_returned >= 0;
    // Each line's rank, the first line of its price, list and kind (which
    // keeps lines alike in all of them together), and its place.
    struct Ranked {
      std::array<bool, 3> rank;
      long group;  // the first line alike to it in price, list and kind
      bool away;    // a charge that follows no line alike to the one the note's line before returned
      bool before;  // a charge at or before the line the note's line before returned
      long at;
      bool operator<(const Ranked& o) const {
        return std::tie(rank, group, away, before, at) < std::tie(o.rank, o.group, o.away, o.before, o.at);
      }
    };
    std::vector<Ranked> ranked;
    std::map<std::tuple<Decimal, long, std::string>, long> first_alike;
    for (size_t i = 0; i < sold.size(); ++i) {
      const QueueLine& s = sold[i];
      if (s.product != l.product || line_class(s) != line_class(l) || (!direct && s.vat_rate != l.vat_rate))
        continue;
      const long at = static_cast<long>(i);
      const long group = first_alike.try_emplace({s.price, s.list, s.kind}, at).first->second;
      ranked.push_back({{s.price != l.price, s.list != l.list, s.kind != l.kind}, group,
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
  const QueueLine& followed(long at) const {
    size_t i = static_cast<size_t>(at);
    while (i > 0 && is_direct_kind(sold[i].kind) && sold[i].product.is_zero()) --i;
    return sold[i];
  }
  // Two invoice lines alike in all but their quantity.
  static bool sold_alike(const QueueLine& a, const QueueLine& b) {
    return a.product == b.product && a.kind == b.kind && a.price == b.price && a.list == b.list &&
           a.vat_rate == b.vat_rate;
  }
  // A direct line of 0.10 or less, either way, of a price that no charge of
  // its product on a held invoice has: the till's rounding of the note, not
  // a return of the invoice's lines.
  bool own_rounding(const QueueLine& l) const { return holds && brevant::own_rounding(l, sold); }
  // A note's line in the parts it returns of the invoice's lines alike to
  // it, each part on the accounts of its invoice line (`returns`), what is
  // left of one taken before the next; the line whole, as its own note gives
  // it, when it returns no line of the invoice (its revenue summed by
  // product, whatever sales account its note gives it, with no invoice to
  // follow), or when it is the note's own rounding. `too_much` is set when
  // the alike lines have less left than the line returns: the rest goes on
  // the last part.
  std::vector<QueueLine> take(const QueueLine& l, bool& too_much) {
    const std::vector<long> alike = own_rounding(l) ? std::vector<long>() : alike_lines(l);
    if (alike.empty()) {
      QueueLine whole = l;
      whole.own_rounding = own_rounding(l);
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
  void keep(const std::map<long, KeptRow>& rows) {
    kept_rows = !sold.empty() && rows.size() == sold.size();
    for (size_t i = 0; kept_rows && i < sold.size(); ++i) {
      auto at = rows.find(static_cast<long>(i + 1));
      kept_rows = at != rows.end() && at->second.product == sold[i].product.to_integer();
      if (kept_rows) {
        kept.push_back(at->second.returned);
        kept_costs.push_back(at->second.costs);
      }
    }
    if (!kept_rows) {
      kept.clear();
      kept_costs.clear();
    }
  }

  // With no invoice to follow, where the VAT groups stand: as the invoice
  // would book what has been credited so far.
  std::map<VatGroup, Booked> as_booked() const {
    std::map<VatGroup, Booked> v;
    std::map<VatKey, Decimal> base;
    for (const auto& [group, exact] : revenue)
      if (std::get<3>(group) != 'R') base[{std::get<4>(group), std::get<1>(group)}] += exact.round_cents();
    for (const auto& [group, exact] : vat) v[group].exact = exact;
    share_vat(v, base);
    return v;
  }
  static Decimal cents_of(const std::map<VatGroup, Booked>& v, const VatGroup& g) {
    auto at = v.find(g);
    return at == v.end() ? Decimal() : at->second.cents;
  }

  // The positions of what the earlier notes credited (add()), for the
  // next note's lines.
  void start() {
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
  static const Booked* find(const std::map<Key, Booked>& groups, const Key& key) {
    auto at = groups.find(key);
    return at == groups.end() ? nullptr : &at->second;
  }

  template <class Key>
  static Decimal next(const std::map<Key, Booked>* groups, std::map<Key, Decimal>& sums, const Key& key,
                      const Decimal& amount) {
    const Booked* whole = groups ? find(*groups, key) : nullptr;
    Decimal& sum = sums[key];
    const Decimal before = cents_at(whole, sum);
    sum += amount;
    return cents_at(whole, sum) - before;
  }
  // What the line books, the positions moved past it.
  LineBooked next(const QueueLine& l) {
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
  void add(const QueueLine& l) {
    const SaleLineAmounts a = amounts_of(l);
    revenue[revenue_group(l)] += a.net;
    if (!is_direct_kind(l.kind)) vat[vat_group(l)] += a.vat;
  }
};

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
};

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

InvoiceReturns invoice_returns(Procedure& p, const DocumentKey& invoice, bool in_docume, bool queued) {
  const auto& [type, number] = invoice;
  InvoiceReturns h;
  Statement rows = p.statement(P074317);
  for (int i = 0; i < 5; ++i) rows.set(2 * i + 1, type).set(2 * i + 2, number);
  p.for_each(rows, [&](Statement& r) {
    const long kind = r.i(1);
    const long long product = r.d(2).to_integer();
    if (kind == 1) {
      h.has_lines = true;
      h.left[product] += r.d(3);
      h.kept[r.i(12)] = {product, r.d(15), {r.d(16), Decimal(), r.d(17)}};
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
    }
    return Row::Next;
  });
  // The earlier notes' own roundings took nothing of a held invoice.
  if (queued && h.has_lines) {
    auto own = [&](const QueueLine& l) { return own_rounding(l, h.sold_lines); };
    for (const QueueLine& l : h.credited_lines)
      if (own(l)) {
        h.left[l.product.to_integer()] += l.quantity;
        h.credited -= credited_amount(l);
        --h.rounded;
      }
    h.credited_lines.erase(std::remove_if(h.credited_lines.begin(), h.credited_lines.end(), own),
                           h.credited_lines.end());
  }
  return h;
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
// before the lines kept it).
void follow_invoice(RunningBooks& books, InvoiceReturns& h, const InvoiceStanding& s, const DocumentKey& invoice,
                    AccountChain& chain) {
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
  std::sort(h.credited_lines.begin(), h.credited_lines.end(), [](const QueueLine& a, const QueueLine& b) {
    return std::tie(a.affected_type, a.affected_number, a.number) <
           std::tie(b.affected_type, b.affected_number, b.number);
  });
  Decimal kept, returned;
  for (const Decimal& k : books.kept) kept += k;
  for (const QueueLine& l : h.credited_lines)
    if (!books.alike_lines(l).empty()) returned += l.quantity;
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
    bool over = false;
    for (const QueueLine& part : books.take(l, over)) books.add(part);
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

// 14 with its reason for a credit note's line that returns a negative
// quantity, a product line of a negative amount or a direct line of a
// negative amount beyond a till's rounding, or for lines that together give
// back less than nothing beyond it: a note gives back, and what sells again
// would take off the customer's account what it can't take off the
// invoice's instalments.
long negative_line(const std::vector<QueueLine>& lines, std::string& reason) {
  Decimal total;
  for (const QueueLine& l : lines) {
    if (!credits_invoice(l)) continue;
    if (l.quantity < Decimal()) {
      reason = "linea " + std::to_string(l.number) + " devuelve en negativo (cantidad " + l.quantity.to_string() +
               ")";
      return k_error_cannot_credit;
    }
    if (credited_amount(l) < Decimal() && !rounding_sized(l)) {
      reason = "linea " + std::to_string(l.number) + " devuelve en negativo (importe " +
               credited_amount(l).round_cents().to_string() + ")";
      return k_error_cannot_credit;
    }
    total += credited_amount(l);
  }
  if (total < -k_rounding_only_total) {
    reason = "devuelve en negativo (importe " + total.round_cents().to_string() + ")";
    return k_error_cannot_credit;
  }
  return 0;
}

// What one credit note's lines credit on one of its invoices: all but the
// note's own roundings, which take nothing of it.
Credit credit_on(const std::vector<QueueLine>& lines, const DocumentKey& invoice, const RunningBooks& books) {
  Credit c;
  for (const QueueLine& l : lines) {
    if (!credits_invoice(l) || key_of(l.affected_type, l.affected_number) != invoice || books.own_rounding(l)) continue;
    c.quantities[l.product.to_integer()] += l.quantity;
    c.amount += credited_amount(l);
    if (!is_direct_kind(l.kind)) c.rates.insert(l.vat_rate);
    ++c.lines;
  }
  return c;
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
    InvoiceReturns h = invoice_returns(p, invoice, s.in_docume, s.queued);
    RunningBooks& books = before[invoice];
    books = RunningBooks();
    follow_invoice(books, h, s, invoice, chain);
    if (!s.queued) continue;  // never queued: nothing to hold the note to
    const Decimal total = s.rounding_only() ? h.sold.round_cents() : s.total;
    if (const long refusal = credit_left(credit_on(lines, invoice, books), h, invoice, total, reason); refusal != 0)
      return refusal;
  }
  return outcome;
}

// The first of the queue row's texts that is not well-formed UTF-8 (the
// database's encoding; SQLite keeps any bytes a till writes), by column
// name; "" when all are.
std::string malformed_text(const QueueRow& q) {
  const std::pair<const char*, const std::string*> texts[] = {
      {"ksescod", &q.session},      {"LogiWkSt", &q.station},   {"kvenafctip", &q.sale_type},
      {"kvenobs", &q.observation},  {"kvenCedula", &q.id_number}, {"kvenDir", &q.address},
      {"kvenFirmaT", &q.signature}, {"kvenSobre", &q.envelope}, {"KvenDigest", &q.digest},
      {"kvenAdenda", &q.addendum},  {"kvenXML", &q.xml}};
  for (const auto& [column, text] : texts)
    if (!qv_valid_utf8(*text)) return column;
  return "";
}

// Refuses the document for a text that is not well-formed: by the unit's
// refusal where the daemon's cycle confirms it (the reason names the
// column), else by the error number alone.
void refuse_malformed(const std::string& column, long& error) {
  qv_refuse_unit(k_error_invalid_text, confirmation_refusal_text(k_error_invalid_text) + " en " + column);
  error = k_error_invalid_text;
}

// Whether the column of `bind` holds `v` as it keeps it (at its decimals).
bool column_holds(const Decimal& v, const Bind& bind) {
  Decimal limit(1);
  for (int i = bind.decimals; i < bind.digits; ++i) limit *= Decimal(10);
  return kept_as(v, bind).abs() < limit;
}

// A line's value that its column can't hold, as a refusal's reason.
std::string past_its_column(const QueueLine& l, const char* what, const Decimal& value, const char* column) {
  return "linea " + std::to_string(l.number) + ", " + what + " " + value.to_string() + " no cabe en " + column;
}

// The first amount of a document's lines that its back-office column
// can't hold, as a refusal's reason ("" when every one fits): each
// processed line's quantity, price and amount (its DOCULI row's), then the
// document's net, VAT and total (its DOCUME row's), as the lines give them.
// Checked before anything is worked out on them or written.
std::string amount_past_its_column(const std::vector<QueueLine>& lines) {
  static const StatementDef line_row = document_line_insert("");
  const auto line_bind = [](int parm) { return line_row.params[parm - 1]; };
  Decimal net, vat;
  for (const QueueLine& l : lines) {
    if (!is_processed_kind(l.kind)) continue;
    const SaleLineAmounts a = amounts_of(l);
    const struct {
      const char* what;
      Decimal value;
      int parm;
      const char* column;
    } values[] = {{"cantidad", l.quantity, k_document_line.quantity, "DocuCantid"},
                  {"precio", l.price, k_document_line.price, "Precio"},
                  {"importe", a.net.round_cents(), k_document_line.net, "DocuNetoLi"}};
    for (const auto& v : values)
      if (!column_holds(v.value, line_bind(v.parm)))
        return past_its_column(l, v.what, v.value, v.column);
    // A line that moves stock keeps its quantity at three decimals (its
    // DOCULI row's LogCantida, the movement's and the depot's stock) and
    // its unit value at four (the movement's StkMPrec).
    if (is_product_kind(l.kind) && !l.quantity.is_zero()) {
      if (!column_holds(l.quantity, b_dec(11, 3))) return past_its_column(l, "cantidad", l.quantity, "LogCantida");
      const Decimal unit_value = a.net.round_cents() / l.quantity;
      if (!column_holds(unit_value, b_dec(13, 4)))
        return past_its_column(l, "valor unitario", unit_value.round_price(), "StkMPrec");
    }
    net += a.net.round_cents();
    vat += a.vat;
  }
  const struct {
    const char* what;
    Decimal value;
    int param;
    const char* column;
  } totals[] = {{"neto", net, 17, "DocuNeto"}, {"IVA", vat.round_cents(), 18, "DocuIva"},
                {"total", (net + vat).round_cents(), 21, "DocuTotal"}};
  for (const auto& t : totals)
    if (!column_holds(t.value, P074311.params[t.param]))
      return std::string("el ") + t.what + " " + t.value.to_string(2) + " no cabe en " + t.column;
  return "";
}

// Characters 9 to 11 of the session code, read as a number.
long cashier_of_session(const std::string& session) {
  if (session.size() < 9) return 0;
  return static_cast<long>(Decimal::from_text(session.substr(8, 3)).to_integer());
}

}  // namespace

std::string confirmation_refusal_text(long error) {
  switch (error) {
    case 1: return "sin sucursal";
    case 2: return "ticket pagado sin pagos en KPAGO";
    case 3: return "ya esta en DOCUME";
    case k_error_line_not_written: return "linea no escrita";
    case k_error_refused_value: return "valor mayor que su columna";
    case k_error_unknown_currency: return "moneda inexistente";
    case k_error_unknown_customer: return "cliente inexistente";
    case k_error_unknown_product: return "linea sin producto";
    case k_error_no_tax_rate: return "linea sin tasa de IVA";
    case k_error_entry_disagrees: return "asiento no concuerda con el comprobante";
    case k_error_invalid_text: return "texto no valido en UTF-8";
    case k_error_invoice_refused: return "su factura fue rechazada";
    case k_error_credits_too_much: return "excede lo que queda de su factura";
    case k_error_cannot_credit: return "su factura no lo puede tomar";
    default: return "";
  }
}

ConfirmationSteps set_confirmation_steps(ConfirmationSteps s) {
  ConfirmationSteps before = steps();
  steps() = std::move(s);
  return before;
}

ConfirmationCheckpoint set_confirmation_checkpoint(ConfirmationCheckpoint hook) {
  ConfirmationCheckpoint before = checkpoint_hook();
  checkpoint_hook() = std::move(hook);
  return before;
}

namespace {

// Commits the unit when its scope ends by any return; a fault on the way (an
// exception) leaves it uncommitted, for whoever catches it to roll back.
class CommitOnReturn {
 public:
  explicit CommitOnReturn(ConfirmationUnit& unit) : unit_(unit), faults_(std::uncaught_exceptions()) {}
  ~CommitOnReturn() noexcept(false) {
    if (std::uncaught_exceptions() == faults_) unit_.commit();
  }
  CommitOnReturn(const CommitOnReturn&) = delete;
  CommitOnReturn& operator=(const CommitOnReturn&) = delete;

 private:
  ConfirmationUnit& unit_;
  int faults_;
};

// One document's confirmation in its steps, with the working values they
// share: the checks that may refuse it, the posting of its lines, the
// document's own rows, and the queue row's end.
class DocumentConfirmation {
 public:
  DocumentConfirmation(Procedure& procedure, const std::string& type_in, long number, long& error_out,
                       ConfirmationUnit& the_unit)
      : p(procedure), unit(the_unit), doc_type_in(type_in), doc_type(fit_width(type_in, 7)), doc_number(number),
        error(error_out), tick(begins(doc_type, "TICK")), ticket(is_ticket(doc_type)),
        invoice(begins(doc_type, "FC")), credit_note(is_credit_note(doc_type)) {}

  // The queue row read and claimed and the document checked before anything
  // is written: false when it is not taken (not found, no longer pending,
  // refused).
  bool checks();
  // The lines of an invoice or credit note: their stock, due dates and
  // document lines; false when a line or a credited invoice refuses it (or
  // the note awaits its invoice).
  bool post_lines();
  // Its steps: the lines read, refused when one can't be written, the
  // credited invoices checked, the accounts of each line, each line
  // posted, the lines written.
  void read_lines(std::vector<QueueLine>& queue_lines, std::vector<StockKey>& stock_keys);
  bool lines_fit(const std::vector<QueueLine>& queue_lines);
  bool invoices_allow(const std::vector<QueueLine>& queue_lines, AccountChain& chain);
  bool account_lines(std::vector<QueueLine>& queue_lines, AccountChain& chain);
  void keep_returns(const std::vector<QueueLine>& queue_lines);
  ReturnedCost returned_cost(const RunningBooks& books, const QueueLine& part) const;
  void refuse(long number, const std::string& reason);
  void post_line(const QueueLine& l);
  void plan_lines();
  bool is_document() const;
  void write_lines();
  // The document's row with its pending amount, balance and entry, or the
  // note of a rounding.
  void write_document();
  // The ticket posting, the branch's stamp and the queue row marked.
  void finish();

  Procedure& p;
  ConfirmationUnit& unit;
  const std::string& doc_type_in;
  const std::string doc_type;
  const long doc_number;
  long& error;
  const bool tick, ticket, invoice, credit_note;

  std::string criterion = std::string(4, ' ');
  std::string comment = std::string(60, ' ');
  QueueRow q;
  long sector = 0, section = 0;
  long session_branch = 0, session_user = 0;
  DateTime session_start;
  Decimal paid_before, currency_step;
  Date doc_date;
  std::string sale_type;
  long sale_number = 0;
  long depot = 0, stamp_branch = 0;

  long line_count = 0;
  bool stock_moved = false;
  Decimal net_total, vat_total;
  std::string affected_type = std::string(7, ' ');
  long affected_number = 0;
  // What the lines plan, exact and as handed on at cents: each line plans
  // the cents that bring the running sum to its rounded value, so the
  // instalments add up to the planned lines' total to the cent.
  Decimal planned_exact, planned_cents;
  // The due dates each line plans or pays, in the lines' order (the planner
  // may set the affected document of a line of none); the last line's, or
  // -1 when it plans none.
  struct Plan {
    Decimal amount;
    long profile = 0;
    std::string instalment_class, affected_type;
    long affected_number = 0;
    Decimal down_payment;
  };
  std::vector<Plan> plans;
  long last_plan = -1;
  // A note's line takes back something of a booked invoice's line.
  bool takes_back_booked = false;
  // The invoices a credit note's lines credit, each settled after it, and
  // the running sums of what the notes credited on each, group by group
  // (see RunningBooks); a note's lines book and pay the cents that bring
  // them to where they stand after it. An invoice's own lines, and a
  // note's lines that credit no invoice, run on `own_books`.
  std::vector<DocumentKey> credited;
  std::map<DocumentKey, RunningBooks> credited_so_far;
  RunningBooks own_books;
  // What the document books, for its entry: its VAT per rate and VAT
  // account, where its lines and its customer line stand in their running
  // sums, by the running sums they follow (an invoice credited, or its
  // own), and the accounts of a note's lines its invoice booked.
  BookedRunning booked;
  std::map<const RunningBooks*, std::map<VatKey, RunningPart>> rate_parts;
  std::map<const RunningBooks*, RunningPart> customer_parts;
  // The entry's view of them, once every line is booked.
  void close_booked();
  // Why the document waits for an exchange rate ("" when it does not).
  std::string awaits_rate;
};

bool DocumentConfirmation::checks() {
  if (!qv_valid_utf8(doc_type_in)) {
    refuse_malformed("kventip", error);
    return false;
  }

  pgetcrit(criterion);
  error = 0;

  {
    Statement s = p.statement(P07433);
    s.set(1, doc_type).set(2, doc_number);
    if (!p.first_row(s, [&](Statement& row) {
          q = read_queue_row(row);
          section = row.i(27);
          sector = row.i(28);
          session_branch = row.i(29);
          session_start = row.dt(30);
          session_user = row.i(31);
          paid_before = row.d(32);
          currency_step = row.d(33);
        })) {
      return false;
    }
  }
  // The queue row is claimed before anything is checked or written: under
  // its lock, a row another daemon confirmed or refused meanwhile is no
  // longer pending and is left as it is, and the document's key in DOCUME
  // is looked for only now, so two daemons on one queue never post one
  // document twice nor refuse a confirmed one.
  if (q.status != 0) {
    return false;
  }
  if (!tick) {
    Statement dup = p.statement(P07432);
    dup.set(1, doc_type).set(2, doc_number);
    if (p.first_row(dup, [](Statement&) {})) {
      paudit(666, "No se procesó " + doc_type + qv_rjust(doc_number, 8) + " DUPLICADO");
      error = 3;
      return false;
    }
  }
  // The branch whose time stamp the confirmation writes at its end (the
  // sales depot's branch, else the session's) is the row it locks now.
  stamp_branch = session_branch;
  {
    Statement s = p.statement(P07438);
    s.set(1, q.branch);
    p.first_row(s, [&](Statement& row) {
      stamp_branch = row.i(1);
      depot = row.i(4);
    });
  }
  {
    Statement s = p.statement(P07436);
    s.set(1, stamp_branch);
    p.first_row(s, [](Statement&) {});
  }

  if (q.branch == 0) {
    error = 1;
    return false;
  }

  if (const std::string column = malformed_text(q); !column.empty()) {
    refuse_malformed(column, error);
    return false;
  }

  doc_date = session_start.is_min()
                            ? q.stamp.date
                            : qvymdtd5(session_start.date.year, session_start.date.month, session_start.date.day);
  if (session_user == 0) session_user = cashier_of_session(q.session);

  if (tick && q.paid_mn > Decimal()) {
    Statement s = p.statement(P07437);
    s.set(1, doc_type).set(2, doc_number);
    if (!p.first_row(s, [](Statement&) {})) {
      paudit(static_cast<int>(session_user), "El Demonio NO procesó " + doc_type + " " + qv_rjust(doc_number, 7) +
                                                 " " + qv_rjust(q.customer, 6) + " Sin KPAGO");
      error = 2;
      return false;
    }
  }

  if (invoice || credit_note) {
    // Books that would disagree with the document are not written at all.
    std::string reason;
    if (long refusal = books_refusal(p, doc_type, doc_number, reason); refusal != 0) {
      if (!reason.empty()) qv_refuse_unit(refusal, reason);
      error = refusal;
      return false;
    }
    // No amount is converted at a rate that is not there: every line goes
    // into national currency and dollars, so a document waits queued while
    // its currency or the dollar has no rate for its date, said (naming the
    // currency that lacks it) once a day in the audit (the unit commits
    // only that record).
    if (const long lacking = currency_without_rate(q.currency, doc_date); lacking != 0) {
      awaits_rate = "sin cotización de la moneda " + std::to_string(lacking) + " para el " + qvdtoc(doc_date, 4);
      const std::string said =
          fit_width(qv_rtrim(doc_type) + " " + std::to_string(doc_number) + " " + awaits_rate + ": queda pendiente", 80);
      Statement seen = p.statement(P074319);
      seen.set(1, clock().now().date).set(2, said);
      if (!p.first_row(seen, [](Statement&) {})) paudit(static_cast<int>(session_user), said);
      // The daemon's cycle says it with the document's wait.
      if (FaultScope::current() != FaultScope::Document) qv_msgw(said);
      error = k_awaits_rate;
      return false;
    }
  }
  sale_type = ticket ? doc_type : q.sale_type;
  sale_number = ticket ? doc_number : q.sale_number;
  return true;
}

bool DocumentConfirmation::post_lines() {
  qv_msgw("Qor Confirmando Comprobante  " + doc_type + " " + qv_rjust(doc_number, 7));
  std::vector<QueueLine> queue_lines;
  std::vector<StockKey> stock_keys;
  read_lines(queue_lines, stock_keys);
  if (!lines_fit(queue_lines)) return false;
  AccountChain chain(doc_type, q.currency, q.customer, doc_date);
  if (credit_note && !invoices_allow(queue_lines, chain)) return false;
  if (!account_lines(queue_lines, chain)) return false;
  if (credit_note) keep_returns(queue_lines);
  // What the document books of its own (every line of an invoice, a note's
  // lines that credit no invoice).
  {
    std::vector<QueueLine> own;
    for (const QueueLine& l : queue_lines)
      if (!(credit_note && credits_invoice(l))) own.push_back(l);
    own_books.whole = books_of(own);
    own_books.own = true;
  }
  // The lines' stock postings, instalments and document lines are
  // written together as the lines end.
  unit.lock_stock(stock_keys);
  for (const QueueLine& l : queue_lines)
    if (is_processed_kind(l.kind)) post_line(l);
  plan_lines();
  write_lines();
  return true;
}

// The lines are read first: the stock fold locks the rows their postings
// move before the first of them.
void DocumentConfirmation::read_lines(std::vector<QueueLine>& queue_lines, std::vector<StockKey>& stock_keys) {
  Statement lines = p.statement(P07439);
  lines.set(1, doc_type).set(2, doc_number);
  p.for_each(lines, [&](Statement& l) {
    const QueueLine& line = queue_lines.emplace_back(read_queue_line(l));
    if (is_product_kind(line.kind) && !line.quantity.is_zero())
      stock_keys.push_back({static_cast<long>(line.product.to_integer()), depot});
    return Row::Next;
  });
}

// A line's text that is not well-formed, or an amount no column can hold,
// refuses the document where it enters, as the database would refuse it
// written.
bool DocumentConfirmation::lines_fit(const std::vector<QueueLine>& queue_lines) {
  for (const QueueLine& l : queue_lines)
    if (!qv_valid_utf8(l.kind) || !qv_valid_utf8(l.affected_type)) {
      refuse_malformed(qv_valid_utf8(l.kind) ? "kvenasotip" : "kvenflag", error);
      return false;
    }
  if (const std::string wide = amount_past_its_column(queue_lines); !wide.empty()) {
    qv_refuse_unit(k_error_refused_value, wide);
    error = k_error_refused_value;
    return false;
  }
  return true;
}

// Nothing of a credit note is written before its invoices allow it: false
// when it awaits one (thrown in the daemon's cycle) or one refuses it.
bool DocumentConfirmation::invoices_allow(const std::vector<QueueLine>& queue_lines, AccountChain& chain) {
  credited = credited_invoices(queue_lines);
  std::string reason;
  std::pair<std::string, long> awaited;
  const long check = check_credited_invoices(p, queue_lines, q.currency, reason, awaited, credited_so_far, chain);
  if (check == k_awaits_invoice) {
    if (FaultScope::current() == FaultScope::Document) throw AwaitsDocument(awaited.first, awaited.second, reason);
    error = k_awaits_invoice;
    return false;
  }
  if (check != 0) {
    refuse(check, reason);
    return false;
  }
  return true;
}

// The accounts of the lines, in their order, as the entry posts them: a
// note's line that returns an invoice's lines on those lines' accounts, in
// a part for each (each its own document line), the lines after it going on
// from there. False when a note's line returns more than its invoice's
// alike lines have left (13).
bool DocumentConfirmation::account_lines(std::vector<QueueLine>& queue_lines, AccountChain& chain) {
  chain.carry(Decimal());
  std::vector<QueueLine> lines;
  long doc_line = 0;
  for (QueueLine& l : queue_lines) {
    if (!is_processed_kind(l.kind)) {
      lines.push_back(l);
      continue;
    }
    chain.next(l);
    if (!(credit_note && credits_invoice(l))) {
      ++doc_line;
      lines.push_back(l);
      continue;
    }
    RunningBooks& books = credited_so_far[key_of(l.affected_type, l.affected_number)];
    bool too_much = false;
    const std::vector<QueueLine> parts = books.take(l, too_much);
    if (too_much && books.holds) {
      refuse(k_error_credits_too_much, "excede lo que queda de " + shown_document(l.affected_type, l.affected_number) +
                                           " (producto " + l.product.to_string() + ")");
      return false;
    }
    for (const QueueLine& part : parts) {
      ++doc_line;
      if (part.own_rounding) booked.roundings.insert(doc_line);
      if (part.returns >= 0) booked.accounts[doc_line] = part.sales_account;
      if (part.returns >= 0 && books.booked) {
        booked.costs[doc_line] = returned_cost(books, part);
        takes_back_booked = takes_back_booked || !credited_amount(part).is_zero();
      }
      lines.push_back(part);
    }
    if (parts.back().returns >= 0) chain.carry(parts.back().sales_account);
  }
  queue_lines = std::move(lines);
  return true;
}

// What a note's part of a booked invoice's line takes back of the cost its
// entry booked on that line: what the line sold and what its notes took
// back before, with the line's own unit costs when its entry valued it by
// them (any criterion but first in first out, on costs the line keeps).
ReturnedCost DocumentConfirmation::returned_cost(const RunningBooks& books, const QueueLine& part) const {
  ReturnedCost c{.sold = part.sold_quantity, .before = part.returned_before, .unit = std::nullopt};
  const size_t at = static_cast<size_t>(part.returns);
  if (books.kept_rows && at < books.kept_costs.size() && criterion.substr(0, 4) != "FIFO" &&
      books.kept_costs[at].mn > Decimal())
    c.unit = books.kept_costs[at];
  return c;
}

// What each invoice line's notes returned, kept on the line (where its rows
// line up with its queued lines), one write per invoice line returned.
void DocumentConfirmation::keep_returns(const std::vector<QueueLine>& queue_lines) {
  std::map<std::pair<DocumentKey, long>, Decimal> returned;
  for (const QueueLine& l : queue_lines)
    if (credit_note && credits_invoice(l) && l.returns >= 0)
      returned[{key_of(l.affected_type, l.affected_number), l.returns}] += l.quantity;
  for (const auto& [at, quantity] : returned) {
    const auto& [invoice, line] = at;
    if (!credited_so_far[invoice].kept_rows) continue;
    p.statement(P074320).set(1, quantity).set(2, invoice.first).set(3, invoice.second).set(4, line + 1).execute();
  }
}

// A refusal of the document by its lines: thrown in the daemon's cycle.
void DocumentConfirmation::refuse(long number, const std::string& reason) {
  qv_refuse_unit(number, reason);
  error = number;
}

// One line: what it books at cents, its stock posting, its document line
// and what it plans or pays on the due dates.
void DocumentConfirmation::post_line(const QueueLine& l) {
  const std::string& kind = l.kind;
  const bool direct = is_direct_kind(kind);

  const Decimal quantity = l.quantity, price = l.price;
  const Decimal product = l.product;
  const long profile = l.profile;
  // The line's net and VAT at cents, as its document books them.
  RunningBooks& books = credit_note && credits_invoice(l) && !l.own_rounding
                            ? credited_so_far[key_of(l.affected_type, l.affected_number)]
                            : own_books;
  const Decimal customer_before = books.total_at;
  const LineBooked line_booked = books.next(l);
  const Decimal net = line_booked.net, vat = line_booked.vat;
  if (!customer_parts.count(&books)) customer_parts[&books] = {customer_before, Decimal()};
  customer_parts[&books].amount += net + vat;
  if (!direct) {
    auto& rate_part = rate_parts[&books];
    const VatKey key = vat_key(vat_group(l));
    if (!rate_part.count(key)) rate_part[key] = {line_booked.vat_before, Decimal()};
    rate_part[key].amount += vat;
  }
  const std::string priority = fit_width(l.priority, 1);

  std::string payment_class = " ";
  pgetclase(profile, payment_class);
  const long doc_line = ++line_count;
  booked.lines[doc_line] = {line_booked.net_before, net};
  std::string instalment_class = priority + " " + fit_width(payment_class, 1);

  Decimal amount;
  Decimal down_payment;
  if (direct) {
    amount = net;
    unit.add_direct_line([&](BulkRows& ins) {
      document_line_values(
          ins, {.type = doc_type, .number = doc_number, .line = doc_line, .product = product, .depot = depot,
                .quantity = quantity, .net = amount, .price = price, .order = profile, .doctor = l.doctor,
                .waiter = l.waiter, .table = l.table, .date = doc_date, .seller = l.usual, .list = l.list,
                .indicator = price > Decimal() ? 6L : 7L, .criterion = criterion});
    });
    net_total += amount;
    if (credit_note) {
      affected_type = l.affected_type;
      affected_number = l.affected_number;
    } else {
      affected_type = std::string(7, ' ');
      affected_number = 0;
    }
  } else {
    if (!quantity.is_zero()) {
      Decimal cost_mn, cost_mo, cost_us;
      pstock2015(doc_line, "VEN", criterion, static_cast<long>(product.to_integer()), net / quantity,
                 q.currency, doc_date, depot, credit_note ? quantity : -quantity, 0, doc_type, doc_number,
                 q.customer, cost_mn, cost_mo, cost_us, unit.stock());
      stock_moved = true;
    }
    unit.add_line(doc_type, doc_number,
                  {.product = product, .quantity = quantity, .price = price, .bonus = l.bonus,
                   .discount = l.discount, .surcharge = l.surcharge, .vat_rate = l.vat_rate,
                   .paid_at_till = l.paid_at_till, .term = profile, .usual = l.usual, .list = l.list,
                   .table = l.table, .waiter = l.waiter, .doctor = l.doctor, .net = net},
                  l.number, doc_line, depot, doc_date, error);
    net_total += net;
    vat_total += vat;
    if (credit_note) {
      affected_type = l.affected_type;
      affected_number = l.affected_number;
      comment = fit_width("Anulación de Venta " + affected_type + qv_rjust(affected_number, 8) + " (" +
                              fit_width(sale_type, 7) + qv_rjust(sale_number, 8) + ")",
                          60);
    } else {
      affected_type = std::string(7, ' ');
      affected_number = 0;
    }
    amount = net + vat;
    down_payment = l.paid_at_till.abs();
  }
  // What the line pays or plans: what it books, at cents.
  last_plan = -1;
  if (!plans_due_dates(kind)) return;
  last_plan = static_cast<long>(plans.size());
  plans.push_back({next_cents(planned_exact, planned_cents, amount), profile, instalment_class, affected_type,
                   affected_number, down_payment});
}

// The lines' due dates, planned (or, for a credit note, paid on its
// invoices) in their order once every line is booked. A note's negative
// share on a booked invoice (a till's rounding it takes back, or its own) is
// no payment, since no instalment is paid less than nothing: a note that is
// a document plans it back on the invoice's instalment of that line, at the
// invoice's date, so what the invoice owes follows what the note books; a
// note of rounding only, which books nothing, plans nothing of it.
void DocumentConfirmation::plan_lines() {
  const bool document = is_document();
  for (Plan& plan : plans) {
    if (credit_note && plan.amount < Decimal() && begins(plan.affected_type, "FC")) {
      const auto books = credited_so_far.find(key_of(plan.affected_type, plan.affected_number));
      if (books != credited_so_far.end() && books->second.booked) {
        if (!document) continue;
        std::string type = plan.affected_type;
        long number = plan.affected_number;
        Decimal back = -plan.amount;
        pkplanif(type, number, back, plan.profile, plan.instalment_class, books->second.date, type, number, Decimal(),
                 Decimal(), q.customer, unit.instalments());
        continue;
      }
    }
    pkplanif(doc_type, doc_number, plan.amount, plan.profile, plan.instalment_class, doc_date, plan.affected_type,
             plan.affected_number, plan.down_payment, Decimal(), q.customer, unit.instalments());
  }
  // The affected document the last line leaves, as the planner left it.
  if (last_plan >= 0) {
    affected_type = plans[static_cast<size_t>(last_plan)].affected_type;
    affected_number = plans[static_cast<size_t>(last_plan)].affected_number;
  }
}

// Whether the lines make a document, or only a rounding: more than 0.10 (a
// note's either way), stock moved, or a note of less than nothing that takes
// back a booked line of its invoice (which its books must give back).
bool DocumentConfirmation::is_document() const {
  const Decimal total = net_total + vat_total;
  if ((credit_note ? total.abs() : total) > k_rounding_only_total || stock_moved) return true;
  return credit_note && total < Decimal() && takes_back_booked;
}

// The lines and their instalments are written before the document's rows
// read them; the stock and the entry go in with the rest at the unit's
// commit.
void DocumentConfirmation::write_lines() {
  if (!unit.write_lines()) error = k_error_line_not_written;
  if (error == k_error_line_not_written) {
    // Not a refusal: the document is confirmed with the line that was
    // there already, and the line writer's error goes back to the caller.
    const std::string said =
        "Linea ya escrita en DOCULI: " + doc_type + " " + qv_rjust(doc_number, 7) + " se confirma igual";
    qv_msgw(said);
    paudit(static_cast<int>(session_user), said);
  }
}

void DocumentConfirmation::close_booked() {
  std::map<VatKey, RateTax> taxes;
  for (const auto& [books, rates] : rate_parts)
    for (const auto& [key, part] : rates) {
      RateTax& t = taxes[key];
      t.rate = key.first;
      t.account = key.second;
      t.tax += part.amount;
      t.parts.push_back(part);
    }
  for (const auto& [rate, tax] : taxes) booked.taxes.push_back(tax);
  for (const auto& [books, part] : customer_parts) booked.customer.push_back(part);
}

void DocumentConfirmation::write_document() {
  if (line_count > 0) {
    const Decimal total = net_total + vat_total;
    // Every invoice the note credits owes what its instalments still owe,
    // settled before or not; a note of rounding only pays on them too.
    for (const auto& [type, number] : credited) pajust2(type, number, PendingOf::OpenAndSettled);
    if (is_document()) {
      if (comment.find_first_not_of(' ') == std::string::npos) comment = q.observation;
      Decimal pending;
      long status = 0;
      if (credit_note && begins(affected_type, "FC")) {
        checkpoint("pending");
        Decimal paid;
        pgetpagad(doc_type, doc_number, paid);
        pending = (total - paid).round_tenths();
        status = pending.is_zero() ? 2 : 0;
      } else {
        pending = total;
        affected_type = q.sale_type;
        affected_number = q.sale_number;
        if (invoice) {
          // What its instalments still owe, as a recomputation would find
          // it: the rows its lines planned, less what was paid on them
          // before (by a credit note whose invoice was not queued yet),
          // those payments fitted to its instalments.
          if (paid_before > Decimal()) pkfitpaid(doc_type, doc_number, unit.instalments());
          pending = round_to_currency_step(planned_cents - paid_before, currency_step);
          status = status_of_pending(pending);
        }
      }
      if (credit_note && steps().devoreal) {
        // The return step finds the note's stock back in.
        if (StockFold* stock = unit.stock()) stock->write();
        steps().devoreal(affected_type, affected_number, doc_type, doc_number);
      }

      Statement ins = p.statement(P074311);
      ins.set(1, doc_type).set(2, doc_number).set(3, doc_date).set(4, affected_type).set(5, affected_number);
      ins.set(6, doc_date).set(7, q.currency).set(8, q.customer).set(9, status).set(10, comment);
      ins.set(11, q.address).set(12, q.rate).set(13, q.branch).set(14, depot).set(15, line_count);
      ins.set(16, 0).set(17, 0).set(18, net_total).set(19, vat_total).set(20, net_total).set(21, pending);
      ins.set(22, total).set(23, 0).set(24, session_user).set(25, q.sub_customer <= 999 ? q.sub_customer : 0L);
      ins.set(26, sector).set(27, section).set(28, q.id_number).set(29, q.fiscal_status).set(30, q.signature);
      ins.set(31, q.signature_date).set(32, q.response_id).set(33, q.envelope).set(34, q.provider);
      ins.set(35, q.digest).set(36, q.addendum).set(37, q.xml);
      // A duplicate is noted; the steps below work on the row already there.
      const bool inserted = p.insert(ins) != k_qv_duplicate;

      paudit(static_cast<int>(session_user),
             "Confirma: " + doc_type + " " + qv_rjust(doc_number, 7) + " " + qv_rjust(q.customer, 6));
      checkpoint("audit");
      if (invoice) psaldos(doc_type, doc_number);
      // The entry of the document as written here and held, when its rows
      // are these; else of the rows there, read by key.
      const std::vector<SalesLine>* lines = unit.kept_lines();
      close_booked();
      if (inserted && lines) {
        pasiven2({.type = doc_type, .number = doc_number, .customer = q.customer, .section = section,
                  .sector = sector, .currency = q.currency, .posted_entry = 0, .branch = q.branch,
                  .issued = doc_date, .dto1 = Decimal(), .dto2 = Decimal(), .affected_date = doc_date,
                  .folder_type = fit_width(" ", 4), .folder_number = 0, .tax = kept_as(vat_total, P074311.params[18]),
                  .total = kept_as(total, P074311.params[21]), .dua = fit_width(" ", 10), .tax_code = 0,
                  .status = status, .lines = *lines, .booked = booked},
                 unit.postings(), unit.stock());
      } else {
        pasiven2(doc_type, doc_number, unit.postings(), unit.stock(), inserted ? booked : BookedRunning());
      }
      checkpoint("entry");
    } else {
      p.statement(P074312).set(1, doc_type).set(2, doc_number).execute();
      paudit(static_cast<int>(session_user), "Solo Redondeo: " + doc_type + " " + qv_rjust(doc_number, 7));
      checkpoint("audit");
    }
  }
}

void DocumentConfirmation::finish() {
  if (ticket && steps().ticket) steps().ticket(doc_type, doc_number, doc_date);
  qv_msgw(" ");
  p.statement(P074313).set(1, clock().now()).set(2, stamp_branch).execute();
  p.statement(P074314).set(1, 2).set(2, doc_type).set(3, doc_number).execute();
  checkpoint("commit");
}

// The document in one unit of work: the steps' own commits are held and made
// once as it ends, by whichever return, so a stop anywhere before leaves
// nothing of it and the next pass confirms it from the start. True when it
// was confirmed (and its queue row marked).
bool confirm_in_one_unit(DocumentConfirmation& c) {
  const CommitOnReturn commit(c.unit);
  if (!c.checks()) return false;
  if ((c.invoice || c.credit_note) && !c.post_lines()) return false;
  c.write_document();
  c.finish();
  return true;
}

}  // namespace

void pdaem2015(const std::string& doc_type_in, long doc_number, long& error, UnitWrites writes) {
  // The unit of work commits on every return from its steps; the exit
  // commits only what the freight forwarding did after it.
  Procedure p("PDAEM2015", {.commits = false});
  std::string addendum;
  bool invoice = false;
  std::string awaits_rate;
  {
    ConfirmationUnit unit(writes);
    DocumentConfirmation c(p, doc_type_in, doc_number, error, unit);
    invoice = c.invoice;
    const bool confirmed = confirm_in_one_unit(c);
    awaits_rate = c.awaits_rate;
    if (!confirmed && awaits_rate.empty()) return;
    addendum = c.q.addendum;
  }
  // Its audit record committed with the unit, the document is left queued:
  // the daemon's cycle defers it to a later pass.
  if (!awaits_rate.empty()) {
    if (FaultScope::current() == FaultScope::Document) throw AwaitsDocument("", 0, awaits_rate);
    return;
  }
  checkpoint("done");
  if (invoice && addendum.rfind("FLETE:", 0) == 0 && steps().freight) {
    steps().freight(fit_width(doc_type_in, 7), doc_number);
    p.commit();
  }
}

}  // namespace brevant
