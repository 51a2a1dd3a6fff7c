// Settles up to ten collection documents against one paying document: each
// collection row in the currency confirms its owing document when needed,
// records the payment on the owing document's instalment and lowers the
// pending amounts of the owing and the paying document by what was
// recorded; every collection read ends settled. Commits.
#include <cstdlib>

#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {

namespace {
const StatementDef k_rows = {
    "P07682",
    "SELECT T1.DocuAsoNro, T1.DocuAsoTip, T2.DocuMoneda, T1.DocuTip, T1.DocuNro, T1.VencOrden, T1.VencTipo, "
    "T1.DocuFchVto, T1.VencPlazCo, T2.DocuStatus FROM VENCIM T1 INNER JOIN DOCUME T2 "
    "ON T2.DocuTip = T1.DocuTip AND T2.DocuNro = T1.DocuNro WHERE T1.DocuAsoTip = ? AND T1.DocuAsoNro = ? "
    "ORDER BY T1.DocuAsoTip, T1.DocuAsoNro, T1.DocuTip, T1.DocuNro, T1.DocuFchVto, T1.VencTipo",
    {b_long(7), b_char(7), b_int(2), b_char(7), b_long(7), b_dec(12, 2), b_char(3), b_date(), b_int(3), b_int(2)},
    {b_char(7), b_long(7)},
    10};
const StatementDef k_collection_status = {"P07685",
                                          "SELECT FIRST 1 DocuStatus FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
                                          {b_int(2)},
                                          {b_char(7), b_long(7)}};
const StatementDef k_settle_document = {
    "P07683", "UPDATE DOCUME SET DocuStatus = 2 WHERE DocuTip = ? AND DocuNro = ?", {}, {b_char(7), b_long(7)}};
const StatementDef k_settle_queue = {
    "P07684", "UPDATE KVENTA SET kvenstatus = 2 WHERE kventip = ? AND kvennro = ?", {}, {b_char(7), b_long(7)}};

// The daemon's user code.
constexpr int k_daemon_user = 666;

struct Order {
  std::string owing_type;
  long owing_number = 0;
  long currency = 0, status = 0, profile = 0;
  Decimal amount;
  std::string kind;
  Date due;
};

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
}  // namespace

void pdaemon8(const std::string& paying_type, long paying_number, const std::vector<std::string>& collections,
              long currency, Decimal& amount) {
  Procedure p("PDAEMON8", {.commits = true, .cancellable = false});
  const ReceivablesServices& services = receivables_services();
  const Date no_date = qvctod("DMY", "");

  for (size_t entry = 0; entry < collections.size() && entry < 10; ++entry) {
    const std::string& text = collections[entry];
    if (blank(text)) break;
    const std::string type = fit_width(text.substr(0, 7), 7);
    const long number = text.size() > 7 ? std::atol(text.substr(7, 7).c_str()) : 0;

    // A collection settled by an earlier run is not applied again: its
    // orders were recorded then.
    long collection_status = 0;
    Statement st = p.statement(k_collection_status);
    st.set(1, type).set(2, number);
    p.first_row(st, [&](Statement& row) { collection_status = row.i(1); });
    if (collection_status == 2) continue;

    // The orders are read before any of them is applied: the steps commit.
    std::vector<Order> orders;
    Statement read = p.statement(k_rows);
    read.set(1, type).set(2, number);
    p.for_each(read, [&](Statement& row) {
      Order o;
      o.currency = row.i(3);
      o.owing_type = row.s(4);
      o.owing_number = row.i(5);
      o.amount = row.d(6);
      o.kind = row.s(7);
      o.due = row.date(8);
      o.profile = row.i(9);
      o.status = row.i(10);
      orders.push_back(o);
      return Row::Next;
    });

    for (const Order& o : orders) {
      if (o.currency != currency) continue;
      if (o.status == -1) {
        long status = -1;
        if (services.confirm) services.confirm(o.owing_type, o.owing_number, k_daemon_user, status);
        if (status == 0) {
          if (services.sale_entry) services.sale_entry(o.owing_type, o.owing_number);
          psaldos(o.owing_type, o.owing_number);
        }
      }
      // The payment is recorded first, so that both pending amounts go down
      // by what was recorded and not by what was asked.
      Decimal recorded = o.amount;
      pvencim(o.owing_type, o.owing_number, paying_type, paying_number, o.due, recorded, o.profile, o.kind, no_date);
      pdaemon4(o.owing_type, o.owing_number, recorded);
      pdaemon4(paying_type, paying_number, recorded);
      amount -= recorded;
    }

    Statement settle = p.statement(k_settle_document);
    settle.set(1, type).set(2, number);
    settle.execute();
    Statement queue = p.statement(k_settle_queue);
    queue.set(1, type).set(2, number);
    queue.execute();
  }
  p.end();
}

}  // namespace brevant
