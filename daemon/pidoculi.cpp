// pidoculi: the line writer of the confirmation. Writes the document line of
// one queued product line with the till's prices and percentages and the
// product's unit costs after its stock posting, which the accounting entry
// values the cost of the sale with.
#include "costing/costing.h"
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

const StatementDef k_insert = {
    "PIDOCULI3",
    "INSERT INTO DOCULI (DocuTip, DocuNro, DocuNroLin, Cod_prod, Cod_deposi, DocuCantid, DocuNetoLi, Por_iva, "
    "Precio, DocuORDEN, MediCod, MozoCod, MesaCod, LogFecha, DLinVend, DLinList, DLinIndFac, LogCantida, "
    "LogCriteri, DocuCantBl, DocuBoniLi, DocuDescLi, DocuBrutoL, PrPrFlag, DLinPlazo, DLinCapita, DLinRecarg, "
    "DLinFami, DLinPacien, DLinMinuta, DocuCantFa, Precio2, LogCosMN, LogCosMO, LogCosUS, DLinDevoPr, "
    "DLinDevoRe, DLinPagoHo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0, ?, ?, ?, ' ', "
    "?, 0, ?, 0, 0, 0, 0, 0, ?, ?, ?, 0, 0, ?)",
    {},
    {b_char(7),    b_long(7),    b_int(3),     b_dec(15, 0), b_int(3),     b_dec(12, 4), b_dec(10, 2),
     b_dec(5, 2),  b_dec(14, 5), b_int(6),     b_int(6),     b_int(6),     b_int(6),     b_date(),
     b_int(3),     b_int(6),     b_dec(11, 3), b_char(4),    b_dec(6, 2),  b_dec(6, 2),  b_dec(12, 2),
     b_short(4),   b_dec(7, 3),  b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(12, 2)}};

// The line could not be written: its queue line is gone or the document
// already has that line.
constexpr long k_line_not_written = k_error_line_not_written;
}  // namespace

void pidoculi(const std::string& doc_type, long doc_number, long till_line, long doc_line, long depot,
              const Date& doc_date, long& error) {
  Procedure p("PIDOCULI", {.commits = false});
  Statement line = p.statement(k_line);
  line.set(1, doc_type).set(2, doc_number).set(3, till_line);
  bool found = p.first_row(line, [&](Statement& l) {
    std::string criterion(4, ' ');
    pgetcrit(criterion);
    const Decimal hundred(100), one(1);
    const Decimal quantity = l.d(2), price = l.d(3);
    const Decimal net = price * (one - l.d(4) / hundred) * (one - l.d(5) / hundred) * quantity;
    Statement ins = p.statement(k_insert);
    ins.set(1, doc_type).set(2, doc_number).set(3, doc_line).set(4, l.d(1)).set(5, depot).set(6, quantity);
    ins.set(7, net).set(8, l.d(7)).set(9, price).set(10, l.i(8)).set(11, l.i(13)).set(12, l.i(12));
    ins.set(13, l.i(11)).set(14, doc_date).set(15, l.i(9)).set(16, l.i(10)).set(17, quantity).set(18, criterion);
    ins.set(19, l.d(4)).set(20, l.d(5)).set(21, price * quantity).set(22, l.i(8)).set(23, l.d(6));
    // The costs as the line's stock posting left them, folded or written.
    Decimal cost_mn = l.d(15), cost_mo = l.d(16), cost_us = l.d(17);
    folded_product_costs(static_cast<long>(l.d(1).to_integer()), cost_mn, cost_mo, cost_us);
    ins.set(24, cost_mn).set(25, cost_mo).set(26, cost_us).set(27, l.d(14));
    if (p.insert(ins) == k_qv_duplicate) error = k_line_not_written;
  });
  if (!found) error = k_line_not_written;
}

}  // namespace brevant
