// pdaemon919: the ticket posting. A ticket gets no back-office document, due
// dates or entry of its own; its product lines take their stock out of the
// sales depot of the ticket's branch, numbered as the confirmation numbers a
// document's lines. A line whose product PRODUC lacks moves nothing and is
// said on the status line and in the audit.
#include <vector>

#include "costing/costing.h"
#include "daemon/confirmation.h"
#include "daemon/confirmation_rules.h"
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {
const StatementDef k_ticket = {"PDAEMON9192",
                               "SELECT FIRST 1 kvensucu, kvenmoneda, Nro_deudor FROM KVENTA "
                               "WHERE kventip = ? AND kvennro = ?",
                               {b_short(4), b_long(9), b_long(6)},
                               {b_char(7), b_long(7)}};
const StatementDef k_depot = {"PDAEMON9193",
                              "SELECT FIRST 1 Cod_deposi FROM SISUC WHERE Global = 0 AND SisCod = 'VEN' "
                              "AND SucuCod = ? ORDER BY Global, SisCod, SucuCod",
                              {b_int(3)},
                              {b_int(3)}};
// Each line with whether PRODUC has its product (a NULL product has none).
const StatementDef k_lines = {"PDAEMON9194",
                              "SELECT T1.kvennrolin, T1.Cod_prod, T1.kvencantid, T1.kvenprecio, T1.kvenbonili, "
                              "T1.kvendtolin, T1.kvenflag, CASE WHEN T2.Cod_prod IS NULL THEN 0 ELSE 1 END "
                              "FROM KVENTA1 T1 LEFT OUTER JOIN PRODUC T2 ON T1.Cod_prod = T2.Cod_prod "
                              "WHERE T1.kventip = ? AND T1.kvennro = ? ORDER BY T1.kventip, T1.kvennro, T1.kvennrolin",
                              {b_short(4), b_dec(15, 0), b_dec(14, 4), b_dec(12, 2), b_dec(7, 3), b_dec(6, 2),
                               b_char(1), b_short(1)},
                              {b_char(7), b_long(7)},
                              10,
                              true};
}  // namespace

void pdaemon919(const std::string& doc_type, long doc_number, const Date& doc_date) {
  Procedure p("PDAEMON919", {.commits = false});
  long branch = 0, currency = 0, customer = 0, depot = 0;
  Statement t = p.statement(k_ticket);
  t.set(1, doc_type).set(2, doc_number);
  if (!p.first_row(t, [&](Statement& r) {
        branch = r.i(1);
        currency = r.i(2);
        customer = r.i(3);
      }))
    return;
  Statement d = p.statement(k_depot);
  d.set(1, branch);
  p.first_row(d, [&](Statement& r) { depot = r.i(1); });
  std::string criterion(4, ' ');
  pgetcrit(criterion);

  long line_count = 0;
  std::vector<std::string> unknown;  // the lines whose product PRODUC lacks
  Statement lines = p.statement(k_lines);
  lines.set(1, doc_type).set(2, doc_number);
  p.for_each(lines, [&](Statement& l) {
    const std::string kind = l.s(7);
    if (!is_processed_kind(kind)) return Row::Next;
    const long line = ++line_count;
    if (!is_product_kind(kind)) return Row::Next;
    if (l.i(8) == 0) {
      unknown.push_back(doc_type + " " + qv_rjust(doc_number, 7) + " linea " + std::to_string(l.i(1)) +
                        ": producto " + l.d(2).to_string() + " no esta en PRODUC, sin stock");
      return Row::Next;
    }
    const Decimal quantity = l.d(3);
    if (quantity.is_zero()) return Row::Next;
    const Decimal net =
        sale_line_amounts(SaleLineKind::Product, l.d(4), quantity, l.d(5), l.d(6), Decimal(), Decimal()).net;
    Decimal cost_mn, cost_mo, cost_us;
    pstock2015(line, "VEN", criterion, static_cast<long>(l.d(2).to_integer()), net / quantity, currency, doc_date,
               depot, -quantity, 0, doc_type, doc_number, customer, cost_mn, cost_mo, cost_us);
    return Row::Next;
  });
  // The ticket is the till's sale all the same: it stays confirmed, and
  // what it could not move is said.
  for (const std::string& said : unknown) {
    qv_msgw(said);
    paudit(666, said);
  }
}

}  // namespace brevant
