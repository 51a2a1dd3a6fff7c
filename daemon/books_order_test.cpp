// Sales and credit notes keep their books right whatever order they reach
// the daemon in: a rounding invoice is confirmed with its rounding lines, a
// credit note waits behind its queued invoice and is refused with a refused
// one, never credits more than its invoice has left, two notes give the same
// books in either order, instalments add up to the total, and a day of
// ordinary sales balances in every column. Each case checks the invoice's
// pending amount and status against its instalment rows, the stock and the
// customer's balance.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "daemon/cycle.h"
#include "daemon/refund.h"
#include "runtime/support/text.h"
#include "testing/daemon/cancel_operator.h"
#include "testing/daemon/confirm_fixture.h"
#include "testing/db/test_db.h"

namespace brevant {
namespace {

using testing::Backend;
using testing::RawConnection;

// An operator who stops the daemon at its first pause or rest, and counts
// what the status line said.
class StopsAtFirstPause : public ScriptedOperator {
 public:
  using ScriptedOperator::ScriptedOperator;
  int poll_key(double seconds) override { return seconds >= 10 ? k_key_stop : ScriptedOperator::poll_key(seconds); }
  long saying(const std::string& part) const {
    const auto& s = statuses();
    return std::count_if(s.begin(), s.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
};

// An operator who stops the daemon at its next wait once `done` is set.
class StopsWhenDone : public ScriptedOperator {
 public:
  using ScriptedOperator::ScriptedOperator;
  bool done = false;
  int poll_key(double seconds) override { return done ? k_key_stop : ScriptedOperator::poll_key(seconds); }
};

class Books : public ConfirmDb {
 protected:
  void SetUp() override {
    ConfirmDb::SetUp();
    if (IsSkipped()) return;
    // The sample's masters without its queue.
    exec("DELETE FROM KVENTA1");
    exec("DELETE FROM KVENTA");
    exec("DELETE FROM KPAGO");
    // Profile 3: half at once, half in 30 days.
    exec("INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc) VALUES (3, ' ', 2, 'MITAD Y MITAD')");
    exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (3, 0, 50)");
    exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (3, 30, 50)");
    // Profile 4: three shares in 0, 30 and 60 days.
    exec("INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc) VALUES (4, ' ', 2, 'TRES CUOTAS')");
    exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (4, 0, 33.33)");
    exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (4, 30, 33.33)");
    exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (4, 60, 33.34)");
    setenv("DAEMON", "FUGAZ", 1);
  }
  void TearDown() override {
    if (costs_before_) set_sale_cost_source(*costs_before_);
    unsetenv("DAEMON");
    unsetenv("BREVANT_LOCK_WAIT_SECONDS");
    ConfirmDb::TearDown();
  }

  // A queued document of the sample's till and session, stamped at `hhmmss`
  // of the session's day (test-only SQL of constants).
  void head(const std::string& type, long number, const std::string& hhmmss, long currency = 1,
            long customer = k_sample_customer) {
    exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt, kvensucu, kvenmoneda, Nro_deudor, "
         "ksescod, LogiWkSt, kvenpagomn, kvenafctip, kvenafcnro, kvenobs, SCliNro) VALUES ('" +
         fit_width(type, 7) + "', " + std::to_string(number) + ", 0, '2026-03-10 " + hhmmss + "', 1, " +
         std::to_string(currency) + ", " + std::to_string(customer) +
         ", 'S20260310420', 'CAJA01    ', 0, '       ', 0, 'Obs', 1)");
  }
  // A product line (or a line of kind `flag`) of price list `list`; `refers`
  // is the invoice a credit note's line credits.
  void line(const std::string& type, long number, int n, long product, const std::string& quantity,
            const std::string& price, const std::string& vat, long profile = k_sample_cash_profile,
            long refers = 0, const std::string& paid_now = "0", const std::string& flag = "V",
            const std::string& bonus = "0", const std::string& discount = "0", const std::string& surcharge = "0",
            long list = 1) {
    exec("INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, Cod_prod, kvencantid, kvenprecio, kvenbonili, "
         "kvendtolin, kvenreclin, kPor_iva, kvenflag, kvenplazo, kvenusuali, kvenlista, MesaCod, MozoCod, "
         "MediCod, kvenasotip, kvenasonro, klinPagoHo) VALUES ('" +
         fit_width(type, 7) + "', " + std::to_string(number) + ", " + std::to_string(n) + ", " +
         std::to_string(product) + ", " + quantity + ", " + price + ", " + bonus + ", " + discount + ", " +
         surcharge + ", " + vat + ", '" + flag + "', " +
         std::to_string(profile) + ", 42, " + std::to_string(list) + ", 0, 0, 0, '" + (refers ? "FC     " : "       ") + "', " +
         std::to_string(refers) + ", " + paid_now + ")");
  }

  // A direct line (a charge of its own): `quantity` x `price`, no VAT.
  void direct(const std::string& type, long number, int n, long product, const std::string& quantity,
              const std::string& price, long refers = 0) {
    line(type, number, n, product, quantity, price, "0", k_sample_cash_profile, refers, "0", "R");
  }
  // What the entries of a document's voucher posted on `account`, debits
  // less credits.
  std::string posted_on(long account, const std::string& type, long number) {
    return one("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) FROM LINAST "
               "WHERE Cod_imputa = " + std::to_string(account) + " AND Asto_compr LIKE '" + qv_rtrim(type) + "%" +
                   std::to_string(number) + "%'",
               'd');
  }

  static std::string doc(const std::string& type, long number) {
    return "DocuTip = '" + fit_width(type, 7) + "' AND DocuNro = " + std::to_string(number);
  }
  // What the invoice's instalments still owe, to the cent.
  std::string owed(long invoice) {
    return one("SELECT ROUND(SUM(DocuMonto) - SUM(DocuPagado), 2) FROM VENCIM WHERE " + doc("FC", invoice), 'd');
  }
  // The invoice's DOCUME row agrees with its instalments: its pending amount
  // is what they still owe, and it is settled (2) when that is below 0.5.
  void expect_pending_follows_instalments(long invoice, const std::string& what) {
    const std::string owes = owed(invoice);
    EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("FC", invoice), 'd'), owes) << what;
    const long status = Decimal::from_text(owes) < Decimal(1) / Decimal(2) ? 2 : 0;
    EXPECT_EQ(one("SELECT DocuStatus FROM DOCUME WHERE " + doc("FC", invoice)), std::to_string(status)) << what;
  }
  std::string stock(long product) {
    return one("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = " + std::to_string(product) + " AND Cod_deposi = 10",
               'd');
  }
  std::string balance() { return one("SELECT DeudAdeuda FROM DEUDOR WHERE Nro_deudor = 500", 'd'); }
  long queue_status(const std::string& type, long number) {
    return std::stol(one("SELECT kvenstatus FROM KVENTA WHERE kventip = '" + fit_width(type, 7) +
                         "' AND kvennro = " + std::to_string(number)));
  }
  // Rows a document left anywhere in the books.
  long traces(const std::string& type, long number) {
    const std::string t = fit_width(type, 7), n = std::to_string(number);
    return count("DOCUME WHERE " + doc(type, number)) + count("DOCULI WHERE " + doc(type, number)) +
           count("STKMOV WHERE StkMTipo = '" + t + "' AND StkMNro = " + n) +
           count("VENCIM WHERE DocuAsoTip = '" + t + "' AND DocuAsoNro = " + n) +
           count("LINAST WHERE Asto_compr LIKE '" + qv_rtrim(type) + "%" + n + "%'");
  }
  // Every journal entry, and every month's balances, even in national
  // currency and in dollars (SQLite sums decimals as doubles: to the cent).
  void expect_entries_balance(const std::string& what) {
    EXPECT_EQ(rows("SELECT Nro_asient FROM LINAST GROUP BY Nro_asient HAVING "
                   "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) <> 0 OR "
                   "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Dol_ajusta ELSE -Dol_ajusta END), 2) <> 0",
                   "i"),
              Rows{})
        << what;
    EXPECT_EQ(rows("SELECT Nro_asient FROM CABAST WHERE ROUND(Tmn_debe - Tmn_haber, 2) <> 0 OR "
                   "ROUND(Tda_debe - Tda_haber, 2) <> 0",
                   "i"),
              Rows{})
        << what;
    EXPECT_EQ(one("SELECT COUNT(*) FROM (SELECT RubFecha, SucuCod FROM COSAME GROUP BY RubFecha, SucuCod HAVING "
                  "ROUND(SUM(RubMnD) - SUM(RubMnC), 2) <> 0 OR ROUND(SUM(RubDaD) - SUM(RubDaC), 2) <> 0) B"),
              "0")
        << what;
  }

  // The one-shot daemon over the queue as it stands; each document it hands
  // to the confirmation is noted ("FC9101"), after `before_` saw it.
  void run_daemon() {
    CycleSteps steps;
    steps.confirm = [this](const std::string& type, long number, long& error) {
      order_.push_back(qv_rtrim(type) + std::to_string(number));
      if (before_) before_(qv_rtrim(type), number);
      pdaem2015(type, number, error, writes_);
      if (after_) after_(qv_rtrim(type), number);
    };
    std::string mode = "FUGAZ";
    Date day;
    pdem2015(mode, day, steps);
  }
  // A continuous run whose passes come an hour apart: `at_pass` is called
  // as each begins, with its number, and `stop_after` after each
  // document's confirmation; the operator stops the daemon at its next
  // wait once that gives true (or after 20 passes). Gives how many passes
  // ran.
  int hourly_passes(StopsWhenDone& op, const std::function<void(int)>& at_pass,
                    const std::function<bool(const std::string&, long)>& stop_after) {
    int passes = 0;
    CycleSteps steps;
    steps.confirm = [&](const std::string& type, long number, long& error) {
      pdaem2015(type, number, error, writes_);
      op.done = stop_after(qv_rtrim(type), number);
    };
    steps.on_pass = [&](const DateTime&) {
      if (++passes > 1) clock_->advance(3600);
      at_pass(passes);
      if (passes > 20) op.done = true;  // never for ever
    };
    std::string mode = "CONTINUO";
    Date day;
    pdem2015(mode, day, steps);
    return passes;
  }
  // Debits less credits on each account a sales entry posts on (customer,
  // VAT, sales), in national currency, the account's own currency and
  // dollars, over the journal lines of `docs`, and on the rounding account
  // over all (the entry adds a rounding line into an equal one of another
  // document): the accounts where a column is not 0.
  Rows nets_of(const std::vector<std::pair<std::string, long>>& docs, bool rounding = true,
               long customer = k_sample_customer) {
    std::string vouchers;
    for (const auto& [type, number] : docs)
      vouchers += std::string(vouchers.empty() ? "" : ", ") + "'" + voucher(type, number, customer) + "'";
    auto column = [](const char* c) {
      return std::string("ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN ") + c + " ELSE -" + c + " END), 2)";
    };
    const std::string columns = column("Imp_mn") + ", " + column("Imp_me") + ", " + column("Dol_ajusta");
    return rows("SELECT Cod_imputa, " + columns + " FROM LINAST WHERE (Asto_compr IN (" + vouchers + ") AND " +
                    k_entry_accounts + ")" + (rounding ? " OR Cod_imputa = 4199" : "") + " GROUP BY Cod_imputa HAVING " + column("Imp_mn") + " <> 0 OR " +
                    column("Imp_me") + " <> 0 OR " + column("Dol_ajusta") + " <> 0 ORDER BY Cod_imputa",
                "dddd");
  }
  // The queue and the documents' rows, for the next case.
  void clear_documents() {
    for (const char* table : {"KVENTA1", "KVENTA", "VENCIM", "DOCUME", "DOCULI", "STKMOV", "LINAST"})
      exec(std::string("DELETE FROM ") + table);
  }
  // Every account a document's own lines post on (the rounding account's
  // lines merge into those of other documents).
  static constexpr const char* k_entry_accounts = "Cod_imputa <> 4199";
  static std::string voucher(const std::string& type, long number, long customer = k_sample_customer) {
    return fit_width(type, 7) + " " + qv_rjust(number, 7) + " " + qv_rjust(customer, 6);
  }

  // The installation posts the cost of sales, each product of `costs` at
  // its unit costs in pesos and in dollars.
  void post_cost_of_sales(const std::map<long, UnitCosts>& costs) {
    exec("UPDATE PREFVE SET PrefCstVta = 'S'");
    set_costs(costs);
    // A charge that names a product is valued at the product's cost by the
    // criterion, which here is the product's cost whatever the movements
    // before it.
    if (!costs_before_)
      costs_before_ = set_sale_cost_source(
          {.fifo = {}, .by_criterion = [this](long product, const std::string&, long, const Date&,
                                              const std::string&, Date&) {
             const auto at = costs_.find(product);
             return at == costs_.end() ? UnitCosts{} : at->second;
           }});
  }
  // Each product's unit costs from now on, on its row, on its stock row and
  // by the criterion; with stock enough that no sale takes it below
  // nothing, so its average cost stays what it is in any order.
  void set_costs(const std::map<long, UnitCosts>& costs) {
    for (const auto& [product, c] : costs) {
      costs_[product] = c;
      const std::string code = std::to_string(product);
      exec("UPDATE PRODUC SET Cosmn_prod = " + c.mn.to_string() + ", Cosdo_prod = " + c.us.to_string() +
           ", Stk_prod = 100000 WHERE Cod_prod = " + code);
      exec("DELETE FROM STKDEP WHERE Cod_prod = " + code);
      exec("INSERT INTO STKDEP (Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi, StkDCMNPon, StkDCMOPon, StkDCUSPon, "
           "StkDCMNUCo, StkDCMOUCo, StkDCUSUCo) SELECT Cod_prod, 10, 0, 100000, Cosmn_prod, Cosme_prod, Cosdo_prod, "
           "Cosmn_prod, Cosme_prod, Cosdo_prod FROM PRODUC WHERE Cod_prod = " + code);
    }
  }

  // The invoice's cost of sales rewritten as the old valuation booked it:
  // each line's pair on 5101 and 5201 at its four-decimal unit costs times
  // its quantity, and nothing of it kept on the line.
  void book_in_the_old_form(long invoice) {
    const Rows lines = rows("SELECT DocuCantid, LogCosMN, LogCosUS FROM DOCULI WHERE " + doc("FC", invoice) +
                                " AND Cod_prod <> 0 AND (DocuBrutoL <> 0 OR DLinCapita <> 0) ORDER BY DocuNroLin",
                            "ddd");
    const Rows pairs = rows("SELECT Nro_asient, Nro_renglo FROM LINAST WHERE Asto_compr = '" + voucher("FC", invoice) +
                                "' AND Cod_imputa IN (5101, 5201) ORDER BY Nro_asient, Nro_renglo",
                            "ii");
    ASSERT_EQ(pairs.size(), 2 * lines.size()) << "FC " << invoice;
    for (size_t k = 0; k < lines.size(); ++k) {
      const Decimal quantity = Decimal::from_text(lines[k][0]);
      const std::string mn = (Decimal::from_text(lines[k][1]) * quantity).round_cents().to_string(2);
      const std::string us = (Decimal::from_text(lines[k][2]) * quantity).round_cents().to_string(2);
      for (size_t i = 2 * k; i < 2 * k + 2; ++i)
        exec("UPDATE LINAST SET Imp_mn = " + mn + ", Dol_ajusta = " + us + " WHERE Nro_asient = " + pairs[i][0] +
             " AND Nro_renglo = " + pairs[i][1]);
    }
    exec("UPDATE DOCULI SET DocuBrutoL = 0, DLinCapita = 0 WHERE " + doc("FC", invoice));
  }

  // Each note of `invoice_of` (a document's number: its invoice's) whose
  // family `refunded` takes, with money given back at the till pending on
  // it, refunded against a payment order of that amount, twice: the first
  // refund pays the note's pending and takes the money back onto the
  // customer's account, so its invoice's instalments owe what the account
  // nets over the invoice, its notes and their refunds; the second says the
  // sale was refunded and books nothing.
  void refund_given_back_twice(const std::map<long, long>& invoice_of, const std::function<bool(long)>& refunded) {
    exec("DELETE FROM KPAGO");
    exec("DELETE FROM OPFI");
    exec("DELETE FROM OFMOV");
    exec("DELETE FROM OFSTIM");
    exec("INSERT INTO OFSTIM (OpFiStatus, OpFiTipo, Cod_moneda, OFSt_imput) VALUES (3, 'EFEC', 1, 1101)");
    std::map<long, Decimal> refunded_on;  // an invoice: what its notes' refunds took back
    Decimal all_refunded;
    std::vector<long> notes;
    for (const auto& [number, invoice] : invoice_of) {
      if (number == invoice || !refunded(number)) continue;
      const std::string pending = one("SELECT DocuPend FROM DOCUME WHERE " + doc("NC", number), 'd');
      if (pending == "(none)" || Decimal::from_text(pending) <= Decimal()) continue;
      const std::string n = std::to_string(number);
      exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuAfcTip, DocuAfcNro, Nro_deudor, DocuMoneda, "
           "DocuStatus, DocuPend, DocuTotal, DocuNeto, DocuIva, SucuCod, DocuNAsie, DocuSector) VALUES ('OPAGO1 ', " +
           n + ", '2026-03-10', 'NC     ', " + n + ", 500, 1, 0, " + pending + ", " + pending + ", " + pending +
           ", 0, 1, 0, 0)");
      line("NC", number, 99, 0, "0", "0", "0", k_sample_cash_profile, 0, "0", "X");
      exec("UPDATE KVENTA1 SET kvenasotip = 'OPAGO1 ', kvenasonro = " + n + " WHERE " +
           "kventip = 'NC     ' AND kvennro = " + n + " AND kvennrolin = 99");
      exec("INSERT INTO KPAGO (kventip, kvennro, OpFiTipo, kOpFiNro, kOpFiEmitN, kCod_moned, kOpFiImpor) VALUES "
           "('NC     ', " + n + ", 'EFEC', '" + n + "', 0, 1, -" + pending + ")");
      const RefundOutcome r = pdaem98("NC", number, Date(2026, 3, 10));
      EXPECT_GT(r.refund_number, 0) << "NC " << number << ": " << r.message;
      refunded_on[invoice] += r.amount;
      all_refunded += r.amount;
      notes.push_back(number);
      EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("NC", number), 'd'), "0") << "NC " << number;
    }
    for (const auto& [invoice, back] : refunded_on) {
      std::string vouchers;
      for (const auto& [other, its_invoice] : invoice_of)
        if (its_invoice == invoice)
          vouchers += std::string(vouchers.empty() ? "'" : ", '") + voucher(other == invoice ? "FC" : "NC", other) +
                      "'";
      const std::string net = one("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) "
                                  "FROM LINAST WHERE Cod_imputa = 1201 AND Asto_compr IN (" + vouchers + ")",
                                  'd');
      EXPECT_EQ(Decimal::from_text(net) + back, Decimal::from_text(owed(invoice)))
          << "FC " << invoice << " after its notes' refunds";
    }
    // The refunds' cash entries take back on the customer's account what
    // they refunded (their lines of one day's entry merge).
    EXPECT_EQ(Decimal::from_text(one("SELECT COALESCE(ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn "
                                     "END), 2), 0) FROM LINAST WHERE Cod_imputa = 1201 AND Nro_asient IN (SELECT "
                                     "DocuNAsie FROM DOCUME WHERE DocuTip = 'DEVO')",
                                     'd')),
              all_refunded);
    const long refunds = count("DOCUME WHERE DocuTip = 'DEVO'"), lines = count("LINAST");
    for (long number : notes) {
      const RefundOutcome again = pdaem98("NC", number, Date(2026, 3, 10));
      EXPECT_EQ(again.refund_number, 0) << "NC " << number;
      EXPECT_FALSE(again.earlier_refund.empty()) << "NC " << number << ": " << again.message;
    }
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), refunds);
    EXPECT_EQ(count("LINAST"), lines);
    std::printf("refunds of money given back at the till: %zu notes, each refunded once\n", notes.size());
  }

  // FC 101 of 1001 x 2 at 100 (VAT 22), confirmed; then each note of
  // `notes` of one unit on it, 50.04 given back at the till, confirmed, with
  // a payment order OPAGO1 of the same number naming it (50.04), a line of
  // the note naming the order and the till's cash row (instrument EFEC of
  // the note's number): each note a sale the refund takes back against its
  // order.
  void notes_refunded_by_order(const std::vector<long>& notes) {
    clear_documents();
    for (const char* table : {"KPAGO", "OPFI", "OFMOV", "OFSTIM", "CABAST", "AUDITO"})
      exec(std::string("DELETE FROM ") + table);
    exec("INSERT INTO OFSTIM (OpFiStatus, OpFiTipo, Cod_moneda, OFSt_imput) VALUES (3, 'EFEC', 1, 1101)");
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, std::to_string(notes.size() + 1), "100", "22");
    ASSERT_EQ(confirm("FC", 101), 0);
    for (long number : notes) {
      const std::string n = std::to_string(number);
      head("NC", number, "09:01:00");
      line("NC", number, 1, 1001, "1", "100", "22", k_sample_cash_profile, 101, "50.04");
      line("NC", number, 2, 0, "0", "0", "0", k_sample_cash_profile, 0, "0", "X");
      exec("UPDATE KVENTA1 SET kvenasotip = 'OPAGO1 ', kvenasonro = " + n + " WHERE kventip = 'NC     ' AND "
           "kvennro = " + n + " AND kvennrolin = 2");
      exec("INSERT INTO KPAGO (kventip, kvennro, OpFiTipo, kOpFiNro, kOpFiEmitN, kCod_moned, kOpFiImpor) VALUES "
           "('NC     ', " + n + ", 'EFEC', '" + n + "', 0, 1, -50.04)");
      exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuAfcTip, DocuAfcNro, Nro_deudor, DocuMoneda, "
           "DocuStatus, DocuPend, DocuTotal, DocuNeto, DocuIva, SucuCod, DocuNAsie, DocuSector) VALUES ('OPAGO1 ', " +
           n + ", '2026-03-10', 'NC     ', " + n + ", 500, 1, 0, 50.04, 50.04, 50.04, 0, 1, 0, 0)");
      ASSERT_EQ(confirm("NC", number), 0);
    }
  }
  // What a refund run ended with, as a child's exit code.
  enum RefundEnd { k_booked = 10, k_found_earlier = 11, k_failed = 12 };
  static int end_of(const RefundOutcome& r) {
    if (r.error == 0 && r.refund_number > 0) return k_booked;
    if (r.error == 0 && !r.earlier_refund.empty()) return k_found_earlier;
    std::fprintf(stderr, "refund: %s\n", r.message.c_str());
    return k_failed;
  }
  // Each of `sales` refunded by a process of its own, on its own
  // connection, as runs of brevant-refund beside each other are, all let go
  // at once; `at_point`, when given, is each child's refund checkpoint.
  // Gives each one's exit code, or -signal when a signal ended it. The
  // processes begun, `while_running` is called (with their ids) before they
  // are waited for.
  std::vector<int> refunds_at_once(const std::vector<long>& sales, const RefundCheckpoint& at_point = nullptr,
                                   const std::function<void(const std::vector<pid_t>&)>& while_running = nullptr) {
    qv_commit();
    qv_csend();  // the children make their own connections
    int gate[2];
    EXPECT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (long sale : sales) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(gate[1]);
        reconnect();
        set_refund_checkpoint(at_point);
        char c;
        while (read(gate[0], &c, 1) < 0) {
        }
        const int code = end_of(pdaem98("NC", sale, Date(2026, 3, 10)));
        qv_csend();
        std::_Exit(code);
      }
      children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // every child goes on
    if (while_running) while_running(children);
    std::vector<int> ends;
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      ends.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1);
    }
    reconnect();
    return ends;
  }
  // Each note of `notes` refunded once and whole: one DEVO naming it, whose
  // cash entry takes its 50.04 back onto the customer's account; the note
  // pays nothing more; nothing is booked on account 0; and what FC 101's
  // instalments owe is what the customer's account nets.
  void expect_refunded_once_and_whole(const std::vector<long>& notes, const std::string& what) {
    for (long number : notes) {
      const std::string mark = "'NC     " + qv_rjust(number, 7) + "/#%'";
      EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO' AND DocuComent LIKE " + mark), 1) << what << ", NC " << number;
      EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("NC", number), 'd'), "0") << what << ", NC " << number;
    }
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), static_cast<long>(notes.size())) << what;
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO' AND DocuNAsie = 0"), 0) << what;
    EXPECT_EQ(count("LINAST WHERE Cod_imputa = 0"), 0) << what;
    EXPECT_EQ(one("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) FROM LINAST "
                  "WHERE Cod_imputa = 1201 AND Nro_asient IN (SELECT DocuNAsie FROM DOCUME WHERE DocuTip = 'DEVO')",
                  'd'),
              (Decimal::from_text("50.04") * Decimal(static_cast<long>(notes.size()))).to_string())
        << what;
    EXPECT_EQ(one("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) FROM LINAST "
                  "WHERE Cod_imputa = 1201",
                  'd'),
              owed(101))
        << what;
    expect_entries_balance(what);
  }

  std::vector<std::string> order_;
  std::function<void(const std::string&, long)> before_, after_;
  std::map<long, UnitCosts> costs_;
  std::optional<SaleCostSource> costs_before_;
};

// Three lines of 0.5 at 0.99 with 22 % VAT: each line's net is 0.50 at the
// cent, the document's net their 1.50, its VAT 0.33 on them and its total
// 1.83, as its entry posts them; the lines of one product convert as one
// running sum, so no column needs a rounding line.
TEST_P(Books, RoundingInvoiceIsConfirmedAtItsLinesCents) {
  head("FC", 9001, "09:00:00");
  for (int n = 1; n <= 3; ++n) line("FC", 9001, n, 1001, "0.5", "0.99", "22");
  EXPECT_EQ(confirm("FC", 9001), 0);
  EXPECT_EQ(queue_status("FC", 9001), 2);
  EXPECT_EQ(rows("SELECT DocuNeto, DocuIva, DocuTotal FROM DOCUME WHERE " + doc("FC", 9001), "ddd"),
            (Rows{{"1.5", "0.33", "1.83"}}));
  EXPECT_EQ(rows("SELECT Debe_haber, Imp_mn, Dol_ajusta, Line_conce FROM LINAST WHERE Cod_imputa = 4199 "
                 "ORDER BY Debe_haber",
                 "sdds"),
            Rows{});
  expect_entries_balance("rounding invoice");
  EXPECT_EQ(owed(9001), "1.83");
  expect_pending_follows_instalments(9001, "rounding invoice");
  EXPECT_EQ(stock(1001), "48.5");
  EXPECT_EQ(balance(), "1.83");
}

// Two tax codes at one rate (a second 22 % code, for product 1003): each
// code's tax line posts the VAT of its own base, and together they post the
// invoice's VAT, DocuIva, once, not the rate's VAT on each.
TEST_P(Books, TwoTaxCodesAtOneRatePostTheVatOnce) {
  exec("INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (4, 'Basica2')");
  exec("INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (4, 'IV', 2101)");
  exec("INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (4, '2020-01-01', 22, 22, 22)");
  exec("UPDATE PRODPR SET Pcod_iva = 4 WHERE Cod_prod = 1003");
  head("FC", 9011, "09:00:00");
  line("FC", 9011, 1, 1001, "1", "10.01", "22");
  line("FC", 9011, 2, 1003, "1", "20.03", "22");
  EXPECT_EQ(confirm("FC", 9011), 0);
  EXPECT_EQ(queue_status("FC", 9011), 2);
  EXPECT_EQ(rows("SELECT DocuNeto, DocuIva, DocuTotal FROM DOCUME WHERE " + doc("FC", 9011), "ddd"),
            (Rows{{"30.04", "6.61", "36.65"}}));
  EXPECT_EQ(posted_on(2101, "FC", 9011), "-6.61");
  EXPECT_EQ(posted_on(1201, "FC", 9011), "36.65");
  EXPECT_EQ(rows("SELECT Imp_mn FROM LINAST WHERE Cod_imputa = 4199", "d"), Rows{});
  // In dollars, returned whole by two notes: every account back at 0.
  head("FC", 9012, "09:01:00", 2);
  line("FC", 9012, 1, 1001, "1", "10.01", "22");
  line("FC", 9012, 2, 1003, "1.5", "20.03", "22");
  head("NC", 9013, "09:02:00", 2);
  line("NC", 9013, 1, 1003, "0.5", "20.03", "22", k_sample_cash_profile, 9012);
  head("NC", 9014, "09:03:00", 2);
  line("NC", 9014, 1, 1001, "1", "10.01", "22", k_sample_cash_profile, 9012);
  line("NC", 9014, 2, 1003, "1", "20.03", "22", k_sample_cash_profile, 9012);
  run_daemon();
  EXPECT_EQ(rows("SELECT kventip, kvennro FROM KVENTA WHERE kvenstatus <> 2", "si"), Rows{});
  EXPECT_EQ(nets_of({{"FC", 9012}, {"NC", 9013}, {"NC", 9014}}), Rows{});
  expect_entries_balance("two codes at one rate");
}

// A credit note against an invoice the daemon refused is refused too, before
// or after it in the queue; one against an invoice never queued is
// confirmed as it comes.
TEST_P(Books, CreditNoteOfARefusedInvoiceIsRefused) {
  struct Case {
    const char* what;
    const char* note_at;
    bool invoice_queued;
    long note_status;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"note after its refused invoice", "09:02:00", true, -6, {"FC9101", "NC9201"}},
      {"note stamped before its refused invoice", "09:00:00", true, -6, {"NC9201", "FC9101", "NC9201"}},
      {"note of an invoice never queued", "09:02:00", false, 2, {"NC9201"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM KVENTA1");
    exec("DELETE FROM KVENTA");
    order_.clear();
    const std::string stock_before = stock(1001), balance_before = balance();
    if (c.invoice_queued) {
      head("FC", 9101, "09:01:00");
      line("FC", 9101, 1, 1001, "2", "100", "22");
      line("FC", 9101, 2, 9999, "1", "10", "22");  // no such product: the invoice is refused
    }
    head("NC", 9201, c.note_at);
    line("NC", 9201, 1, 1001, "1", "100", "22", k_sample_cash_profile, 9101);
    run_daemon();
    EXPECT_EQ(order_, c.order);
    EXPECT_EQ(queue_status("NC", 9201), c.note_status);
    EXPECT_EQ(traces("FC", 9101), 0);
    if (c.note_status == -6) {
      EXPECT_EQ(traces("NC", 9201), 0);
      EXPECT_EQ(count("AUDITO WHERE AudiTexto = 'Error Demonio POS: 12 " + fit_width("NC", 7) +
                      "    9201 su factura FC 9101 fue rechazada'"),
                1);
      EXPECT_EQ(stock(1001), stock_before);
      EXPECT_EQ(count("AUDITO WHERE AudiTexto = 'Error Demonio POS:  8 " + fit_width("FC", 7) +
                      "    9101 linea sin producto: linea 2, producto 9999'"),
                1);
    } else {
      // Its payment rows stand against the invoice's key, as they always did.
      EXPECT_EQ(count("VENCIM WHERE " + doc("FC", 9101) + " AND DocuAsoTip = 'NC     ' AND DocuAsoNro = 9201"), 1);
      EXPECT_EQ(stock(1001), (Decimal::from_text(stock_before) + Decimal(1)).to_string());
    }
    EXPECT_EQ(balance(), balance_before);
    exec("DELETE FROM VENCIM");
    exec("DELETE FROM AUDITO");
  }
}

// Before or after its invoice, by stamp or behind an invoice deferred by a
// held customer row, the credit note is confirmed after the invoice, and
// the invoice owes what its instalments still owe.
TEST_P(Books, CreditNoteBeforeOrAfterItsInvoiceGivesTheSameBooks) {
  struct Case {
    const char* what;
    const char* note_at;
    bool hold_customer;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"note after its invoice", "09:02:00", false, {"FC9101", "NC9201", "FC9102"}},
      {"note stamped before its invoice (a till's clock ahead)", "09:00:00", false,
       {"NC9201", "FC9101", "NC9201", "FC9102"}},
      // The invoice is deferred by the held row; the note and the other
      // sale of its customer wait with it untried, and the end of the pass
      // takes the three in their order once the row is free.
      {"invoice deferred by a held customer row", "09:02:00", true,
       {"FC9101", "FC9101", "NC9201", "FC9102"}},
  };
  const bool sqlite = GetParam() == Backend::SQLite;
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM KVENTA1");
    exec("DELETE FROM KVENTA");
    exec("DELETE FROM VENCIM");
    exec("DELETE FROM DOCUME");
    exec("DELETE FROM DOCULI");
    exec("DELETE FROM STKMOV");
    exec("UPDATE DEUDOR SET DeudAdeuda = 0");
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    order_.clear();
    head("FC", 9101, "09:01:00");
    line("FC", 9101, 1, 1001, "2", "140", "22", 3);  // 341.60, half at once, half in 30 days
    head("NC", 9201, c.note_at);
    line("NC", 9201, 1, 1001, "1", "50", "22", 3, 9101);  // 61.00
    head("FC", 9102, "09:03:00");  // another sale, so the pass is not idle
    line("FC", 9102, 1, 1002, "1", "10", "10");
    std::unique_ptr<RawConnection> holder;
    before_ = [&](const std::string& type, long number) {
      if (!c.hold_customer) return;
      if (type == "FC" && number == 9101 && !holder && order_.size() == 1) {
        // On SQLite the till holds the whole database (its write lock).
        holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
        ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
        ASSERT_TRUE(holder->exec("UPDATE DEUDOR SET DeudAdeuda = DeudAdeuda WHERE Nro_deudor = 500"))
            << holder->last_error();
      } else if (holder) {
        if (sqlite) holder->exec("ROLLBACK");
        holder.reset();
      }
    };
    run_daemon();
    before_ = nullptr;
    EXPECT_EQ(order_, c.order);
    EXPECT_EQ(queue_status("FC", 9101), 2);
    EXPECT_EQ(queue_status("NC", 9201), 2);
    EXPECT_EQ(owed(9101), "280.6");
    expect_pending_follows_instalments(9101, c.what);
    EXPECT_EQ(rows("SELECT DocuPend, DocuStatus FROM DOCUME WHERE " + doc("NC", 9201), "di"), (Rows{{"0", "2"}}));
    EXPECT_EQ(stock(1001), "49");
    EXPECT_EQ(balance(), "352.6");  // the two invoices; a credit note moves no balance
    expect_entries_balance(c.what);
  }
}

// A credit note confirmed while its invoice was not queued yet (the till
// sent the invoice later): the invoice, confirmed afterwards, owes what its
// instalments still owe, the note's payments taken off.
TEST_P(Books, InvoiceQueuedAfterItsCreditNoteOwesWhatItsInstalmentsOwe) {
  head("NC", 9201, "09:00:00");
  line("NC", 9201, 1, 1001, "1", "50", "22", 3, 9101);
  run_daemon();
  ASSERT_EQ(queue_status("NC", 9201), 2);
  head("FC", 9101, "09:01:00");
  line("FC", 9101, 1, 1001, "2", "140", "22", 3);
  run_daemon();
  EXPECT_EQ(order_, (std::vector<std::string>{"NC9201", "FC9101"}));
  EXPECT_EQ(owed(9101), "280.6");
  expect_pending_follows_instalments(9101, "invoice queued after its note");
  EXPECT_EQ(stock(1001), "49");
  EXPECT_EQ(balance(), "341.6");
}

// Two credit notes on one invoice, in every order of the queue: the 341.60
// invoice credited 61.00 and 219.60 owes 61.00, each note paying its share
// of both instalments.
TEST_P(Books, TwoCreditNotesOnOneInvoiceInEitherOrder) {
  struct Case {
    const char* what;
    const char* invoice_at;
    const char* small_at;
    const char* large_at;
  };
  const Case cases[] = {
      {"invoice, small note, large note", "09:00:00", "09:01:00", "09:02:00"},
      {"invoice, large note, small note", "09:00:00", "09:02:00", "09:01:00"},
      {"small note, invoice, large note", "09:01:00", "09:00:00", "09:02:00"},
      {"large note, small note, invoice", "09:02:00", "09:01:00", "09:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"KVENTA1", "KVENTA", "VENCIM", "DOCUME", "DOCULI", "STKMOV"}) exec(std::string("DELETE FROM ") + table);
    exec("UPDATE DEUDOR SET DeudAdeuda = 0");
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    order_.clear();
    head("FC", 9101, c.invoice_at);
    line("FC", 9101, 1, 1001, "2", "140", "22", 3);
    head("NC", 9201, c.small_at);
    line("NC", 9201, 1, 1001, "1", "50", "22", 3, 9101);
    head("NC", 9202, c.large_at);
    line("NC", 9202, 1, 1001, "1", "180", "22", 3, 9101);
    run_daemon();
    for (auto [type, number] : {std::pair{"FC", 9101L}, {"NC", 9201L}, {"NC", 9202L}})
      EXPECT_EQ(queue_status(type, number), 2) << type << number;
    EXPECT_EQ(owed(9101), "61");
    expect_pending_follows_instalments(9101, c.what);
    EXPECT_EQ(rows("SELECT DocuAsoNro, DocuFchVto, DocuPagado FROM VENCIM WHERE " + doc("FC", 9101) +
                   " AND DocuPagado > 0 ORDER BY DocuAsoNro, DocuFchVto",
                   "itd"),
              (Rows{{"9201", "2026-03-10", "30.5"},
                    {"9201", "2026-04-10", "30.5"},
                    {"9202", "2026-03-10", "109.8"},
                    {"9202", "2026-04-10", "109.8"}}));
    EXPECT_EQ(stock(1001), "50");
    EXPECT_EQ(balance(), "341.6");
  }
}

// A credit note never takes back more than its invoice has left: a second
// full credit, one unit more than sold, a larger amount, a product the
// invoice did not sell are refused (13) and write nothing.
TEST_P(Books, CreditNoteBeyondWhatItsInvoiceHasLeftIsRefused) {
  // Five lines: 0.80 of 1001 (22 %) and 0.90 of 1002 (10 %) by turns.
  head("FC", 9101, "09:00:00");
  for (int n = 1; n <= 5; ++n)
    line("FC", 9101, n, n % 2 ? 1001 : 1002, "1", n % 2 ? "0.8" : "0.9", n % 2 ? "22" : "10");
  ASSERT_EQ(confirm("FC", 9101), 0);
  // The first full credit is taken.
  head("NC", 9201, "09:01:00");
  for (int n = 1; n <= 5; ++n)
    line("NC", 9201, n, n % 2 ? 1001 : 1002, "1", n % 2 ? "0.8" : "0.9", n % 2 ? "22" : "10",
         k_sample_cash_profile, 9101);
  ASSERT_EQ(confirm("NC", 9201), 0);
  EXPECT_EQ(owed(9101), "0");
  expect_pending_follows_instalments(9101, "after the first full credit");
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> lines;  // product, quantity, price, VAT
  };
  const Case cases[] = {
      {"a second full credit",
       {{"1001", "1", "0.8", "22"}, {"1002", "1", "0.9", "10"}, {"1001", "1", "0.8", "22"},
        {"1002", "1", "0.9", "10"}, {"1001", "1", "0.8", "22"}}},
      {"one unit of a product more than sold", {{"1001", "1", "0.8", "22"}}},
      {"a product the invoice did not sell", {{"1003", "1", "1", "22"}}},
  };
  long number = 9300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++number;
    head("NC", number, "09:02:00");
    int n = 0;
    for (const auto& l : c.lines)
      line("NC", number, ++n, std::stol(l[0]), l[1], l[2], l[3], k_sample_cash_profile, 9101);
    EXPECT_EQ(confirm("NC", number), k_error_credits_too_much);
    EXPECT_EQ(traces("NC", number), 0);
    EXPECT_EQ(owed(9101), "0");
    expect_pending_follows_instalments(9101, c.what);
    EXPECT_EQ(stock(1001), "50");
    EXPECT_EQ(stock(1002), "80");
  }
  // An amount beyond what is left, in units that are left: the invoice
  // credited 1 of 2 units of 1001 at 100, then one more at 150.
  head("FC", 9102, "09:03:00");
  line("FC", 9102, 1, 1001, "2", "100", "22");
  ASSERT_EQ(confirm("FC", 9102), 0);
  head("NC", 9401, "09:04:00");
  line("NC", 9401, 1, 1001, "1", "100", "22", k_sample_cash_profile, 9102);
  ASSERT_EQ(confirm("NC", 9401), 0);
  head("NC", 9402, "09:04:30");
  line("NC", 9402, 1, 1001, "1", "150", "22", k_sample_cash_profile, 9102);
  EXPECT_EQ(confirm("NC", 9402), k_error_credits_too_much);
  EXPECT_EQ(traces("NC", 9402), 0);
  EXPECT_EQ(owed(9102), "122");
  expect_pending_follows_instalments(9102, "amount beyond what is left");
  EXPECT_EQ(stock(1001), "49");
  EXPECT_EQ(balance(), "248.91");  // 4.91 and 244: credit notes move no balance
}

// Instalments add up to the invoice's total to the cent, whatever the cents
// of its lines and the shares of their profiles.
TEST_P(Books, InstalmentsAddUpToTheTotal) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> lines;  // product, quantity, price, VAT, profile, paid at the till
    const char* total;
  };
  const Case cases[] = {
      {"three lines of 0.5 at 0.99", {{"1001", "0.5", "0.99", "22", "1", "0"}, {"1001", "0.5", "0.99", "22", "1", "0"},
                                      {"1001", "0.5", "0.99", "22", "1", "0"}}, "1.83"},
      {"three shares of 100.01", {{"1002", "1", "90.9182", "10", "4", "0"}}, "100.01"},
      {"lines of two profiles", {{"1001", "3", "1.33", "22", "3", "0"}, {"1002", "7", "0.45", "10", "4", "0"},
                                 {"1001", "1", "2.49", "22", "2", "0"}}, "11.38"},
      {"a down payment at the till", {{"1001", "1", "3.33", "22", "3", "1.01"}, {"1002", "2", "1.17", "10", "4", "0"}},
       "6.63"},
  };
  long number = 9500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++number;
    head("FC", number, "09:00:00");
    int n = 0;
    for (const auto& l : c.lines)
      line("FC", number, ++n, std::stol(l[0]), l[1], l[2], l[3], std::stol(l[4]), 0, l[5]);
    ASSERT_EQ(confirm("FC", number), 0);
    EXPECT_EQ(one("SELECT DocuTotal FROM DOCUME WHERE " + doc("FC", number), 'd'), c.total);
    EXPECT_EQ(owed(number), c.total);
    expect_pending_follows_instalments(number, c.what);
  }
  expect_entries_balance("instalment cases");
  EXPECT_EQ(stock(1001), "43.5");  // 1.5, 3, 1 and 1 sold
  EXPECT_EQ(stock(1002), "70");    // 1, 7 and 2 sold
  EXPECT_EQ(balance(), "119.85");  // the four totals
}

// A day of ordinary prices, in pesos and dollars, with credit notes: every
// document is confirmed, each invoice owes what its instalments owe (which
// add up to its total), and the day's entries and the month's balances
// balance in national currency and in dollars.
TEST_P(Books, DayOfOrdinaryPricesBalancesInEveryColumn) {
  const char* prices[] = {"0.99", "1.49", "2.35", "3.33", "12.75", "7.10", "0.45", "19.99", "4.05", "1.17"};
  const char* quantities[] = {"1", "2", "3", "0.5", "1.25", "4"};
  unsigned seed = 12345;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // The n-th invoice 20 seconds after the one before, from 08:00.
  auto stamp_of = [](long n, long plus) {
    const long seconds = n * 20 + plus;
    char at[48];
    std::snprintf(at, sizeof at, "08:%02ld:%02ld", seconds / 60, seconds % 60);
    return std::string(at);
  };
  std::vector<std::pair<std::string, long>> docs;
  Decimal sold_1001;
  for (long number = 9601; number <= 9660; ++number) {
    const long currency = next(4) == 0 ? 2 : 1;
    head("FC", number, stamp_of(number - 9600, 0), currency);
    const int lines = 1 + static_cast<int>(next(5));
    for (int n = 1; n <= lines; ++n) {
      const bool basic = next(2) == 0;
      const char* quantity = quantities[next(6)];
      if (basic) sold_1001 += Decimal::from_text(quantity);
      line("FC", number, n, basic ? 1001 : 1002, quantity, prices[next(10)], basic ? "22" : "10",
           next(3) == 0 ? 3 : k_sample_cash_profile);
    }
    docs.push_back({"FC", number});
  }
  // Credit notes giving back one line of every fifth invoice.
  for (long number = 9605; number <= 9660; number += 5) {
    const long note = number + 100;
    const std::string at = stamp_of(number - 9600, 10);
    exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt, kvensucu, kvenmoneda, Nro_deudor, ksescod, "
         "LogiWkSt, kvenpagomn, kvenafctip, kvenafcnro, kvenobs, SCliNro) SELECT 'NC     ', " +
         std::to_string(note) + ", 0, '2026-03-10 " + at + "', 1, kvenmoneda, Nro_deudor, ksescod, LogiWkSt, 0, "
         "'FC     ', " + std::to_string(number) + ", 'Obs', 1 FROM KVENTA WHERE kventip = 'FC     ' AND kvennro = " +
         std::to_string(number));
    exec("INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, Cod_prod, kvencantid, kvenprecio, kvenbonili, kvendtolin, "
         "kvenreclin, kPor_iva, kvenflag, kvenplazo, kvenusuali, kvenlista, MesaCod, MozoCod, MediCod, kvenasotip, "
         "kvenasonro, klinPagoHo) SELECT 'NC     ', " + std::to_string(note) + ", 1, Cod_prod, kvencantid, kvenprecio, "
         "0, 0, 0, kPor_iva, 'V', kvenplazo, 42, 1, 0, 0, 0, 'FC     ', kvennro, 0 FROM KVENTA1 "
         "WHERE kventip = 'FC     ' AND kvennro = " + std::to_string(number) + " AND kvennrolin = 1");
    docs.push_back({"NC", note});
  }
  run_daemon();
  for (const auto& [type, number] : docs) EXPECT_EQ(queue_status(type, number), 2) << type << number;
  EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Error Demonio POS%'"), 0);
  for (long number = 9601; number <= 9660; ++number) {
    const std::string owes = owed(number);
    expect_pending_follows_instalments(number, "FC " + std::to_string(number));
    // What the instalments owe is the total less what the credit notes paid.
    EXPECT_EQ(one("SELECT ROUND(SUM(DocuMonto), 2) FROM VENCIM WHERE " + doc("FC", number), 'd'),
              one("SELECT DocuTotal FROM DOCUME WHERE " + doc("FC", number), 'd'))
        << number;
  }
  expect_entries_balance("a day of ordinary prices");
  const Decimal credited_1001 = Decimal::from_text(
      one("SELECT COALESCE(SUM(kvencantid), 0) FROM KVENTA1 WHERE kventip = 'NC     ' AND Cod_prod = 1001", 'd'));
  EXPECT_EQ(stock(1001), (Decimal(50) - sold_1001 + credited_1001).to_string());
  // The invoices, those in dollars at 40; credit notes move no balance.
  EXPECT_EQ(balance(), one("SELECT ROUND(SUM(CASE WHEN DocuMoneda = 2 THEN DocuTotal * 40 ELSE DocuTotal END), 2) "
                           "FROM DOCUME WHERE DocuTip = 'FC     '",
                           'd'));
}

// One note crediting a unit of each of two invoices settles each, and the
// notes after it are held to what each invoice has left: a note for what is
// left of each is taken, one unit more than is left is refused (13).
TEST_P(Books, NoteOverTwoInvoicesSettlesEach) {
  head("FC", 9101, "09:00:00");
  line("FC", 9101, 1, 1001, "2", "100", "22");  // 244
  head("FC", 9102, "09:00:10");
  line("FC", 9102, 1, 1002, "2", "50", "10");  // 110
  ASSERT_EQ(confirm("FC", 9101), 0);
  ASSERT_EQ(confirm("FC", 9102), 0);
  struct Step {
    const char* what;
    long note;
    std::vector<std::pair<long, long>> credits;  // product, invoice: one unit each
    long error;
    const char* owed_9101;
    const char* owed_9102;
    const char* stock_1001;
    const char* stock_1002;
  };
  const Step steps[] = {
      {"the two-invoice note alone", 9201, {{1001, 9101}, {1002, 9102}}, 0, "122", "55", "49", "79"},
      {"a note for what the second invoice has left", 9202, {{1002, 9102}}, 0, "122", "0", "49", "80"},
      {"a note for what the first invoice has left", 9203, {{1001, 9101}}, 0, "0", "0", "50", "80"},
      {"one unit more than the first invoice has left", 9204, {{1001, 9101}}, k_error_credits_too_much, "0", "0",
       "50", "80"},
      {"one unit more than the second invoice has left", 9205, {{1002, 9102}}, k_error_credits_too_much, "0", "0",
       "50", "80"},
  };
  for (const Step& c : steps) {
    SCOPED_TRACE(c.what);
    head("NC", c.note, "09:01:00");
    int n = 0;
    for (const auto& [product, invoice] : c.credits)
      line("NC", c.note, ++n, product, "1", product == 1001 ? "100" : "50", product == 1001 ? "22" : "10",
           k_sample_cash_profile, invoice);
    EXPECT_EQ(confirm("NC", c.note), c.error);
    if (c.error != 0) {
      EXPECT_EQ(traces("NC", c.note), 0);
    }
    EXPECT_EQ(owed(9101), c.owed_9101);
    EXPECT_EQ(owed(9102), c.owed_9102);
    expect_pending_follows_instalments(9101, c.what);
    expect_pending_follows_instalments(9102, c.what);
    EXPECT_EQ(stock(1001), c.stock_1001);
    EXPECT_EQ(stock(1002), c.stock_1002);
    expect_entries_balance(c.what);
  }
  // The note's row names the last line's invoice; its payment rows stand on each.
  EXPECT_EQ(rows("SELECT DocuAfcTip, DocuAfcNro FROM DOCUME WHERE " + doc("NC", 9201), "si"),
            (Rows{{"FC", "9102"}}));
  EXPECT_EQ(rows("SELECT DocuNro, DocuPagado FROM VENCIM WHERE DocuAsoTip = 'NC     ' AND DocuAsoNro = 9201 "
                 "ORDER BY DocuNro",
                 "id"),
            (Rows{{"9101", "122"}, {"9102", "55"}}));
  EXPECT_EQ(balance(), "354");  // the two invoices; credit notes move no balance
}

// Every unit returned can be credited: four notes of one unit each on an
// invoice of four at odd cents are all taken, and together pay its total to
// the cent though each note's own total is rounded up.
TEST_P(Books, EveryUnitReturnedCanBeCredited) {
  struct Case {
    const char* what;
    long invoice;
    const char* price;
    const char* total;
  };
  const Case cases[] = {
      {"four of 1.25 at 22 %", 9101, "1.25", "6.1"},
      {"four of 12.75 at 22 %", 9102, "12.75", "62.22"},
  };
  long note = 9200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    head("FC", c.invoice, "09:00:00");
    line("FC", c.invoice, 1, 1001, "4", c.price, "22");
    ASSERT_EQ(confirm("FC", c.invoice), 0);
    EXPECT_EQ(owed(c.invoice), c.total);
    for (int unit = 1; unit <= 4; ++unit) {
      SCOPED_TRACE(unit);
      head("NC", ++note, "09:01:00");
      line("NC", note, 1, 1001, "1", c.price, "22", k_sample_cash_profile, c.invoice);
      EXPECT_EQ(confirm("NC", note), 0);
      expect_pending_follows_instalments(c.invoice, c.what);
      EXPECT_EQ(rows("SELECT DocuPend, DocuStatus FROM DOCUME WHERE " + doc("NC", note), "di"), (Rows{{"0", "2"}}));
    }
    EXPECT_EQ(owed(c.invoice), "0");
    EXPECT_EQ(one("SELECT SUM(DocuPagado) FROM VENCIM WHERE " + doc("FC", c.invoice), 'd'), c.total);
    EXPECT_EQ(stock(1001), "50");
    expect_entries_balance(c.what);
  }
}

// Many lines each rounded half a cent up, with the tax computed on the
// rounded lines: confirmed at their cents, the document's net, VAT and
// total those of its entry, with nothing left for the rounding line.
TEST_P(Books, ManyRoundedLinesAreConfirmedAtTheirCents) {
  struct Case {
    int lines;
    Rows document;  // DocuNeto, DocuIva, DocuTotal
  };
  const Case cases[] = {{11, {{"5.5", "1.21", "6.71"}}}, {30, {{"15", "3.3", "18.3"}}}};
  long number = 9100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    exec("DELETE FROM LINAST");
    head("FC", ++number, "09:00:00");
    for (int n = 1; n <= c.lines; ++n) line("FC", number, n, 1001, "0.5", "0.99", "22");
    EXPECT_EQ(confirm("FC", number), 0);
    EXPECT_EQ(queue_status("FC", number), 2);
    EXPECT_EQ(rows("SELECT Debe_haber, Imp_mn FROM LINAST WHERE Cod_imputa = 4199 AND Imp_mn > 0", "sd"), Rows{});
    EXPECT_EQ(rows("SELECT DocuNeto, DocuIva, DocuTotal FROM DOCUME WHERE " + doc("FC", number), "ddd"), c.document);
    expect_entries_balance("rounded lines");
    expect_pending_follows_instalments(number, "rounded lines");
  }
}

// A note whose invoice no scan of the pass reaches is confirmed in that
// pass of a continuous daemon: the invoice is taken by its key first, and
// the status line says so. Its invoice queued 9 hours before (outside the
// 8 hours a continuous daemon looks back), without a time stamp, or (on
// SQLite) with a zero date.
TEST_P(Books, NoteWhoseInvoiceNoScanReachesIsConfirmedInOnePass) {
  struct Case {
    const char* what;
    const char* stamp;  // SQL of the invoice's kvenTimeSt
    const char* said;
  };
  std::vector<Case> cases = {
      {"an invoice 9 hours old", "'2026-03-10 09:00:00'", "anterior al inicio de la búsqueda"},
      {"an invoice without a time stamp", "NULL", "no es una fecha que la búsqueda pueda seleccionar"},
  };
  if (GetParam() == Backend::SQLite)
    cases.push_back({"an invoice stamped with a zero date", "'0000-00-00 00:00:00'",
                     "no es una fecha que la búsqueda pueda seleccionar"});
  clock_->set(DateTime(Date(2026, 3, 10), 18, 30, 0));
  long invoice = 9100, note = 9200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    order_.clear();
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    head("FC", ++invoice, "09:00:00");
    exec("UPDATE KVENTA SET kvenTimeSt = " + std::string(c.stamp) + " WHERE kvennro = " + std::to_string(invoice));
    line("FC", invoice, 1, 1001, "2", "100", "22");
    head("NC", ++note, "18:20:00");
    line("NC", note, 1, 1001, "1", "100", "22", k_sample_cash_profile, invoice);
    auto said = std::make_shared<StopsAtFirstPause>(clock_);
    OperatorScope scope(said, clock_);
    CycleSteps steps;
    steps.confirm = [this](const std::string& type, long number, long& error) {
      order_.push_back(qv_rtrim(type) + std::to_string(number));
      pdaem2015(type, number, error, writes_);
    };
    std::string mode = "";  // a continuous daemon
    Date day;
    pdem2015(mode, day, steps);
    EXPECT_EQ(said->saying("El Demonio Despierta"), 1);
    EXPECT_EQ(order_, (std::vector<std::string>{"NC" + std::to_string(note), "FC" + std::to_string(invoice),
                                                "NC" + std::to_string(note)}));
    EXPECT_EQ(queue_status("FC", invoice), 2);
    EXPECT_EQ(queue_status("NC", note), 2);
    EXPECT_EQ(said->saying("tomada por su clave para NC"), 1);
    EXPECT_EQ(said->saying(c.said), 1);
    EXPECT_EQ(owed(invoice), "122");
    expect_pending_follows_instalments(invoice, c.what);
    EXPECT_EQ(stock(1001), "49");
    expect_entries_balance(c.what);
  }
}

// An invoice left below 0.5 by one note is settled; the next note still
// brings its pending amount to what its instalments owe, in either order of
// the notes, and the note stamped before its invoice waits for it.
TEST_P(Books, SettledInvoiceFollowsItsInstalmentsAfterANote) {
  struct Case {
    const char* what;
    const char* invoice_at;
    const char* first_at;   // the note of 1001 (0.49)
    const char* second_at;  // the note of 1002 (0.44)
  };
  const Case cases[] = {
      {"invoice, note of 1001, note of 1002", "09:00:00", "09:01:00", "09:02:00"},
      {"invoice, note of 1002, note of 1001", "09:00:00", "09:02:00", "09:01:00"},
      {"note of 1001 before its invoice, then note of 1002", "09:01:00", "09:00:00", "09:02:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    exec("UPDATE STKDEP SET Stk_deposi = 80 WHERE Cod_prod = 1002");
    head("FC", 9101, c.invoice_at);
    line("FC", 9101, 1, 1001, "1", "0.4", "22");
    line("FC", 9101, 2, 1002, "1", "0.4", "10");  // 0.93 in all
    head("NC", 9201, c.first_at);
    line("NC", 9201, 1, 1001, "1", "0.4", "22", k_sample_cash_profile, 9101);
    head("NC", 9202, c.second_at);
    line("NC", 9202, 1, 1002, "1", "0.4", "10", k_sample_cash_profile, 9101);
    run_daemon();
    for (auto [type, number] : {std::pair{"FC", 9101L}, {"NC", 9201L}, {"NC", 9202L}})
      EXPECT_EQ(queue_status(type, number), 2) << type << number;
    EXPECT_EQ(owed(9101), "0");
    expect_pending_follows_instalments(9101, c.what);
    EXPECT_EQ(rows("SELECT DocuPend, DocuStatus FROM DOCUME WHERE " + doc("FC", 9101), "di"), (Rows{{"0", "2"}}));
    EXPECT_EQ(stock(1001), "50");
    EXPECT_EQ(stock(1002), "80");
    expect_entries_balance(c.what);
  }
}

// A direct line (a delivery charge) is untaxed in the document and in its
// entry, whatever product it names: a taxed one, an exempt one or none; the
// invoice is confirmed with books that balance, written folded or one row
// at a time (its lines then read back from DOCULI).
TEST_P(Books, DirectLineIsUntaxedInTheDocumentAndInItsEntry) {
  struct Case {
    const char* what;
    long product;
  };
  const Case cases[] = {{"a taxed product", 1001}, {"an exempt product", 1003}, {"product 0", 0}};
  long number = 9100;
  for (UnitWrites writes : {UnitWrites::Folded, UnitWrites::OneRow}) {
    writes_ = writes;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (writes == UnitWrites::Folded ? " folded" : " one row at a time"));
      head("FC", ++number, "09:00:00");
      line("FC", number, 1, 1001, "1", "10", "22");
      direct("FC", number, 2, c.product, "1", "100");
      EXPECT_EQ(confirm("FC", number), 0);
      EXPECT_EQ(queue_status("FC", number), 2);
      EXPECT_EQ(rows("SELECT DocuNeto, DocuIva, DocuTotal FROM DOCUME WHERE " + doc("FC", number), "ddd"),
                (Rows{{"110", "2.2", "112.2"}}));
      EXPECT_EQ(posted_on(1201, "FC", number), "112.2");
      EXPECT_EQ(posted_on(2101, "FC", number), "-2.2");
      EXPECT_EQ(posted_on(4199, "FC", number), "0") << "nothing left to round in pesos";
      expect_entries_balance(c.what);
      expect_pending_follows_instalments(number, c.what);
    }
  }
}

// An invoice of 7.10 on half now and half in 30 days, 2.37 of it taken at
// the till (its down-payment row), credited whole or in half: the note pays
// the instalments in due order, each up to what it owes, so none is paid
// past its amount and a settled invoice owes nothing on any of them.
TEST_P(Books, NotePaysEachInstalmentUpToWhatItOwes) {
  struct Case {
    const char* what;
    const char* quantity;
    const char* owed;
  };
  const Case cases[] = {{"returned whole", "1", "0"}, {"half returned", "0.5", "3.55"}};
  long invoice = 9100, note = 9200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    head("FC", ++invoice, "09:00:00");
    line("FC", invoice, 1, 1001, "1", "5.82", "22", 3, 0, "2.37");
    ASSERT_EQ(confirm("FC", invoice), 0);
    EXPECT_EQ(rows("SELECT DocuMonto FROM VENCIM WHERE " + doc("FC", invoice) + " ORDER BY DocuFchVto, VencTipo",
                   "d"),
              (Rows{{"2.37"}, {"2.37"}, {"2.36"}}));
    head("NC", ++note, "09:01:00");
    line("NC", note, 1, 1001, c.quantity, "5.82", "22", 3, invoice);
    ASSERT_EQ(confirm("NC", note), 0);
    EXPECT_EQ(owed(invoice), c.owed);
    expect_pending_follows_instalments(invoice, c.what);
    // No instalment (due date and class) paid beyond what it owed.
    EXPECT_EQ(rows("SELECT DocuFchVto, VencTipo FROM VENCIM WHERE " + doc("FC", invoice) +
                       " GROUP BY DocuFchVto, VencTipo HAVING ROUND(SUM(DocuMonto) - SUM(DocuPagado), 2) < 0",
                   "ts"),
              Rows{});
    EXPECT_EQ(one("SELECT SUM(DocuPagado) FROM VENCIM WHERE " + doc("FC", invoice), 'd'),
              one("SELECT DocuTotal FROM DOCUME WHERE " + doc("NC", note), 'd'));
    expect_entries_balance(c.what);
  }
}

// Notes of one cent each of the invoice's charge of 3 x 0.01 return a
// booked line however small: each is a document that books its cent and
// pays it on the instalments, and the invoice's pending amount follows
// them; once the three cents are returned a fourth finds no charge of its
// price left and is the note's own rounding: a rounding only, which books,
// pays and marks nothing.
TEST_P(Books, RoundingOnlyNotesCountInTheirInvoicesBooks) {
  head("FC", 9101, "09:00:00");
  line("FC", 9101, 1, 1001, "1", "10", "22");
  direct("FC", 9101, 2, 1003, "3", "0.01");
  ASSERT_EQ(confirm("FC", 9101), 0);
  EXPECT_EQ(owed(9101), "12.23");
  const char* owes_after[] = {"12.22", "12.21", "12.2", "12.2"};
  for (long note = 9201; note <= 9204; ++note) {
    SCOPED_TRACE(note);
    head("NC", note, "09:01:00");
    direct("NC", note, 1, 1003, "1", "0.01", 9101);
    EXPECT_EQ(confirm("NC", note), 0);
    EXPECT_EQ(count("DOCUME WHERE " + doc("NC", note)), note < 9204 ? 1 : 0);
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Solo Redondeo: NC%" + std::to_string(note) + "%'"),
              note < 9204 ? 0 : 1);
    EXPECT_EQ(owed(9101), owes_after[note - 9201]);
    expect_pending_follows_instalments(9101, "notes of a cent");
  }
  EXPECT_EQ(count("VENCIM WHERE DocuAsoTip = 'NC     ' AND DocuAsoNro = 9204"), 0);
  EXPECT_EQ(one("SELECT DLinDevoPr FROM DOCULI WHERE " + doc("FC", 9101) + " AND DocuNroLin = 2", 'd'), "3");
}

// Three notes of one unit each return an invoice of three at 0.99 or at
// 12.75 with 22 %, in pesos or in dollars: each note's total, VAT and entry
// are what it pays (the running sum's cents), so the notes' totals and VAT
// add up to the invoice's, and the customer's and the VAT accounts net to
// zero in the document's currency and in pesos.
TEST_P(Books, NotesBookWhatTheyPay) {
  struct Case {
    const char* what;
    const char* price;
    long currency;
    Rows notes;  // each note's DocuTotal, DocuIva
  };
  const Case cases[] = {
      {"three of 0.99", "0.99", 1, {{"1.21", "0.22"}, {"1.2", "0.21"}, {"1.21", "0.22"}}},
      {"three of 12.75", "12.75", 1, {{"15.56", "2.81"}, {"15.55", "2.8"}, {"15.56", "2.81"}}},
      {"three of 0.99 in dollars", "0.99", 2, {{"1.21", "0.22"}, {"1.2", "0.21"}, {"1.21", "0.22"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    head("FC", 9101, "09:00:00", c.currency);
    line("FC", 9101, 1, 1001, "3", c.price, "22");
    ASSERT_EQ(confirm("FC", 9101), 0);
    for (long note = 9201; note <= 9203; ++note) {
      head("NC", note, "09:01:00", c.currency);
      line("NC", note, 1, 1001, "1", c.price, "22", k_sample_cash_profile, 9101);
      ASSERT_EQ(confirm("NC", note), 0) << note;
      EXPECT_EQ(one("SELECT DocuTotal FROM DOCUME WHERE " + doc("NC", note), 'd'),
                one("SELECT SUM(DocuPagado) FROM VENCIM WHERE DocuAsoNro = " + std::to_string(note), 'd'))
          << note;
    }
    EXPECT_EQ(rows("SELECT DocuTotal, DocuIva FROM DOCUME WHERE DocuTip LIKE 'NC%' ORDER BY DocuNro", "dd"), c.notes);
    EXPECT_EQ(one("SELECT SUM(DocuTotal) FROM DOCUME WHERE DocuTip LIKE 'NC%'", 'd'),
              one("SELECT DocuTotal FROM DOCUME WHERE " + doc("FC", 9101), 'd'));
    EXPECT_EQ(owed(9101), "0");
    for (long account : {1201, 2101})
      for (const char* column : {"Imp_me", "Imp_mn"})
        EXPECT_EQ(one(std::string("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN ") + column + " ELSE -" + column +
                          " END), 2) FROM LINAST WHERE Cod_imputa = " + std::to_string(account),
                      'd'),
                  "0")
            << account << " " << column;
    expect_entries_balance(c.what);
  }
}

// A note over two invoices, 1 x 12.75 at 22 % on one and 0.5 x 19.99
// untaxed on the other, totals what it pays on both.
TEST_P(Books, NoteOverTwoInvoicesTotalsWhatItPays) {
  exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
  head("FC", 9101, "09:00:00");
  line("FC", 9101, 1, 1001, "2", "12.75", "22");
  head("FC", 9102, "09:00:00");
  line("FC", 9102, 1, 1003, "1", "19.99", "0");
  ASSERT_EQ(confirm("FC", 9101), 0);
  ASSERT_EQ(confirm("FC", 9102), 0);
  head("NC", 9201, "09:01:00");
  line("NC", 9201, 1, 1001, "1", "12.75", "22", k_sample_cash_profile, 9101);
  line("NC", 9201, 2, 1003, "0.5", "19.99", "0", k_sample_cash_profile, 9102);
  ASSERT_EQ(confirm("NC", 9201), 0);
  EXPECT_EQ(rows("SELECT DocuNro, SUM(DocuPagado) FROM VENCIM WHERE DocuAsoNro = 9201 GROUP BY DocuNro "
                 "ORDER BY DocuNro",
                 "id"),
            (Rows{{"9101", "15.56"}, {"9102", "10"}}));
  EXPECT_EQ(rows("SELECT DocuTotal, DocuIva, DocuPend FROM DOCUME WHERE " + doc("NC", 9201), "ddd"),
            (Rows{{"25.56", "2.81", "0"}}));
  expect_entries_balance("note over two invoices");
}

// An entry that would tax a line otherwise than its document did is
// refused 10, the refusal naming the line, its product and what it lacks.
TEST_P(Books, EntryRefusalNamesTheLine) {
  struct Case {
    const char* what;
    long product;
    const char* audit;  // after "Error Demonio POS: 10 FC ... 9101 "
  };
  const Case cases[] = {
      {"exempt product sold at 22 %", 1003, "linea 1, producto 1003: IVA 0 %, no 22 %"},
      {"product of 10 % sold at 22 %", 1002, "linea 1, producto 1002: IVA 10 %, no 22 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"KVENTA1", "KVENTA", "VENCIM", "DOCUME", "DOCULI", "STKMOV", "LINAST", "AUDITO"})
      exec(std::string("DELETE FROM ") + table);
    head("FC", 9101, "09:00:00");
    line("FC", 9101, 1, c.product, "1", "100", "22");
    run_daemon();
    EXPECT_EQ(queue_status("FC", 9101), -6);
    EXPECT_EQ(one("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE 'Error%'", 's'),
              "Error Demonio POS: 10 " + fit_width("FC", 7) + "    9101 " + c.audit);
    EXPECT_EQ(traces("FC", 9101), 0);
  }
}

// A direct line whose product gives no sales account (product 0, NULL or one
// PRODUC lacks), alone on its invoice, is confirmed: its revenue goes on
// account 0 with a "Null A:" record and no monthly balance, the entry still
// balances and the invoice owes its total. After a product line it takes the
// account that line carried and needs no such record.
TEST_P(Books, DirectLineWithoutSalesAccountIsPostedOnAccountZero) {
  struct Case {
    const char* what;
    const char* product;  // as the till wrote it
    bool after_product_line;
  };
  const Case cases[] = {
      {"product 0", "0", false},           {"NULL product", "NULL", false},
      {"product PRODUC lacks", "99999", false}, {"product 0 after a product line", "0", true},
      {"NULL product after a product line", "NULL", true},
      {"product PRODUC lacks after a product line", "99999", true},
  };
  long number = 9100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"KVENTA1", "KVENTA", "VENCIM", "DOCUME", "DOCULI", "STKMOV", "LINAST", "COSAME",
                              "CABAST", "AUDITO"})
      exec(std::string("DELETE FROM ") + table);
    head("FC", ++number, "09:00:00");
    int n = 0;
    if (c.after_product_line) line("FC", number, ++n, 1001, "1", "10", "22");
    direct("FC", number, ++n, 0, "1", "100");
    exec("UPDATE KVENTA1 SET Cod_prod = " + std::string(c.product) + " WHERE kvenflag = 'R'");
    run_daemon();
    EXPECT_EQ(queue_status("FC", number), 2);
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Error%'"), 0);
    const std::string total = c.after_product_line ? "112.2" : "100";
    EXPECT_EQ(one("SELECT DocuTotal FROM DOCUME WHERE " + doc("FC", number), 'd'), total);
    EXPECT_EQ(owed(number), total);
    expect_pending_follows_instalments(number, c.what);
    EXPECT_EQ(posted_on(1201, "FC", number), total);
    EXPECT_EQ(count("LINAST WHERE Cod_imputa = 0"), c.after_product_line ? 0 : 1);
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Null A:%I:   0.00%'"), c.after_product_line ? 0 : 1);
    EXPECT_EQ(count("COSAME WHERE Cod_imputa = 0"), 0);
    EXPECT_EQ(rows("SELECT Nro_asient FROM LINAST GROUP BY Nro_asient HAVING "
                   "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) <> 0",
                   "i"),
              Rows{});
    EXPECT_EQ(balance(), total);
    exec("UPDATE DEUDOR SET DeudAdeuda = 0 WHERE Nro_deudor = 500");
  }
}

// An invoice confirmed as rounding only (one direct line of 0.05 of product
// 1003) is known by its queue row: a note can credit what it sold, and is
// refused 13 beyond it, with nothing written.
TEST_P(Books, NoteAgainstARoundingOnlyInvoiceCreditsOnlyWhatItSold) {
  struct Case {
    const char* what;
    long product;
    const char* quantity;
    const char* price;
    bool direct_line;
    long error;
  };
  const Case cases[] = {
      {"a product the invoice did not sell", 1001, "1", "100", false, k_error_credits_too_much},
      {"more of its direct line than it sold", 1003, "2", "0.05", true, k_error_credits_too_much},
      {"its own direct line", 1003, "1", "0.05", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"KVENTA1", "KVENTA", "VENCIM", "DOCUME", "DOCULI", "STKMOV", "LINAST", "AUDITO"})
      exec(std::string("DELETE FROM ") + table);
    head("FC", 9103, "09:00:00");
    direct("FC", 9103, 1, 1003, "1", "0.05");
    ASSERT_EQ(confirm("FC", 9103), 0);
    ASSERT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Solo Redondeo: FC%9103%'"), 1);
    const std::string stock_before = stock(1001);
    head("NC", 9201, "09:01:00");
    if (c.direct_line)
      direct("NC", 9201, 1, c.product, c.quantity, c.price, 9103);
    else
      line("NC", 9201, 1, c.product, c.quantity, c.price, "22", k_sample_cash_profile, 9103);
    EXPECT_EQ(confirm("NC", 9201), c.error);
    EXPECT_EQ(stock(1001), stock_before);
    if (c.error != 0) {
      EXPECT_EQ(traces("NC", 9201), 0);
    } else {
      EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Solo Redondeo: NC%9201%'"), 1);
      EXPECT_EQ(count("DOCUME WHERE " + doc("NC", 9201)), 0);
    }
  }
}

// A document whose line is in DOCULI already is confirmed all the same: its
// row, its entry and its queue status 2 stand, one audit record says the
// line was there, and the daemon marks nothing refused.
TEST_P(Books, DocumentWhoseLineWasThereStaysConfirmed) {
  long number = 9100;
  for (UnitWrites writes : {UnitWrites::Folded, UnitWrites::OneRow}) {
    SCOPED_TRACE(writes == UnitWrites::Folded ? "folded" : "one row at a time");
    writes_ = writes;
    head("FC", ++number, "09:00:00");
    line("FC", number, 1, 1001, "1", "10", "22");
    line("FC", number, 2, 1001, "1", "20", "22");
    // As the line writer would have written it.
    exec("INSERT INTO DOCULI (DocuTip, DocuNro, DocuNroLin, Cod_prod, DocuCantid, DocuNetoLi, Por_iva, Precio, "
         "DLinList) VALUES ('FC     ', " + std::to_string(number) + ", 2, 1001, 1, 20, 22, 20, 1)");
    run_daemon();
    EXPECT_EQ(queue_status("FC", number), 2);
    EXPECT_EQ(count("DOCUME WHERE " + doc("FC", number)), 1);
    EXPECT_NE(one("SELECT DocuNAsie FROM DOCUME WHERE " + doc("FC", number)), "0");
    const std::string key = "FC%" + std::to_string(number) + "%";
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Linea ya escrita en DOCULI: " + key + "'"), 1);
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Confirma: " + key + "'"), 1);
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:%'"), 0);
  }
}

// An invoice of 1 x 12.50 less 5 % at 22 % (14.49, VAT 2.61; with two such
// lines 28.99, VAT 5.23 on their 23.76) returned by two notes of half, whatever its lines'
// kinds ("E" plans no due dates): the
// notes' totals and VAT add up to the invoice's, each note's total is its
// net plus its VAT, and the invoice owes nothing.
TEST_P(Books, HalfNotesAddUpToTheirInvoiceWhateverTheLineKinds) {
  struct Case {
    const char* what;
    std::vector<std::string> kinds;
    Rows notes;  // each note's DocuTotal, DocuIva
  };
  const Case cases[] = {
      {"a V line", {"V"}, {{"7.25", "1.31"}, {"7.24", "1.3"}}},
      {"an E line", {"E"}, {{"7.25", "1.31"}, {"7.24", "1.3"}}},
      {"an E and a V line", {"E", "V"}, {{"14.5", "2.62"}, {"14.49", "2.61"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    head("FC", 9101, "09:00:00");
    int n = 0;
    for (const std::string& kind : c.kinds)
      line("FC", 9101, ++n, 1001, "1", "12.50", "22", k_sample_cash_profile, 0, "0", kind);
    for (long note = 9201; note <= 9202; ++note) {
      head("NC", note, "09:01:00");
      n = 0;
      for (const std::string& kind : c.kinds)
        line("NC", note, ++n, 1001, "0.5", "12.50", "22", k_sample_cash_profile, 9101, "0", kind);
    }
    exec("UPDATE KVENTA1 SET kvenbonili = 5");
    ASSERT_EQ(confirm("FC", 9101), 0);
    ASSERT_EQ(confirm("NC", 9201), 0);
    ASSERT_EQ(confirm("NC", 9202), 0);
    EXPECT_EQ(rows("SELECT DocuTotal, DocuIva FROM DOCUME WHERE DocuTip LIKE 'NC%' ORDER BY DocuNro", "dd"), c.notes);
    EXPECT_EQ(one("SELECT SUM(DocuTotal) FROM DOCUME WHERE DocuTip LIKE 'NC%'", 'd'),
              one("SELECT DocuTotal FROM DOCUME WHERE " + doc("FC", 9101), 'd'));
    EXPECT_EQ(one("SELECT SUM(DocuIva) FROM DOCUME WHERE DocuTip LIKE 'NC%'", 'd'),
              one("SELECT DocuIva FROM DOCUME WHERE " + doc("FC", 9101), 'd'));
    EXPECT_EQ(count("DOCUME WHERE DocuTip LIKE 'NC%' AND ROUND(DocuNeto + DocuIva - DocuTotal, 2) <> 0"), 0);
    EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("FC", 9101), 'd'), "0");
    EXPECT_EQ(count("VENCIM WHERE " + doc("FC", 9101)) == 0 ? "0" : owed(9101), "0");
    expect_entries_balance(c.what);
  }
}

// Notes of 0.5 and 0.75 x 7.77 (exempt) confirmed while their invoice of
// 1.25 x 7.77 (9.7125) is not queued yet pay its total to the cent, 3.89
// and 5.82: once it comes, at once or half in 30 days, no instalment is paid
// past its amount and it owes what they still owe, nothing.
TEST_P(Books, NotesBeforeTheirInvoicePayNoInstalmentPastItsAmount) {
  struct Case {
    const char* what;
    long profile;  // the invoice's
  };
  const Case cases[] = {{"invoice paid at once", k_sample_cash_profile}, {"invoice half in 30 days", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    head("NC", 9201, "09:00:00");
    line("NC", 9201, 1, 1003, "0.5", "7.77", "0", k_sample_cash_profile, 9101);
    head("NC", 9202, "09:00:01");
    line("NC", 9202, 1, 1003, "0.75", "7.77", "0", k_sample_cash_profile, 9101);
    run_daemon();
    ASSERT_EQ(queue_status("NC", 9201), 2);
    ASSERT_EQ(queue_status("NC", 9202), 2);
    EXPECT_EQ(rows("SELECT DocuTotal FROM DOCUME WHERE DocuTip LIKE 'NC%' ORDER BY DocuNro", "d"),
              (Rows{{"3.89"}, {"5.82"}}));
    head("FC", 9101, "09:01:00");
    line("FC", 9101, 1, 1003, "1.25", "7.77", "0", c.profile);
    run_daemon();
    ASSERT_EQ(queue_status("FC", 9101), 2);
    EXPECT_EQ(rows("SELECT DocuFchVto, VencTipo FROM VENCIM WHERE " + doc("FC", 9101) +
                       " GROUP BY DocuFchVto, VencTipo HAVING ROUND(SUM(DocuMonto) - SUM(DocuPagado), 2) < 0",
                   "ts"),
              Rows{});
    EXPECT_EQ(rows("SELECT DocuAsoNro, SUM(DocuPagado) FROM VENCIM WHERE DocuAsoTip LIKE 'NC%' GROUP BY DocuAsoNro "
                   "ORDER BY DocuAsoNro",
                   "id"),
              (Rows{{"9201", "3.89"}, {"9202", "5.82"}}));
    EXPECT_EQ(owed(9101), "0");
    expect_pending_follows_instalments(9101, c.what);
    expect_entries_balance(c.what);
  }
}

// Tickets (TI and TICKET) get no document of their own and are confirmed
// whatever customer they name; a line whose product PRODUC lacks (or a NULL
// product) moves no stock and is said on the status line and in the audit,
// while the ticket's other lines move theirs.
TEST_P(Books, TicketLineOfAnUnknownProductIsSaid) {
  struct Case {
    const char* type;
    const char* product;
  };
  const Case cases[] = {{"TI", "9999"}, {"TICKET", "9999"}, {"TI", "NULL"}, {"TICKET", "NULL"}};
  long number = 9300;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " product " + c.product);
    exec("DELETE FROM AUDITO");
    exec("UPDATE STKDEP SET Stk_deposi = 50 WHERE Cod_prod = 1001");
    head(c.type, ++number, "09:00:00", 1, 99999);  // a customer DEUDOR lacks
    line(c.type, number, 1, 1001, "2", "10", "22");
    line(c.type, number, 2, 1002, "1", "10", "22");
    exec("UPDATE KVENTA1 SET Cod_prod = " + std::string(c.product) + " WHERE kvennro = " + std::to_string(number) +
         " AND kvennrolin = 2");
    auto said = std::make_shared<StopsAtFirstPause>(clock_);
    OperatorScope scope(said, clock_);
    run_daemon();
    EXPECT_EQ(queue_status(c.type, number), 2);
    EXPECT_EQ(stock(1001), "48");
    const std::string text = fit_width(c.type, 7) + qv_rjust(number, 8) + " linea 2: producto " +
                             (std::string(c.product) == "NULL" ? "0" : c.product) +
                             " no esta en PRODUC, sin stock";
    EXPECT_EQ(count("AUDITO WHERE AudiTexto = '" + text + "'"), 1);
    EXPECT_EQ(said->saying(text), 1);
    EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Error%'"), 0);
  }
}

// A sale of branch 5 in a cash session of branch 3 stamps branch 5 (its
// sales depot's), and that is the SUCU row the confirmation holds while it
// works; the session's branch stays free (PostgreSQL: SQLite has no row
// locks).
TEST_P(Books, TheBranchRowLockedIsTheOneStamped) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "no row locks";
  head("FC", 9101, "09:00:00");
  exec("UPDATE KVENTA SET kvensucu = 5, ksescod = 'S20260309077' WHERE kvennro = 9101");
  line("FC", 9101, 1, 1002, "1", "10", "10");
  exec("UPDATE SUCU SET SucuTime = NULL");
  qv_commit();
  bool locked_5 = false, free_3 = false, seen = false;
  set_confirmation_checkpoint([&](const std::string& point) {
    if (point != "audit" || seen) return;
    seen = true;
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    ASSERT_TRUE(other.connected()) << other.last_error();
    locked_5 = !other.exec("SELECT SucuTime FROM SUCU WHERE SucuCod = 5 FOR UPDATE NOWAIT");
    free_3 = other.exec("SELECT SucuTime FROM SUCU WHERE SucuCod = 3 FOR UPDATE NOWAIT");
  });
  EXPECT_EQ(confirm("FC", 9101), 0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(locked_5);
  EXPECT_TRUE(free_3);
  EXPECT_EQ(rows("SELECT SucuCod FROM SUCU WHERE SucuTime IS NOT NULL", "i"), (Rows{{"5"}}));
}

// A line of an invoice the tests queue: its product, quantity, price, VAT
// rate and discount as the till writes them.
struct InvoiceLine {
  long product;
  const char* quantity;
  const char* price;
  const char* vat;
  const char* discount;
};

// An invoice returned whole, by notes in either order, in pesos and in
// dollars, leaves every account its entry touched at 0 in every column:
// the document's VAT is its entry's (per rate, on the lines' cents) and
// each note books, per account, the cents that bring what the invoice's
// notes credited there to its share of what the invoice booked.
TEST_P(Books, InvoiceReturnedWholeNetsEveryAccountToZero) {
  struct Case {
    const char* what;
    std::vector<InvoiceLine> lines;
    // The lines each note returns, by the invoice's line index.
    std::vector<std::vector<size_t>> notes;
    const char* vat;  // the invoice's DocuIva
  };
  const Case cases[] = {
      {"one rate, one note", {{1002, "0.5", "1.48", "10", "12.5"}, {1002, "1", "8.30", "10", "0"}}, {{0, 1}}, "0.9"},
      {"one rate, a note a line", {{1002, "0.5", "1.48", "10", "12.5"}, {1002, "1", "8.30", "10", "0"}},
       {{0}, {1}}, "0.9"},
      {"one rate, the other order", {{1002, "0.5", "1.48", "10", "12.5"}, {1002, "1", "8.30", "10", "0"}},
       {{1}, {0}}, "0.9"},
      {"two rates, 22 % note first", {{1001, "0.25", "0.99", "22", "0"}, {1002, "1", "61.31", "10", "0"}},
       {{0}, {1}}, "6.19"},
      {"two rates, 10 % note first", {{1001, "0.25", "0.99", "22", "0"}, {1002, "1", "61.31", "10", "0"}},
       {{1}, {0}}, "6.19"},
      // 1.4345 is booked 1.43 and its VAT 0.3146 is 0.31: the note credits
      // 1.75 exact against a total of 1.74, which rounding explains.
      {"its cents and its VAT both rounded down", {{1001, "1", "1.51", "22", "5"}}, {{0}}, "0.31"},
  };
  for (long currency : {1L, 2L}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (currency == 2 ? " in dollars" : " in pesos"));
      clear_documents();
      head("FC", 9101, "09:00:00", currency);
      for (size_t n = 0; n < c.lines.size(); ++n) {
        const InvoiceLine& l = c.lines[n];
        line("FC", 9101, static_cast<int>(n + 1), l.product, l.quantity, l.price, l.vat, k_sample_cash_profile, 0,
             "0", "V", "0", l.discount);
      }
      ASSERT_EQ(confirm("FC", 9101), 0);
      EXPECT_EQ(one("SELECT DocuIva FROM DOCUME WHERE " + doc("FC", 9101), 'd'), c.vat);
      EXPECT_EQ(one("SELECT DocuTotal - DocuNeto - DocuIva FROM DOCUME WHERE " + doc("FC", 9101), 'd'), "0");
      // The invoice's VAT lines are its DocuIva (a dollar at 40).
      EXPECT_EQ(one("SELECT SUM(Imp_mn) FROM LINAST WHERE Cod_imputa IN (2101, 2102)", 'd'),
                (Decimal::from_text(c.vat) * Decimal(currency == 2 ? 40 : 1)).to_string());
      std::vector<std::pair<std::string, long>> docs{{"FC", 9101}};
      long note = 9201;
      for (const auto& lines : c.notes) {
        head("NC", note, "09:01:00", currency);
        int n = 0;
        for (size_t i : lines) {
          const InvoiceLine& l = c.lines[i];
          line("NC", note, ++n, l.product, l.quantity, l.price, l.vat, k_sample_cash_profile, 9101, "0", "V", "0",
               l.discount);
        }
        ASSERT_EQ(confirm("NC", note), 0) << note;
        EXPECT_EQ(one("SELECT DocuTotal - DocuNeto - DocuIva FROM DOCUME WHERE " + doc("NC", note), 'd'), "0");
        docs.push_back({"NC", note++});
      }
      EXPECT_EQ(nets_of(docs), Rows{});
      EXPECT_EQ(owed(9101), "0");
      expect_pending_follows_instalments(9101, c.what);
      expect_entries_balance(c.what);
    }
  }
}

// FC 101 sells 1 x 1.01 at 22 %; its notes return 0.2, 0.5 and the rest in
// either order: every note is confirmed, the last units too, and the invoice
// ends owing nothing with its accounts back at 0.
TEST_P(Books, NotesInAnyCutsAreConfirmedToTheLastUnit) {
  const std::vector<std::vector<const char*>> cuts = {{"0.2", "0.5", "0.3"}, {"0.5", "0.2", "0.3"}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(std::string(cut[0]) + " then " + cut[1]);
    clear_documents();
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, "1", "1.01", "22");
    ASSERT_EQ(confirm("FC", 101), 0);
    std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
    long note = 201;
    for (const char* quantity : cut) {
      head("NC", note, "09:01:00");
      line("NC", note, 1, 1001, quantity, "1.01", "22", k_sample_cash_profile, 101);
      EXPECT_EQ(confirm("NC", note), 0) << note;
      EXPECT_EQ(queue_status("NC", note), 2) << note;
      EXPECT_EQ(one("SELECT DocuTotal - DocuNeto - DocuIva FROM DOCUME WHERE " + doc("NC", note), 'd'), "0");
      docs.push_back({"NC", note++});
    }
    EXPECT_EQ(owed(101), "0");
    expect_pending_follows_instalments(101, cut[0]);
    EXPECT_EQ(nets_of(docs), Rows{});
    expect_entries_balance(cut[0]);
  }
}

// An invoice of every line kind (stock lines of each kind, one that plans no
// due dates, a direct charge with its surcharge), in pesos and in dollars,
// returned by three notes that each take part of every line.
TEST_P(Books, InvoiceOfEveryLineKindReturnedByThreeNotes) {
  struct Line {
    const char* kind;
    long product;
    const char* quantity;
    const char* price;
    const char* vat;
  };
  const std::vector<Line> lines = {
      {"V", 1001, "3", "0.99", "22"},  {"C", 1002, "1.5", "7.77", "10"}, {"M", 1001, "0.75", "3.33", "22"},
      {"E", 1002, "3", "1.11", "10"},  {"K", 1002, "0.3", "9.99", "10"}, {"F", 1001, "1.5", "0.37", "22"},
      {"0", 1003, "3", "2.49", "0"},   {"R", 1003, "1.5", "4.45", "0"},
  };
  // What each note takes of each line, in thirds of its quantity.
  const std::vector<std::vector<int>> thirds = {{1, 1, 1}, {2, 0, 1}, {0, 3, 0}, {1, 1, 1}, {1, 2, 0},
                                                {0, 1, 2}, {1, 1, 1}, {2, 1, 0}};
  for (long currency : {1L, 2L}) {
    SCOPED_TRACE(currency == 2 ? "in dollars" : "in pesos");
    clear_documents();
    head("FC", 9101, "09:00:00", currency);
    for (size_t n = 0; n < lines.size(); ++n) {
      const Line& l = lines[n];
      line("FC", 9101, static_cast<int>(n + 1), l.product, l.quantity, l.price, l.vat, k_sample_cash_profile, 0, "0",
           l.kind, "10", "5", *l.kind == 'R' ? "10" : "0");
    }
    ASSERT_EQ(confirm("FC", 9101), 0);
    std::vector<std::pair<std::string, long>> docs{{"FC", 9101}};
    for (int note = 0; note < 3; ++note) {
      const long number = 9201 + note;
      head("NC", number, "09:01:00", currency);
      int n = 0;
      for (size_t i = 0; i < lines.size(); ++i) {
        const int part = thirds[i][static_cast<size_t>(note)];
        if (part == 0) continue;
        const Line& l = lines[i];
        const Decimal quantity = Decimal::from_text(l.quantity) * Decimal(part) / Decimal(3);
        line("NC", number, ++n, l.product, quantity.to_string(), l.price, l.vat, k_sample_cash_profile, 9101, "0",
             l.kind, "10", "5", *l.kind == 'R' ? "10" : "0");
      }
      ASSERT_EQ(confirm("NC", number), 0) << number;
      EXPECT_EQ(one("SELECT DocuTotal - DocuNeto - DocuIva FROM DOCUME WHERE " + doc("NC", number), 'd'), "0");
      docs.push_back({"NC", number});
    }
    EXPECT_EQ(nets_of(docs), Rows{});
    EXPECT_EQ(owed(9101), "0");
    expect_pending_follows_instalments(9101, "every line kind");
    expect_entries_balance("every line kind");
  }
}

// A sale in a currency with no exchange rate for its date is never booked
// at 0: it waits queued, said on the status line and once a day in the
// audit with its currency and date, and the pass that finds the rate
// confirms it at that rate, the customer's balance moved.
TEST_P(Books, SaleInACurrencyWithoutRateWaitsForIt) {
  auto said = std::make_shared<StopsAtFirstPause>(clock_);
  OperatorScope scope(said, clock_);
  head("FC", 9101, "09:00:00", 3);
  line("FC", 9101, 1, 1002, "1", "10", "10");
  const std::string waits = "sin cotización de la moneda 3 para el 10/03/2026";
  for (int pass = 0; pass < 2; ++pass) {
    run_daemon();
    EXPECT_EQ(queue_status("FC", 9101), 0);
    EXPECT_EQ(traces("FC", 9101), 0);
  }
  EXPECT_EQ(said->saying("FC         9101 en espera (" + waits + "): queda pendiente"), 2);
  EXPECT_EQ(rows("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE '%sin cotiz%'", "s"),
            (Rows{{"FC 9101 " + waits + ": queda pendiente"}}));
  EXPECT_EQ(balance(), "0");
  long error = 0;
  pdaem2015("FC", 9101, error);
  EXPECT_EQ(error, k_awaits_rate);

  exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
       "VALUES (3, '2026-03-10', 44, 0, 0)");
  run_daemon();
  EXPECT_EQ(queue_status("FC", 9101), 2);
  // 11.00 in currency 3 at 44 (through the dollar at 40): 484 pesos, 12.10
  // dollars.
  EXPECT_EQ(rows("SELECT Imp_mn, Imp_me, Dol_ajusta FROM LINAST WHERE Cod_imputa = 1201", "ddd"),
            (Rows{{"484", "0", "12.1"}}));
  EXPECT_EQ(balance(), "484");
  expect_entries_balance("a rate added");
}

// A ledger account of its own, in national currency.
#define BOOKS_ACCOUNT(code, name)                                                                     \
  do {                                                                                                \
    exec("INSERT INTO RUBROS (Cod_rubro, Cod_moneda, Nom_rubro) VALUES (" #code ", 1, '" name "')"); \
    exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (" #code ", " #code ")");                \
  } while (0)

// A direct line (product 0, which gives no sales account) is booked on the
// account the line before it left: sugar's 4102 after the sugar, yerba's
// 4101 after the yerba. A note that lists its invoice's lines in another
// order credits each on the account its invoice's line was booked on, so a
// whole return nets every sales account to 0; a note that credits no
// invoice keeps the rule of its own order.
TEST_P(Books, NoteCreditsEachLineOnTheAccountItsInvoiceBookedItOn) {
  BOOKS_ACCOUNT(4102, "VENTAS AZUCAR");
  exec("UPDATE PRODPR SET Lista_impu = 4102 WHERE Cod_prod = 1002");
  struct Line {
    long product;
    const char* price;
    const char* vat;
    bool direct;
  };
  const std::vector<Line> invoice = {{1001, "10", "22", false}, {0, "30", "0", true}, {1002, "20", "10", false},
                                     {0, "7", "0", true}};
  struct Case {
    const char* what;
    std::vector<std::vector<size_t>> notes;  // the invoice's lines each note lists, in its order
  };
  const Case cases[] = {
      {"one note, the invoice's order", {{0, 1, 2, 3}}},
      {"one note, the other way round", {{3, 2, 1, 0}}},
      {"a note a direct line first", {{1, 2}, {3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    head("FC", 9101, "09:00:00");
    for (size_t n = 0; n < invoice.size(); ++n) {
      const Line& l = invoice[n];
      if (l.direct) {
        direct("FC", 9101, static_cast<int>(n + 1), l.product, "1", l.price);
      } else {
        line("FC", 9101, static_cast<int>(n + 1), l.product, "1", l.price, l.vat);
      }
    }
    ASSERT_EQ(confirm("FC", 9101), 0);
    EXPECT_EQ(posted_on(4101, "FC", 9101), "-40");
    EXPECT_EQ(posted_on(4102, "FC", 9101), "-27");
    std::vector<std::pair<std::string, long>> docs{{"FC", 9101}};
    long note = 9201;
    for (const auto& lines : c.notes) {
      head("NC", note, "09:01:00");
      int n = 0;
      for (size_t i : lines) {
        const Line& l = invoice[i];
        if (l.direct) {
          direct("NC", note, ++n, l.product, "1", l.price, 9101);
        } else {
          line("NC", note, ++n, l.product, "1", l.price, l.vat, k_sample_cash_profile, 9101);
        }
      }
      ASSERT_EQ(confirm("NC", note), 0) << note;
      docs.push_back({"NC", note++});
    }
    EXPECT_EQ(nets_of(docs), Rows{});
    expect_entries_balance(c.what);
  }
  // Crediting no invoice, the direct line takes the account of the line
  // before it in the note.
  head("NC", 9301, "09:02:00");
  line("NC", 9301, 1, 1002, "1", "20", "10");
  direct("NC", 9301, 2, 0, "1", "30");
  ASSERT_EQ(confirm("NC", 9301), 0);
  EXPECT_EQ(posted_on(4102, "NC", 9301), "50");
}

// A note's line returns one line of its invoice: of its product, kind,
// rate, price and price list, and of the lines alike in those the first not
// yet returned whole; a direct line returns the invoice's charge of its
// price after the line the note's line before it returned. So a note
// returning the list-2 line of a product sold on two lists goes back on
// list 2's account, one returning 1001 and the charge after it takes the
// charge back where 1001 left it, and the invoice returned whole nets every
// account to 0.
TEST_P(Books, NoteReturnsTheInvoiceLineItCredits) {
  BOOKS_ACCOUNT(4102, "VENTAS AZUCAR");
  exec("UPDATE PRODPR SET Lista_impu = 4102 WHERE Cod_prod = 1002");
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1001, 1, 1, 4102, 100)");
  struct Line {
    long product;
    const char* price;
    const char* vat;
    bool direct;
    long list;
  };
  struct Case {
    const char* what;
    std::vector<Line> invoice;
    std::vector<std::vector<size_t>> notes;  // the invoice's lines each note lists, in its order
    const char* first_on_4101;               // what the first note takes back on each sales account
    const char* first_on_4102;
  };
  const Case cases[] = {
      {"two price lists, the list-2 line first",
       {{1001, "100", "22", false, 1}, {1001, "100", "22", false, 2}}, {{1}, {0}}, "0", "100"},
      {"two price lists, the list-1 line first",
       {{1001, "100", "22", false, 1}, {1001, "100", "22", false, 2}}, {{0}, {1}}, "100", "0"},
      {"two price lists, one note", {{1001, "100", "22", false, 1}, {1001, "100", "22", false, 2}}, {{1, 0}},
       "100", "100"},
      {"two charges, 1001 and its charge first",
       {{1002, "10", "10", false, 1}, {0, "20", "0", true, 1}, {1001, "10", "22", false, 1}, {0, "20", "0", true, 1}},
       {{2, 3}, {0, 1}}, "30", "0"},
      {"two charges, the whole invoice in its order",
       {{1002, "10", "10", false, 1}, {0, "20", "0", true, 1}, {1001, "10", "22", false, 1}, {0, "20", "0", true, 1}},
       {{0, 1, 2, 3}}, "30", "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    auto put = [&](const std::string& type, long number, int n, const Line& l, long refers) {
      if (l.direct) {
        direct(type, number, n, l.product, "1", l.price, refers);
      } else {
        line(type, number, n, l.product, "1", l.price, l.vat, k_sample_cash_profile, refers);
      }
      exec("UPDATE KVENTA1 SET kvenlista = " + std::to_string(l.list) + " WHERE kventip = '" + fit_width(type, 7) +
           "' AND kvennro = " + std::to_string(number) + " AND kvennrolin = " + std::to_string(n));
    };
    head("FC", 9101, "09:00:00");
    for (size_t n = 0; n < c.invoice.size(); ++n) put("FC", 9101, static_cast<int>(n + 1), c.invoice[n], 0);
    ASSERT_EQ(confirm("FC", 9101), 0);
    std::vector<std::pair<std::string, long>> docs{{"FC", 9101}};
    long note = 9201;
    for (const auto& lines : c.notes) {
      head("NC", note, "09:01:00");
      int n = 0;
      for (size_t i : lines) put("NC", note, ++n, c.invoice[i], 9101);
      ASSERT_EQ(confirm("NC", note), 0) << note;
      docs.push_back({"NC", note++});
    }
    EXPECT_EQ(posted_on(4101, "NC", 9201), c.first_on_4101);
    EXPECT_EQ(posted_on(4102, "NC", 9201), c.first_on_4102);
    EXPECT_EQ(nets_of(docs), Rows{});
    EXPECT_EQ(owed(9101), "0");
    expect_entries_balance(c.what);
  }
}

// The invoice line a note returns goes back on the accounts the invoice's
// entry worked out, for the invoice's customer: a line of no list after
// another line sells on the best scored list, the customer's, and a note of
// another customer, whose list books yerba elsewhere, takes it back where
// the invoice booked it.
TEST_P(Books, NoteReturnsTheLineOnTheAccountsWorkedOutForItsInvoice) {
  BOOKS_ACCOUNT(4102, "VENTAS MAYORISTA");
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1001, 1, 1, 4102, 100)");
  exec("INSERT INTO DEUDOR (Nro_deudor, Nom_deudor, DeudAdeuda, DeudWindow, DeudWindMN, Deu_ult_li, DeudCapInt, "
       "Cod_imputa, Cod_lista, HabiCod, CodCobrad, PoliCod, PlazCod, Cod_ramo) SELECT 501, Nom_deudor, 0, DeudWindow, "
       "DeudWindMN, Deu_ult_li, DeudCapInt, Cod_imputa, 2, HabiCod, CodCobrad, PoliCod, PlazCod, Cod_ramo FROM DEUDOR "
       "WHERE Nro_deudor = " + std::to_string(k_sample_customer));
  head("FC", 9101, "09:00:00");
  line("FC", 9101, 1, 1002, "1", "20", "10");
  line("FC", 9101, 2, 1001, "1", "100", "22", k_sample_cash_profile, 0, "0", "V", "0", "0", "0", 0);
  ASSERT_EQ(confirm("FC", 9101), 0);
  EXPECT_EQ(posted_on(4101, "FC", 9101), "-120");
  head("NC", 9201, "09:01:00", 1, 501);
  line("NC", 9201, 1, 1001, "1", "100", "22", k_sample_cash_profile, 9101, "0", "V", "0", "0", "0", 0);
  ASSERT_EQ(confirm("NC", 9201), 0);
  const std::string note = fit_width("NC", 7) + " " + qv_rjust(9201, 7) + " " + qv_rjust(501, 6);
  EXPECT_EQ(rows("SELECT Cod_imputa, ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) "
                 "FROM LINAST WHERE Asto_compr = '" + note + "' AND Cod_imputa IN (4101, 4102) GROUP BY Cod_imputa",
                 "dd"),
            (Rows{{"4101", "100"}}));
}

// Two tax codes at one rate on two VAT accounts (yerba's code 1 on 2101,
// a second 22 % code on 2103 for product 1003): each account takes the VAT
// of its own base, rounded once, in the invoice and in its notes alike, so
// a whole return nets each to 0 whatever the order of the lines or notes.
TEST_P(Books, TwoTaxCodesAtOneRateOnTwoAccountsNetEachToZero) {
  BOOKS_ACCOUNT(2103, "IVA BASICA 2");
  exec("INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (4, 'Basica2')");
  exec("INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (4, 'IV', 2103)");
  exec("INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (4, '2020-01-01', 22, 22, 22)");
  exec("UPDATE PRODPR SET Pcod_iva = 4 WHERE Cod_prod = 1003");
  struct Line {
    long product;
    const char* quantity;
    const char* price;
  };
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::vector<Line>> notes;
    const char* vat;  // the invoice's: each account's VAT rounded on its own
  };
  const Case cases[] = {
      {"a note a line, yerba first", {{1001, "1", "0.03"}, {1003, "1", "0.03"}},
       {{{1001, "1", "0.03"}}, {{1003, "1", "0.03"}}}, "0.02"},
      {"a note a line, the other first", {{1001, "1", "0.03"}, {1003, "1", "0.03"}},
       {{{1003, "1", "0.03"}}, {{1001, "1", "0.03"}}}, "0.02"},
      {"one note, the lines the other way round", {{1001, "1", "1.03"}, {1003, "1", "2.03"}},
       {{{1003, "1", "2.03"}, {1001, "1", "1.03"}}}, "0.68"},
      {"halves of both lines, in either order", {{1001, "2", "1.03"}, {1003, "2", "2.03"}},
       {{{1003, "1", "2.03"}, {1001, "1", "1.03"}}, {{1001, "1", "1.03"}, {1003, "1", "2.03"}}}, "1.34"},
  };
  for (long currency : {1L, 2L}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (currency == 2 ? " in dollars" : " in pesos"));
      clear_documents();
      head("FC", 9101, "09:00:00", currency);
      int n = 0;
      for (const Line& l : c.lines) line("FC", 9101, ++n, l.product, l.quantity, l.price, "22");
      ASSERT_EQ(confirm("FC", 9101), 0);
      EXPECT_EQ(one("SELECT DocuIva FROM DOCUME WHERE " + doc("FC", 9101), 'd'), c.vat);
      std::vector<std::pair<std::string, long>> docs{{"FC", 9101}};
      long note = 9201;
      for (const auto& lines : c.notes) {
        head("NC", note, "09:01:00", currency);
        n = 0;
        for (const Line& l : lines)
          line("NC", note, ++n, l.product, l.quantity, l.price, "22", k_sample_cash_profile, 9101);
        ASSERT_EQ(confirm("NC", note), 0) << note;
        docs.push_back({"NC", note++});
      }
      EXPECT_EQ(nets_of(docs), Rows{});
      expect_entries_balance(c.what);
    }
  }
}

// A credit note confirmed while its invoice is not queued yet takes back
// the VAT its invoice, confirmed later, charges: the rate on the lines'
// nets at the cent (0.8 x 1.28 is 1.02, VAT 0.22, not the 0.23 of 1.024),
// and the two net every account to 0, the rounding account too.
TEST_P(Books, NoteBeforeItsInvoiceTakesBackTheVatItCharges) {
  struct Case {
    const char* what;
    std::vector<InvoiceLine> lines;
    const char* vat;
  };
  const Case cases[] = {
      {"0.8 x 1.28 at 22 %", {{1001, "0.8", "1.28", "22", "0"}}, "0.22"},
      {"0.5 x 1.48 less 12.5 % and 1 x 8.30 at 10 %",
       {{1002, "0.5", "1.48", "10", "12.5"}, {1002, "1", "8.30", "10", "0"}}, "0.9"},
  };
  for (long currency : {1L, 2L}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (currency == 2 ? " in dollars" : " in pesos"));
      clear_documents();
      auto lines = [&](const std::string& type, long number, long refers) {
        int n = 0;
        for (const InvoiceLine& l : c.lines)
          line(type, number, ++n, l.product, l.quantity, l.price, l.vat, k_sample_cash_profile, refers, "0", "V",
               "0", l.discount);
      };
      head("NC", 9201, "09:00:00", currency);
      lines("NC", 9201, 9101);
      ASSERT_EQ(confirm("NC", 9201), 0);
      head("FC", 9101, "09:01:00", currency);
      lines("FC", 9101, 0);
      ASSERT_EQ(confirm("FC", 9101), 0);
      EXPECT_EQ(one("SELECT DocuIva FROM DOCUME WHERE " + doc("NC", 9201), 'd'), c.vat);
      EXPECT_EQ(one("SELECT DocuIva FROM DOCUME WHERE " + doc("FC", 9101), 'd'), c.vat);
      EXPECT_EQ(nets_of({{"FC", 9101}, {"NC", 9201}}), Rows{});
      expect_entries_balance(c.what);
    }
  }
}

// 10 x 0.10 at 22 % returned by notes of 0.2, 0.04 and the rest: the
// second books a net of 0.00 with a VAT cent, which its tax line posts on
// the VAT account (not on the rounding account), so the return nets every
// account, 4199 included, to exactly 0.
TEST_P(Books, NoteWithAVatCentOnANetOfNothingPostsItOnItsVatAccount) {
  head("FC", 9101, "09:00:00");
  line("FC", 9101, 1, 1001, "10", "0.10", "22");
  ASSERT_EQ(confirm("FC", 9101), 0);
  std::vector<std::pair<std::string, long>> docs{{"FC", 9101}};
  long note = 9201;
  for (const char* quantity : {"0.2", "0.04", "9.76"}) {
    head("NC", note, "09:01:00");
    line("NC", note, 1, 1001, quantity, "0.10", "22", k_sample_cash_profile, 9101);
    ASSERT_EQ(confirm("NC", note), 0) << note;
    docs.push_back({"NC", note++});
  }
  EXPECT_EQ(rows("SELECT DocuNeto, DocuIva FROM DOCUME WHERE " + doc("NC", 9202), "dd"), (Rows{{"0", "0.01"}}));
  EXPECT_EQ(posted_on(2101, "NC", 9202), "0.01");
  EXPECT_EQ(count("LINAST WHERE Cod_imputa = 4199 AND Imp_mn <> 0"), 0);
  EXPECT_EQ(nets_of(docs), Rows{});
  expect_entries_balance("a VAT cent on a net of 0.00");
}

// Every line is booked in national currency and in dollars: a peso sale on
// a day with no dollar rate, or one in a third currency whose own rate is
// there, waits for the dollar's, the wait naming the dollar, and is
// confirmed once the rate is entered.
TEST_P(Books, SaleWithoutTheDollarsRateWaitsForIt) {
  struct Case {
    const char* what;
    long currency;
    const char* line_mn;  // the customer line once the dollar is at 40
  };
  const Case cases[] = {
      {"a peso sale", 1, "11"},
      {"a sale in currency 3 at 44", 3, "484"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("DELETE FROM AUDITO");
    exec("DELETE FROM COTIZA");
    exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
         "VALUES (3, '2026-03-10', 44, 0, 0)");
    auto said = std::make_shared<StopsAtFirstPause>(clock_);
    OperatorScope scope(said, clock_);
    head("FC", 9101, "09:00:00", c.currency);
    line("FC", 9101, 1, 1002, "1", "10", "10");
    run_daemon();
    EXPECT_EQ(queue_status("FC", 9101), 0);
    EXPECT_EQ(traces("FC", 9101), 0);
    const std::string waits = "sin cotización de la moneda 2 para el 10/03/2026";
    EXPECT_EQ(said->saying("FC         9101 en espera (" + waits + "): queda pendiente"), 1);
    EXPECT_EQ(rows("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE '%sin cotiz%'", "s"),
              (Rows{{"FC 9101 " + waits + ": queda pendiente"}}));
    exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
         "VALUES (2, '2026-03-10', 40, 1, 0)");
    run_daemon();
    EXPECT_EQ(queue_status("FC", 9101), 2);
    EXPECT_EQ(rows("SELECT Imp_mn, Dol_ajusta FROM LINAST WHERE Cod_imputa = 1201", "dd"),
              (Rows{{c.line_mn, (Decimal::from_text(c.line_mn) / Decimal(40)).round_cents().to_string()}}));
    expect_entries_balance(c.what);
  }
}

// A sale the running daemon holds back for its rate is its own to finish:
// hours after it fell behind the look-back it is still tried at every pass
// (its wait said once a pass, never left to a one-shot run), and the pass
// after the rate is entered confirms it.
TEST_P(Books, SaleWaitingForItsRateBeyondTheLookBackIsConfirmedWhenItComes) {
  // Each pass an hour after the one before; the rate comes with the
  // twelfth, and the operator stops the daemon at the rest after the sale
  // is confirmed.
  auto said = std::make_shared<StopsWhenDone>(clock_);
  OperatorScope scope(said, clock_);
  head("FC", 9101, "09:00:00", 3);
  line("FC", 9101, 1, 1002, "1", "10", "10");
  const int passes = hourly_passes(
      *said,
      [&](int pass) {
        if (pass == 12)
          exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
               "VALUES (3, '2026-03-10', 44, 0, 0)");
      },
      [&](const std::string&, long) { return queue_status("FC", 9101) == 2; });
  EXPECT_EQ(queue_status("FC", 9101), 2);
  EXPECT_EQ(passes, 12);
  const auto& lines = said->statuses();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& t) {
                            return t.find("FC         9101 en espera (sin cotización de la moneda 3") !=
                                   std::string::npos;
                          }),
            11);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& t) { return t.find("previo al inicio de la búsqueda") != std::string::npos; }),
            0);
  EXPECT_EQ(rows("SELECT Imp_mn FROM LINAST WHERE Cod_imputa = 1201", "d"), (Rows{{"484"}}));
}

// A credit note waiting for an invoice the running daemon holds back for
// its rate is the daemon's own as that invoice is: hours after both fell
// behind the look-back, the pass that confirms the invoice when its rate
// comes takes the note by its key right after it, once, and neither is
// ever counted as left to a one-shot run.
TEST_P(Books, NoteOfAnInvoiceWaitingForItsRateFollowsItBeyondTheLookBack) {
  auto said = std::make_shared<StopsWhenDone>(clock_);
  OperatorScope scope(said, clock_);
  // The dollar has a rate for the note's day, none for the invoice's.
  exec("DELETE FROM COTIZA");
  exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
       "VALUES (2, '2026-03-11', 40, 1, 0)");
  exec("INSERT INTO KSESION (ksescod, SucuCod, ksesini, UsuaCod) VALUES ('S20260311420', 1, '" +
       qv_datetime_to_str(DateTime(Date(2026, 3, 11), 8, 0, 0)) + "', 0)");
  head("FC", 9101, "09:00:00");
  line("FC", 9101, 1, 1002, "1", "10", "10");
  head("NC", 9201, "09:01:00");
  exec("UPDATE KVENTA SET ksescod = 'S20260311420' WHERE kventip = 'NC     ' AND kvennro = 9201");
  line("NC", 9201, 1, 1002, "1", "10", "10", k_sample_cash_profile, 9101);
  std::vector<std::string> order;
  const int passes = hourly_passes(
      *said,
      [&](int pass) {
        if (pass == 12)
          exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
               "VALUES (2, '2026-03-10', 40, 1, 0)");
      },
      [&](const std::string& type, long number) {
        order.push_back(type + std::to_string(number));
        return queue_status("NC", 9201) == 2;
      });
  EXPECT_EQ(queue_status("FC", 9101), 2);
  EXPECT_EQ(queue_status("NC", 9201), 2);
  EXPECT_EQ(passes, 12);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()), (std::vector<std::string>{"FC9101", "NC9201"}));
  EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Confirma: NC%9201%'"), 1);
  const auto& lines = said->statuses();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& t) { return t.find("al inicio de la búsqueda") != std::string::npos; }),
            0);
  EXPECT_EQ(owed(9101), "0");
}

// Random valid queues of invoices and their credit notes (every line kind,
// pesos and dollars, three sales accounts, one product sold on two price
// lists of two accounts, direct lines of no product that take the account
// of the line before them, some of one price after lines of two accounts,
// two tax codes at one rate on two VAT accounts, partial and whole returns
// by one to three notes, each listing its lines in any order but for a
// charge of a price repeated, which follows the line before it as on its
// invoice), the same documents queued twice under
// other numbers, once in the order they were made and once the other way
// round (every note before its invoice): every document is confirmed, every
// journal balances, every account of an invoice returned whole nets to 0 in
// every column and its instalments owe nothing, and both orders give each
// invoice's accounts the same totals. The invoices returned whole are sold
// in a cash session of the next day, so their day's entry holds only them
// and its rounding account nets to 0 too. The cost of sales is posted and
// compared with the rest, some invoices sell a line again alike in all but
// its quantity, and the queues of several seeds are confirmed one after
// the other. Some notes' lines have money given back at the till (part of
// the line, all of it, more, or with cents), which the notes keep pending:
// after every document the invoice's instalments owe what the customer's
// account nets plus what its notes keep, and the notes of pesos are then
// refunded against payment orders, twice, the second refund booking
// nothing. BREVANT_RANDOM_DOCUMENTS sets how many documents a seed's
// queue holds (both orders together; 40 unless set), BREVANT_RANDOM_SEED
// the first seed (93), BREVANT_RANDOM_SEEDS how many seeds (100).
// First in first out over layers dated and bought in order, as the
// movements give them: at a date the layers dated on or before it, the
// newest day first and, within a day, the one bought last first.
struct Layer {
  Date date;
  Decimal quantity, mn, us;
};
UnitCosts first_in_first_out(const std::vector<Layer>& bought, const Date& date, const Decimal& quantity) {
  std::vector<Layer> layers;
  for (const Layer& l : bought)
    if (!(date < l.date)) layers.push_back(l);
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return b.date < a.date; });
  UnitCosts total;
  Decimal left = quantity;
  for (auto l = layers.begin(); l != layers.end() && left > Decimal(); ++l) {
    const Decimal part = std::min(left, l->quantity);
    total.mn += part * l->mn;
    total.us += part * l->us;
    left -= part;
  }
  if (quantity > Decimal()) total = {total.mn / quantity, Decimal(), total.us / quantity};
  return total;
}

// The random test's shapes of the cost of sales under first in first out,
// each family's drawn from a stream of its own: one layer, as before; two
// layers that cents tell apart, with a purchase between the invoice and its
// notes the same day or back-dated; or two layers with the invoice booked
// in the old form, at its four-decimal unit.
enum class CostShape { OneLayer, BoughtSameDay, BoughtBackDated, OldUnit };
std::vector<CostShape> cost_shapes(unsigned long seed, size_t families, bool first_in_first_out) {
  std::mt19937 stream(static_cast<std::mt19937::result_type>(seed * 104729 + 3));
  std::vector<CostShape> shapes(families, CostShape::OneLayer);
  if (first_in_first_out)
    for (CostShape& s : shapes) s = static_cast<CostShape>(stream() % 4);
  return shapes;
}
// A family's layers from its unit costs: 5 units at them, then 0.75 newer
// at 3.3337 (0.0833) more, and for a purchase after its invoice half a unit
// at 12.34 (0.3085) on `bought`.
std::vector<Layer> family_layers(const UnitCosts& c, CostShape shape, const Date& bought) {
  if (shape == CostShape::OneLayer) return {};
  std::vector<Layer> layers{{Date(2026, 3, 1), Decimal(5), c.mn, c.us},
                            {Date(2026, 3, 2), Decimal::from_text("0.75"), c.mn + Decimal::from_text("3.3337"),
                             c.us + Decimal::from_text("0.0833")}};
  if (shape == CostShape::BoughtSameDay || shape == CostShape::BoughtBackDated)
    layers.push_back({bought, Decimal::from_text("0.5"), Decimal::from_text("12.34"), Decimal::from_text("0.3085")});
  return layers;
}

TEST_P(Books, RandomQueuesReturnWholeInvoicesToZeroInEitherOrder) {
  BOOKS_ACCOUNT(4102, "VENTAS AZUCAR");
  BOOKS_ACCOUNT(2103, "IVA BASICA 2");
  BOOKS_ACCOUNT(1101, "CAJA");  // the till's cash, which refunds go out of
  exec("UPDATE PRODPR SET Lista_impu = 4102 WHERE Cod_prod = 1002");
  exec("INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (4, 'Basica2')");
  exec("INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (4, 'IV', 2103)");
  exec("INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (4, '2020-01-01', 22, 22, 22)");
  exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, ProdMult, ProdFactor, Stkmin_pro, Stk_prod, Cosmn_prod, "
       "Cosme_prod, Cosdo_prod, Ucomn_prod, Ucodo_prod, Ucomo_prod, Des_prod, ProdCodAlt, DSTK_BAJA_, PridUPre, "
       "Stkmax_pro) VALUES (1004, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'MATE', ' ', 'N', 1, 1000)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (1, 1004, 1, 4, 4101, 10)");
  // Yerba on list 2 is booked on an account of its own.
  BOOKS_ACCOUNT(4103, "VENTAS MAYORISTA");
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1001, 1, 1, 4103, 10)");
  // The next day's cash session of the till.
  exec("INSERT INTO KSESION (ksescod, SucuCod, ksesini, UsuaCod) VALUES ('S20260311420', 1, '" +
       qv_datetime_to_str(DateTime(Date(2026, 3, 11), 8, 0, 0)) + "', 0)");
  // The cost of sales is posted, each product at unit costs of four
  // decimals in pesos and in dollars, which parts of a line round apart.
  auto cost = [](const char* mn, const char* us) {
    return UnitCosts{Decimal::from_text(mn), Decimal(), Decimal::from_text(us)};
  };
  const std::map<long, UnitCosts> first_costs{{1001, cost("41.2345", "1.0309")},
                                              {1002, cost("13.4567", "0.3364")},
                                              {1003, cost("7.7777", "0.1944")},
                                              {1004, cost("7.7777", "0.1944")}};
  post_cost_of_sales(first_costs);
  // Sugar on list 3 is booked on an account of its own.
  BOOKS_ACCOUNT(4104, "VENTAS INSTITUCIONAL");
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (3, 'Entidades', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (3, 1002, 1, 2, 4104, 10)");
  // Under first in first out each invoice's lines are valued at the layer
  // its family's queue meets (the same in either stamp order).
  UnitCosts fifo_layer = cost("10", "0.25");
  std::vector<Layer> fifo_layers;  // a family's of more than one layer
  set_sale_cost_source({.fifo = [&](long, const Date& date, const Decimal& quantity) {
                          return fifo_layers.empty() ? fifo_layer : first_in_first_out(fifo_layers, date, quantity);
                        },
                        .by_criterion = [this](long product, const std::string&, long, const Date&,
                                               const std::string&, Date&) {
                          const auto at = costs_.find(product);
                          return at == costs_.end() ? UnitCosts{} : at->second;
                        }});
  auto number_from = [](const char* name, long otherwise) {
    return getenv(name) ? std::atol(getenv(name)) : otherwise;
  };
  const long documents = std::max(20L, number_from("BREVANT_RANDOM_DOCUMENTS", 40));
  const long first_seed = number_from("BREVANT_RANDOM_SEED", 93);
  // Some 2,000 families on SQLite and 1,200 on PostgreSQL, where a seed
  // takes twice as long: a shape of one family in a thousand is met.
  const long seeds =
      std::max(1L, number_from("BREVANT_RANDOM_SEEDS", GetParam() == Backend::PostgreSQL ? 60 : 100));
  for (long seed_at = 0; seed_at < seeds; ++seed_at) {
  const unsigned long seed = static_cast<unsigned long>(first_seed + seed_at);
  SCOPED_TRACE("seed " + std::to_string(seed));
  // Each seed's run starts at the same moment, its queue within the look-back.
  clock_->set(DateTime(Date(2026, 3, 10), 9, 5, 3, 500));
  clear_documents();
  exec("DELETE FROM AUDITO");
  // The cost of sales by one of three cases: the average cost, changed
  // before each invoice; first in first out, a layer of its own for each
  // invoice; or the average with goods of cost 0.
  const int cost_case = static_cast<int>(seed % 3);
  set_costs(first_costs);
  exec(std::string("UPDATE SPRF SET PrefCriter = '") + (cost_case == 1 ? "FIFO" : "POND") + "'");
  if (cost_case == 2) set_costs({{1003, cost("0", "0")}, {1004, cost("0", "0")}});
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // The later shapes draw from a stream of their own, so each seed's
  // families keep the shapes they had before them.
  std::mt19937 shapes(static_cast<std::mt19937::result_type>(seed * 7919 + 1));
  auto shape = [&](size_t n) { return static_cast<size_t>(shapes() % n); };
  struct Line {
    std::string kind;
    long product;
    Decimal quantity;
    std::string price, vat, bonus, discount, surcharge;
    long list = 1;
    // A charge of no product whose price another such charge of the invoice
    // has, or a discount: its notes list it right after the line before it.
    bool follows = false;
    bool small = false;          // a charge of 0.10 or less, either sign
    bool discount_line = false;  // a negative charge, returned whole with its line
    bool own = false;            // a note's own rounding
    std::string given = "0";     // what the till gave back of a note's line
  };
  struct Doc {
    bool note;
    size_t family;
    long currency;
    std::vector<Line> lines;
    long profile = k_sample_cash_profile;  // of every line: its invoice's
  };
  struct Family {
    bool whole = false;
    bool next_day = false;  // returned whole, with no document of rounding only
    bool own_cents = false;  // a note that is a document has a rounding of its own
    bool due_dates_only = true;  // every line of its invoice plans due dates
    bool given_back = false;     // a note of it was given money back at the till
  };
  std::vector<Doc> docs;
  std::vector<Family> families;
  const char* quantities[] = {"0.25", "0.5", "1", "1.5", "2", "3"};
  const char* kinds = "VVVCMEKF0RR";
  const std::pair<long, const char*> products[] = {{1001, "22"}, {1002, "10"}, {1003, "0"}, {1004, "22"}};
  while (static_cast<long>(docs.size()) * 2 < documents) {
    const size_t family = families.size();
    families.emplace_back();
    Doc invoice{false, family, pick(2) == 0 ? 1L : 2L, {}};
    // Due at once, half and half, or in three shares.
    invoice.profile = (const long[]){k_sample_cash_profile, 3, 4}[shape(3)];
    // Some of its notes return its small charge whole by one note while
    // another lists a charge of that price too: the one confirmed later
    // has it as its own rounding.
    const bool charge_twice = shape(3) == 0;
    size_t small_note = 0, twice_note = 0;
    bool small_whole = false;
    const size_t count = 1 + pick(4);
    // Some invoices also sell sugar and yerba, each with a charge of one
    // price after it.
    const bool two_charges = pick(6) == 0;
    std::vector<std::string> charge_prices;  // of the charges of no product so far
    for (size_t n = 0; n < count + (two_charges ? 4 : 0); ++n) {
      const bool charge_pair = n >= count;
      const auto& [sold, vat] = charge_pair ? products[(n - count) / 2 == 0 ? 1 : 0] : products[pick(4)];
      const std::string kind = charge_pair ? std::string((n - count) % 2 == 1 ? "R" : "V") : std::string(1, kinds[pick(11)]);
      const bool direct = kind == "R";
      // A direct line of no product is booked where the line before it was
      // (never first: it would have no account, and no monthly balance).
      const long product = direct && (charge_pair || (pick(3) == 0 && n > 0)) ? 0 : sold;
      char price[16];
      // A direct line's price is 1 or more: what is 0.10 or less is the
      // small charges' and the notes' own roundings' below.
      std::snprintf(price, sizeof price, "%ld.%02ld", static_cast<long>(pick(100) + (direct ? 1 : 0)),
                    static_cast<long>(1 + pick(99)));
      std::string at = price;
      const bool charge = direct && product == 0;
      if (charge && !charge_prices.empty() && (charge_pair || pick(2) == 0)) at = charge_prices.back();
      invoice.lines.push_back({kind, product, Decimal::from_text(quantities[pick(6)]), at, direct ? "0" : vat,
                               direct ? "0" : (const char*[]){"0", "0", "5", "10"}[pick(4)],
                               (const char*[]){"0", "0", "12.5", "5"}[pick(4)],
                               direct ? (const char*[]){"0", "10"}[pick(2)] : "0",
                               product == 1001 && pick(3) == 0   ? 2L
                               : product == 1002 && pick(3) == 0 ? 3L
                                                                 : 1L});
      if (charge) charge_prices.push_back(at);
      // Some product lines sell again what an earlier line sold, alike in
      // all but the quantity: a note's line of them takes the first one's
      // units, then the next's.
      if (!charge_pair && !direct && n > 0 && pick(3) == 0) {
        const Line& earlier = invoice.lines[pick(invoice.lines.size() - 1)];
        if (earlier.kind != "R") {
          Line again = earlier;
          again.quantity = invoice.lines.back().quantity;
          invoice.lines.back() = again;
        }
      }
    }
    for (Line& l : invoice.lines)
      l.follows = l.kind == "R" && l.product == 0 &&
                  std::count(charge_prices.begin(), charge_prices.end(), l.price) > 1;
    // Some invoices round by a small charge of either sign, or give a
    // discount after a line worth more than it (the two returned together).
    if (pick(5) == 0) {
      const char* small[] = {"0.02", "0.05", "0.08", "-0.03", "-0.06"};
      invoice.lines.push_back({"R", 0, Decimal(1), small[pick(5)], "0", "0", "0", "0", 1});
      invoice.lines.back().small = true;
    }
    if (pick(5) == 0) {
      const Line& before = invoice.lines[pick(invoice.lines.size())];
      if (before.kind != "R" && Decimal::from_text(before.price) >= Decimal(20) && before.quantity >= Decimal(1)) {
        Line discount{"R", 0, Decimal(1), "-" + std::to_string(1 + pick(9)) + "." + std::to_string(10 + pick(90)),
                      "0", "0", "0", "0", 1};
        discount.follows = true;
        discount.discount_line = true;
        invoice.lines.insert(invoice.lines.begin() + (&before - invoice.lines.data()) + 1, discount);
      }
    }
    docs.push_back(invoice);
    families.back().due_dates_only =
        std::none_of(invoice.lines.begin(), invoice.lines.end(), [](const Line& l) { return l.kind == "E"; });
    // None, part of it by one note, or all of it by one to three.
    const size_t returns = pick(5);
    if (returns == 0) continue;
    const size_t notes = returns == 1 ? 1 : returns - 1;
    families.back().whole = returns > 1;
    // Each note's lines in groups: a line with the charges that follow it.
    std::vector<std::vector<std::vector<Line>>> made(notes);
    for (size_t first = 0; first < invoice.lines.size();) {
      size_t end = first + 1;
      while (end < invoice.lines.size() && invoice.lines[end].follows) ++end;
      // The notes the group goes to: each line's hundredths cut at random
      // among the notes, a group's lines all in the same notes.
      std::vector<bool> in(notes, true);
      long quarters = 4;
      if (returns == 1) quarters = static_cast<long>(pick(4));
      if (end - first > 1 && notes > 1)
        for (size_t k = 0; k + 1 < notes; ++k) in[k] = pick(2) == 0;
      // A discount goes back whole with its line, by one note: no note
      // gives back more of it than of the goods it was given on.
      const bool with_discount = std::any_of(invoice.lines.begin() + static_cast<long>(first),
                                             invoice.lines.begin() + static_cast<long>(end),
                                             [](const Line& l) { return l.discount_line; });
      if (with_discount) {
        const size_t one = pick(notes);
        for (size_t k = 0; k < notes; ++k) in[k] = k == one;
      }
      const bool small_charge = invoice.lines[first].small && invoice.lines[first].price[0] != '-';
      if (charge_twice && small_charge && notes > 1 && quarters == 4) {
        small_note = shape(notes);
        for (size_t k = 0; k < notes; ++k) in[k] = k == small_note;
        small_whole = true;
      }
      std::vector<std::vector<Line>> parts(notes);
      for (size_t i = first; i < end; ++i) {
        const Line& l = invoice.lines[i];
        long left = static_cast<long>((l.quantity * Decimal(100)).to_integer()) * quarters / 4;
        long others = static_cast<long>(std::count(in.begin(), in.end(), true));
        for (size_t k = 0; k < notes; ++k) {
          if (!in[k]) continue;
          --others;
          long part = left;
          if (others > 0 && !with_discount && !(small_whole && invoice.lines[first].small))
            part = end - first > 1 ? 1 + static_cast<long>(pick(static_cast<size_t>(left - others)))
                                   : static_cast<long>(pick(static_cast<size_t>(left) + 1));
          left -= part;
          if (part == 0) continue;
          Line taken = l;
          taken.quantity = Decimal(part) / Decimal(100);
          parts[k].push_back(taken);
        }
      }
      for (size_t k = 0; k < notes; ++k)
        if (!parts[k].empty()) made[k].push_back(parts[k]);
      first = end;
    }
    // A note's own roundings, of prices no charge of the invoice has: beside
    // its goods, or alone (a rounding only, which books nothing).
    const char* own_prices[] = {"0.01", "0.04", "0.07", "-0.01", "-0.04"};
    auto own_rounding = [&] {
      Line l{"R", 0, Decimal(1), own_prices[pick(5)], "0", "0", "0", "0", 1};
      l.own = true;
      return l;
    };
    // The note listing the small charge again: another with goods, the
    // small charge's own having goods too (a note of only the charge would
    // be a rounding only in one order and return it in the other).
    const bool twice = small_whole && made[small_note].size() > 1 && [&] {
      twice_note = (small_note + 1 + shape(notes - 1)) % notes;
      return !made[twice_note].empty();
    }();
    for (size_t k = 0; k < made.size(); ++k) {
      auto& groups = made[k];
      std::shuffle(groups.begin(), groups.end(), random);
      Doc d{true, family, invoice.currency, {}, invoice.profile};
      for (const auto& g : groups) d.lines.insert(d.lines.end(), g.begin(), g.end());
      const bool charge_note = twice && (k == small_note || k == twice_note);
      if (twice && k == twice_note) {
        for (const Line& l : invoice.lines)
          if (l.small) d.lines.push_back(l);
        families.back().own_cents = true;
      }
      if (!d.lines.empty() && pick(8) == 0 && !charge_note) {
        d.lines.push_back(own_rounding());
        // Now and then a second one, the two within a rounding.
        if (shape(3) == 0) {
          Line second = own_rounding();
          const Decimal sum = Decimal::from_text(d.lines.back().price) + Decimal::from_text(second.price);
          if (sum.abs() <= Decimal(1) / Decimal(10)) d.lines.push_back(second);
        }
        families.back().own_cents = true;
      }
      if (!d.lines.empty()) docs.push_back(d);
    }
    if (pick(10) == 0) docs.push_back(Doc{true, family, invoice.currency, {own_rounding()}, invoice.profile});
  }
  // Money a till gives back on a note's line that plans due dates: part of
  // it, all of it, more than it, or part with cents of no tenth; from a
  // stream of its own, so each seed's documents are what they were.
  {
    std::mt19937 tills(static_cast<std::mt19937::result_type>(seed * 104729 + 5));
    auto till = [&](size_t n) { return static_cast<size_t>(tills() % n); };
    for (Doc& d : docs) {
      if (!d.note || till(4) != 0) continue;
      std::vector<Line*> paying;
      for (Line& l : d.lines)
        if (l.kind != "R" && l.kind != "E") paying.push_back(&l);
      if (paying.empty()) continue;
      Line& l = *paying[till(paying.size())];
      const Decimal hundred(100);
      const Decimal amount = (Decimal::from_text(l.price) * (hundred - Decimal::from_text(l.bonus)) / hundred *
                              (hundred - Decimal::from_text(l.discount)) / hundred * l.quantity *
                              (hundred + Decimal::from_text(l.vat)) / hundred)
                                 .round_cents();
      if (amount <= Decimal()) continue;
      Decimal given;
      switch (till(4)) {
        case 0: given = (amount / Decimal(2)).round_tenths(); break;
        case 1: given = amount; break;
        case 2: given = amount + Decimal::from_text("28.50"); break;
        default: given = (amount * Decimal::from_text("0.37")).round_cents() + Decimal::from_text("0.04"); break;
      }
      if (given <= Decimal()) continue;
      l.given = (till(2) == 0 ? "-" : "") + given.to_string();
      families[d.family].given_back = true;
    }
  }
  // A document of direct lines of 0.10 or little more may be confirmed as
  // rounding only (no entry): its family stays on the first day.
  auto rounding_only = [](const Doc& d) {
    Decimal amount;
    if (std::all_of(d.lines.begin(), d.lines.end(), [](const Line& l) { return l.own; })) return false;
    for (const Line& l : d.lines) {
      if (l.kind != "R") return false;
      amount += l.quantity * Decimal::from_text(l.price) * (Decimal(1) + Decimal::from_text(l.surcharge) / Decimal(100));
    }
    return amount <= Decimal(12) / Decimal(100);
  };
  // A note's own rounding goes on the rounding account: its family stays on
  // the first day too.
  for (Family& f : families) f.next_day = f.whole && !f.own_cents;
  for (const Doc& d : docs)
    if (rounding_only(d)) families[d.family].next_day = false;
  // Both copies, numbered apart; the second stamped the other way round.
  auto number_of = [&](size_t copy, size_t at) {
    return static_cast<long>((copy == 0 ? 1000000 : 5000000) + at);
  };
  auto type_of = [&](size_t at) { return std::string(docs[at].note ? "NC" : "FC"); };
  std::vector<std::pair<size_t, size_t>> queued;  // copy, document
  std::map<long, long> invoice_of;   // a document's number: its invoice's
  std::map<long, size_t> family_of;  // a document's number: its family
  std::map<long, long> currency_of;
  for (size_t at = 0; at < docs.size(); ++at) queued.push_back({0, at});
  for (size_t at = docs.size(); at-- > 0;) queued.push_back({1, at});
  const DateTime first(Date(2026, 3, 9), 18, 0, 0);
  for (size_t q = 0; q < queued.size(); ++q) {
    const auto [copy, at] = queued[q];
    const Doc& d = docs[at];
    const std::string type = type_of(at);
    const long number = number_of(copy, at);
    head(type, number, "00:00:00", d.currency);
    if (families[d.family].next_day)
      exec("UPDATE KVENTA SET ksescod = 'S20260311420' WHERE kventip = '" + fit_width(type, 7) +
           "' AND kvennro = " + std::to_string(number));
    exec("UPDATE KVENTA SET kvenTimeSt = '" + qv_datetime_to_str(first.add_seconds(static_cast<long long>(q))) +
         "' WHERE kventip = '" + fit_width(type, 7) + "' AND kvennro = " + std::to_string(number));
    const long invoice = number_of(copy, [&] {
      size_t i = at;
      while (docs[i].note) --i;
      return i;
    }());
    invoice_of[number] = invoice;
    currency_of[number] = d.currency;
    family_of[number] = d.family;
    int n = 0;
    for (const Line& l : d.lines)
      line(type, number, ++n, l.product, l.quantity.to_string(), l.price, l.vat, d.profile,
           d.note ? invoice : 0, l.given, l.kind, l.bonus, l.discount, l.surcharge, l.list);
  }
  // Before each invoice its family's costs: the average cost of 1001, or
  // the first-in-first-out layer its lines are valued at.
  // Under first in first out a family of layers has them before its
  // invoice, and the purchase after it before each of its notes.
  const std::vector<CostShape> shapes_of_cost = cost_shapes(seed, families.size(), cost_case == 1);
  auto family_costs = [&](long family) {
    return UnitCosts{Decimal(30 + family % 23) + Decimal(1000 + family * 37 % 9000) / Decimal(10000), Decimal(),
                     Decimal(1) / Decimal(4) + Decimal(family % 89) / Decimal(10000)};
  };
  before_ = [&](const std::string& type, long number) {
    if (cost_case == 2) return;
    const long family = static_cast<long>(family_of[number]);
    if (cost_case == 1) {
      const CostShape shape = shapes_of_cost[static_cast<size_t>(family)];
      const Date invoiced = families[static_cast<size_t>(family)].next_day ? Date(2026, 3, 11) : Date(2026, 3, 10);
      fifo_layers = family_layers(family_costs(family), type == "FC" ? CostShape::OldUnit : shape,
                                  shape == CostShape::BoughtBackDated ? Date(2026, 3, 5) : invoiced);
      if (shape == CostShape::OneLayer) fifo_layers.clear();
    }
    if (type != "FC") return;
    const UnitCosts c = family_costs(family);
    if (cost_case == 0) set_costs({{1001, c}});
    fifo_layer = c;
  };
  // What the notes of an invoice confirmed so far keep pending.
  auto kept_pending = [&](long invoice) {
    std::string notes;
    for (const auto& [other, its_invoice] : invoice_of)
      if (its_invoice == invoice && other != invoice) notes += (notes.empty() ? "" : ", ") + std::to_string(other);
    return Decimal::from_text(one("SELECT COALESCE(ROUND(SUM(DocuPend), 2), 0) FROM DOCUME WHERE DocuTip = 'NC     ' AND "
                                  "DocuNro IN (" + notes + ")",
                                  'd'));
  };
  // After each document: what its invoice's instalments owe is what the
  // customer's account nets over the invoice and its notes confirmed so
  // far, to the cent, in the invoice's currency (every note books what it
  // pays), and what its notes keep pending of what the till gave back.
  long unpaid = 0, overpaid = 0;
  after_ = [&](const std::string& type, long number) {
    const long invoice = invoice_of[number];
    if (type == "FC" && shapes_of_cost[family_of[number]] == CostShape::OldUnit) book_in_the_old_form(invoice);
    // No instalment is paid past its amount: what none owes is on rows of
    // their own.
    const Rows past = rows("SELECT DocuFchVto, VencTipo FROM VENCIM WHERE " + doc("FC", invoice) +
                               " GROUP BY DocuFchVto, VencTipo HAVING SUM(DocuMonto) > 0 AND "
                               "ROUND(SUM(DocuPagado) - SUM(DocuMonto), 2) > 0",
                           "ts");
    if (!past.empty()) {
      ++overpaid;
      ADD_FAILURE() << "after " << number << " FC " << invoice << " has an instalment paid past its amount, due "
                    << past[0][0] << " " << past[0][1];
    }
    // Lines of kind E book without due dates: what they book is not owed on
    // instalments.
    if (!families[family_of[number]].due_dates_only || count("DOCUME WHERE " + doc("FC", invoice)) == 0) return;
    std::string vouchers;
    for (const auto& [other, its_invoice] : invoice_of)
      if (its_invoice == invoice)
        vouchers += std::string(vouchers.empty() ? "'" : ", '") + voucher(other == invoice ? "FC" : "NC", other) + "'";
    const std::string column = currency_of[invoice] == 2 ? "Dol_ajusta" : "Imp_mn";
    const std::string net =
        one("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN " + column + " ELSE -" + column +
                " END), 2) FROM LINAST WHERE Cod_imputa = 1201 AND Asto_compr IN (" + vouchers + ")",
            'd');
    // What the till gave back stays pending on its notes.
    const Decimal kept = families[family_of[number]].given_back ? kept_pending(invoice) : Decimal();
    if (Decimal::from_text(owed(invoice)) != Decimal::from_text(net) + kept) {
      ++unpaid;
      ADD_FAILURE() << "after " << number << " FC " << invoice << " owes " << owed(invoice)
                    << " where the customer's account nets " << net << " and its notes keep " << kept;
    }
  };
  if (seed % 2 == 0) {
    run_daemon();
  } else {
    // One document per run, in stamp order; a note that awaits its invoice
    // is taken again right after the next invoice.
    std::vector<std::pair<std::string, long>> waiting;
    std::function<void(const std::string&, long)> one_run = [&](const std::string& type, long number) {
      before_(type, number);
      if (confirm(type, number) == k_awaits_invoice) {
        waiting.push_back({type, number});
        return;
      }
      after_(type, number);
      if (type != "FC") return;
      const auto ready = std::move(waiting);
      waiting.clear();
      for (const auto& [t, n] : ready) one_run(t, n);
    };
    for (const auto& [copy, at] : queued) one_run(type_of(at), number_of(copy, at));
  }
  before_ = nullptr;
  after_ = nullptr;

  EXPECT_EQ(rows("SELECT kventip, kvennro, kvenstatus FROM KVENTA WHERE kvenstatus <> 2", "sii"), Rows{});
  EXPECT_EQ(rows("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:%'", "s"), Rows{});
  // Each family's accounts, by copy: debits less credits in each column.
  std::map<long, std::pair<size_t, size_t>> by_number;  // number: copy, family
  for (size_t copy = 0; copy < 2; ++copy)
    for (size_t at = 0; at < docs.size(); ++at) by_number[number_of(copy, at)] = {copy, docs[at].family};
  using Columns = std::array<Decimal, 3>;
  std::map<std::pair<size_t, size_t>, std::map<std::string, Columns>> nets;
  for (const auto& r : rows("SELECT Asto_compr, Cod_imputa, Debe_haber, Imp_mn, Imp_me, Dol_ajusta FROM LINAST WHERE " +
                                std::string(k_entry_accounts),
                            "sdsddd")) {
    const long number = std::stol(r[0].substr(8, 7));
    const auto at = by_number.find(number);
    if (at == by_number.end()) continue;
    Columns& c = nets[at->second][r[1]];
    for (int i = 0; i < 3; ++i)
      c[static_cast<size_t>(i)] += r[2] == "D" ? Decimal::from_text(r[static_cast<size_t>(3 + i)])
                                               : -Decimal::from_text(r[static_cast<size_t>(3 + i)]);
  }
  // A note of rounding only (0.10 or less of direct lines) pays on its
  // invoice but books no entry: its invoice's accounts keep its cents.
  std::set<std::pair<size_t, size_t>> rounding_notes;
  for (const auto& r : rows("SELECT kvennro FROM KVENTA WHERE kventip = 'NC     ' AND NOT EXISTS (SELECT 1 FROM DOCUME "
                            "WHERE DocuTip = kventip AND DocuNro = kvennro)",
                            "i"))
    rounding_notes.insert(by_number[std::stol(r[0])]);
  long whole = 0, apart = 0, differ = 0;
  for (size_t family = 0; family < families.size(); ++family) {
    for (size_t copy = 0; copy < 2 && families[family].whole; ++copy) {
      ++whole;
      // A note's own rounding stays on the customer's account, as on the
      // invoice's instalments.
      for (const auto& [account, c] : nets[{copy, family}])
        if ((account != "1201" || !families[family].own_cents) &&
            (!c[0].is_zero() || !c[1].is_zero() || !c[2].is_zero())) {
          ++apart;
          ADD_FAILURE() << "family " << family << " copy " << copy << " account " << account << ": " << c[0] << " "
                        << c[1] << " " << c[2];
        }
    }
    if (nets[{0, family}] != nets[{1, family}]) {
      ++differ;
      std::string apart_accounts;
      for (const auto& [account, c] : nets[{0, family}]) {
        const auto other = nets[{1, family}].find(account);
        if (other == nets[{1, family}].end() || other->second != c)
          apart_accounts += " " + account + ": " + c[0].to_string() + " " + c[1].to_string() + " " + c[2].to_string() +
                            (other == nets[{1, family}].end()
                                 ? std::string(" against nothing")
                                 : " against " + other->second[0].to_string() + " " + other->second[1].to_string() +
                                       " " + other->second[2].to_string());
      }
      ADD_FAILURE() << "family " << family << " books otherwise in the other order:" << apart_accounts;
    }
  }
  // What the instalments of the invoices returned whole still owe.
  std::set<long> whole_invoices;
  for (size_t copy = 0; copy < 2; ++copy)
    for (size_t at = 0; at < docs.size(); ++at)
      if (!docs[at].note && families[docs[at].family].whole) whole_invoices.insert(number_of(copy, at));
  // An invoice whose notes were given money back at the till owes what
  // they keep pending of it (beside lines of kind E, which its notes keep
  // pending too, no more than that).
  auto given_apart = [&](long invoice, const std::string& owes) {
    const Family& f = families[by_number[invoice].second];
    if (!f.given_back) return false;
    return f.due_dates_only ? Decimal::from_text(owes) == kept_pending(invoice)
                            : Decimal::from_text(owes) <= kept_pending(invoice);
  };
  long owing = 0;
  for (const auto& r : rows("SELECT DocuNro, ROUND(SUM(DocuMonto) - SUM(DocuPagado), 2) FROM VENCIM "
                            "WHERE DocuTip = 'FC     ' GROUP BY DocuNro",
                            "id"))
    if (whole_invoices.count(std::stol(r[0])) && r[1] != "0" &&
        !families[by_number[std::stol(r[0])].second].own_cents && !given_apart(std::stol(r[0]), r[1])) {
      ++owing;
      ADD_FAILURE() << "FC " << r[0] << " returned whole still owes " << r[1];
    }
  expect_entries_balance("random queues");
  refund_given_back_twice(invoice_of, [&](long number) {
    const Family& f = families[family_of[number]];
    return f.given_back && f.due_dates_only && currency_of[number] == 1;
  });
  // The next day's entry holds only invoices returned whole and their
  // notes: its rounding account nets to 0 in every column.
  for (const auto& r : rows("SELECT FechaAsien, ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2), "
                            "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Dol_ajusta ELSE -Dol_ajusta END), 2) "
                            "FROM LINAST WHERE Cod_imputa = 4199 GROUP BY FechaAsien",
                            "tdd"))
    if (r[0] == qv_date_to_str(Date(2026, 3, 11))) {
      EXPECT_EQ(r, (std::vector<std::string>{r[0], "0", "0"}));
    }
  // Families returned whole with no rounding of their own are booked the
  // next day (a seed may have none).
  const bool next_day = std::any_of(families.begin(), families.end(), [](const Family& f) { return f.next_day; });
  EXPECT_EQ(count("DOCUME WHERE DocuFchEmi = '" + qv_date_to_str(Date(2026, 3, 11)) + "'") > 0, next_day);
  std::printf("random queues (seed %lu): %zu documents in two orders, %ld invoices returned whole (and %zu by a note "
              "of rounding only among theirs); accounts apart from 0: %ld, invoices booked otherwise by the order: "
              "%ld, invoices returned whole still owing: %ld, documents not paying what they book: %ld, documents paying an instalment past its amount: %ld\n",
              seed, queued.size(), whole, rounding_notes.size(), apart, differ, owing, unpaid, overpaid);
  }
}

// An invoice of 7.1e9 net (72 lines of 98,600,000 at 22 %), which every
// column of its books holds, is booked at its true VAT and total in its
// document, its entry and its customer's balance; one of 102 such lines,
// whose net DOCUME can't hold, is refused before anything of it is written
// (5, the reason naming the total and its column), and the one after it
// is confirmed.
TEST_P(Books, AmountsAsLargeAsTheColumnsHoldAreBookedWhole) {
  head("FC", 9701, "09:00:00");
  for (int n = 1; n <= 72; ++n) line("FC", 9701, n, 1001, "1", "98600000", "22");
  head("FC", 9702, "09:01:00");
  for (int n = 1; n <= 102; ++n) line("FC", 9702, n, 1001, "1", "98600000", "22");
  head("FC", 9703, "09:02:00");
  line("FC", 9703, 1, 1001, "1", "100", "22");
  const Decimal owed_before = Decimal::from_text(balance());
  run_daemon();
  EXPECT_EQ(order_, (std::vector<std::string>{"FC9701", "FC9702", "FC9703"}));
  EXPECT_EQ(queue_status("FC", 9701), 2);
  EXPECT_EQ(rows("SELECT DocuNeto, DocuIva, DocuTotal FROM DOCUME WHERE " + doc("FC", 9701), "ddd"),
            (Rows{{"7099200000", "1561824000", "8661024000"}}));
  EXPECT_EQ(posted_on(2101, "FC", 9701), "-1561824000");
  EXPECT_EQ(posted_on(1201, "FC", 9701), "8661024000");
  EXPECT_EQ(owed(9701), "8661024000");
  EXPECT_EQ(queue_status("FC", 9702), -6);
  EXPECT_EQ(traces("FC", 9702), 0);
  EXPECT_EQ(count("AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:  5 " + fit_width("FC", 7) + qv_rjust(9702, 8) +
                  " el neto 10057200000.00 no cabe en DocuNeto%'"),
            1);
  EXPECT_EQ(queue_status("FC", 9703), 2);
  EXPECT_EQ(Decimal::from_text(balance()) - owed_before, Decimal::from_text("8661024122"));
  expect_entries_balance("amounts as large as the columns hold");
}

// A line of an invoice or of its notes, as the cases below write it: a
// product line (kind "V", of profile `profile` and price list `list`) or a
// direct one ("R", a charge).
struct SoldLine {
  long product;
  const char* quantity;
  const char* price;
  const char* vat;
  const char* kind = "V";
  long profile = k_sample_cash_profile;
  long list = 1;
  const char* surcharge = "0";
};

// Profile 999, due at once: with BREVANT_SWITCH_BRULO=1 its lines are booked
// on the account after their product's (4102 after 4101).
#define BOOKS_PROFILE_999()                                                                                      \
  do {                                                                                                           \
    exec("INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc) VALUES (999, ' ', 2, 'CONTADO APARTE')");     \
    exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (999, 0, 100)");                              \
  } while (0)

// The switch of a case, set for its scope.
class SwitchScope {
 public:
  SwitchScope(const char* name, bool on) : name_(name) {
    if (on) setenv(name, "1", 1);
  }
  ~SwitchScope() { unsetenv(name_); }
  SwitchScope(const SwitchScope&) = delete;
  SwitchScope& operator=(const SwitchScope&) = delete;

 private:
  const char* name_;
};

// The notes of an invoice return what they were posted against, whatever
// order they were numbered, stamped and confirmed in: FC 101 sells 1001 on
// 4101 and 1002 on 4102, each followed by a charge of 30 and one of 1 (booked
// where the line before them was); NC 202 returns 1001 and its two charges,
// NC 201 a charge of 30, NC 203 1002 and the charge of 1 after it. Posted one
// per run in any order, or in one pass by their time stamps, also when the
// first one's queued lines are gone before the others come, every account
// nets to zero.
TEST_P(Books, NotesReturnWhatTheyWerePostedAgainstInAnyOrder) {
  BOOKS_ACCOUNT(4102, "VENTAS AZUCAR");
  exec("UPDATE PRODPR SET Lista_impu = 4102 WHERE Cod_prod = 1002");
  const std::vector<SoldLine> invoice = {{1001, "1", "100", "22"}, {0, "1", "30", "0", "R"}, {0, "1", "1", "0", "R"},
                                         {1002, "1", "100", "10"}, {0, "1", "30", "0", "R"}, {0, "1", "1", "0", "R"}};
  // The invoice's lines each note lists, in its order.
  const std::map<long, std::vector<size_t>> notes = {{201, {1}}, {202, {0, 1, 2}}, {203, {3, 5}}};
  struct Case {
    const char* what;
    std::vector<long> order;  // of confirmation
    bool one_pass;            // stamped in that order and taken by one pass, else one per run, stamped by number
    bool purged = false;      // the first note's queued lines are gone once it is confirmed
  };
  const Case cases[] = {
      {"one per run, 202 first", {202, 201, 203}, false},
      {"one per run, 203 then 202", {203, 202, 201}, false},
      {"one per run, by their numbers", {201, 202, 203}, false},
      {"one pass, 202 stamped first", {202, 201, 203}, true},
      {"one per run, 202 first, its queued lines gone", {202, 201, 203}, false, true},
  };
  auto put = [&](const std::string& type, long number, int n, const SoldLine& l, long refers) {
    line(type, number, n, l.product, l.quantity, l.price, l.vat, l.profile, refers, "0", l.kind);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    head("FC", 101, "08:00:00");
    for (size_t n = 0; n < invoice.size(); ++n) put("FC", 101, static_cast<int>(n + 1), invoice[n], 0);
    ASSERT_EQ(confirm("FC", 101), 0);
    std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
    for (size_t k = 0; k < c.order.size(); ++k) {
      const long note = c.order[k];
      const long minute = c.one_pass ? static_cast<long>(k) + 1 : note - 200;
      head("NC", note, "09:0" + std::to_string(minute) + ":00");
      int n = 0;
      for (size_t i : notes.at(note)) put("NC", note, ++n, invoice[i], 101);
      docs.push_back({"NC", note});
    }
    if (c.one_pass) {
      order_.clear();
      run_daemon();
      EXPECT_EQ(order_, (std::vector<std::string>{"NC202", "NC201", "NC203"}));
    } else {
      for (long note : c.order) {
        ASSERT_EQ(confirm("NC", note), 0) << note;
        if (c.purged && note == c.order.front())
          exec("DELETE FROM KVENTA1 WHERE kventip = 'NC     ' AND kvennro = " + std::to_string(note));
      }
    }
    for (long note : c.order) EXPECT_EQ(queue_status("NC", note), 2) << note;
    Rows nets = nets_of(docs);
    // A note whose queued lines are gone counts in what the later ones
    // book by its total only: its cents' conversion is not followed, and the
    // customer's and the rounding account's dollars may keep a cent.
    if (c.purged)
      nets.erase(std::remove_if(nets.begin(), nets.end(), [](const auto& r) { return r[0] != "4101" && r[0] != "4102"; }),
                 nets.end());
    EXPECT_EQ(nets, Rows{});
    EXPECT_EQ(owed(101), "0");
    expect_pending_follows_instalments(101, c.what);
    expect_entries_balance(c.what);
  }
}

// A note's line returns its quantity from the invoice's lines alike to it
// (same product, price, list and kind) in their order, what is left of each
// before the next, each part on the account its invoice line was booked on:
// 1001 sold x 1 on 4101 and x 2 on profile 999 (4102, with
// BREVANT_SWITCH_BRULO=1), a note of 2 takes 100 back on each; the same to
// customer 501, of price list 0, on lines of no list (the first on the
// subfamily's 4101, the second on list 2's 4102, which has a dated price,
// as the line before it leaves the scoring an account); two charges
// of 20 on 4101 and 4102, a charge of 2 takes 20 back on each. No account
// takes back more than it was booked with, and a whole return nets every
// account to zero. A line takes the units of its price on another list
// once its own list has none left: 2 of list 2 when list 2 sold 1 and list 1
// sold 2, in one line or two, go back one on each list's account; a line
// that returns more than all its alike lines have left is refused (13).
TEST_P(Books, NoteLineReturnsWhatIsLeftOfItsAlikeLinesOnTheirAccounts) {
  BOOKS_ACCOUNT(4102, "VENTAS AZUCAR");
  BOOKS_PROFILE_999();
  exec("UPDATE PRODPR SET Lista_impu = 4102 WHERE Cod_prod = 1002");
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1001, 1, 1, 4102, 100)");
  exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (2, 1001, '2026-01-01', 100)");
  exec("INSERT INTO DEUDOR (Nro_deudor, Nom_deudor, DeudAdeuda, DeudWindow, DeudWindMN, Deu_ult_li, DeudCapInt, "
       "Cod_imputa, Cod_lista, HabiCod, CodCobrad, PoliCod, PlazCod, Cod_ramo) SELECT 501, Nom_deudor, 0, DeudWindow, "
       "DeudWindMN, Deu_ult_li, DeudCapInt, Cod_imputa, 0, HabiCod, CodCobrad, PoliCod, PlazCod, Cod_ramo FROM DEUDOR "
       "WHERE Nro_deudor = " + std::to_string(k_sample_customer));
  const SoldLine one{1001, "1", "100", "22"}, two{1001, "2", "100", "22"};
  SoldLine one_of_no_list = one, two_of_no_list = two;
  one_of_no_list.list = two_of_no_list.list = 0;
  const SoldLine charge{0, "1", "20", "0", "R"}, charges{0, "2", "20", "0", "R"};
  const SoldLine sugar{1002, "1", "100", "10"};
  SoldLine two_aside = two;
  two_aside.profile = 999;
  SoldLine two_on_list_2 = two, one_on_list_2 = one;
  two_on_list_2.list = one_on_list_2.list = 2;
  struct Case {
    const char* what;
    bool brulo;
    std::vector<SoldLine> invoice;
    std::vector<std::vector<SoldLine>> notes;
    const char* first_on_4101;  // what the first note takes back on each sales account
    const char* first_on_4102;
    bool whole;             // the notes return the whole invoice
    long refusal = 0;       // of the first note
    long customer = k_sample_customer;
  };
  const Case cases[] = {
      {"profile 999 beside, notes of 2 then 1", true, {one, two_aside}, {{two}, {one}}, "100", "100", true},
      {"profile 999 beside, notes of 1 then 2", true, {one, two_aside}, {{one}, {two}}, "100", "0", true},
      {"profile 999 beside, a note of 2", true, {one, two_aside}, {{two}}, "100", "100", false},
      {"list 0, notes of 2 then 1", false, {one_of_no_list, two_of_no_list}, {{two_of_no_list}, {one_of_no_list}},
       "100", "100", true, 0, 501},
      {"list 0, a note of 2", false, {one_of_no_list, two_of_no_list}, {{two_of_no_list}}, "100", "100", false, 0,
       501},
      {"two charges, a charge of 2", false, {one, charge, sugar, charge}, {{charges}}, "20", "20", false},
      {"two charges, the whole invoice", false, {one, charge, sugar, charge}, {{one, sugar, charges}}, "120", "120",
       true},
      {"two charges, a charge of 2 after 1002", false, {one, charge, sugar, charge}, {{sugar, charges}, {one}},
       "20", "120", true},
      // The note's line of 1001 ends on the second of its alike lines, which
      // no charge follows: its charge is the one after the first.
      {"a charge after the first of two alike lines", false, {one, charge, one, sugar, charge},
       {{two, charge}, {sugar, charge}}, "220", "0", true},
      // Units sold at the note's price on another list go back too, on
      // their own list's account, once the note's list has none left.
      {"2 of list 2 where list 2 sold 1", false, {two, one_on_list_2}, {{two_on_list_2}}, "100", "100", false},
      {"1 and 1 of list 2 where list 2 sold 1", false, {two, one_on_list_2}, {{one_on_list_2, one_on_list_2}},
       "100", "100", false},
      {"2 of list 2 then 1 of list 1", false, {two, one_on_list_2}, {{two_on_list_2}, {one}}, "100", "100", true},
      {"4 of list 2 where the invoice sold 3", false, {two, one_on_list_2}, {{two_on_list_2, two_on_list_2}}, "0",
       "0", false, k_error_credits_too_much},
  };
  auto put = [&](const std::string& type, long number, int n, const SoldLine& l, long refers) {
    line(type, number, n, l.product, l.quantity, l.price, l.vat, l.profile, refers, "0", l.kind, "0", "0", "0",
         l.list);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SwitchScope brulo("BREVANT_SWITCH_BRULO", c.brulo);
    clear_documents();
    head("FC", 9101, "09:00:00", 1, c.customer);
    for (size_t n = 0; n < c.invoice.size(); ++n) put("FC", 9101, static_cast<int>(n + 1), c.invoice[n], 0);
    ASSERT_EQ(confirm("FC", 9101), 0);
    if (c.customer != k_sample_customer) {
      EXPECT_EQ(posted_on(4101, "FC", 9101), "-100");
      EXPECT_EQ(posted_on(4102, "FC", 9101), "-200");
    }
    std::vector<std::pair<std::string, long>> docs{{"FC", 9101}};
    long note = 9201;
    for (const auto& lines : c.notes) {
      head("NC", note, "09:01:00", 1, c.customer);
      int n = 0;
      for (const SoldLine& l : lines) put("NC", note, ++n, l, 9101);
      ASSERT_EQ(confirm("NC", note), note == 9201 ? c.refusal : 0) << note;
      docs.push_back({"NC", note++});
    }
    EXPECT_EQ(posted_on(4101, "NC", 9201), c.first_on_4101);
    EXPECT_EQ(posted_on(4102, "NC", 9201), c.first_on_4102);
    if (c.whole) {
      EXPECT_EQ(nets_of(docs, true, c.customer), Rows{});
      EXPECT_EQ(owed(9101), "0");
    }
    if (c.refusal != 0) {
      EXPECT_EQ(traces("NC", 9201), 0);
    }
    expect_pending_follows_instalments(9101, c.what);
    expect_entries_balance(c.what);
  }
}

// A note its invoice can't take back is refused (14), naming why, and leaves
// the invoice as it was: one in another currency than its invoice (its
// payment on the invoice's instalments would be one amount in two
// currencies), worth all of it or half; one with a line of a negative
// quantity.
TEST_P(Books, NoteItsInvoiceCannotTakeBackIsRefusedNamingWhy) {
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1001, 1, 1, 4101, 100)");
  struct Case {
    const char* what;
    long invoice_currency, note_currency;
    std::vector<SoldLine> invoice, note;
    const char* owes;    // the invoice, before and after
    const char* reason;  // of the refusal's audit record
  };
  SoldLine on_list_2{1001, "1", "100", "22"}, back{1001, "-1", "100", "22"};
  on_list_2.list = 2;
  const Case cases[] = {
      {"in pesos on a dollar invoice", 2, 1, {{1001, "2", "100", "22"}}, {{1001, "1", "100", "22"}}, "244",
       "en moneda 1, su factura FC 101 en moneda 2"},
      {"in pesos, half a dollar invoice's worth", 2, 1, {{1001, "2", "100", "22"}}, {{1001, "1", "4000", "22"}},
       "244", "en moneda 1, su factura FC 101 en moneda 2"},
      {"in dollars on a peso invoice", 1, 2, {{1001, "2", "100", "22"}}, {{1001, "1", "100", "22"}}, "244",
       "en moneda 2, su factura FC 101 en moneda 1"},
      {"a line of a negative quantity", 1, 1, {{1001, "1", "100", "22"}, on_list_2}, {on_list_2, back}, "244",
       "linea 2 devuelve en negativo (cantidad -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("DELETE FROM AUDITO");
    head("FC", 101, "09:00:00", c.invoice_currency);
    int n = 0;
    for (const SoldLine& l : c.invoice)
      line("FC", 101, ++n, l.product, l.quantity, l.price, l.vat, l.profile, 0, "0", l.kind, "0", "0", "0", l.list);
    head("NC", 201, "09:01:00", c.note_currency);
    n = 0;
    for (const SoldLine& l : c.note)
      line("NC", 201, ++n, l.product, l.quantity, l.price, l.vat, l.profile, 101, "0", l.kind, "0", "0", "0", l.list);
    run_daemon();
    EXPECT_EQ(queue_status("FC", 101), 2);
    EXPECT_EQ(queue_status("NC", 201), -6);
    EXPECT_EQ(traces("NC", 201), 0);
    EXPECT_EQ(rows("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:%'", "s"),
              (Rows{{"Error Demonio POS: 14 " + fit_width("NC", 7) + qv_rjust(201, 8) + " " + c.reason}}));
    EXPECT_EQ(owed(101), c.owes);
    expect_pending_follows_instalments(101, c.what);
  }
}

// A till that rounds a cash refund adds a direct line of 0.10 or less to
// the note: where its invoice charges nothing of that price it is the
// note's own rounding, posted on the rounding account and held to nothing
// the invoice has left; where the invoice has such a charge (its own
// rounding) the note's line returns it. Each case runs its notes in both
// orders: every note is confirmed, the sales and VAT accounts (every column)
// net to zero, the customer's account nets to what the invoice's
// instalments still owe, each instalment owes nothing once the invoice is
// returned whole, and its pending amount follows them.
TEST_P(Books, TillRoundingsOnNotesAndInvoicesReturnToZero) {
  BOOKS_ACCOUNT(4102, "VENTAS AZUCAR");
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1001, 1, 1, 4102, 100)");
  SoldLine one_on_list_2{1001, "1", "100", "22"};
  one_on_list_2.list = 2;
  const SoldLine two{1001, "2", "100", "22"}, less{0, "1", "-0.03", "0", "R"}, more{0, "1", "0.05", "0", "R"},
      two_cents{0, "1", "-0.02", "0", "R"}, a_cent{0, "1", "-0.01", "0", "R"}, thirty{0, "1", "30", "0", "R"};
  const std::vector<SoldLine> goods{two, one_on_list_2};
  struct Case {
    const char* what;
    std::vector<SoldLine> invoice;
    std::vector<std::vector<SoldLine>> notes;
    const char* owes;      // the invoice at the end
    const char* rounding;  // what the rounding account nets to, in pesos
  };
  const Case cases[] = {
      {"a note with its own -0.03", goods, {{two, one_on_list_2, less}}, "0.03", "-0.03"},
      {"a note with its own 0.05", goods, {{two, one_on_list_2, more}}, "-0.05", "0.05"},
      {"two notes with their own cents", goods, {{two, two_cents}, {one_on_list_2, a_cent}}, "0.03", "-0.03"},
      // The first note's own 0.05 takes nothing the second may return.
      {"a note with its own 0.05, then the rest", goods, {{two, more}, {one_on_list_2}}, "-0.05", "0.05"},
      // A note of its own -0.03 alone is a rounding only: it books nothing
      // and returns nothing, the invoice's charge of 30 stays for the note
      // of the goods.
      {"a note of its own -0.03 alone, then the goods and the charge", {two, one_on_list_2, thirty},
       {{less}, {two, one_on_list_2, thirty}}, "0", "0"},
      {"the invoice's -0.03 by one note", {two, one_on_list_2, less}, {{two, one_on_list_2, less}}, "0", "0"},
      {"the invoice's -0.03 by its own note and one of its goods", {two, one_on_list_2, less}, {{less}, goods}, "0",
       "0"},
      {"the invoice's 0.05 by one note", {two, one_on_list_2, more}, {{more, two, one_on_list_2}}, "0", "0"},
  };
  for (const Case& c : cases) {
    for (const auto& [reversed, currency] : {std::pair{false, 1L}, {true, 1L}, {false, 2L}}) {
      SCOPED_TRACE(std::string(c.what) + (reversed ? ", the notes the other way round" : "") +
                   (currency == 2 ? ", in dollars" : ""));
      clear_documents();
      head("FC", 101, "09:00:00", currency);
      int n = 0;
      for (const SoldLine& l : c.invoice)
        line("FC", 101, ++n, l.product, l.quantity, l.price, l.vat, l.profile, 0, "0", l.kind, "0", "0", "0", l.list);
      ASSERT_EQ(confirm("FC", 101), 0);
      std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
      for (size_t k = 0; k < c.notes.size(); ++k) {
        const long note = 201 + static_cast<long>(reversed ? c.notes.size() - 1 - k : k);
        head("NC", note, "09:01:00", currency);
        n = 0;
        for (const SoldLine& l : c.notes[static_cast<size_t>(note - 201)])
          line("NC", note, ++n, l.product, l.quantity, l.price, l.vat, l.profile, 101, "0", l.kind, "0", "0", "0",
               l.list);
        EXPECT_EQ(confirm("NC", note), 0) << note;
        EXPECT_EQ(queue_status("NC", note), 2) << note;
        docs.push_back({"NC", note});
      }
      Rows others;
      for (const auto& r : nets_of(docs, false))
        if (r[0] != "1201") others.push_back(r);
      EXPECT_EQ(others, Rows{});
      EXPECT_EQ(owed(101), c.owes);
      auto net = [&](long account) {
        return one("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) FROM LINAST "
                   "WHERE Cod_imputa = " + std::to_string(account),
                   'd');
      };
      // In pesos: a dollar at 40.
      const Decimal rate(currency == 2 ? 40 : 1);
      EXPECT_EQ(net(1201), (Decimal::from_text(c.owes) * rate).to_string());
      EXPECT_EQ(net(4199), (Decimal::from_text(c.rounding) * rate).to_string());
      if (std::string(c.owes) == "0") {
        EXPECT_EQ(rows("SELECT DocuFchVto, VencTipo FROM VENCIM WHERE " + doc("FC", 101) +
                           " GROUP BY DocuFchVto, VencTipo HAVING SUM(DocuMonto) - SUM(DocuPagado) <> 0",
                       "ts"),
                  Rows{});
      }
      // An invoice paid past its amount shows nothing pending.
      if (Decimal::from_text(c.owes) < Decimal()) {
        EXPECT_EQ(Books::one("SELECT DocuPend FROM DOCUME WHERE " + doc("FC", 101), 'd'), "0");
      } else {
        expect_pending_follows_instalments(101, c.what);
      }
      expect_entries_balance(c.what);
    }
  }
}

// A note's direct line of a negative amount beyond a till's rounding sells
// again: it is refused (14) naming it, whether a product line is beside it or
// not, and so is a note whose lines together give back less than nothing;
// the invoice's charge stays for the note that returns it.
TEST_P(Books, NegativeChargeOnANoteIsRefusedAndTheChargeStaysToReturn) {
  const SoldLine product{1001, "1", "100", "22"}, back{0, "1", "-30", "0", "R"},
      much_back{0, "1", "-122", "0", "R"}, cents_back{0, "1", "-0.06", "0", "R"};
  struct Case {
    const char* what;
    std::vector<SoldLine> note;
    const char* reason;
  };
  const Case cases[] = {
      {"a charge of -30 beside 1001", {product, back}, "linea 2 devuelve en negativo (importe -30)"},
      {"a charge of -30 alone", {back}, "linea 1 devuelve en negativo (importe -30)"},
      // The audit keeps 80 characters: a word gives way, the amount stays whole.
      {"a charge of -122, a note of nothing", {product, much_back}, "linea 2 devuelv en negativo (importe -122)"},
      {"cents that give back less than nothing", {cents_back, cents_back}, "devuelve en negativo (importe -0.12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("DELETE FROM AUDITO");
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, "1", "100", "22");
    direct("FC", 101, 2, 0, "1", "30");
    head("NC", 201, "09:01:00");
    int n = 0;
    for (const SoldLine& l : c.note)
      line("NC", 201, ++n, l.product, l.quantity, l.price, l.vat, l.profile, 101, "0", l.kind);
    head("NC", 202, "09:02:00");
    line("NC", 202, 1, 1001, "1", "100", "22", k_sample_cash_profile, 101);
    direct("NC", 202, 2, 0, "1", "30", 101);
    run_daemon();
    EXPECT_EQ(queue_status("NC", 201), -6);
    EXPECT_EQ(traces("NC", 201), 0);
    EXPECT_EQ(rows("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:%'", "s"),
              (Rows{{"Error Demonio POS: 14 " + fit_width("NC", 7) + qv_rjust(201, 8) + " " + c.reason}}));
    EXPECT_EQ(count("DOCULI WHERE " + doc("FC", 101) + " AND DLinDevoPr = 1"), 2);
    EXPECT_EQ(queue_status("NC", 202), 2);
    EXPECT_EQ(nets_of({{"FC", 101}, {"NC", 202}}), Rows{});
    EXPECT_EQ(owed(101), "0");
    expect_pending_follows_instalments(101, c.what);
    expect_entries_balance(c.what);
  }
}

// A note's part of an invoice line takes back the cost of sales that line
// booked, whichever note takes which part and whatever its product costs
// by the note's time: 1001 x 3 at a cost whose thirds round otherwise than
// the whole (41.2320: 41.23 + 82.46 is not 123.70), and 1002 x 2 whose
// units round otherwise than the two, the same way (13.4530: 13.45 + 13.45
// is not 26.91), are returned by one note or by notes of 1 and 2 units in
// either order, the costs changed after the invoice or not: every account
// of the invoice and its notes nets to zero in every column, the
// merchandise and cost of sales accounts included.
TEST_P(Books, NotesTakeBackTheCostOfSalesTheirInvoiceLinesBooked) {
  auto cost = [](const char* mn, const char* us) {
    return UnitCosts{Decimal::from_text(mn), Decimal(), Decimal::from_text(us)};
  };
  const std::map<long, UnitCosts> sold_at{{1001, cost("41.2320", "1.0320")}, {1002, cost("13.4530", "0.3330")}},
      later{{1001, cost("50.1234", "1.2531")}, {1002, cost("20.0001", "0.5001")}};
  const SoldLine three{1001, "3", "100", "22"}, one{1001, "1", "100", "22"}, two{1001, "2", "100", "22"},
      sugars{1002, "2", "100", "10"}, sugar{1002, "1", "100", "10"};
  struct Case {
    const char* what;
    bool costs_change;
    std::vector<std::vector<SoldLine>> notes;
  };
  const Case cases[] = {
      {"one note", false, {{three, sugars}}},
      {"notes of 1 then 2", false, {{one, sugar}, {two, sugar}}},
      {"notes of 2 then 1", false, {{two, sugar}, {one, sugar}}},
      {"one note, the costs changed", true, {{three, sugars}}},
      {"notes of 1 then 2, the costs changed", true, {{one, sugar}, {two, sugar}}},
      {"notes of 2 then 1, the costs changed", true, {{two, sugar}, {one, sugar}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    post_cost_of_sales(sold_at);
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, three.product, three.quantity, three.price, three.vat);
    line("FC", 101, 2, sugars.product, sugars.quantity, sugars.price, sugars.vat);
    ASSERT_EQ(confirm("FC", 101), 0);
    // The invoice's cost of sales: 123.70 and 26.91 on 5201, against 5101.
    EXPECT_EQ(posted_on(5201, "FC", 101), "150.61");
    EXPECT_EQ(posted_on(5101, "FC", 101), "-150.61");
    if (c.costs_change) set_costs(later);
    std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
    long note = 201;
    for (const auto& lines : c.notes) {
      head("NC", note, "09:01:00");
      int n = 0;
      for (const SoldLine& l : lines) line("NC", note, ++n, l.product, l.quantity, l.price, l.vat, l.profile, 101);
      EXPECT_EQ(confirm("NC", note), 0) << note;
      docs.push_back({"NC", note++});
    }
    EXPECT_EQ(nets_of(docs), Rows{});
    EXPECT_EQ(owed(101), "0");
    expect_entries_balance(c.what);
  }
}

// The lines of a document as the cases below give them; `refers` is the
// invoice a note's lines credit.
#define BOOKS_PUT(type, number, lines, refers)                                                                    \
  do {                                                                                                            \
    int n_ = 0;                                                                                                   \
    for (const SoldLine& l_ : lines)                                                                              \
      line(type, number, ++n_, l_.product, l_.quantity, l_.price, l_.vat, l_.profile, refers, "0", l_.kind, "0", \
           "0", l_.surcharge, l_.list);                                                                           \
  } while (0)

// What the customer's account (1201) nets over `docs`, in the documents'
// currency (pesos, or dollars for currency 2).
#define BOOKS_CUSTOMER_NET(docs, currency)                                                                        \
  [&] {                                                                                                           \
    for (const auto& r_ : nets_of(docs, false))                                                                   \
      if (r_[0] == "1201") return (currency) == 2 ? r_[3] : r_[1];                                                \
    return std::string("0");                                                                                      \
  }()

// A note pays what it books, whatever its lines: after every note the
// invoice's instalments owe what the customer's account nets over the
// invoice and its notes, to the cent, in the invoice's currency, and its
// pending amount follows them; no instalment is paid past its amount. A note
// that returns any booked line of its invoice (its small charge, its own
// rounding, either sign) is a document that books it; a note of only its own
// roundings books nothing and pays nothing. Each case runs its notes in both
// orders: every account nets the same in every column either way, and to
// zero where the invoice is returned whole.
TEST_P(Books, EveryNoteBooksWhatItPays) {
  BOOKS_ACCOUNT(4102, "VENTAS MAYORISTA");
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1001, 1, 1, 4102, 100)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1002, 1, 2, 4102, 50)");
  SoldLine one_on_2{1001, "1", "100", "22"}, sugar_on_2{1002, "1", "50", "10"};
  one_on_2.list = sugar_on_2.list = 2;
  SoldLine three_by_4{1001, "3", "100", "22"}, one_by_4{1001, "1", "100", "22"}, two_by_4{1001, "2", "100", "22"};
  three_by_4.profile = one_by_4.profile = two_by_4.profile = 4;
  auto charge = [](const char* quantity, const char* price) { return SoldLine{0, quantity, price, "0", "R"}; };
  const SoldLine one{1001, "1", "100", "22"}, two{1001, "2", "100", "22"}, three{1001, "3", "100", "22"},
      yerba_and_a_half{1001, "1.5", "4.02", "22"};
  struct Case {
    const char* what;
    long currency;
    std::vector<SoldLine> invoice;
    std::vector<std::vector<SoldLine>> notes;
    std::vector<bool> documents;  // each note is a document (else a rounding only)
    bool whole;                   // the notes return the invoice whole
  };
  const Case cases[] = {
      {"the invoice's charge of 0.05 alone, and the goods", 1, {two, one_on_2, charge("1", "0.05")},
       {{charge("1", "0.05")}, {two, one_on_2}}, {true, true}, true},
      {"the invoice's charge of -0.05 alone, and the goods", 1, {two, one_on_2, charge("1", "-0.05")},
       {{charge("1", "-0.05")}, {two, one_on_2}}, {true, true}, true},
      {"in dollars, 0.02 of the invoice's charge of 0.25 x 4.02", 2, {one, charge("0.25", "4.02")},
       {{one, charge("0.23", "4.02")}, {charge("0.02", "4.02")}}, {true, true}, true},
      {"a note of its own 0.05 only", 1, {three}, {{charge("1", "0.05")}}, {false}, false},
      {"notes of their own 0.10 only", 1, {three},
       std::vector<std::vector<SoldLine>>(4, std::vector<SoldLine>{charge("1", "0.10")}),
       {false, false, false, false}, false},
      {"a note of its own -0.04 only", 1, {three}, {{charge("1", "-0.04")}}, {false}, false},
      {"an own 0.05 at the price of a charge already returned", 1, {two, charge("1", "0.05")},
       {{one, charge("1", "0.05")}, {one, charge("1", "0.05")}}, {true, true}, false},
      {"in dollars, the goods and then the charge with an own -0.08", 2,
       {sugar_on_2, yerba_and_a_half, charge("1", "0.06")},
       {{sugar_on_2, yerba_and_a_half}, {charge("1", "-0.08"), charge("1", "0.06")}}, {true, true}, false},
      {"profile 4, an own 0.05 beside one unit", 1, {three_by_4},
       {{one_by_4, charge("1", "0.05")}, {two_by_4}}, {true, true}, false},
  };
  for (const Case& c : cases) {
    std::map<bool, Rows> nets_by_order;
    std::map<bool, std::string> owes_by_order;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (reversed ? ", the notes the other way round" : ""));
      clear_documents();
      head("FC", 101, "09:00:00", c.currency);
      BOOKS_PUT("FC", 101, c.invoice, 0);
      ASSERT_EQ(confirm("FC", 101), 0);
      std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
      for (size_t k = 0; k < c.notes.size(); ++k) {
        const size_t at = reversed ? c.notes.size() - 1 - k : k;
        const long note = 201 + static_cast<long>(at);
        head("NC", note, "09:01:00", c.currency);
        BOOKS_PUT("NC", note, c.notes[at], 101);
        ASSERT_EQ(confirm("NC", note), 0) << note;
        EXPECT_EQ(queue_status("NC", note), 2) << note;
        EXPECT_EQ(count("DOCUME WHERE " + doc("NC", note)), c.documents[at] ? 1 : 0) << note;
        if (!c.documents[at]) {
          // A rounding only pays nothing and marks nothing returned.
          EXPECT_EQ(count("VENCIM WHERE DocuAsoTip = 'NC     ' AND DocuAsoNro = " + std::to_string(note)), 0);
          EXPECT_EQ(count("DOCULI WHERE " + doc("FC", 101) + " AND DLinDevoPr <> 0"), 0);
        }
        docs.push_back({"NC", note});
        // What the instalments owe is what the customer's account nets.
        EXPECT_EQ(owed(101), BOOKS_CUSTOMER_NET(docs, c.currency)) << "after NC " << note;
        if (Decimal::from_text(owed(101)) < Decimal()) continue;
        // While the invoice still owes, every payment is on an instalment
        // that owes it (what no instalment owes goes on a row of its own).
        expect_pending_follows_instalments(101, c.what);
        EXPECT_EQ(rows("SELECT DocuFchVto, VencTipo FROM VENCIM WHERE " + doc("FC", 101) +
                           " GROUP BY DocuFchVto, VencTipo HAVING SUM(DocuMonto) > 0 AND "
                           "ROUND(SUM(DocuPagado) - SUM(DocuMonto), 2) > 0",
                       "ts"),
                  Rows{})
            << "an instalment paid past its amount after NC " << note;
      }
      if (c.whole) {
        EXPECT_EQ(nets_of(docs), Rows{});
        EXPECT_EQ(owed(101), "0");
      }
      nets_by_order[reversed] = nets_of(docs);
      owes_by_order[reversed] = owed(101);
      expect_entries_balance(c.what);
    }
    EXPECT_EQ(nets_by_order[false], nets_by_order[true]) << c.what;
    EXPECT_EQ(owes_by_order[false], owes_by_order[true]) << c.what;
  }
}

// A discount is returned as it was given: a note's negative charge returns
// the invoice's negative charge of that price, so an invoice with a
// discount is returned whole, by one note or by the discount's note first;
// a note of its goods alone would pay more than the invoice was paid (13).
// What gives back less than nothing is refused (14) naming its line: a
// negative charge where the invoice has none of that price left, a negative
// line naming no invoice beside lines that credit one, a product line of a
// negative price.
TEST_P(Books, DiscountGoesBackAsItWasGiven) {
  const SoldLine one{1001, "1", "100", "22"}, discount{0, "1", "-30", "0", "R"},
      own_discount{0, "1", "-20", "0", "R"}, sold_back{1001, "1", "-100", "22"};
  struct Case {
    const char* what;
    std::vector<std::vector<SoldLine>> notes;
    std::vector<long> refusals;
    const char* owes;
    const char* reason = "";  // of the last note's refusal
    bool unnamed_last = false;  // the last note's last line names no invoice
  };
  const Case cases[] = {
      {"one note of the goods and the discount", {{one, discount}}, {0}, "0"},
      {"the discount's note, then the goods", {{discount}, {one}}, {0, 0}, "0"},
      {"the goods alone", {{one}}, {k_error_credits_too_much}, "92"},
      {"the discount twice", {{one, discount}, {discount}}, {0, k_error_cannot_credit}, "0",
       "linea 1 devuelve en negativo (importe -30)"},
      {"a discount the invoice did not give", {{own_discount}}, {k_error_cannot_credit}, "92",
       "linea 1 devuelve en negativo (importe -20)"},
      {"a negative line naming no invoice", {{one, own_discount}}, {k_error_cannot_credit}, "92",
       "linea 2 devuelve en negativo (importe -20)", true},
      {"a product line of a negative price", {{sold_back}}, {k_error_cannot_credit}, "92",
       "linea 1 devuelve en negativo (importe -122)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("DELETE FROM AUDITO");
    head("FC", 101, "09:00:00");
    BOOKS_PUT("FC", 101, (std::vector<SoldLine>{one, discount}), 0);
    ASSERT_EQ(confirm("FC", 101), 0);
    ASSERT_EQ(owed(101), "92");
    std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
    for (size_t k = 0; k < c.notes.size(); ++k) {
      const long note = 201 + static_cast<long>(k);
      head("NC", note, "09:0" + std::to_string(k + 1) + ":00");
      BOOKS_PUT("NC", note, c.notes[k], 101);
      if (c.unnamed_last && k + 1 == c.notes.size())
        exec("UPDATE KVENTA1 SET kvenasotip = ' ', kvenasonro = 0 WHERE kventip = 'NC     ' AND kvennro = " +
             std::to_string(note) + " AND kvennrolin = " + std::to_string(c.notes[k].size()));
    }
    run_daemon();
    for (size_t k = 0; k < c.notes.size(); ++k) {
      const long note = 201 + static_cast<long>(k);
      EXPECT_EQ(queue_status("NC", note), c.refusals[k] == 0 ? 2 : -6) << note;
      if (c.refusals[k] != 0) {
        EXPECT_EQ(traces("NC", note), 0) << note;
        const std::string reason = c.refusals[k] == k_error_credits_too_much ? "" : c.reason;
        const Rows said = rows("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:%'", "s");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0][0].substr(0, 22), "Error Demonio POS: " + std::to_string(c.refusals[k]) + " ");
        // The amount at its end stays whole however the words give way.
        if (!reason.empty()) {
          EXPECT_EQ(said[0][0].substr(38, 8), reason.substr(0, 8));
          EXPECT_EQ(said[0][0].substr(said[0][0].rfind(' ')), reason.substr(reason.rfind(' ')));
        }
      } else {
        docs.push_back({"NC", note});
      }
    }
    EXPECT_EQ(owed(101), c.owes);
    EXPECT_EQ(BOOKS_CUSTOMER_NET(docs, 1), c.owes);
    if (std::string(c.owes) == "0") {
      EXPECT_EQ(nets_of(docs), Rows{});
    }
    expect_pending_follows_instalments(101, c.what);
    expect_entries_balance(c.what);
  }
}

// A charge returns the invoice's charge of its own price and surcharge,
// after the line its line before returned, on the account that charge was
// booked on: FC 101 sells 1001 (4101), a charge of 2 x 20 with a 10 %
// surcharge, 1002 (4102) and a charge of 2 x 20; NC 201 returns 1002, a
// charge of 1 x 20 and the surcharged charge; NC 202 1001 and a charge of
// 1 x 20. In either order each charge goes back on the line it was sold
// after and every account nets to zero.
TEST_P(Books, ChargeReturnsTheChargeOfItsPriceAndSurcharge) {
  BOOKS_ACCOUNT(4102, "VENTAS AZUCAR");
  exec("UPDATE PRODPR SET Lista_impu = 4102 WHERE Cod_prod = 1002");
  SoldLine surcharged{0, "2", "20", "0", "R"};
  surcharged.surcharge = "10";
  const SoldLine yerba{1001, "1", "10", "22"}, sugar{1002, "1", "50", "10"}, charges{0, "2", "20", "0", "R"},
      a_charge{0, "1", "20", "0", "R"};
  const std::vector<std::vector<SoldLine>> notes{{sugar, a_charge, surcharged}, {yerba, a_charge}};
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "NC 202 first" : "NC 201 first");
    clear_documents();
    head("FC", 101, "09:00:00");
    BOOKS_PUT("FC", 101, (std::vector<SoldLine>{yerba, surcharged, sugar, charges}), 0);
    ASSERT_EQ(confirm("FC", 101), 0);
    std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
    for (size_t k = 0; k < 2; ++k) {
      const size_t at = reversed ? 1 - k : k;
      const long note = 201 + static_cast<long>(at);
      head("NC", note, "09:01:00");
      BOOKS_PUT("NC", note, notes[at], 101);
      ASSERT_EQ(confirm("NC", note), 0);
      docs.push_back({"NC", note});
      if (note == 201) {
        EXPECT_EQ(rows("SELECT DLinDevoPr FROM DOCULI WHERE " + doc("FC", 101) + " ORDER BY DocuNroLin", "d"),
                  reversed ? (Rows{{"1"}, {"2"}, {"1"}, {"2"}}) : (Rows{{"0"}, {"2"}, {"1"}, {"1"}}));
      }
    }
    EXPECT_EQ(nets_of(docs), Rows{});
    EXPECT_EQ(owed(101), "0");
    expect_entries_balance("surcharged charge");
  }
}

// A note's line returns only lines of its own kind: a line of a kind that
// plans no due dates where the invoice sold its product on due dates finds
// nothing to return and is refused (13), nothing written; the note of the
// invoice's own kind returns it whole.
TEST_P(Books, NoteLineReturnsOnlyLinesOfItsKind) {
  head("FC", 101, "09:00:00");
  line("FC", 101, 1, 1001, "2", "100", "22");
  ASSERT_EQ(confirm("FC", 101), 0);
  head("NC", 201, "09:01:00");
  line("NC", 201, 1, 1001, "1", "100", "22", k_sample_cash_profile, 101, "0", "E");
  EXPECT_EQ(confirm("NC", 201), k_error_credits_too_much);
  EXPECT_EQ(traces("NC", 201), 0);
  EXPECT_EQ(count("DOCULI WHERE " + doc("FC", 101) + " AND DLinDevoPr <> 0"), 0);
  head("NC", 202, "09:02:00");
  line("NC", 202, 1, 1001, "2", "100", "22", k_sample_cash_profile, 101);
  EXPECT_EQ(confirm("NC", 202), 0);
  EXPECT_EQ(nets_of({{"FC", 101}, {"NC", 202}}), Rows{});
  EXPECT_EQ(owed(101), "0");
}

// The cost of sales goes back as the invoice's line booked it, whatever the
// product costs by the note's time: 1002 sold at cost 0, its cost set to
// 20 after, takes back 0; under first in first out, 1001 x 3 valued at a
// layer of 10.00 takes back 30.00 by notes of 1 and 2 units after a layer
// of 33.33 came in. The cost accounts net to zero.
TEST_P(Books, CostOfSalesGoesBackAsTheInvoiceLineBookedIt) {
  auto cost = [](const char* mn, const char* us) {
    return UnitCosts{Decimal::from_text(mn), Decimal(), Decimal::from_text(us)};
  };
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "first in first out" : "sold at cost 0");
    clear_documents();
    const long product = fifo ? 1001 : 1002;
    post_cost_of_sales({{product, cost("0", "0")}});
    UnitCosts layer = cost("10", "0.25");
    std::optional<SaleCostSource> before;
    if (fifo) {
      exec("UPDATE SPRF SET PrefCriter = 'FIFO'");
      before = set_sale_cost_source({.fifo = [&](long, const Date&, const Decimal&) { return layer; },
                                     .by_criterion = {}});
    }
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, product, "3", "100", fifo ? "22" : "10");
    ASSERT_EQ(confirm("FC", 101), 0);
    EXPECT_EQ(posted_on(5201, "FC", 101), fifo ? "30" : "0");
    // The costs move on before the notes come.
    layer = cost("33.33", "0.83");
    set_costs({{product, cost("20", "0.5")}});
    std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
    for (const auto& [note, quantity] : {std::pair{201L, "1"}, {202L, "2"}}) {
      head("NC", note, "09:01:00");
      line("NC", note, 1, product, quantity, "100", fifo ? "22" : "10", k_sample_cash_profile, 101);
      ASSERT_EQ(confirm("NC", note), 0);
      docs.push_back({"NC", note});
    }
    EXPECT_EQ(nets_of(docs), Rows{});
    if (before) set_sale_cost_source(*before);
    exec("UPDATE SPRF SET PrefCriter = 'POND'");
  }
}

// A refusal's audit record keeps its numbers whole within the record's 80
// characters: the words give way (13 naming product 1001 of FC 101, 14 a
// line of -0.11).
TEST_P(Books, RefusalReasonKeepsItsNumbersWhole) {
  struct Case {
    const char* what;
    SoldLine back;
    const char* number;  // that the audit keeps whole, at its end
  };
  const Case cases[] = {
      {"13 naming the product", {1001, "3", "100", "22"}, "1001)"},
      {"14 naming the amount", {0, "1", "-0.11", "0", "R"}, "-0.11)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("DELETE FROM AUDITO");
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, "2", "100", "22");
    head("NC", 201, "09:01:00");
    BOOKS_PUT("NC", 201, (std::vector<SoldLine>{{1001, "1", "100", "22"}, c.back}), 101);
    run_daemon();
    EXPECT_EQ(queue_status("NC", 201), -6);
    const std::string said = one("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:%'", 's');
    EXPECT_LE(said.size(), 80u);
    EXPECT_EQ(said.substr(said.size() - std::string(c.number).size()), c.number) << said;
  }
}

// What the notes returned of a line is kept at its column's four decimals
// on both drivers: 0.1 and then 0.2 of 1001 keep 0.3 (no binary leftover).
TEST_P(Books, ReturnedQuantityIsKeptAtItsColumnsScale) {
  head("FC", 101, "09:00:00");
  line("FC", 101, 1, 1001, "2", "100", "22");
  ASSERT_EQ(confirm("FC", 101), 0);
  for (const auto& [note, quantity] : {std::pair{201L, "0.1"}, {202L, "0.2"}}) {
    head("NC", note, "09:01:00");
    line("NC", note, 1, 1001, quantity, "100", "22", k_sample_cash_profile, 101);
    ASSERT_EQ(confirm("NC", note), 0);
  }
  EXPECT_EQ(count("DOCULI WHERE " + doc("FC", 101) + " AND DLinDevoPr = 0.3"), 1)
      << one("SELECT DLinDevoPr FROM DOCULI WHERE " + doc("FC", 101), 's');
}

// No instalment of FC 101 is paid past its amount: what no instalment owes
// is on rows of their own, which owe nothing.
#define BOOKS_NO_INSTALMENT_OVERPAID(what)                                                                      \
  EXPECT_EQ(rows("SELECT DocuFchVto, VencTipo FROM VENCIM WHERE " + doc("FC", 101) +                            \
                     " GROUP BY DocuFchVto, VencTipo HAVING SUM(DocuMonto) > 0 AND "                            \
                     "ROUND(SUM(DocuPagado) - SUM(DocuMonto), 2) > 0",                                          \
                 "ts"),                                                                                         \
            Rows{})                                                                                             \
      << "an instalment paid past its amount: " << (what)

// A note's own roundings are read as they were at its confirmation, whatever
// order its invoice's notes are numbered and confirmed in: FC 101 of 1001 x 2
// and a charge of 0.05; NC 202 of the charge confirmed first, NC 201 of 1001
// and two charges of 0.05 (its own 0.10: no charge of that price is left),
// then NC 203 of the last 1001, which is confirmed; and FC 101 of 1001, a
// charge of 0.02 and one of 20, returned by NC 202 of the 0.02, NC 201 of 1001
// and 3 x 0.02 of its own, NC 203 of the 20. One note per run, or all in
// one pass by their time stamps, each note pays what it books.
TEST_P(Books, OwnRoundingsStayTheirNotesWhateverTheOrder) {
  auto charge = [](const char* quantity, const char* price) { return SoldLine{0, quantity, price, "0", "R"}; };
  const SoldLine one{1001, "1", "100", "22"}, two{1001, "2", "100", "22"};
  struct Case {
    const char* what;
    std::vector<SoldLine> invoice;
    std::vector<std::vector<SoldLine>> notes;  // NC 201, 202 and 203
    const char* owes;                          // the own rounding, paid
  };
  const Case cases[] = {
      {"own 0.10 at the charge's price", {two, charge("1", "0.05")},
       {{one, charge("1", "0.05"), charge("1", "0.05")}, {charge("1", "0.05")}, {one}}, "-0.1"},
      {"own 3 x 0.02 at the charge's price", {one, charge("1", "0.02"), charge("1", "20")},
       {{one, charge("3", "0.02")}, {charge("1", "0.02")}, {charge("1", "20")}}, "-0.06"},
  };
  for (const Case& c : cases)
    for (const bool one_pass : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (one_pass ? ", in one pass" : ", one note per run"));
      clear_documents();
      head("FC", 101, "09:00:00");
      BOOKS_PUT("FC", 101, c.invoice, 0);
      ASSERT_EQ(confirm("FC", 101), 0);
      std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
      // NC 202 first, then 201 and 203.
      const std::pair<long, const char*> order[] = {{202, "09:01:00"}, {201, "09:02:00"}, {203, "09:03:00"}};
      for (const auto& [note, stamp] : order) {
        head("NC", note, stamp);
        BOOKS_PUT("NC", note, c.notes[static_cast<size_t>(note - 201)], 101);
        if (!one_pass) {
          EXPECT_EQ(confirm("NC", note), 0) << note;
        }
      }
      if (one_pass) run_daemon();
      for (const auto& [note, stamp] : order) {
        EXPECT_EQ(queue_status("NC", note), 2) << note;
        docs.push_back({"NC", note});
      }
      // The goods and the invoice's charges back: what stays is the own
      // rounding, paid and off the customer's account.
      EXPECT_EQ(owed(101), c.owes);
      EXPECT_EQ(BOOKS_CUSTOMER_NET(docs, 1), c.owes);
      EXPECT_EQ(count("DOCULI WHERE " + doc("FC", 101) + " AND DLinDevoPr <> DocuCantid"), 0);
      BOOKS_NO_INSTALMENT_OVERPAID(c.what);
      expect_entries_balance(c.what);
    }
}

// A note's own roundings together are one rounding: 0.10 or less either way
// over the whole note, beyond it refused (13) with nothing written, beside
// goods or alone; within it a note of them alone is a rounding only.
TEST_P(Books, NotesOwnRoundingsTogetherAreOneRounding) {
  auto charge = [](const char* price) { return SoldLine{0, "1", price, "0", "R"}; };
  const SoldLine one{1001, "1", "100", "22"};
  struct Case {
    const char* what;
    std::vector<SoldLine> note;
    long error;
    bool document;
  };
  const Case cases[] = {
      {"ten of 0.10", std::vector<SoldLine>(10, charge("0.10")), k_error_credits_too_much, false},
      {"0.06 and 0.07", {charge("0.06"), charge("0.07")}, k_error_credits_too_much, false},
      {"the goods, 0.06 and 0.07", {one, charge("0.06"), charge("0.07")}, k_error_credits_too_much, false},
      {"the goods, -0.06 and -0.05", {one, charge("-0.06"), charge("-0.05")}, k_error_credits_too_much, false},
      {"0.06 and 0.04", {charge("0.06"), charge("0.04")}, 0, false},
      {"the goods, 0.08 and -0.03", {one, charge("0.08"), charge("-0.03")}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, "3", "100", "22");
    ASSERT_EQ(confirm("FC", 101), 0);
    head("NC", 201, "09:01:00");
    BOOKS_PUT("NC", 201, c.note, 101);
    EXPECT_EQ(confirm("NC", 201), c.error);
    if (c.error != 0) {
      EXPECT_EQ(traces("NC", 201), 0);
    }
    EXPECT_EQ(count("DOCUME WHERE " + doc("NC", 201)), c.document ? 1 : 0);
    EXPECT_EQ(owed(101), c.document ? "243.95" : "366");
  }
}

// Money a till gives back on a note's line (klinPagoHo) is the note's to
// keep pending, at the cent, however much of the line it is: the note pays
// on its invoice's instalments only what was not given back (nothing when
// the whole line was, or more; what a discount it returns took off the
// invoice counting as paid), so after every note what the invoice's
// instalments owe is what the customer's account nets over the invoice and
// the note plus what the note keeps pending, and the invoice's pending
// amount follows its instalments.
TEST_P(Books, MoneyGivenBackAtTheTillIsKeptPendingOnTheNote) {
  struct Given {
    SoldLine line;
    const char* given;  // klinPagoHo as the till wrote it
  };
  struct Case {
    const char* what;
    std::vector<SoldLine> invoice;
    std::vector<Given> note;
    const char* owes;     // what the invoice's instalments owe after the note
    const char* pending;  // what the note keeps pending
  };
  const SoldLine two{1001, "2", "100", "22"}, unit{1001, "1", "100", "22"}, sugar{1002, "1", "50", "10"},
      discount{0, "1", "-30", "0", "R"};
  SoldLine two_by_3 = two, one_by_3 = unit;
  two_by_3.profile = one_by_3.profile = 3;
  const Case cases[] = {
      {"the whole line given back", {two}, {{unit, "122"}}, "244", "122"},
      {"the whole line given back, as the till signs it", {two}, {{unit, "-122"}}, "244", "122"},
      {"more than the line given back", {two}, {{unit, "150"}}, "244", "122"},
      {"the whole line given back, on two instalments", {two_by_3}, {{one_by_3, "122"}}, "244", "122"},
      {"one of the note's two lines given back whole", {unit, sugar}, {{unit, "122"}, {sugar, "0"}}, "122", "122"},
      {"part of the line given back, with cents", {two}, {{unit, "50.04"}}, "172.04", "50.04"},
      {"part of the line given back, on two instalments", {two_by_3}, {{one_by_3, "50"}}, "172", "50"},
      {"part of the line given back beside the discount it returns", {unit, discount},
       {{unit, "50"}, {discount, "0"}}, "50", "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    head("FC", 101, "09:00:00");
    BOOKS_PUT("FC", 101, c.invoice, 0);
    ASSERT_EQ(confirm("FC", 101), 0);
    head("NC", 201, "09:01:00");
    int n = 0;
    for (const Given& g : c.note)
      line("NC", 201, ++n, g.line.product, g.line.quantity, g.line.price, g.line.vat, g.line.profile, 101, g.given,
           g.line.kind);
    ASSERT_EQ(confirm("NC", 201), 0);
    EXPECT_EQ(owed(101), c.owes);
    EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("NC", 201), 'd'), c.pending);
    EXPECT_EQ(one("SELECT DocuStatus FROM DOCUME WHERE " + doc("NC", 201)), "0");
    const std::vector<std::pair<std::string, long>> docs{{"FC", 101}, {"NC", 201}};
    EXPECT_EQ(Decimal::from_text(BOOKS_CUSTOMER_NET(docs, 1)) + Decimal::from_text(c.pending),
              Decimal::from_text(c.owes));
    expect_pending_follows_instalments(101, c.what);
    BOOKS_NO_INSTALMENT_OVERPAID(c.what);
    expect_entries_balance(c.what);
  }
}

// The refund books what the till gave back on a note once. FC 101 of 1001 x
// 2; NC 201 of one unit, 50 given back at the till (its payment row a plain
// cash row). Settled neither by a collection nor by a payment order, the
// note is none of the refund's: it is said so, nothing is drawn or booked,
// and the note keeps the 50 pending. With a payment order of the note (a
// DOCUME OPAGO1 naming NC 201, and a line of the note naming the order) the
// refund makes DEVO 1, which takes the 50 back onto the customer's account
// against the till's cash, so what the instalments owe is what the account
// nets; run again, it says the sale was refunded and books nothing more.
TEST_P(Books, RefundBooksWhatWasGivenBackOnce) {
  BOOKS_ACCOUNT(1101, "CAJA");
  exec("INSERT INTO OFSTIM (OpFiStatus, OpFiTipo, Cod_moneda, OFSt_imput) VALUES (3, 'EFEC', 1, 1101)");
  for (const bool by_order : {false, true}) {
    SCOPED_TRACE(by_order ? "with a payment order" : "paid in plain cash");
    clear_documents();
    for (const char* table : {"KPAGO", "OPFI", "OFMOV"}) exec(std::string("DELETE FROM ") + table);
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, "2", "100", "22");
    ASSERT_EQ(confirm("FC", 101), 0);
    head("NC", 201, "09:01:00");
    line("NC", 201, 1, 1001, "1", "100", "22", k_sample_cash_profile, 101, "50");
    exec("INSERT INTO KPAGO (kventip, kvennro, OpFiTipo, kOpFiNro, kOpFiEmitN, kCod_moned, kOpFiImpor) "
         "VALUES ('NC     ', 201, 'EFEC', '1', 0, 1, -50)");
    if (by_order) {
      line("NC", 201, 2, 0, "0", "0", "0", k_sample_cash_profile, 0, "0", "X");
      exec("UPDATE KVENTA1 SET kvenasotip = 'OPAGO1 ', kvenasonro = 1 WHERE kventip = 'NC     ' AND kvennro = 201 "
           "AND kvennrolin = 2");
      exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuAfcTip, DocuAfcNro, Nro_deudor, DocuMoneda, "
           "DocuStatus, DocuPend, DocuTotal, DocuNeto, DocuIva, SucuCod, DocuNAsie, DocuSector) VALUES ('OPAGO1 ', 1, "
           "'2026-03-10', 'NC     ', 201, 500, 1, 0, 50, 50, 50, 0, 1, 0, 0)");
    }
    ASSERT_EQ(confirm("NC", 201), 0);
    EXPECT_EQ(owed(101), "172");
    EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("NC", 201), 'd'), "50");
    const long lines_before = count("LINAST");
    RefundOutcome r = pdaem98("NC", 201, Date(2026, 3, 10));
    EXPECT_EQ(r.error, 0) << r.message;
    // What the customer's account nets over every journal line (the
    // invoice's, the note's and the refund's).
    auto customer_net = [&] {
      return one("SELECT ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) FROM LINAST "
                 "WHERE Cod_imputa = 1201",
                 'd');
    };
    if (!by_order) {
      EXPECT_EQ(r.refund_number, 0);
      EXPECT_EQ(r.message,
                "nada que devolver: no se liquidó con una cobranza ni con una orden de pago; NC 201 queda con 50.00 "
                "pendiente");
      EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), 0);
      EXPECT_EQ(count("LINAST"), lines_before);
      EXPECT_EQ(customer_net(), "122");
      continue;
    }
    ASSERT_EQ(r.refund_number, 1) << r.message;
    // The refund's lines in its cash entry: the customer's account takes the
    // money back against the till's cash.
    EXPECT_EQ(rows("SELECT Cod_imputa, Debe_haber, Imp_mn FROM LINAST WHERE Nro_asient = (SELECT DocuNAsie FROM "
                   "DOCUME WHERE DocuTip = 'DEVO' AND DocuNro = 1) ORDER BY Debe_haber",
                   "dsd"),
              (Rows{{"1201", "D", "50"}, {"1101", "H", "50"}}));
    EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("NC", 201), 'd'), "0");
    EXPECT_EQ(customer_net(), owed(101));
    const long lines_after = count("LINAST");
    const std::string balance_after = balance();
    RefundOutcome again = pdaem98("NC", 201, Date(2026, 3, 11));
    EXPECT_EQ(again.error, 0) << again.message;
    EXPECT_EQ(again.refund_number, 0);
    EXPECT_EQ(again.earlier_refund, "DEVO 1");
    EXPECT_EQ(again.message, "ya se devolvió con DEVO 1");
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), 1);
    EXPECT_EQ(count("LINAST"), lines_after);
    EXPECT_EQ(count("VENCIM WHERE DocuTip = 'DEVO' OR DocuAsoTip = 'DEVO'"), 2);
    EXPECT_EQ(balance(), balance_after);
    EXPECT_EQ(customer_net(), owed(101));
  }
}

// Two refunds of one sale started together (the program run by hand
// beside a scheduled run) make one refund: NC 201's payment order is
// refunded by DEVO 1, and the other run waits for it, says the sale was
// refunded with DEVO 1 and books nothing; over many pairs, on each driver.
// Refunds of two sales started together both book, each under a number of
// its own, the number one took meanwhile drawn again by the other.
TEST_P(Books, RefundsStartedTogetherBookEachSaleOnce) {
  BOOKS_ACCOUNT(1101, "CAJA");
  for (int pair = 0; pair < 12; ++pair) {
    const std::string what = "pair " + std::to_string(pair);
    notes_refunded_by_order({201});
    std::vector<int> ends = refunds_at_once({201, 201});
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<int>{k_booked, k_found_earlier})) << what;
    expect_refunded_once_and_whole({201}, what);
  }
  for (int pair = 0; pair < 6; ++pair) {
    const std::string what = "two sales, pair " + std::to_string(pair);
    notes_refunded_by_order({201, 202});
    // Once with no refund yet, once after one (whose row the draw locks).
    if (pair % 2 == 1)
      exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuAfcTip, DocuAfcNro) VALUES ('DEVO', 1, 'FC', 1)");
    EXPECT_EQ(refunds_at_once({201, 202}), (std::vector<int>{k_booked, k_booked})) << what;
    exec("DELETE FROM DOCUME WHERE DocuTip = 'DEVO' AND DocuAfcTip = 'FC'");
    expect_refunded_once_and_whole({201, 202}, what);
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO' AND DocuNro IN (" + std::string(pair % 2 ? "2, 3" : "1, 2") + ")"),
              2)
        << what;
  }
}

// A refund stopped at any instant leaves nothing of it, and the next run
// makes it whole: killed at each point its steps reach (the note's pending
// paid, the order marked, the cash entry's number drawn, the entry posted,
// the balance moved) and at random moments, the run after it books DEVO 1
// once, its cash entry taking the 50.04 onto the customer's account.
TEST_P(Books, ARefundKilledAnywhereIsMadeWholeByTheNextRun) {
  BOOKS_ACCOUNT(1101, "CAJA");
  for (const char* point : {"instalments", "order", "entry number", "entry", "balance"}) {
    SCOPED_TRACE(point);
    notes_refunded_by_order({201});
    const std::string at = point;
    const std::vector<int> ends = refunds_at_once({201}, [at](const std::string& reached) {
      if (reached == at) kill(getpid(), SIGKILL);
    });
    EXPECT_EQ(ends, std::vector<int>{-SIGKILL});
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), 0);
    EXPECT_EQ(one("SELECT DocuPend FROM DOCUME WHERE " + doc("NC", 201), 'd'), "50.04");
    const RefundOutcome r = pdaem98("NC", 201, Date(2026, 3, 10));
    EXPECT_EQ(r.refund_number, 1) << r.message;
    expect_refunded_once_and_whole({201}, point);
  }
  std::mt19937 random(GetParam() == Backend::SQLite ? 137 : 731);
  std::uniform_int_distribution<int> delay_ms(0, 75);
  for (int round = 0; round < 10; ++round) {
    const std::string what = "killed at random, round " + std::to_string(round);
    notes_refunded_by_order({201, 202, 203});
    const int delay = delay_ms(random);
    refunds_at_once({201}, nullptr, [&](const std::vector<pid_t>& children) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      for (pid_t pid : children) kill(pid, SIGKILL);
    });
    for (long number : {201L, 202L, 203L}) {
      const RefundOutcome r = pdaem98("NC", number, Date(2026, 3, 10));
      EXPECT_TRUE(r.error == 0 && (r.refund_number > 0 || !r.earlier_refund.empty())) << what << ": " << r.message;
    }
    expect_refunded_once_and_whole({201, 202, 203}, what);
  }
}

// A refund beside the daemon's documents, both waiting for rows a clerk's
// session holds (PostgreSQL: SQLite locks the whole file, so a clerk
// holding a row there holds everything). `body` runs in a process of its
// own on its own connection, its code the exit code.
class RefundBesideDaemon {
 public:
  explicit RefundBesideDaemon(const std::function<void()>& reconnect) : reconnect_(reconnect) {}
  pid_t start(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      reconnect_();
      const int code = body();
      qv_csend();
      std::_Exit(code);
    }
    return pid;
  }
  static int end_of(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
  }
  // NC 201's refund: 10 booked, 12 anything else.
  static int refund() {
    const RefundOutcome r = pdaem98("NC", 201, Date(2026, 3, 10));
    if (r.refund_number == 0) std::fprintf(stderr, "refund: %s\n", r.message.c_str());
    return r.refund_number > 0 ? 10 : 12;
  }
  // FC `number` confirmed as a pass does it: a row held past `wait`
  // seconds leaves it waiting (50).
  static int confirm_as_a_pass(long number, double wait) {
    try {
      FaultScope scope(FaultScope::Document);
      LockWaitBound bound(wait, 0);
      long error = 0;
      pdaem2015("FC", number, error, UnitWrites::Folded);
      return static_cast<int>(error);
    } catch (const DataUnitError& e) {
      qv_rollback();
      std::fprintf(stderr, "FC %ld: %s\n", number, e.reason.c_str());
      return 50;
    }
  }

 private:
  std::function<void()> reconnect_;
};

// A clerk holds customer 501's row; the refund of NC 201 of customer 501
// waits for it in the balance step, holding no entry counter: the daemon's
// invoice of customer 500 is confirmed meanwhile as it is alone, and the
// refund books once the clerk lets the row go.
TEST_P(Books, ARefundWaitingForARowHoldsNoEntryCounter) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "no row locks";
  BOOKS_ACCOUNT(1101, "CAJA");
  notes_refunded_by_order({201});
  exec("INSERT INTO DEUDOR (Nro_deudor, Nom_deudor, DeudAdeuda, DeudWindow, DeudWindMN, Deu_ult_li, DeudCapInt, "
       "Cod_imputa, Cod_lista, HabiCod, CodCobrad, PoliCod, PlazCod, Cod_ramo) VALUES (501, 'OTRO CLIENTE', 0, 0, "
       "100000, 0, 0, 1201, 1, 0, 0, 0, 2, 0)");
  exec("UPDATE DOCUME SET Nro_deudor = 501 WHERE " + doc("NC", 201));
  head("FC", 102, "09:05:00");
  line("FC", 102, 1, 1001, "1", "100", "22");
  qv_commit();
  RawConnection clerk(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(clerk.connected()) << clerk.last_error();
  ASSERT_TRUE(clerk.exec("SELECT Nro_deudor FROM DEUDOR WHERE Nro_deudor = 501 FOR UPDATE")) << clerk.last_error();
  qv_csend();
  RefundBesideDaemon beside([this] { reconnect(); });
  const pid_t refund = beside.start(RefundBesideDaemon::refund);
  // Until the refund waits for the clerk's row.
  for (int n = 0; n < 200 && clerk.query("SELECT COUNT(*) FROM pg_locks WHERE NOT granted") == "0"; ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  reconnect();
  EXPECT_EQ(RefundBesideDaemon::confirm_as_a_pass(102, 5), 0);
  int status = 0;
  EXPECT_EQ(waitpid(refund, &status, WNOHANG), 0) << "the refund no longer waits";
  EXPECT_EQ(queue_status("FC", 102), 2);
  ASSERT_TRUE(clerk.commit());
  EXPECT_EQ(RefundBesideDaemon::end_of(refund), 10);
  EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), 1);
  EXPECT_EQ(count("LINAST WHERE Cod_imputa = 0"), 0);
  expect_entries_balance("beside the daemon");
}

// A refund and a daemon's invoice of one customer need the customer's row
// and the entry counter, in either order of getting them: the refund
// waiting first for the customer's row a clerk holds, or the daemon
// holding the customer's row first and waiting for the counter a clerk
// holds. Each goes on once the clerk lets go, neither holding what the
// other waits for.
TEST_P(Books, ARefundAndADaemonPassWaitInEitherOrderWithoutADeadlock) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "no row locks";
  BOOKS_ACCOUNT(1101, "CAJA");
  struct Case {
    const char* what;
    const char* held;  // what the clerk holds
    bool refund_first;
  };
  const Case cases[] = {
      {"the refund waits first for the customer", "SELECT Nro_deudor FROM DEUDOR WHERE Nro_deudor = 500 FOR UPDATE",
       true},
      {"the daemon holds the customer first", "SELECT Ult_asto FROM NUMAST WHERE Num_asto = 0 FOR UPDATE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notes_refunded_by_order({201});
    head("FC", 102, "09:05:00");
    line("FC", 102, 1, 1001, "1", "100", "22");
    qv_commit();
    RawConnection clerk(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(clerk.connected()) << clerk.last_error();
    ASSERT_TRUE(clerk.exec(c.held)) << clerk.last_error();
    qv_csend();
    RefundBesideDaemon beside([this] { reconnect(); });
    auto daemon = [] { return RefundBesideDaemon::confirm_as_a_pass(102, 30); };
    // Each started once the one before is at its wait (the daemon's wait is
    // a retry, which the server's lock table does not show throughout).
    const pid_t first = c.refund_first ? beside.start(RefundBesideDaemon::refund) : beside.start(daemon);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const pid_t second = c.refund_first ? beside.start(daemon) : beside.start(RefundBesideDaemon::refund);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(clerk.commit());
    const int first_end = RefundBesideDaemon::end_of(first), second_end = RefundBesideDaemon::end_of(second);
    EXPECT_EQ(c.refund_first ? first_end : second_end, 10);
    EXPECT_EQ(c.refund_first ? second_end : first_end, 0);
    reconnect();
    EXPECT_EQ(queue_status("FC", 102), 2);
    EXPECT_EQ(count("DOCUME WHERE DocuTip = 'DEVO'"), 1);
    EXPECT_EQ(count("LINAST WHERE Cod_imputa = 0"), 0);
    expect_entries_balance(c.what);
  }
}

// A cancel confirmed while the daemon confirms a document, at any check its
// steps' loops make, leaves the document as it was: nothing of it written,
// still queued, and the next pass confirms it whole.
TEST_P(Books, ACancelWhileTheDaemonConfirmsLeavesTheDocumentAsItWas) {
  auto arrange = [&] {
    clear_documents();
    exec("DELETE FROM CABAST");
    exec("DELETE FROM COSAME");
    exec("UPDATE NUMAST SET Ult_asto = 0");
    exec("UPDATE DEUDOR SET DeudAdeuda = 0");
    head("FC", 102, "09:05:00");
    line("FC", 102, 1, 1001, "2", "100", "22");
    line("FC", 102, 2, 1002, "1", "50", "10");
  };
  auto state = [&] {
    std::vector<std::string> out;
    for (const char* q : {"DOCUME", "VENCIM", "CABAST", "LINAST", "DOCULI", "STKMOV"}) out.push_back(std::to_string(count(q)));
    out.push_back(std::to_string(queue_status("FC", 102)));
    out.push_back(one("SELECT COALESCE(SUM(DeudAdeuda), 0) FROM DEUDOR", 'd'));
    out.push_back(one("SELECT COALESCE(MAX(Ult_asto), 0) FROM NUMAST"));
    return out;
  };
  arrange();
  auto counter = std::make_shared<CancelAtCheck>(0);
  auto previous = set_operator(counter);
  ASSERT_EQ(RefundBesideDaemon::confirm_as_a_pass(102, 5), 0);
  set_operator(previous);
  const std::vector<std::string> whole = state();
  ASSERT_GT(counter->polls, 0);
  int not_cancelled = 0;
  for (int at = 1; at <= counter->polls; ++at) {
    SCOPED_TRACE("cancelled at check " + std::to_string(at));
    arrange();
    const std::vector<std::string> before = state();
    previous = set_operator(std::make_shared<CancelAtCheck>(at));
    const int code = RefundBesideDaemon::confirm_as_a_pass(102, 5);
    set_operator(previous);
    // A rounding's look at the keyboard keeps no cancel: the document is
    // then confirmed whole.
    if (code == 0) {
      ++not_cancelled;
      EXPECT_EQ(state(), whole);
      continue;
    }
    EXPECT_EQ(code, 50);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(RefundBesideDaemon::confirm_as_a_pass(102, 5), 0);
    EXPECT_EQ(state(), whole);
  }
  EXPECT_LE(2 * not_cancelled, counter->polls) << counter->polls << " checks";
}

// Notes an earlier daemon confirmed, before a note's own roundings were
// marked on its lines, are replayed in the order they were confirmed: FC
// 101 of 1001 x 2 and a charge of 0.05; NC 202 of the charge confirmed
// first, then NC 201 of 1001 and two charges of 0.05 (its own 0.10, in one
// line or two), their lines unmarked; NC 203 of the last 1001 is
// confirmed, one note per run or in one pass, and the invoice owes the own
// 0.10 paid. The same with a charge of 0.02 and NC 201's own 3 x 0.02, and
// with the audit records of the confirmations gone (a shop that purged
// them): an own rounding of one line past the charges left is read as its
// note's own all the same.
TEST_P(Books, NotesAnEarlierDaemonConfirmedReplayInTheirOrder) {
  auto charge = [](const char* quantity, const char* price) { return SoldLine{0, quantity, price, "0", "R"}; };
  const SoldLine unit{1001, "1", "100", "22"}, two{1001, "2", "100", "22"};
  struct Case {
    const char* what;
    const char* price;
    std::vector<SoldLine> own;  // NC 201's, beside its unit
    std::vector<SoldLine> last;  // NC 203's, beside its unit
    const char* owes;
    bool audit_needed;  // the order is told by the audit alone
  };
  const Case cases[] = {
      {"own 2 x 0.05 in one line", "0.05", {charge("2", "0.05")}, {}, "-0.1", false},
      {"own 0.05 and 0.05", "0.05", {charge("1", "0.05"), charge("1", "0.05")}, {}, "-0.1", false},
      {"own 3 x 0.02", "0.02", {charge("3", "0.02")}, {}, "-0.06", false},
      // NC 201's own half a charge would take half of it in number order,
      // leaving half for NC 203 to take back a second time.
      {"own 0.5 x 0.05, and NC 203's", "0.05", {charge("0.5", "0.05")}, {charge("0.5", "0.05")}, nullptr, true},
  };
  for (const Case& c : cases)
    for (const bool one_pass : {false, true})
      for (const bool audit_gone : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (one_pass ? ", in one pass" : ", one note per run") +
                   (audit_gone ? ", the audit gone" : ""));
      clear_documents();
      exec("DELETE FROM AUDITO");
      head("FC", 101, "09:00:00");
      BOOKS_PUT("FC", 101, (std::vector<SoldLine>{two, charge("1", c.price)}), 0);
      ASSERT_EQ(confirm("FC", 101), 0);
      head("NC", 202, "09:01:00");
      BOOKS_PUT("NC", 202, (std::vector<SoldLine>{charge("1", c.price)}), 101);
      ASSERT_EQ(confirm("NC", 202), 0);
      std::vector<SoldLine> own_note{unit};
      own_note.insert(own_note.end(), c.own.begin(), c.own.end());
      head("NC", 201, "09:02:00");
      BOOKS_PUT("NC", 201, own_note, 101);
      ASSERT_EQ(confirm("NC", 201), 0);
      // As the earlier daemon left them: no line marked its note's own.
      exec("UPDATE DOCULI SET DLinDevoRe = 0");
      if (audit_gone && c.audit_needed) continue;
      if (audit_gone) exec("DELETE FROM AUDITO");
      std::vector<SoldLine> last_note{unit};
      last_note.insert(last_note.end(), c.last.begin(), c.last.end());
      head("NC", 203, "09:03:00");
      BOOKS_PUT("NC", 203, last_note, 101);
      if (one_pass) {
        run_daemon();
      } else {
        EXPECT_EQ(confirm("NC", 203), 0);
      }
      EXPECT_EQ(queue_status("NC", 203), 2);
      if (c.owes) {
        EXPECT_EQ(owed(101), c.owes);
      }
      const std::vector<std::pair<std::string, long>> docs{{"FC", 101}, {"NC", 201}, {"NC", 202}, {"NC", 203}};
      EXPECT_EQ(BOOKS_CUSTOMER_NET(docs, 1), owed(101));
      // The goods and the invoice's charge went back once: its sales
      // account nets to nothing, the own roundings on the rounding account.
      for (const auto& r : nets_of(docs, false)) EXPECT_NE(r[0], "4101") << r[1];
      BOOKS_NO_INSTALMENT_OVERPAID(c.what);
      expect_entries_balance(c.what);
    }
}

// A direct line priced at a rounding that comes to more than 0.10 (0.10
// with a 10 % surcharge, 3 x 0.04) and finds no charge of its price on the
// invoice is the note's own rounding past what a note may round: refused
// (13) in the words of the note's roundings, nothing written, also beside a
// rounding of the other sign that would bring the note's within 0.10.
TEST_P(Books, DirectLinePastARoundingIsRefusedAsTheNotesRoundings) {
  struct Case {
    const char* what;
    std::vector<SoldLine> note;
    const char* amount;  // in the reason
  };
  SoldLine with_surcharge{0, "1", "0.10", "0", "R"};
  with_surcharge.surcharge = "10";
  const SoldLine thrice{0, "3", "0.04", "0", "R"}, back{0, "1", "-0.05", "0", "R"}, unit{1001, "1", "100", "22"};
  const Case cases[] = {
      {"0.10 with a 10 % surcharge", {with_surcharge}, "0.11"},
      {"3 x 0.04 beside goods", {unit, thrice}, "0.12"},
      {"3 x 0.04 and an own -0.05", {unit, thrice, back}, "0.12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    exec("DELETE FROM AUDITO");
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, "2", "100", "22");
    ASSERT_EQ(confirm("FC", 101), 0);
    head("NC", 201, "09:01:00");
    BOOKS_PUT("NC", 201, c.note, 101);
    run_daemon();
    EXPECT_EQ(queue_status("NC", 201), -6);
    EXPECT_EQ(traces("NC", 201), 0);
    EXPECT_EQ(rows("SELECT AudiTexto FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:%'", "s"),
              (Rows{{"Error Demonio POS: 13 " + fit_width("NC", 7) + qv_rjust(201, 8) +
                     " sus redondeos exceden 0.10 (importe " + c.amount + ")"}}));
    EXPECT_EQ(owed(101), "244");
  }
}

// What a note pays is what its entry takes off the customer's account,
// instalment by instalment, and no instalment is paid past its amount: an
// own rounding beside the last goods, on every profile, pays what no
// instalment owes on a row of its own; a share larger than what the invoice
// still owes (its goods returned without the discount it was sold with,
// beside a line of kind E) pays what the instalments owe and the rest on
// that row, never nothing. In either order of the notes, with the same
// books in every column.
TEST_P(Books, NoInstalmentIsPaidPastItsAmount) {
  auto charge = [](const char* price) { return SoldLine{0, "1", price, "0", "R"}; };
  struct Case {
    const char* what;
    std::vector<SoldLine> invoice;
    std::vector<std::vector<SoldLine>> notes;
    const char* owes;  // at the end, in either order
    bool follows_customer = true;  // the instalments owe what 1201 nets
    bool notes_pay_total = true;   // each note pays its total
  };
  std::vector<Case> cases;
  for (const long profile : {k_sample_cash_profile, 3L, 4L}) {
    const SoldLine one{1001, "1", "100", "22", "V", profile}, two{1001, "2", "100", "22", "V", profile};
    cases.push_back({"an own 0.05 beside one of two units", {two}, {{one, charge("0.05")}, {one}}, "-0.05"});
    cases.push_back({"a charge and an own 0.07 after the goods", {two, charge("0.06")},
                     {{one, charge("0.06"), charge("0.07")}, {one}}, "-0.07"});
    cases.push_back({"an own -0.02, then an own 0.04", {two}, {{one, charge("-0.02")}, {one, charge("0.04")}},
                     "-0.02"});
  }
  const SoldLine one{1001, "1", "100", "22"}, two{1001, "2", "100", "22"}, kind_e{1001, "1", "100", "22", "E"};
  cases.push_back({"a discount beside a line of kind E", {two, charge("-30"), kind_e}, {{one}, {one}}, "-30", false});
  // Only a line of kind E (no instalment), and notes of an own 0.07 (on
  // rows of its own) and an own -0.04 (planned back on the invoice, at the
  // dates of those rows).
  const SoldLine mate{1003, "1", "52.59", "0", "E", 3}, mate_a{1003, "0.46", "52.59", "0", "E", 3},
      mate_b{1003, "0.11", "52.59", "0", "E", 3};
  SoldLine own_plus = charge("0.07"), own_minus = charge("-0.04");
  own_plus.profile = own_minus.profile = 3;
  cases.push_back({"an own 0.07, then an own -0.04, beside lines of kind E", {mate}, {{mate_a, own_plus}, {mate_b, own_minus}},
                   "-0.03", false, false});
  // A pesos invoice's dollar column, whose conversions its notes' lines
  // follow: an own -0.08 beside the invoice's charge of 0.06 stays on 1201
  // and 4199 alike in either order, in pesos and in dollars.
  exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 'Mayorista', 1, ' ', 0)");
  exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
       "VALUES (2, 1002, 1, 2, 4101, 50)");
  SoldLine sugar_on_2{1002, "1", "100", "10"};
  sugar_on_2.list = 2;
  const SoldLine yerba{1001, "1.5", "4.02", "22"};
  cases.push_back({"in pesos, the goods, then an own -0.08 and the charge", {sugar_on_2, yerba, charge("0.06")},
                   {{sugar_on_2, yerba}, {charge("-0.08"), charge("0.06")}}, "0.08"});
  for (const Case& c : cases) {
    std::map<bool, std::string> owes_by_order;
    std::map<bool, Rows> nets_by_order;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + " on profile " + std::to_string(c.invoice[0].profile) +
                   (reversed ? ", the notes the other way round" : ""));
      clear_documents();
      head("FC", 101, "09:00:00");
      BOOKS_PUT("FC", 101, c.invoice, 0);
      ASSERT_EQ(confirm("FC", 101), 0);
      std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
      for (size_t k = 0; k < c.notes.size(); ++k) {
        const size_t at = reversed ? c.notes.size() - 1 - k : k;
        const long note = 201 + static_cast<long>(at);
        head("NC", note, "09:01:00");
        BOOKS_PUT("NC", note, c.notes[at], 101);
        ASSERT_EQ(confirm("NC", note), 0) << note;
        docs.push_back({"NC", note});
        // The note pays what its entry takes off the customer's account
        // (a negative share of it is planned back on the invoice instead).
        bool negative = false;
        for (const SoldLine& l : c.notes[at]) negative = negative || l.price[0] == '-';
        if (!negative && c.notes_pay_total) {
          EXPECT_EQ(Books::one("SELECT ROUND(SUM(DocuPagado), 2) FROM VENCIM WHERE DocuAsoTip = 'NC     ' AND DocuAsoNro = " +
                          std::to_string(note),
                      'd'),
                  Books::one("SELECT DocuTotal FROM DOCUME WHERE " + doc("NC", note), 'd'))
              << note;
        }
        if (c.follows_customer) {
          EXPECT_EQ(owed(101), BOOKS_CUSTOMER_NET(docs, 1)) << "after NC " << note;
        }
        BOOKS_NO_INSTALMENT_OVERPAID(c.what);
      }
      EXPECT_EQ(owed(101), c.owes);
      // The pending amount stops at nothing: what the customer was paid
      // past it is on the rows of their own.
      EXPECT_EQ(Books::one("SELECT DocuPend FROM DOCUME WHERE " + doc("FC", 101), 'd'),
                c.owes[0] == '-' ? "0" : c.owes);
      owes_by_order[reversed] = owed(101);
      nets_by_order[reversed] = nets_of(docs);
      expect_entries_balance(c.what);
    }
    EXPECT_EQ(owes_by_order[false], owes_by_order[true]) << c.what;
    // Every account in every column the same in either order.
    EXPECT_EQ(nets_by_order[false], nets_by_order[true]) << c.what;
  }
}

// Cost of sales at the cent of the layers an invoice line takes: 3,000 of
// 1001 over layers of 1,000 at 10 and 2,000 at 20 book 50,000.00 (not the
// unit's 16.6667 times 3,000), and notes of 1,000 and 2,000 take back
// 16,666.67 and 33,333.33. A line whose kept unit cost is not what its entry
// booked (LogCosMN the stock posting's average, 20, or 0, and Precio2 the
// first in first out unit, as a line written before the lines kept theirs)
// gives back what its entry booked, 30.00 for 3 x 10. The cost accounts net
// to zero.
TEST_P(Books, FirstInFirstOutCostGoesBackAtTheCentOfItsLayers) {
  post_cost_of_sales({{1001, UnitCosts{}}});
  exec("UPDATE SPRF SET PrefCriter = 'FIFO'");
  // Layers of 1,000 at 10 and 2,000 at 20 (in dollars 0.25 and 0.50), or
  // one layer of 10 (0.25) for the older line.
  bool layered = true;
  const std::optional<SaleCostSource> before = set_sale_cost_source(
      {.fifo = [&](long, const Date&, const Decimal& quantity) {
         if (!layered || quantity <= Decimal()) return UnitCosts{Decimal(10), Decimal(), Decimal::from_text("0.25")};
         const Decimal first = std::min(quantity, Decimal(1000)), rest = quantity - first;
         return UnitCosts{(first * Decimal(10) + rest * Decimal(20)) / quantity, Decimal(),
                          (first * Decimal::from_text("0.25") + rest * Decimal::from_text("0.5")) / quantity};
       },
       .by_criterion = {}});
  struct Case {
    const char* what;
    const char* sold;
    const char* booked;                 // on 5201 by the invoice
    std::vector<const char*> returned;  // the notes' quantities
    const char* older_cost = nullptr;   // LogCosMN of a line written before
  };
  const Case cases[] = {
      {"3,000 over two layers", "3000", "50000", {"1000", "2000"}},
      {"3,000 over two layers, returned whole", "3000", "50000", {"3000"}},
      {"an older line kept at the average", "3", "30", {"1", "2"}, "20"},
      {"an older line kept at 0", "3", "30", {"1", "2"}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    layered = c.older_cost == nullptr;
    head("FC", 101, "09:00:00");
    line("FC", 101, 1, 1001, c.sold, "100", "22");
    ASSERT_EQ(confirm("FC", 101), 0);
    EXPECT_EQ(posted_on(5201, "FC", 101), c.booked);
    EXPECT_EQ(posted_on(5101, "FC", 101), std::string("-") + c.booked);
    if (c.older_cost)
      exec(std::string("UPDATE DOCULI SET LogCosMN = ") + c.older_cost + ", LogCosUS = 0, Precio2 = 10 WHERE " +
           doc("FC", 101));
    std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
    for (size_t k = 0; k < c.returned.size(); ++k) {
      const long note = 201 + static_cast<long>(k);
      head("NC", note, "09:01:00");
      line("NC", note, 1, 1001, c.returned[k], "100", "22", k_sample_cash_profile, 101);
      ASSERT_EQ(confirm("NC", note), 0);
      docs.push_back({"NC", note});
    }
    Decimal cost;
    for (const auto& [type, number] : docs) cost += Decimal::from_text(posted_on(5201, type, number));
    EXPECT_EQ(cost, Decimal()) << "5201";
  }
  set_sale_cost_source(*before);
  exec("UPDATE SPRF SET PrefCriter = 'POND'");
}

// Notes of a first-in-first-out line returned whole take back what its
// entry put on 5101 and 5201, in every column, whatever was bought after the
// invoice and whichever daemon booked it: 3,000 of 1001 over layers of 1,000
// at 10.01 (0.2502) and 2,000 at 20.02 (0.5005) book 50,050.00 and 1,251.20;
// a purchase of 100 at 12.34 the same day after the invoice, or back-dated
// but newer than those layers, changes the layers at the invoice's date.
// The invoice as this entry books it, as an earlier daemon booked it at the
// layers' cents (nothing kept on the line), and as the old valuation booked
// it at its four-decimal unit (16.6833 x 3,000 = 50,049.90, 0.4171 x 3,000 =
// 1,251.30, written here in that form); and with figures another program
// left in the columns the entry keeps its cost in (a gross 300,000.00),
// which are not what the line booked.
TEST_P(Books, FirstInFirstOutLineGivesBackWhatItsEntryBookedWhateverWasBoughtSince) {
  post_cost_of_sales({{1001, UnitCosts{}}});
  exec("UPDATE SPRF SET PrefCriter = 'FIFO'");
  const Date day(2026, 3, 10);
  std::vector<Layer> bought;
  const std::optional<SaleCostSource> before = set_sale_cost_source(
      {.fifo = [&](long, const Date& date, const Decimal& quantity) { return first_in_first_out(bought, date, quantity); },
       .by_criterion = {}});
  enum class Booked { Kept, EarlierAtTheCent, OldUnit, OtherFigure };
  const struct {
    const char* what;
    Booked booked;
  } bookings[] = {{"booked by this entry", Booked::Kept},
                  {"booked at the layers' cents by an earlier daemon", Booked::EarlierAtTheCent},
                  {"booked at the four-decimal unit", Booked::OldUnit},
                  {"another program's figures on the line", Booked::OtherFigure}};
  const struct {
    const char* what;
    std::optional<Date> date;
  } purchases[] = {{"nothing bought since", std::nullopt},
                   {"bought the same day after it", day},
                   {"bought back-dated", Date(2026, 3, 5)}};
  const std::vector<std::vector<const char*>> cuts = {{"1", "999", "2000"}, {"3000"}, {"2000", "1", "999"}};
  for (const auto& booking : bookings)
    for (const auto& purchase : purchases)
      for (const auto& cut : cuts) {
        SCOPED_TRACE(std::string(booking.what) + ", " + purchase.what + ", notes of " + cut.front() + "...");
        clear_documents();
        bought = {{Date(2026, 3, 1), Decimal(1000), Decimal::from_text("10.01"), Decimal::from_text("0.2502")},
                  {Date(2026, 3, 2), Decimal(2000), Decimal::from_text("20.02"), Decimal::from_text("0.5005")}};
        head("FC", 101, "09:00:00");
        line("FC", 101, 1, 1001, "3000", "100", "22");
        ASSERT_EQ(confirm("FC", 101), 0);
        EXPECT_EQ(posted_on(5201, "FC", 101), "50050");
        EXPECT_EQ(posted_on(5101, "FC", 101), "-50050");
        // The line keeps its unit and what its cost lines booked, which a
        // summarised entry's merged lines could no longer tell.
        EXPECT_EQ(rows("SELECT LogCosMN, DocuBrutoL, DLinCapita FROM DOCULI WHERE " + doc("FC", 101), "ddd"),
                  (Rows{{"16.6833", "50050", "1251.2"}}));
        if (booking.booked == Booked::EarlierAtTheCent || booking.booked == Booked::OldUnit)
          exec("UPDATE DOCULI SET DocuBrutoL = 0, DLinCapita = 0 WHERE " + doc("FC", 101));
        if (booking.booked == Booked::OtherFigure)
          exec("UPDATE DOCULI SET DocuBrutoL = 300000, DLinCapita = 7500 WHERE " + doc("FC", 101));
        if (booking.booked == Booked::OldUnit)
          exec("UPDATE LINAST SET Imp_mn = 50049.90, Dol_ajusta = 1251.30 WHERE Asto_compr = '" + voucher("FC", 101) +
               "' AND Cod_imputa IN (5101, 5201)");
        const std::string booked_us = booking.booked == Booked::OldUnit ? "1251.3" : "1251.2";
        EXPECT_EQ(one("SELECT ROUND(SUM(Dol_ajusta), 2) FROM LINAST WHERE Cod_imputa = 5201 AND Asto_compr = '" +
                      voucher("FC", 101) + "'", 'd'),
                  booked_us);
        if (purchase.date)
          bought.push_back({*purchase.date, Decimal(100), Decimal::from_text("12.34"), Decimal::from_text("0.3085")});
        std::vector<std::pair<std::string, long>> docs{{"FC", 101}};
        for (size_t k = 0; k < cut.size(); ++k) {
          const long note = 201 + static_cast<long>(k);
          head("NC", note, "09:01:00");
          line("NC", note, 1, 1001, cut[k], "100", "22", k_sample_cash_profile, 101);
          ASSERT_EQ(confirm("NC", note), 0);
          docs.push_back({"NC", note});
        }
        // 5101 and 5201 (with every other account) net to 0 in all columns.
        EXPECT_EQ(nets_of(docs), Rows{});
        expect_entries_balance(booking.what);
      }
  set_sale_cost_source(*before);
  exec("UPDATE SPRF SET PrefCriter = 'POND'");
}

// What 5101 and 5201 net over every journal line, in pesos and dollars:
// the accounts where a column is not 0 (summarised entries merge the
// documents' lines, so no voucher tells them).
#define BOOKS_COST_NETS()                                                                                    \
  rows("SELECT Cod_imputa, ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2), "         \
       "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Dol_ajusta ELSE -Dol_ajusta END), 2) FROM LINAST WHERE "  \
       "Cod_imputa IN (5101, 5201) GROUP BY Cod_imputa HAVING "                                             \
       "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) <> 0 OR "                     \
       "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Dol_ajusta ELSE -Dol_ajusta END), 2) <> 0",               \
       "ddd")

// A line's cost goes back as its entry booked it in every column. FC 101
// of 1001 x 3 over a layer at 10.01 (0.2502) books 30.03 and 0.75; as an
// earlier build left the line (its gross 30.03 where the entry keeps its
// pesos, 0 where it keeps its dollars) a note of all of it takes back 0.75
// in dollars too: the pesos agree with LogCosMN, the dollars not with
// LogCosUS, so the journal tells, and where it can't (the product renamed)
// the unit costs kept. A line past the columns' ten integer digits (45,000
// over layers of 30,000 at 500,000.0001 / 12,500.0001 and 30,000 at
// 499,999.9999 / 12,499.9999) gives back what its entry booked to the
// cent by notes of 1, 22,499 and 22,500, its product renamed after the
// invoice, or two lines of 22,500 (over 10,000 at 500,000.0001 and the
// rest at 499,999.9999) whose cost lines a summarised entry merges: no
// journal line tells them. A line of
// 10 at 999,999,999.9995 (10,000,000,000.00 at the cent) is confirmed as
// one at 999,999,999.9994, and given back whole.
TEST_P(Books, EveryColumnOfALinesCostGoesBackAsBooked) {
  post_cost_of_sales({{1001, UnitCosts{}}});
  exec("UPDATE SPRF SET PrefCriter = 'FIFO'");
  std::vector<Layer> bought;
  const std::optional<SaleCostSource> before = set_sale_cost_source(
      {.fifo = [&](long, const Date& date, const Decimal& quantity) { return first_in_first_out(bought, date, quantity); },
       .by_criterion = {}});
  auto layer = [](const char* quantity, const char* mn, const char* us) {
    return Layer{Date(2026, 3, 1), Decimal::from_text(quantity), Decimal::from_text(mn), Decimal::from_text(us)};
  };
  enum class After { Nothing, EarlierBuild, EarlierBuildRenamed, Renamed, Summarised };
  struct Case {
    const char* what;
    std::vector<Layer> layers;
    const char* sold;
    std::vector<const char*> returned;
    After after;
    int lines = 1;  // of the product, each of `sold`
  };
  const std::vector<Layer> large{layer("30000", "500000.0001", "12500.0001"),
                                 layer("30000", "499999.9999", "12499.9999")};
  const Case cases[] = {
      {"an earlier build's line at its own cost", {layer("1000", "10.01", "0.2502")}, "3", {"3"}, After::EarlierBuild},
      {"an earlier build's line, renamed", {layer("1000", "10.01", "0.2502")}, "3", {"1", "2"},
       After::EarlierBuildRenamed},
      {"a large line, renamed", large, "45000", {"1", "22499", "22500"}, After::Renamed},
      {"two large lines, summarised into one",
       {layer("10000", "500000.0001", "12500.0001"), layer("50000", "499999.9999", "12499.9999")},
       "22500",
       {"22500", "1", "22499"},
       After::Summarised,
       2},
      {"a large line returned whole, renamed", large, "45000", {"45000"}, After::Renamed},
      {"half a cent short of the columns", {layer("10", "999999999.9994", "25000000.0001")}, "10", {"4", "6"},
       After::Renamed},
      {"at the columns' bound by half a cent", {layer("10", "999999999.9995", "25000000.0001")}, "10", {"4", "6"},
       After::Renamed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_documents();
    bought = c.layers;
    exec(std::string("UPDATE PREFVE SET PrefAsient = '") + (c.after == After::Summarised ? "R" : "N") + "'");
    exec("UPDATE PRODUC SET Des_prod = 'YERBA' WHERE Cod_prod = 1001");
    head("FC", 101, "09:00:00");
    for (int n = 1; n <= c.lines; ++n) line("FC", 101, n, 1001, c.sold, "1", "22");
    ASSERT_EQ(confirm("FC", 101), 0);
    if (c.after == After::EarlierBuild || c.after == After::EarlierBuildRenamed)
      exec("UPDATE DOCULI SET DocuBrutoL = 30.03, DLinCapita = 0 WHERE " + doc("FC", 101));
    if (c.after == After::Renamed || c.after == After::EarlierBuildRenamed)
      exec("UPDATE PRODUC SET Des_prod = 'YERBA NUEVA' WHERE Cod_prod = 1001");
    for (size_t k = 0; k < c.returned.size(); ++k) {
      const long note = 201 + static_cast<long>(k);
      head("NC", note, "09:01:00");
      line("NC", note, 1, 1001, c.returned[k], "1", "22", k_sample_cash_profile, 101);
      ASSERT_EQ(confirm("NC", note), 0);
    }
    EXPECT_EQ(BOOKS_COST_NETS(), Rows{});
    expect_entries_balance(c.what);
  }
  set_sale_cost_source(*before);
  exec("UPDATE SPRF SET PrefCriter = 'POND'");
}

BREVANT_ALL_BACKENDS(Books);

}  // namespace
}  // namespace brevant
