// pidoculi: the line writer of the confirmation. Writes the document line of
// one queued product line with the till's prices and percentages and the
// product's unit costs after its stock posting, which the accounting entry
// values the cost of the sale with.
#include "costing/costing.h"
#include "runtime/data/bulk_insert.h"
#include "daemon/confirmation.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
// A product missing from PRODUC still gives its line, with costs 0.
const StatementDef k_line = {
    "PIDOCULI2",
    "SELECT FIRST 1 T1.Cod_prod, T1.kvencantid, T1.kvenprecio, T1.kvenbonili, T1.kvendtolin, T1.kvenreclin, "
    "T1.kPor_iva, T1.kvenplazo, T1.kvenusuali, T1.kvenlista, T1.MesaCod, T1.MozoCod, T1.MediCod, "
    "T1.klinPagoHo, T2.Cosmn_prod, T2.Cosme_prod, T2.Cosdo_prod FROM KVENTA1 T1 "
    "LEFT OUTER JOIN PRODUC T2 ON T1.Cod_prod = T2.Cod_prod "
    "WHERE T1.kventip = ? AND T1.kvennro = ? AND T1.kvennrolin = ?",
    {b_dec(15, 0), b_dec(14, 4), b_dec(12, 2), b_dec(7, 3), b_dec(6, 2), b_dec(6, 2), b_dec(5, 2), b_long(9),
     b_short(4), b_long(9), b_int(6), b_int(6), b_int(6), b_dec(12, 2), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4)},
    {b_char(7), b_long(7), b_short(4)}};

// Both writers use this one statement, pidoculi a row at a time and DocumentLines in bulk, so
// their rows have the same columns and fixed values.
const StatementDef k_insert = document_line_insert("PIDOCULI3");

// The product's unit costs as the stock posting left them; 0 for a missing
// product.
const StatementDef k_costs = {"PIDOCULI4",
                              "SELECT FIRST 1 Cosmn_prod, Cosme_prod, Cosdo_prod FROM PRODUC WHERE Cod_prod = ?",
                              {b_dec(13, 4), b_dec(13, 4), b_dec(13, 4)},
                              {b_dec(15, 0)}};

// The line could not be written: its queue line is gone or the document
// already has that line.
constexpr long k_line_not_written = k_error_line_not_written;

struct Costs {
  Decimal mn, mo, us;
};

// The DOCULI row of a queued line.
DocumentLineRow line_row(const std::string& doc_type, long doc_number, const QueuedLine& l, long doc_line,
                         long depot, const Date& doc_date, const Costs& costs) {
  // Four blanks match the b_char(4) parameter that LogCriteri is bound with.
  std::string criterion(4, ' ');
  pgetcrit(criterion);
  // This net is a fallback: it is worked out each time, but a net already set on the queued line
  // wins in value_or below.
  const Decimal net = sale_line_amounts(SaleLineKind::Product, l.price, l.quantity, l.bonus, l.discount,
                                        l.surcharge, l.vat_rate)
                          .net;
  // The line's term is stored twice, as DocuORDEN and as DLinPlazo. The gross is price times
  // quantity before bonus, discount and surcharge: 3 units at 10.50 give 31.50.
  return {.type = doc_type, .number = doc_number, .line = doc_line, .product = l.product, .depot = depot,
          .quantity = l.quantity, .net = l.net.value_or(net), .rate = l.vat_rate, .price = l.price, .order = l.term,
          .doctor = l.doctor, .waiter = l.waiter, .table = l.table, .date = doc_date, .seller = l.usual,
          .list = l.list, .indicator = 0, .criterion = criterion, .bonus = l.bonus, .discount = l.discount,
          .gross = l.price * l.quantity, .plazo = l.term, .surcharge = l.surcharge, .cost_mn = costs.mn,
          .cost_mo = costs.mo, .cost_us = costs.us, .paid = l.paid_at_till};
}

// One body serves Statement and BulkRows, so the two writers cannot drift apart. The numbers count
// the question marks of document_line_insert, not its columns: LogCriteri is parameter 19,
// DocuCantBl after it is a literal 0, so DocuBoniLi, the 21st column, is parameter 20. A parameter
// added in the middle shifts the later ones here, in the type list and in the positions kept_line
// is given.
template <class Insert>
void set_line(Insert& ins, const DocumentLineRow& r) {
  ins.set(1, r.type).set(2, r.number).set(3, r.line).set(4, r.product).set(5, r.depot).set(6, r.quantity);
  ins.set(7, r.net).set(8, r.rate).set(9, r.price).set(10, r.order).set(11, r.doctor).set(12, r.waiter);
  // The quantity is bound a second time here, for LogCantida with three decimals; parameter 6,
  // DocuCantid, takes four.
  ins.set(13, r.table).set(14, r.date).set(15, r.seller).set(16, r.list).set(17, r.indicator).set(18, r.quantity);
  ins.set(19, r.criterion).set(20, r.bonus).set(21, r.discount).set(22, r.gross).set(23, r.plazo);
  ins.set(24, r.surcharge).set(25, r.cost_mn).set(26, r.cost_mo).set(27, r.cost_us).set(28, r.paid);
}

}  // namespace

// Run it after the line's stock posting, since the costs are read from PRODUC as they stand now.
// `error` is set on failure and never cleared, so the caller must pass it in as 0 to tell the
// outcome. Nothing is committed here.
void pidoculi(const std::string& doc_type, long doc_number, long till_line, long doc_line, long depot,
              const Date& doc_date, long& error, const std::optional<Decimal>& net,
              const std::optional<Decimal>& quantity, const std::optional<Decimal>& paid) {
  Procedure p("PIDOCULI", {.commits = false});
  Statement line = p.statement(k_line);
  line.set(1, doc_type).set(2, doc_number).set(3, till_line);
  bool found = p.first_row(line, [&](Statement& l) {
    // A quantity or paid amount passed in replaces the queue's value, and the gross follows it:
    // with 5 queued at 10.00 and 3 passed, the line stores 3 and a gross of 30.00. An absent net
    // stays absent, which makes line_row use the computed one.
    const QueuedLine queued{.product = l.d(1), .quantity = quantity.value_or(l.d(2)), .price = l.d(3),
                            .bonus = l.d(4), .discount = l.d(5), .surcharge = l.d(6), .vat_rate = l.d(7),
                            .paid_at_till = paid.value_or(l.d(14)),
                            .term = l.i(8), .usual = l.i(9), .list = l.i(10), .table = l.i(11), .waiter = l.i(12),
                            .doctor = l.i(13), .net = net};
    // The costs as the line's stock posting wrote them.
    const Costs costs{l.d(15), l.d(16), l.d(17)};
    Statement ins = p.statement(k_insert);
    document_line_values(ins, line_row(doc_type, doc_number, queued, doc_line, depot, doc_date, costs));
    if (p.insert(ins) == k_qv_duplicate) error = k_line_not_written;
  });
  // Without a queue row the callback never ran and nothing was inserted; the caller sees the same
  // code as for a duplicate line.
  if (!found) error = k_line_not_written;
}

// The 38 columns take 28 parameters; the other ten are literals, a blank PrPrFlag and zeros.
// Column list, VALUES and type list must stay in step with each other and with set_line.
StatementDef document_line_insert(const char* id) {
  return {id,
          "INSERT INTO DOCULI (DocuTip, DocuNro, DocuNroLin, Cod_prod, Cod_deposi, DocuCantid, DocuNetoLi, Por_iva, "
          "Precio, DocuORDEN, MediCod, MozoCod, MesaCod, LogFecha, DLinVend, DLinList, DLinIndFac, LogCantida, "
          "LogCriteri, DocuCantBl, DocuBoniLi, DocuDescLi, DocuBrutoL, PrPrFlag, DLinPlazo, DLinCapita, DLinRecarg, "
          "DLinFami, DLinPacien, DLinMinuta, DocuCantFa, Precio2, LogCosMN, LogCosMO, LogCosUS, DLinDevoPr, "
          "DLinDevoRe, DLinPagoHo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ' ', "
          "?, 0, ?, 0, 0, 0, 0, 0, ?, ?, ?, 0, 0, ?)",
          {},
          {b_char(7),    b_long(7),    b_int(3),     b_dec(15, 0), b_int(3),     b_dec(12, 4), b_dec(10, 2),
           b_dec(5, 2),  b_dec(14, 5), b_int(6),     b_int(6),     b_int(6),     b_int(6),     b_date(),
           b_int(3),     b_int(6),     b_int(4),     b_dec(11, 3), b_char(4),    b_dec(6, 2),  b_dec(6, 2),
           b_dec(12, 2), b_short(4),   b_dec(7, 3),  b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(12, 2)}};
}

void document_line_values(BulkRows& rows, const DocumentLineRow& row) { set_line(rows, row); }
void document_line_values(Statement& ins, const DocumentLineRow& row) { set_line(ins, row); }

// Reads a line's figures back from the bulk rows by parameter number. A position of 0 means the
// statement has no such parameter and gives zero; precio2 is zero in every case.
SalesLine kept_line(const BulkRows& rows, const LineParams& at) {
  auto number = [&](int parm) { return parm == 0 ? Decimal() : rows.kept_number(parm); };
  auto whole = [&](int parm) { return static_cast<long>(number(parm).to_integer()); };
  return {.number = whole(at.number), .product = whole(at.product), .list = whole(at.list), .rate = number(at.rate),
          .plazo = whole(at.plazo), .bonus = number(at.bonus), .discount = number(at.discount),
          .price = number(at.price), .quantity = number(at.quantity), .net = number(at.net), .precio2 = Decimal(),
          .cost_mn = number(at.cost_mn), .cost_mo = number(at.cost_mo), .cost_us = number(at.cost_us)};
}

DocumentLines::DocumentLines() : rows_(std::make_unique<BulkInsert>(k_insert, "PIDOCULI")) {}
// Defined here because destroying the unique_ptr needs BulkInsert as a complete type.
DocumentLines::~DocumentLines() = default;

// Fills the next bulk row and returns its figures; the insert itself is left to write(), so a
// duplicate line shows up there and not here.
SalesLine DocumentLines::add(const std::string& doc_type, long doc_number, const QueuedLine& line, long doc_line,
                             long depot, const Date& doc_date, const StockFold& stock) {
  Costs costs;
  const long product = static_cast<long>(line.product.to_integer());
  // The stock fold is asked first, and PRODUC is queried just for a product whose costs it cannot
  // give. If PRODUC has no row either, the callback does not run and the costs keep their initial
  // values.
  if (!stock.product_costs(product, costs.mn, costs.mo, costs.us)) {
    Procedure p("PIDOCULI", {.commits = false});
    Statement read = p.statement(k_costs);
    read.set(1, line.product);
    p.first_row(read, [&](Statement& r) { costs = {r.d(1), r.d(2), r.d(3)}; });
  }
  document_line_values(rows_->row(), line_row(doc_type, doc_number, line, doc_line, depot, doc_date, costs));
  return kept_line(*rows_, k_document_line);
}

// False means the insert met a duplicate key, the case pidoculi reports through its error
// argument.
bool DocumentLines::write() { return rows_->insert() != k_qv_duplicate; }

}  // namespace brevant
