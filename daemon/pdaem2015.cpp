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
#include "daemon/note_returns.h"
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

using namespace note_returns;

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

// The cents that bring `exact` + `amount` to its rounded value.
Decimal next_cents(Decimal& exact, Decimal& cents, const Decimal& amount) {
  exact += amount;
  const Decimal step = exact.round_cents() - cents;
  cents += step;
  return step;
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
  // What a note's own roundings add up to, unrounded, and one line of them
  // past a rounding.
  Decimal own_roundings, own_line_past;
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
  // What the till gave back of a credit note's lines that credit a
  // document: the note's to keep pending, paid on no instalment; and what
  // its negative shares planned back on its invoices' instalments instead
  // of paying them.
  Decimal given_back, planned_back_total;
  // A note's line returns a booked invoice's line.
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
      awaits_rate = rate_wait_text(lacking, doc_date);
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
  // A note of rounding only marks nothing returned.
  if (credit_note && is_document()) keep_returns(queue_lines);
  write_lines();
  // Its own roundings, as its invoice's later notes read them.
  if (credit_note && is_document())
    for (long doc_line : booked.roundings) keep_own_rounding(p, {doc_type, doc_number}, doc_line);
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
      if (part.own_rounding) {
        booked.roundings.insert(doc_line);
        own_roundings += credited_amount(part);
        if (credited_amount(part).abs() > k_rounding_only_total) own_line_past = credited_amount(part);
      }
      if (part.returns >= 0) booked.accounts[doc_line] = part.sales_account;
      if (part.returns >= 0 && books.booked) {
        booked.costs[doc_line] = returned_cost(books, part);
        takes_back_booked = true;
      }
      lines.push_back(part);
    }
    if (parts.back().returns >= 0) chain.carry(parts.back().sales_account);
  }
  // A note's own roundings together are the till's one rounding of it: past
  // 0.10 either way they are no rounding, and nothing of the invoice to
  // return either.
  // One line of them past it is no rounding whatever the others.
  const Decimal past = own_roundings.abs() > k_rounding_only_total ? own_roundings : own_line_past;
  if (!past.is_zero()) {
    refuse(k_error_credits_too_much, "sus redondeos exceden " + k_rounding_only_total.to_string(2) + " (importe " +
                                         past.round_cents().to_string() + ")");
    return false;
  }
  queue_lines = std::move(lines);
  return true;
}

// What a note's part of a booked invoice's line takes back of the cost its
// entry booked on that line: what the line sold and what its notes took
// back before, and what its entry booked for all it sold, at the cent, in
// every column (booked_sale_cost), whatever was bought since and whichever
// daemon or program booked it. A line whose entry left no trace of it is
// valued as the old entry valued it: at the unit costs it keeps, times the
// quantity (a first-in-first-out line whose LogCosMN holds another cost, the
// stock posting's average or 0, at its Precio2).
ReturnedCost DocumentConfirmation::returned_cost(const RunningBooks& books, const QueueLine& part) const {
  ReturnedCost c{.sold = part.sold_quantity, .before = part.returned_before, .unit = std::nullopt, .booked = std::nullopt};
  const size_t at = static_cast<size_t>(part.returns);
  if (!books.kept_rows || at >= books.kept_costs.size()) return c;
  const KeptRow& row = books.kept_costs[at];
  c.unit = row.costs;
  if (part.sold_quantity <= Decimal()) return c;
  c.booked = booked_sale_cost(part.affected_type, part.affected_number, static_cast<long>(at) + 1);
  if (!c.booked && qv_rtrim(row.criterion) == "FIFO" && row.precio2 > Decimal() &&
      row.precio2.round_price() != row.costs.mn)
    c.unit->mn = row.precio2;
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
    keep_returned(p, invoice, line + 1, quantity);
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
// share on a booked invoice (a discount or a till's rounding it takes back,
// or its own rounding) is no payment, since no instalment is paid less than
// nothing: it is planned back on the invoice's instalment of that line, at
// the invoice's date, before the note's payments (the invoice's pending
// amount recomputed with it, which bounds what a note may pay), so what the
// invoice owes follows what the note books. A note of rounding only books
// nothing and pays nothing.
void DocumentConfirmation::plan_lines() {
  if (credit_note && !is_document()) return;
  auto planned_back = [&](const Plan& plan) -> const RunningBooks* {
    if (!credit_note || plan.amount >= Decimal() || !begins(plan.affected_type, "FC")) return nullptr;
    const auto books = credited_so_far.find(key_of(plan.affected_type, plan.affected_number));
    return books != credited_so_far.end() && books->second.booked ? &books->second : nullptr;
  };
  std::set<DocumentKey> backed;
  for (Plan& plan : plans) {
    const RunningBooks* books = planned_back(plan);
    if (!books) continue;
    std::string type = plan.affected_type;
    long number = plan.affected_number;
    Decimal back = -plan.amount;
    planned_back_total += back;
    pkplanif(type, number, back, plan.profile, plan.instalment_class, books->date, type, number, Decimal(), Decimal(),
             q.customer, unit.instalments());
    backed.insert(key_of(type, number));
  }
  // What the invoices owe with what was planned back, for the payments;
  // what earlier notes paid where no instalment owed it then is fitted to
  // the instalments planned back, so none is paid past its amount.
  if (!backed.empty() && unit.instalments()) unit.instalments()->write();
  for (const auto& [type, number] : backed) pkfitpaid(type, number, unit.instalments());
  for (const auto& [type, number] : backed) pajust2(type, number, PendingOf::OpenAndSettled);
  for (Plan& plan : plans) {
    if (planned_back(plan)) continue;
    // What the till gave back of a note's line the note keeps pending to
    // the cent, never more than the line: the planner pays only the rest.
    if (credit_note && plan.affected_number != 0 && plan.amount > Decimal())
      given_back += std::min(plan.down_payment, plan.amount);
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
// note's either way), stock moved, or a note that returns a booked line of
// its invoice, however small (its books give it back, and it pays that).
bool DocumentConfirmation::is_document() const {
  const Decimal total = net_total + vat_total;
  if ((credit_note ? total.abs() : total) > k_rounding_only_total || stock_moved) return true;
  return credit_note && takes_back_booked;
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
        // What the lines did not pay to the tenth, as ever (what a negative
        // share planned back took off the invoice counts as paid); what the
        // till gave back to the cent, for the refund to settle.
        pending = (total - paid + planned_back_total - given_back).round_tenths() + given_back;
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
