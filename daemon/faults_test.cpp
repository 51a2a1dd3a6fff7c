// The daemon's cycle with the real confirmation under faults: documents the
// books can't take are refused and the queue goes on, a row held past the
// lock bound defers its document only, a stop request ends the pass after
// the document being confirmed, a fatal stop gives the workstation back, and
// a server restarted in the middle of a pass is survived.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "daemon/confirmation.h"
#include "daemon/cycle.h"
#include "daemon/sample/sample_data.h"
#include "daemon/services.h"
#include "runtime/data/procedure.h"
#include "testing/common/short_folder.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/support/stop_signal.h"
#include "testing/common/file_signal.h"
#include "testing/common/scripted_operator.h"
#include "testing/common/test_port.h"
#include "testing/common/unique_name.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::file_appears;
using brevant::testing::make_file;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

namespace {

const DateTime k_now(Date(2026, 3, 11), 11, 0, 0);

// One number read by a check of its own (each SQL text its own id).
long number(const std::string& sql) {
  static std::deque<std::pair<std::string, std::string>> texts;
  static std::deque<StatementDef> defs;
  auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.second == sql; });
  size_t n = static_cast<size_t>(it - texts.begin());
  if (it == texts.end()) {
    texts.emplace_back("TFLT" + std::to_string(texts.size()), sql);
    defs.push_back({texts.back().first.c_str(), texts.back().second.c_str(), {b_dec(18, 0)}, {}});
  }
  Statement s(defs[n], "TEST");
  long v = s.fetch_first() == 0 ? s.i(1) : -1;
  s.closable();
  return v;
}

std::string key(long doc) { return "'FC     ' AND DocuNro = " + std::to_string(doc); }
long status_of(long doc) {
  return number("SELECT kvenstatus FROM KVENTA WHERE kventip = 'FC     ' AND kvennro = " + std::to_string(doc));
}
// Every row a confirmation writes for the invoice `doc`, summed.
long traces_of(long doc) {
  const std::string n = std::to_string(doc);
  return number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(doc)) +
         number("SELECT COUNT(*) FROM DOCULI WHERE DocuTip = " + key(doc)) +
         number("SELECT COUNT(*) FROM VENCIM WHERE DocuTip = " + key(doc)) +
         number("SELECT COUNT(*) FROM STKMOV WHERE StkMTipo = 'FC     ' AND StkMNro = " + n) +
         number("SELECT COUNT(*) FROM LINAST WHERE Asto_compr LIKE 'FC%" + n + "%'");
}

class Faults : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
    setenv("DAEMON", "FUGAZ", 1);
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    if (!db_->available()) GTEST_SKIP();
    clock_ = std::make_shared<ManualClock>(k_now);
    operator_ = std::make_shared<ScriptedOperator>(clock_);
    scope_ = std::make_unique<OperatorScope>(operator_, clock_);
    qvreadevents = false;
    install_back_office_services();  // as the programs that confirm do
    load_sample_masters(k_now);
    qv_commit();
    steps_.confirm = [this](const std::string& type, long number, long& error) {
      order_.push_back(number);
      if (before_confirm_) before_confirm_(number);
      pdaem2015(type, number, error);
    };
  }
  void TearDown() override {
    scope_.reset();
    db_.reset();
    unsetenv("BREVANT_WORKSTATION");
    unsetenv("DAEMON");
    unsetenv("BREVANT_LOCK_WAIT_SECONDS");
    unsetenv("BREVANT_QUERY_TIMEOUT_SECONDS");
    unsetenv("BREVANT_LOCK_TRY_SECONDS");
  }
  void invoice(long doc, int seconds_ago, int lines = 1) {
    queue_sample_invoice(doc, lines, k_now.add_seconds(-seconds_ago));
    qv_commit();
  }
  // The invoice `doc` sold to a customer of its own, `customer`: a copy of
  // the sample's.
  void own_customer(long doc, long customer) {
    const std::string n = std::to_string(customer);
    if (number("SELECT COUNT(*) FROM DEUDOR WHERE Nro_deudor = " + n) == 0)
      db_->exec("INSERT INTO DEUDOR (Nro_deudor, Nom_deudor, DeudAdeuda, DeudWindow, DeudWindMN, Deu_ult_li, "
                "DeudCapInt, Cod_imputa, Cod_lista, HabiCod, CodCobrad, PoliCod, PlazCod, Cod_ramo) SELECT " +
                n + ", Nom_deudor, 0, DeudWindow, DeudWindMN, Deu_ult_li, DeudCapInt, Cod_imputa, Cod_lista, "
                    "HabiCod, CodCobrad, PoliCod, PlazCod, Cod_ramo FROM DEUDOR WHERE Nro_deudor = " +
                std::to_string(k_sample_customer));
    db_->exec("UPDATE KVENTA SET Nro_deudor = " + n + " WHERE kvennro = " + std::to_string(doc));
  }
  void one_run() {
    std::string mode = "FUGAZ";
    Date day;
    pdem2015(mode, day, steps_);
  }
  // The status lines holding `part`, from the line `from` on.
  long statuses_saying(const std::string& part, size_t from = 0) const {
    const auto& s = operator_->statuses();
    return std::count_if(s.begin() + static_cast<long>(std::min(from, s.size())), s.end(),
                         [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }

  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<ScriptedOperator> operator_;
  std::unique_ptr<OperatorScope> scope_;
  CycleSteps steps_;
  std::vector<long> order_;
  std::function<void(long)> before_confirm_;
};

// Each bad invoice is queued before a good one: the bad one is refused
// (-6, an audit record with its number and reason, nothing of it written),
// the good one is confirmed in the same pass.
TEST_P(Faults, BadDocumentsAreRefusedAndTheQueueGoesOn) {
  struct Case {
    const char* what;
    const char* sql;  // applied to the bad invoice, number given by {}
    long error;
    const char* reason = nullptr;  // on the status line, and as far as it goes in the audit text
  };
  const Case cases[] = {
      {"responsible-person id wider than DOCUME's", "UPDATE KVENTA SET kvenIdResp = 123456789012 WHERE kvennro = {}",
       k_error_refused_value},
      {"line price wider than DOCULI's", "UPDATE KVENTA1 SET kvenprecio = 1234567890 WHERE kvennro = {}",
       k_error_refused_value, "linea 1, precio 1234567890 no cabe en Precio"},
      {"line quantity wider than DOCULI's", "UPDATE KVENTA1 SET kvencantid = 123456789 WHERE kvennro = {}",
       k_error_refused_value, "linea 1, cantidad 123456789 no cabe en DocuCantid"},
      {"line quantity DOCULI's DocuCantid holds but not the stock's three decimals",
       "UPDATE KVENTA1 SET kvencantid = 99999999.9999, kvenprecio = 0.5 WHERE kvennro = {}", k_error_refused_value,
       "linea 1, cantidad 99999999.9999 no cabe en LogCantida"},
      {"line whose unit value, its net at the cent over its quantity, the stock movement can't hold",
       "UPDATE KVENTA1 SET kvencantid = 0.0001, kvenprecio = 999999999.99 WHERE kvennro = {}", k_error_refused_value,
       "linea 1, valor unitario 1000000000 no cabe en StkMPrec"},
      {"line whose quantity times price no column holds",
       "UPDATE KVENTA1 SET kvencantid = 99999999, kvenprecio = 999999999 WHERE kvennro = {}", k_error_refused_value,
       "linea 1, importe 99999998900000001 no cabe en DocuNetoLi"},
      {"unknown currency", "UPDATE KVENTA SET kvenmoneda = 99 WHERE kvennro = {}", k_error_unknown_currency},
      {"NULL currency", "UPDATE KVENTA SET kvenmoneda = NULL WHERE kvennro = {}", k_error_unknown_currency},
      {"unknown customer", "UPDATE KVENTA SET Nro_deudor = 424242 WHERE kvennro = {}", k_error_unknown_customer},
      {"line naming no product", "UPDATE KVENTA1 SET Cod_prod = 777 WHERE kvennro = {}", k_error_unknown_product},
      {"NULL tax rate", "UPDATE KVENTA1 SET kPor_iva = NULL WHERE kvennro = {}", k_error_no_tax_rate},
      {"tax rate the tax tables don't give: rounding can't explain it",
       "UPDATE KVENTA1 SET kPor_iva = 0 WHERE kvennro = {}", k_error_entry_disagrees},
  };
  long doc = 7000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long bad = ++doc, good = ++doc;
    invoice(bad, 600);
    invoice(good, 500);
    std::string sql = c.sql;
    sql.replace(sql.find("{}"), 2, std::to_string(bad));
    db_->exec(sql);
    one_run();
    EXPECT_EQ(status_of(bad), -6);
    EXPECT_EQ(traces_of(bad), 0);
    char head[64];
    std::snprintf(head, sizeof head, "Error Demonio POS: %2ld FC     %8ld %%", c.error, bad);
    EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE '") + head + "'"), 1);
    if (c.reason) {
      head[std::strlen(head) - 1] = '\0';
      const std::string audited = (head + std::string(c.reason)).substr(0, 80);
      EXPECT_EQ(number("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE '" + audited + "%'"), 1);
      EXPECT_EQ(statuses_saying(head + std::string(c.reason)), 1);
    }
    EXPECT_EQ(status_of(good), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(good)), 1);
  }
  // Negative quantities stay as the tills send them: a return on an invoice
  // is confirmed.
  invoice(++doc, 400);
  db_->exec("UPDATE KVENTA1 SET kvencantid = -1 WHERE kvennro = " + std::to_string(doc));
  one_run();
  EXPECT_EQ(status_of(doc), 2);
}

// A document whose own value breaks a constraint of the books is that
// document's fault, whatever words its values carry: the server's message
// repeats the failing row, here with the words of a lost link in it. It is
// refused, and the queue behind it is confirmed in the same pass.
TEST_P(Faults, AValueReadingLikeALostLinkIsTheDocumentsOwnFault) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite's message does not repeat the row";
  db_->exec("ALTER TABLE DOCUME ADD CONSTRAINT c1 CHECK (DocuComent NOT LIKE 'connection%')");
  invoice(7051, 600);
  invoice(7052, 500);
  // The observation becomes the document's comment, early in the row the
  // message repeats (the driver's message is read to its 200th character).
  db_->exec("UPDATE KVENTA SET kvenobs = 'connection lost' WHERE kvennro = 7051");
  one_run();
  EXPECT_EQ(statuses_saying("Conexión perdida"), 0);
  EXPECT_EQ(order_, (std::vector<long>{7051, 7052}));
  EXPECT_EQ(status_of(7051), -6);
  EXPECT_EQ(traces_of(7051), 0);
  EXPECT_EQ(status_of(7052), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(7052)), 1);
}

// A row another connection holds as the daemon comes to a document: that
// document is rolled back and left for the end of the pass, the other
// customers' documents are confirmed meanwhile, and the end of the pass
// confirms it once the row is free. On SQLite the till holds the whole
// database (its write lock): every later document waits with the first,
// untried, and the end of the pass takes them in their order.
TEST_P(Faults, HeldRowDefersItsDocumentNotTheDaemon) {
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  invoice(7101, 600);
  invoice(7102, 500);
  invoice(7103, 400);
  own_customer(7102, 702);
  own_customer(7103, 703);
  // A till takes the row just as the daemon comes to it, and lets it go
  // once the daemon has gone on (on SQLite, when it comes back to it).
  const bool sqlite = GetParam() == Backend::SQLite;
  std::unique_ptr<RawConnection> holder;
  bool taken = false;
  long pending_while_others_done = -1;
  before_confirm_ = [&](long doc) {
    if (doc == 7101 && taken && sqlite && holder) {
      holder->exec("ROLLBACK");
      holder.reset();
    }
    if (doc == 7101 && !taken) {
      taken = true;
      holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
      ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
      ASSERT_TRUE(holder->exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = 7101"))
          << holder->last_error();
    }
    if (doc == 7102 && holder) holder.reset();
    if (doc == 7103) pending_while_others_done = status_of(7101);
  };
  one_run();
  if (sqlite) {
    EXPECT_EQ(order_, (std::vector<long>{7101, 7101, 7102, 7103}));
    EXPECT_EQ(statuses_saying("FC         7102 en espera (con FC         7101, P07433 base de datos ocupada por otra "
                              "conexión que escribe): se deja para el final de la pasada"),
              1);
  } else {
    EXPECT_EQ(pending_while_others_done, 0);
    EXPECT_EQ(order_, (std::vector<long>{7101, 7102, 7103, 7101}));
  }
  for (long d : {7101L, 7102L, 7103L}) {
    EXPECT_EQ(status_of(d), 2) << d;
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(d)), 1) << d;
  }
  // On SQLite the lock is the whole database's: said as the database busy.
  const std::string held = sqlite ? "base de datos ocupada por otra conexión que escribe" : "fila de KVENTA reservada por otro";
  EXPECT_EQ(statuses_saying("FC         7101 en espera (P07433 " + held), 1);
  EXPECT_EQ(statuses_saying("FC         7101 en espera (P07433 " + held + "): se deja para el final de la pasada"), 1);
}

// A queue row held through the night window by a continuous daemon: the
// pass that leaves its document held back pauses rather than rests, and the
// night's prices are still made current, the document left queued.
TEST_P(Faults, AHeldRowLeavesTheNightsPricesToTheClock) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite's held row is the whole database's write lock";
  setenv("BREVANT_LOCK_TRY_SECONDS", "1", 1);
  const DateTime night(Date(2026, 3, 11), 2, 30, 0);
  clock_->set(night);
  queue_sample_invoice(7101, 1, night.add_seconds(-60));
  qv_commit();
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("BEGIN")) << holder.last_error();
  ASSERT_TRUE(holder.exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = 7101"))
      << holder.last_error();
  int nightly = 0;
  steps_.nightly_prices = [&] { ++nightly; };
  // Two passes' pauses, then the operator's stop.
  operator_->key('6', 25);
  operator_->keys("66", 0.3);
  std::string mode;
  Date day;
  pdem2015(mode, day, steps_);
  unsetenv("BREVANT_LOCK_TRY_SECONDS");
  EXPECT_GE(nightly, 1);
  EXPECT_GE(statuses_saying("El Demonio hace una Pausa . . ."), 1);
  EXPECT_EQ(statuses_saying("El Demonio Descansa . . ."), 0);
  EXPECT_EQ(status_of(7101), 0);
  if (!qvconnected) qv_csc01();
}

// A stop request while the document waits for a held row does not wait out
// the bound: that document is left queued and the pass ends there.
TEST_P(Faults, StopRequestDoesNotWaitForAHeldRow) {
  setenv("BREVANT_LOCK_WAIT_SECONDS", "3600", 1);
  invoice(7151, 600);
  invoice(7152, 500);
  const bool sqlite = GetParam() == Backend::SQLite;
  std::unique_ptr<RawConnection> holder;
  before_confirm_ = [&](long doc) {
    if (doc != 7151) return;
    holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
    ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
    ASSERT_TRUE(holder->exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = 7151"));
    request_stop();  // SIGTERM arrives while the daemon waits for the row
  };
  one_run();
  clear_stop();
  if (sqlite) holder->exec("ROLLBACK");
  holder.reset();
  EXPECT_EQ(order_, (std::vector<long>{7151}));
  EXPECT_EQ(status_of(7151), 0);
  EXPECT_EQ(traces_of(7151), 0);
  EXPECT_EQ(status_of(7152), 0);
}

// The same stop arriving while the daemon already waits for the row.
TEST_P(Faults, StopRequestEndsAWaitForAHeldRow) {
  setenv("BREVANT_LOCK_WAIT_SECONDS", "3600", 1);
  invoice(7161, 600);
  invoice(7162, 500);
  const bool sqlite = GetParam() == Backend::SQLite;
  std::unique_ptr<RawConnection> holder;
  std::thread signal;
  before_confirm_ = [&](long doc) {
    if (doc != 7161) return;
    holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
    ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
    ASSERT_TRUE(holder->exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = 7161"));
    signal = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      request_stop();
    });
  };
  one_run();
  if (signal.joinable()) signal.join();
  clear_stop();
  if (sqlite) holder->exec("ROLLBACK");
  holder.reset();
  EXPECT_EQ(order_, (std::vector<long>{7161}));
  EXPECT_EQ(status_of(7161), 0);
  EXPECT_EQ(traces_of(7161), 0);
  EXPECT_EQ(status_of(7162), 0);
}

// On PostgreSQL a held row holds back only the documents that need it. The
// one that meets it waits only BREVANT_LOCK_TRY_SECONDS (the server shows
// its statement waiting) and is left for the end of the pass; the later
// ones that need the row (the held customer's, those selling the held
// product, the held branch's) are deferred with it untried, in their
// order; every other document, the held customer's of other products too,
// is confirmed while the row is held. At the end of the pass the deferred
// ones are tried again in their order with the same look; still held, they
// are tried at the next pass. Held past BREVANT_LOCK_WAIT_SECONDS, each is
// said so once and confirmed all the same once the row is let go. Every
// document is confirmed once.
TEST_P(Faults, AHeldRowHoldsBackOnlyTheDocumentsThatNeedIt) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite holds the whole database, not a row";
  enum class Needs { Customer, Product, QueueRow, Branch };
  struct Case {
    const char* what;
    const char* hold;  // the holder's write; {} is the held document
    const char* table;
    Needs needs;
    bool to_next_pass;         // let go at the next pass, past a short BREVANT_LOCK_WAIT_SECONDS
  } cases[] = {
      {"held customer row", "UPDATE DEUDOR SET Nom_deudor = Nom_deudor WHERE Nro_deudor = 500", "DEUDOR",
       Needs::Customer, false},
      {"held product row", "UPDATE PRODUC SET Cod_famili = Cod_famili WHERE Cod_prod = 1002", "PRODUC",
       Needs::Product, false},
      {"held queue row", "UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = {}", "KVENTA",
       Needs::QueueRow, false},
      {"held branch row", "UPDATE SUCU SET SucuNom = SucuNom WHERE SucuCod = 5", "SUCU", Needs::Branch, false},
      {"customer row held to the next pass, past the wait's bound",
       "UPDATE DEUDOR SET Nom_deudor = Nom_deudor WHERE Nro_deudor = 500", "DEUDOR", Needs::Customer, true},
  };
  long doc = 7600;
  long customer = 7700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.to_next_pass) setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
    db_->reconnect();
    const std::string daemon_session = std::to_string(number("SELECT pg_backend_pid()"));
    // Another customer's, the held one (the sample's customer, both
    // products), another customer's, the sample customer's next (one
    // product, 1001), another customer's with both products, another
    // customer's.
    const long d1 = ++doc, held = ++doc, d3 = ++doc, next = ++doc, d5 = ++doc, d6 = ++doc;
    invoice(d1, 600);
    invoice(held, 590, 2);
    invoice(d3, 580);
    invoice(next, 570);
    invoice(d5, 560, 2);
    invoice(d6, 550);
    for (long d : {d1, d3, d5, d6}) own_customer(d, ++customer);
    if (c.needs == Needs::Branch)
      for (long d : {held, next}) db_->exec("UPDATE KVENTA SET kvensucu = 5 WHERE kvennro = " + std::to_string(d));
    std::string hold = c.hold;
    if (hold.find("{}") != std::string::npos) hold.replace(hold.find("{}"), 2, std::to_string(held));
    // What waits with the held document, and the order of the tries.
    std::vector<long> with, tried;
    switch (c.needs) {
      case Needs::Customer:
      case Needs::Branch:
        with = {next};
        tried = {d1, held, d3, d5, d6, held, next};
        break;
      case Needs::Product:
        with = {d5};
        tried = {d1, held, d3, next, d6, held, d5};
        break;
      case Needs::QueueRow:
        tried = {d1, held, d3, next, d5, d6, held};
        break;
    }
    if (c.to_next_pass) tried = {d1, held, d3, d5, d6, held, held, next};
    order_.clear();
    const size_t lines_before = operator_->statuses().size();
    auto said = [&](const std::string& part) { return statuses_saying(part, lines_before); };
    std::unique_ptr<RawConnection> holder;
    std::thread watching;
    std::atomic<bool> waited{false};
    int held_tries = 0;
    long others_while_held = -1, waiting_while_held = -1;
    before_confirm_ = [&](long d) {
      if (d == held && ++held_tries == 1) {
        holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), false);
        ASSERT_TRUE(holder->exec("SELECT 1")) << holder->last_error();
        ASSERT_TRUE(holder->exec(hold)) << holder->last_error();
        // The server shows the daemon's statement waiting for the row.
        watching = std::thread([&] {
          RawConnection watch(db_->connect_string(), db_->session_setup(), true);
          for (int i = 0; i < 100 && !waited; ++i) {
            if (watch.query("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid = " +
                            daemon_session) == "1")
              waited = true;
            else
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        });
        return;
      }
      if (!holder || d != held || held_tries != (c.to_next_pass ? 3 : 2)) return;
      // Let go as the held document is tried again: at the end of the
      // pass, or at the next pass.
      others_while_held = waiting_while_held = 0;
      for (long o : {d1, d3, d5, d6, next})
        if (std::find(with.begin(), with.end(), o) == with.end()) others_while_held += status_of(o) == 2;
      waiting_while_held += status_of(held) == 0;
      for (long w : with) waiting_while_held += status_of(w) == 0;
      if (watching.joinable()) watching.join();
      holder.reset();
    };
    one_run();
    if (watching.joinable()) watching.join();
    holder.reset();
    before_confirm_ = nullptr;
    unsetenv("BREVANT_LOCK_WAIT_SECONDS");
    EXPECT_TRUE(waited);
    EXPECT_EQ(others_while_held, 5 - static_cast<long>(with.size()));
    EXPECT_EQ(waiting_while_held, 1 + static_cast<long>(with.size()));
    EXPECT_EQ(order_, tried);
    auto shown = [](long d) { return "FC     " + qv_rjust(d, 8); };
    const std::string row = std::string(" fila de ") + c.table + " reservada por otro";
    EXPECT_EQ(said(shown(held) + " en espera (P"), c.to_next_pass ? 2 : 1);
    EXPECT_EQ(said(row + "): se deja para el final de la pasada"), 1 + static_cast<long>(with.size()));
    for (long w : with)
      EXPECT_EQ(said(shown(w) + " en espera (con " + shown(held) + ", P"), c.to_next_pass ? 2 : 1) << w;
    // Held past the bound: said once, in the audit too, never refused.
    const std::string past = "retenido desde ";
    EXPECT_EQ(said(shown(held) + " " + past), c.to_next_pass ? 1 : 0);
    EXPECT_EQ(said(past), c.to_next_pass ? 1 + static_cast<long>(with.size()) : 0);
    EXPECT_EQ(said(shown(held) + " " + past + "11/03/2026 "), c.to_next_pass ? 1 : 0);
    EXPECT_EQ(said(std::string(" por una fila de ") + c.table + " reservada por otro, más de 1 segundos: sigue pendiente"),
              c.to_next_pass ? 1 + static_cast<long>(with.size()) : 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE 'Retenido: " + shown(held) + " por una fila de " +
                     c.table + " desde 11/03/2026 %'"),
              c.to_next_pass ? 1 : 0);
    EXPECT_EQ(said("El Demonio Descansa"), 1);  // only the one-shot run's last, idle pass
    EXPECT_EQ(said("Conexión perdida"), 0);
    for (long d : {d1, held, d3, next, d5, d6}) {
      EXPECT_EQ(status_of(d), 2) << d;
      EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(d)), 1) << d;
    }
  }
}

// A ticket moves no customer's balance: a held customer's row holds back
// that customer's invoices, never its tickets.
TEST_P(Faults, AHeldCustomerRowHoldsBackNoTicket) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite holds the whole database, not a row";
  invoice(7861, 600);
  invoice(7862, 590);  // the same customer's ticket
  db_->exec("UPDATE KVENTA SET kventip = 'TI' WHERE kvennro = 7862");
  db_->exec("UPDATE KVENTA1 SET kventip = 'TI' WHERE kvennro = 7862");
  std::unique_ptr<RawConnection> holder;
  int tries = 0;
  before_confirm_ = [&](long d) {
    if (d != 7861) return;
    if (++tries == 1) {
      holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), false);
      ASSERT_TRUE(holder->exec("SELECT 1")) << holder->last_error();
      ASSERT_TRUE(holder->exec("UPDATE DEUDOR SET Nom_deudor = Nom_deudor WHERE Nro_deudor = 500"));
    } else {
      holder.reset();
    }
  };
  one_run();
  EXPECT_EQ(order_, (std::vector<long>{7861, 7862, 7861}));
  EXPECT_EQ(status_of(7861), 2);
  EXPECT_EQ(number("SELECT kvenstatus FROM KVENTA WHERE kventip = 'TI     ' AND kvennro = 7862"), 2);
}

// A customer's credit note waits for the invoice it credits and for the
// rows it needs, not for that customer's other invoices (a note moves no
// customer's balance): with one invoice held back by its product's row, the
// customer's note on an earlier invoice is confirmed while the row is still
// held; a note on the held invoice waits for it and follows it.
TEST_P(Faults, ACustomersNoteWaitsOnlyForItsOwnInvoice) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite holds the whole database, not a row";
  struct Case {
    const char* what;
    bool of_the_held;  // the note credits the held invoice, else an earlier one of the customer
  } cases[] = {
      {"note on an earlier invoice of the customer", false},
      {"note on the held invoice", true},
  };
  long doc = 8100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long earlier = ++doc, held = ++doc, note = ++doc;
    invoice(earlier, 700);
    one_run();
    ASSERT_EQ(status_of(earlier), 2);
    // The sample customer's: an invoice of both products, then a note
    // giving one unit of the first back.
    invoice(held, 600, 2);
    invoice(note, 500);
    const std::string n = std::to_string(note);
    db_->exec("UPDATE KVENTA SET kventip = 'NC' WHERE kventip = 'FC' AND kvennro = " + n);
    db_->exec("UPDATE KVENTA1 SET kventip = 'NC', kvenasotip = 'FC', kvenasonro = " +
              std::to_string(c.of_the_held ? held : earlier) + " WHERE kventip = 'FC' AND kvennro = " + n);
    auto note_status = [&] { return number("SELECT kvenstatus FROM KVENTA WHERE kventip = 'NC' AND kvennro = " + n); };
    std::unique_ptr<RawConnection> holder;
    int tries = 0;
    long note_while_held = -1;
    before_confirm_ = [&](long d) {
      if (d != held) return;
      if (++tries == 1) {
        holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), false);
        ASSERT_TRUE(holder->exec("SELECT 1")) << holder->last_error();
        ASSERT_TRUE(holder->exec("UPDATE PRODUC SET Cod_famili = Cod_famili WHERE Cod_prod = 1002"));
      } else {
        note_while_held = note_status();
        holder.reset();
      }
    };
    order_.clear();
    one_run();
    before_confirm_ = nullptr;
    EXPECT_EQ(order_, c.of_the_held ? (std::vector<long>{held, held, note}) : (std::vector<long>{held, note, held}));
    EXPECT_EQ(note_while_held, c.of_the_held ? 0 : 2);
    EXPECT_EQ(status_of(held), 2);
    EXPECT_EQ(note_status(), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = 'NC' AND DocuNro = " + n), 1);
  }
}

// A row every document meets, of a table no document is named by (the
// day's journal entry, which each invoice adds to): the first document
// meets it at its look, and the later ones of the pass are each tried
// without a wait and deferred at once, so the pass takes one look, not one
// per document; the end of the pass the same. A one-shot run whose
// documents are all held back past BREVANT_LOCK_WAIT_SECONDS says each
// once and ends, leaving them queued; the next run, the row free, confirms
// each once.
TEST_P(Faults, ARowEveryDocumentMeetsCostsThePassOneLook) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite holds the whole database, not a row";
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  invoice(7800, 700);
  one_run();  // the day's entry is made
  ASSERT_EQ(status_of(7800), 2);
  ASSERT_GE(number("SELECT COUNT(*) FROM CABAST"), 1);
  order_.clear();
  const long first = 7801, second = 7802, third = 7803, fourth = 7804;
  invoice(first, 600);
  invoice(second, 590);
  invoice(third, 580);
  invoice(fourth, 570);
  own_customer(second, 7811);
  own_customer(third, 7812);
  own_customer(fourth, 7813);
  const size_t lines_before = operator_->statuses().size();
  auto holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder->exec("SELECT 1")) << holder->last_error();
  ASSERT_TRUE(holder->exec("UPDATE CABAST SET Tmn_debe = Tmn_debe")) << holder->last_error();
  one_run();
  EXPECT_EQ(order_, (std::vector<long>{first, second, third, fourth, first, second, third, fourth}));
  auto shown = [](long d) { return "FC     " + qv_rjust(d, 8); };
  for (long d : {first, second, third, fourth}) {
    EXPECT_EQ(statuses_saying(shown(d) + " en espera (P", lines_before), 2) << d;
    EXPECT_EQ(statuses_saying(shown(d) + " retenido desde ", lines_before), 1) << d;
    EXPECT_EQ(status_of(d), 0) << d;
    EXPECT_EQ(traces_of(d), 0) << d;
  }
  EXPECT_EQ(statuses_saying(" fila de CABAST reservada por otro): se deja para el final de la pasada", lines_before), 4);
  holder.reset();
  order_.clear();
  one_run();
  EXPECT_EQ(order_, (std::vector<long>{first, second, third, fourth}));
  for (long d : {first, second, third, fourth}) {
    EXPECT_EQ(status_of(d), 2) << d;
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(d)), 1) << d;
  }
}

// The daemon's user table locked whole by another session while passes
// run: the heartbeat tries as briefly as a document does and is left for
// the next pass, and every document is confirmed meanwhile.
TEST_P(Faults, ALockedUserTableHoldsUpNoDocument) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite has no table lock of its own";
  setenv("BREVANT_LOCK_WAIT_SECONDS", "30", 1);
  invoice(7801, 600);
  invoice(7802, 500);
  own_customer(7802, 7802);
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("LOCK TABLE USUARI IN EXCLUSIVE MODE")) << holder.last_error();
  one_run();
  holder.exec("ROLLBACK");
  EXPECT_EQ(order_, (std::vector<long>{7801, 7802}));
  for (long d : {7801L, 7802L}) EXPECT_EQ(status_of(d), 2) << d;
  EXPECT_GE(statuses_saying("El paso al vigilar los demonios (latido y atrasos) queda para la próxima pasada (P09012 "
                            "fila de USUARI reservada por otro más de 2 segundos)"),
            1);
}

// The queue's lines locked whole by another session (LOCK TABLE KVENTA1):
// the document held back names the table that is held, KVENTA1, and is
// confirmed once it is free.
TEST_P(Faults, QueueLinesLockedWholeAreNamedAsHeld) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite has no table lock of its own";
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  invoice(7901, 600);
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("LOCK TABLE KVENTA1")) << holder.last_error();
  one_run();
  holder.exec("ROLLBACK");
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  EXPECT_EQ(status_of(7901), 0);
  EXPECT_GE(statuses_saying("fila de KVENTA1 reservada por otro"), 1);
  EXPECT_EQ(statuses_saying("fila de KVENTA reservada por otro"), 0);
  one_run();
  EXPECT_EQ(status_of(7901), 2);
}

// Rows the scan can never take are said once per pass.
TEST_P(Faults, QueueRowsWithoutStatusOrTimeStampAreSaid) {
  invoice(7201, 600);
  db_->exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('FC', 7202, NULL, "
            "'2026-03-11 10:00:00')");
  db_->exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('FC', 7203, 0, NULL)");
  one_run();
  const long passes = statuses_saying("El Demonio Despierta");
  EXPECT_GE(passes, 2);
  EXPECT_EQ(statuses_saying("2 comprobantes de la cola sin estado o sin fecha y hora"), passes);
  EXPECT_EQ(status_of(7201), 2);
}

// The operator of a daemon in a child process that makes `marker` the first
// time a status line holds `text`: the test's side waits for that file, not
// for a time that must fall in a window.
class MarkingOperator : public ScriptedOperator {
 public:
  MarkingOperator(std::shared_ptr<ManualClock> clock, std::string text, std::string marker, std::string log = "")
      : ScriptedOperator(std::move(clock)), text_(std::move(text)), marker_(std::move(marker)), log_(std::move(log)) {}
  void status(const std::string& line) override {
    ScriptedOperator::status(line);
    if (!log_.empty())
      if (std::FILE* f = std::fopen(log_.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
      }
    if (!marked_ && !text_.empty() && line.find(text_) != std::string::npos) {
      make_file(marker_);
      marked_ = true;
    }
  }

 private:
  std::string text_, marker_, log_;
  bool marked_ = false;
};

// What a child daemon's operator marks (see MarkingOperator), and the file
// it writes its status lines to; none by default.
struct StatusMark {
  std::string text, file, log;
};

// The daemon's run in a child process of its own connection and clock.
pid_t start_daemon(TestDatabase& db, const std::function<void(long)>& before_confirm = nullptr,
                   const std::string& connect = "", const StatusMark& mark = {}) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  set_fatal_handler(nullptr);  // a fatal stop ends the child as it ends the program
  if (!connect.empty()) setenv("BREVANT_CONNECT", connect.c_str(), 1);
  db.reconnect();
  install_stop_signals();
  auto clock = std::make_shared<ManualClock>(k_now);
  OperatorScope scope(std::make_shared<MarkingOperator>(clock, mark.text, mark.file, mark.log), clock);
  setenv("DAEMON", "FUGAZ", 1);
  CycleSteps steps;
  steps.confirm = [&](const std::string& type, long number, long& error) {
    if (before_confirm) before_confirm(number);
    pdaem2015(type, number, error);
  };
  int outcome = run_daemon(steps);
  qv_csend();
  std::_Exit(outcome);
}

// What a child daemon wrote to `file`, which is removed.
std::string taken_text(const std::string& file) {
  std::string text;
  if (std::FILE* f = std::fopen(file.c_str(), "r")) {
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
  }
  std::remove(file.c_str());
  return text;
}

int exit_code_of(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// SIGTERM during a long queue: the document being confirmed is finished,
// none after it is begun, and the workstation is given back.
TEST_P(Faults, StopSignalEndsThePassAfterTheCurrentDocument) {
  for (long d = 1; d <= 30; ++d) invoice(7300 + d, 900 - static_cast<int>(d));
  qv_csend();
  pid_t pid = start_daemon(*db_, [](long doc) {
    if (doc == 7310) kill(getpid(), SIGTERM);  // arrives while 7310 is confirmed
  });
  EXPECT_EQ(exit_code_of(pid), 0);
  db_->reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 7300 AND kvenstatus = 2"), 10);
  EXPECT_EQ(number("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 7310 AND kvenstatus = 0"), 20);
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// SIGTERM while a document's own statements are slow at their work (no row
// is held: the server's triggers take their time on its document, its
// lines and its queue row): that document is confirmed whole every time,
// none after it is begun.
TEST_P(Faults, StopSignalDuringSlowStatementsFinishesTheirDocument) {
  for (long d = 1; d <= 4; ++d) invoice(7320 + d, 900 - static_cast<int>(d));
  const char* const tables[][2] = {{"DOCUME", "DocuNro"}, {"DOCULI", "DocuNro"}, {"KVENTA", "kvennro"}};
  if (GetParam() == Backend::SQLite) {
    // About half a second of counting in each statement.
    for (const auto& [table, number] : tables)
      for (const char* event : {"INSERT", "UPDATE"})
        db_->exec(std::string("CREATE TRIGGER slow_") + table + "_" + event + " BEFORE " + event + " ON " + table +
                  " WHEN NEW." + number + " = 7322 BEGIN SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 "
                  "UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT x FROM c); END");
  } else {
    db_->exec("CREATE FUNCTION slow_work() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.5); "
              "RETURN NEW; END $$");
    for (const auto& [table, number] : tables)
      db_->exec(std::string("CREATE TRIGGER slow_") + table + " BEFORE INSERT OR UPDATE ON " + table +
                " FOR EACH ROW WHEN (NEW." + number + " = 7322) EXECUTE FUNCTION slow_work()");
  }
  qv_commit();
  qv_csend();
  pid_t pid = start_daemon(*db_, [](long doc) {
    if (doc == 7322) kill(getpid(), SIGTERM);  // arrives as 7322's statements begin
  });
  EXPECT_EQ(exit_code_of(pid), 0);
  db_->reconnect();
  EXPECT_EQ(status_of(7321), 2);
  EXPECT_EQ(status_of(7322), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(7322)), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 7322 AND kvennro <= 7324 AND kvenstatus = 0"), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// A continuous run (default settings) with rows held from before its start
// and documents queued during the hold, some needing a held row and some
// not. On PostgreSQL, held together: a customer's DEUDOR row, a product's
// PRODUC and STKDEP rows, a branch's SUCU row, a queue row, and USUARI by
// LOCK TABLE (the heartbeat's). The documents that need no held row (of
// another customer, product or branch, and the held product's buyer's
// sales of another product) are confirmed in the pass that first sees them,
// while the rows are held; the others only once they are let go, each in
// its order; the held table is named on the status lines. On SQLite the
// holder has the whole database: every document waits with the first, and
// a pass that left them queued pauses, never rests as an idle one. The rows
// are let go as the second pass comes to the first document held back (a
// hold of about 20 seconds: two looks at each held row in the first pass,
// of BREVANT_LOCK_TRY_SECONDS each); a longer one only repeats the first
// pass.
TEST_P(Faults, HeldRowsInAContinuousRunHoldBackOnlyTheirDocuments) {
  const bool sqlite = GetParam() == Backend::SQLite;
  // The documents queued before the daemon starts, then at the second pass,
  // each with whether it needs a held row.
  struct Doc {
    long number;
    int seconds_ago;  // its stamp
    long customer;
    int lines;  // 2: it sells the held product too
    bool far_branch;
    bool needs;
  };
  const Doc before[] = {{7901, 900, 7951, 1, false, true},  {7902, 890, 7952, 2, false, true},
                        {7903, 880, 7953, 1, true, true},   {7904, 870, 7954, 1, false, true},
                        {7905, 860, 7955, 1, false, false}, {7906, 850, 7952, 1, false, false},
                        {7907, 845, 7951, 1, false, true},  {7908, 844, 7959, 2, false, true},
                        {7909, 843, 7960, 1, true, true}};
  // Queued at the second pass's start: those needing no held row stamped
  // before the ones held back, so the pass takes them before the rows go.
  const Doc during[] = {{7911, 840, 7951, 1, false, true},  {7912, 830, 7956, 2, false, true},
                        {7913, 820, 7957, 1, true, true},   {7914, 950, 7958, 1, false, false},
                        {7915, 940, 7952, 1, false, false}};
  const long queue_row = 7904;  // its own queue row held
  auto queue = [&](const Doc& d) {
    invoice(d.number, d.seconds_ago, d.lines);
    own_customer(d.number, d.customer);
    if (d.far_branch) db_->exec("UPDATE KVENTA SET kvensucu = 5 WHERE kvennro = " + std::to_string(d.number));
    qv_commit();
  };
  for (const Doc& d : before) queue(d);
  if (sqlite)  // the whole database is held: nothing can be queued meanwhile
    for (const Doc& d : during) queue(d);
  auto holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
  ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
  const std::vector<std::string> holds =
      sqlite ? std::vector<std::string>{"UPDATE DEUDOR SET Nom_deudor = Nom_deudor WHERE Nro_deudor = 7951"}
             : std::vector<std::string>{
                   "UPDATE DEUDOR SET Nom_deudor = Nom_deudor WHERE Nro_deudor = 7951",
                   "UPDATE PRODUC SET Cod_famili = Cod_famili WHERE Cod_prod = 1002",
                   "UPDATE STKDEP SET Stk_deposi = Stk_deposi WHERE Cod_prod = 1002",
                   "UPDATE SUCU SET SucuNom = SucuNom WHERE SucuCod = 5",
                   "UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = " +
                       std::to_string(queue_row),
                   "LOCK TABLE USUARI IN EXCLUSIVE MODE"};
  for (const std::string& h : holds) ASSERT_TRUE(holder->exec(h)) << h << ": " << holder->last_error();
  // Which pass confirmed each document, and whether the rows were held then.
  int pass = 0;
  size_t lines_at_release = 0;
  std::map<long, int> confirmed_in;
  std::map<long, bool> while_held;
  std::vector<long> confirmed;
  steps_.on_pass = [&](const DateTime&) {
    ++pass;
    if (pass == 2 && !sqlite)
      for (const Doc& d : during) queue(d);
    if (pass == 3) operator_->keys("666");  // the operator's stop in this pass's rest
  };
  steps_.confirm = [&](const std::string& type, long number, long& error) {
    order_.push_back(number);
    if (pass == 2 && holder && (sqlite || number == before[0].number)) {
      lines_at_release = operator_->statuses().size();
      if (sqlite) holder->exec("ROLLBACK");
      holder.reset();
    }
    pdaem2015(type, number, error);
    if (error != 0) return;
    confirmed.push_back(number);
    confirmed_in[number] = pass;
    while_held[number] = holder != nullptr;
  };
  std::string mode;  // continuous
  Date day;
  pdem2015(mode, day, steps_);
  holder.reset();
  ASSERT_EQ(pass, 3);
  auto check = [&](const Doc& d, int queued_in) {
    SCOPED_TRACE(d.number);
    EXPECT_EQ(status_of(d.number), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(d.number)), 1);
    if (sqlite || d.needs) {
      EXPECT_FALSE(while_held[d.number]);
      EXPECT_EQ(confirmed_in[d.number], 2);
    } else {
      EXPECT_TRUE(while_held[d.number]);
      EXPECT_EQ(confirmed_in[d.number], queued_in);
    }
  };
  for (const Doc& d : before) check(d, 1);
  for (const Doc& d : during) check(d, 2);
  // Those held back, each after the one before it needing the same row.
  auto position = [&](long d) { return std::find(confirmed.begin(), confirmed.end(), d) - confirmed.begin(); };
  for (auto [first, then] : {std::pair{7901L, 7907L}, {7907L, 7911L}, {7902L, 7908L}, {7908L, 7912L}, {7903L, 7909L},
                             {7909L, 7913L}})
    EXPECT_LT(position(first), position(then)) << first << " " << then;
  if (sqlite) {
    EXPECT_EQ(confirmed, (std::vector<long>{7914, 7915, 7901, 7902, 7903, 7904, 7905, 7906, 7907, 7908, 7909, 7911,
                                            7912, 7913}));
  }
  // Every document once; a pass that left documents queued is no idle pass.
  EXPECT_EQ(confirmed.size(), std::size(before) + std::size(during));
  EXPECT_EQ(statuses_saying("El Demonio Descansa") - statuses_saying("El Demonio Descansa", lines_at_release), 0);
  EXPECT_EQ(statuses_saying("retenido desde"), 0);
  EXPECT_EQ(statuses_saying("fila de LOGIN"), 0);
  if (!sqlite) {
    auto shown = [](long d) { return "FC     " + qv_rjust(d, 8); };
    EXPECT_EQ(statuses_saying(shown(7901) + " en espera (P26384 fila de DEUDOR reservada por otro)"), 2);
    EXPECT_EQ(statuses_saying(shown(7903) + " en espera (P07436 fila de SUCU reservada por otro)"), 2);
    EXPECT_EQ(statuses_saying(shown(queue_row) + " en espera (P07433 fila de KVENTA reservada por otro)"), 2);
    // The product's row or its depot row, whichever the stock's lock meets first.
    long by_product = 0;
    for (const std::string& line : operator_->statuses())
      if (line.find(shown(7902) + " en espera (P") != std::string::npos &&
          (line.find(" fila de PRODUC reservada por otro)") != std::string::npos ||
           line.find(" fila de STKDEP reservada por otro)") != std::string::npos))
        ++by_product;
    EXPECT_EQ(by_product, 2);
    // Those held back untried by the one before them, at its first look and
    // at the end of the pass.
    EXPECT_EQ(statuses_saying(shown(7907) + " en espera (con " + shown(7901) + ", P26384 fila de DEUDOR"), 2);
    EXPECT_EQ(statuses_saying(shown(7909) + " en espera (con " + shown(7903) + ", P07436 fila de SUCU"), 2);
    EXPECT_EQ(statuses_saying(shown(7908) + " en espera (con " + shown(7902) + ", P"), 2);
    EXPECT_EQ(statuses_saying(" en espera ("), 2 * 7);
    // The heartbeat, held at both passes' start, is said once while it lasts.
    EXPECT_EQ(statuses_saying("(P09012 fila de USUARI reservada por otro más de 2 segundos)"), 1);
  }
}

// An invoice held back behind its customer's row until it and its credit
// notes have fallen behind the running daemon's look-back: the notes held
// back with it (stamped after it), or one stamped before it waiting for it,
// and a later invoice of the same customer within the look-back. At every
// pass the daemon tries the invoice again, by its key, with the customer's
// later invoice held back with it untried, and counts none of them among the
// documents left to a one-shot run; two passes after all fell behind, the
// row let go, the pass confirms the invoice, its notes right after it and
// then the later invoice, each once, and no later pass takes any again.
TEST_P(Faults, DocumentsHeldBehindARowPastTheLookBackAreConfirmedOnceItIsLetGo) {
  const bool sqlite = GetParam() == Backend::SQLite;
  setenv("BREVANT_LOCK_TRY_SECONDS", "1", 1);
  struct Case {
    const char* what;
    int first_note_ago;  // the first note's stamp, in seconds before the run
  } cases[] = {
      {"notes stamped after their invoice, held back with it", 28730},
      {"a note stamped before its invoice, waiting for it", 28750},
  };
  constexpr int invoice_ago = 28740;  // the look-back (8 hours) less a minute
  long doc = 8300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The invoice sells 1001 and 1002 to the sample's customer (500); one
    // note gives 1001 back, the other 1002.
    const long held = ++doc, note_a = ++doc, note_b = ++doc, later = ++doc;
    const DateTime start = clock_->now();
    auto queue = [&](long d, int ago, int lines) {
      queue_sample_invoice(d, lines, start.add_seconds(-ago));
      qv_commit();
    };
    auto make_note = [&](long d, long first_line) {
      const std::string n = std::to_string(d);
      db_->exec("DELETE FROM KVENTA1 WHERE kventip = 'FC' AND kvennro = " + n + " AND kvennrolin < " +
                std::to_string(first_line));
      db_->exec("UPDATE KVENTA SET kventip = 'NC' WHERE kventip = 'FC' AND kvennro = " + n);
      db_->exec("UPDATE KVENTA1 SET kventip = 'NC', kvenasotip = 'FC', kvenasonro = " + std::to_string(held) +
                " WHERE kventip = 'FC' AND kvennro = " + n);
    };
    queue(held, invoice_ago, 2);
    queue(note_a, c.first_note_ago, 1);
    make_note(note_a, 1);
    queue(note_b, 28720, 2);
    make_note(note_b, 2);
    queue(later, 600, 1);
    auto holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
    ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
    ASSERT_TRUE(holder->exec("UPDATE DEUDOR SET Nom_deudor = Nom_deudor WHERE Nro_deudor = 500"))
        << holder->last_error();
    // Two minutes pass at the second pass's start: from the third on all
    // three are behind the look-back. The fifth lets the row go; the
    // operator stops the daemon at the sixth's rest.
    int pass = 0;
    std::map<int, std::vector<long>> tried, confirmed;
    const size_t from = operator_->statuses().size();
    size_t from_behind = 0;  // the status lines from the third pass on
    steps_.on_pass = [&](const DateTime&) {
      ++pass;
      if (pass == 2) clock_->advance(120);
      if (pass == 3) from_behind = operator_->statuses().size();
      if (pass == 5) {
        if (sqlite) holder->exec("ROLLBACK");
        holder.reset();
      }
      if (pass == 6) operator_->keys("666");
      if (pass > 8) operator_->keys("666");  // never for ever
    };
    steps_.confirm = [&](const std::string& type, long number, long& error) {
      tried[pass].push_back(number);
      pdaem2015(type, number, error);
      if (error == 0) confirmed[pass].push_back(number);
    };
    std::string mode;  // continuous
    Date day;
    pdem2015(mode, day, steps_);
    holder.reset();
    EXPECT_EQ(pass, 6);
    for (int p = 3; p <= 4; ++p) {
      SCOPED_TRACE("pass " + std::to_string(p));
      EXPECT_NE(std::find(tried[p].begin(), tried[p].end(), held), tried[p].end());
      EXPECT_EQ(std::count(tried[p].begin(), tried[p].end(), later), 0);
      EXPECT_EQ(confirmed[p], std::vector<long>{});
    }
    EXPECT_EQ(tried[5], (std::vector<long>{held, note_a, note_b, later}));
    EXPECT_EQ(confirmed[5], (std::vector<long>{held, note_a, note_b, later}));
    EXPECT_EQ(tried[6], std::vector<long>{});
    for (long d : {held, later}) {
      EXPECT_EQ(status_of(d), 2) << d;
      EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(d)), 1) << d;
    }
    for (long d : {note_a, note_b}) {
      const std::string n = std::to_string(d);
      EXPECT_EQ(number("SELECT kvenstatus FROM KVENTA WHERE kventip = 'NC' AND kvennro = " + n), 2) << d;
      EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = 'NC' AND DocuNro = " + n), 1) << d;
    }
    // The notes gave the whole invoice back.
    EXPECT_EQ(number("SELECT ROUND(DocuPend * 100) FROM DOCUME WHERE DocuTip = " + key(held)), 0);
    EXPECT_EQ(statuses_saying("al inicio de la búsqueda", from), 0);
    // The customer's later invoice waits with the held one, never at a look
    // of its own.
    const std::string shown_later = "FC     " + qv_rjust(later, 8);
    EXPECT_EQ(statuses_saying(shown_later + " en espera (con FC     " + qv_rjust(held, 8), from_behind), 2 * 2);
    EXPECT_EQ(statuses_saying(shown_later + " en espera (P", from), 0);
  }
  unsetenv("BREVANT_LOCK_TRY_SECONDS");
}

// A document refused whose refusal's marking (its queue row set to -6, the
// audit) meets a row another connection holds stays pending and held back:
// it is refused again at every pass, by its key once it falls behind the
// look-back, until the row is let go and its refusal is marked, once. On
// PostgreSQL the row held is its own queue row, on SQLite the database.
TEST_P(Faults, ARefusalWhoseMarkingMeetsAHeldRowIsTriedUntilItIsMarked) {
  const bool sqlite = GetParam() == Backend::SQLite;
  setenv("BREVANT_LOCK_TRY_SECONDS", "1", 1);
  const long bad = 8401;
  const DateTime start = clock_->now();
  queue_sample_invoice(bad, 1, start.add_seconds(-28740));  // the look-back (8 hours) less a minute
  qv_commit();
  auto holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
  ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
  ASSERT_TRUE(holder->exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = " +
                           std::to_string(bad)))
      << holder->last_error();
  // Two minutes pass at the second pass's start: from the third on the
  // document is behind the look-back. The fifth lets the row go; the
  // operator stops the daemon at the sixth's rest.
  int pass = 0;
  std::map<int, long> tried;
  steps_.on_pass = [&](const DateTime&) {
    ++pass;
    if (pass == 2) clock_->advance(120);
    if (pass == 5) {
      if (sqlite) holder->exec("ROLLBACK");
      holder.reset();
    }
    if (pass >= 6) operator_->keys("666");
  };
  // The confirmation refuses it, its customer unknown, as it reads it.
  steps_.confirm = [&](const std::string&, long number, long& error) {
    if (number == bad) ++tried[pass];
    error = k_error_unknown_customer;
  };
  std::string mode;  // continuous
  Date day;
  pdem2015(mode, day, steps_);
  holder.reset();
  EXPECT_EQ(pass, 6);
  for (int p = 1; p <= 5; ++p) EXPECT_GE(tried[p], 1) << "pass " << p;
  EXPECT_EQ(tried[6], 0);
  EXPECT_EQ(status_of(bad), -6);
  EXPECT_EQ(number("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS:  7 FC     " +
                   qv_rjust(bad, 8) + "%'"),
            1);
  EXPECT_EQ(statuses_saying("al inicio de la búsqueda"), 0);
  EXPECT_EQ(traces_of(bad), 0);
}

// A document this run keeps to itself (held back behind a row, or waiting
// for its exchange rate), taken by its key with a time stamp no scan can
// select (NULL, or on SQLite a text that is no date), is not one the count
// of documents before the scan counts: a document stamped before the scan
// is still said at every pass, with the DAEMON=FUGAZ run that takes it. On
// SQLite a held row is the whole database, which holds the note too: only
// the rate keeps the invoice there.
TEST_P(Faults, ADocumentKeptWithNoDateLeavesTheCountBeforeTheScanRight) {
  const bool sqlite = GetParam() == Backend::SQLite;
  setenv("BREVANT_LOCK_TRY_SECONDS", "1", 1);
  struct Case {
    const char* what;
    const char* stamp;
    bool held_row;  // else it waits for its rate
  };
  std::vector<Case> cases = {{"no time stamp, waiting for its rate", "NULL", false}};
  if (sqlite) cases.push_back({"a time stamp that is no date, waiting for its rate", "'0000-00-00 00:00:00'", false});
  if (!sqlite) cases.push_back({"no time stamp, held behind a row", "NULL", true});
  long doc = 8500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The invoice, with no date, sells 1001 to the sample's customer (500);
    // its note, in the scan, waits for it and takes it by its key.
    const long held = ++doc, note = ++doc, old = ++doc;
    const DateTime start = clock_->now();
    queue_sample_invoice(held, 1, start.add_seconds(-600));
    queue_sample_invoice(note, 1, start.add_seconds(-500));
    queue_sample_invoice(old, 1, start.add_seconds(-40000));  // before the scan's start
    qv_commit();
    const std::string n = std::to_string(note), h = std::to_string(held);
    db_->exec(std::string("UPDATE KVENTA SET kvenTimeSt = ") + c.stamp + " WHERE kventip = 'FC' AND kvennro = " + h);
    db_->exec("UPDATE KVENTA SET kventip = 'NC' WHERE kventip = 'FC' AND kvennro = " + n);
    db_->exec("UPDATE KVENTA1 SET kventip = 'NC', kvenasotip = 'FC', kvenasonro = " + h +
              " WHERE kventip = 'FC' AND kvennro = " + n);
    std::unique_ptr<RawConnection> holder;
    if (c.held_row) {
      holder = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), false);
      ASSERT_TRUE(holder->exec("SELECT 1")) << holder->last_error();
      ASSERT_TRUE(holder->exec("UPDATE DEUDOR SET Nom_deudor = Nom_deudor WHERE Nro_deudor = 500"))
          << holder->last_error();
    }
    // The invoice is kept through the first three passes; the fourth lets
    // it go, and the operator stops the daemon.
    int pass = 0;
    std::map<int, size_t> from;  // the status lines from each pass on
    steps_.on_pass = [&](const DateTime&) {
      from[++pass] = operator_->statuses().size();
      if (pass == 4) holder.reset();
      if (pass >= 4) operator_->keys("666");
    };
    steps_.confirm = [&](const std::string& type, long number, long& error) {
      if (number == held && !c.held_row && pass < 4)
        throw AwaitsDocument("", 0, "sin cotización de la moneda 2 para el 10/03/2026");
      pdaem2015(type, number, error);
    };
    std::string mode;  // continuous
    Date day;
    pdem2015(mode, day, steps_);
    holder.reset();
    ASSERT_GE(pass, 4);
    const std::string said = "1 comprobante pendiente previo al inicio de la búsqueda";
    for (int p = 1; p <= 3; ++p)
      EXPECT_EQ(statuses_saying(said, from[p]) - statuses_saying(said, from[p + 1]), 1) << "pass " << p;
    EXPECT_EQ(number("SELECT kvenstatus FROM KVENTA WHERE kventip = 'NC' AND kvennro = " + n), 2);
    EXPECT_EQ(status_of(held), 2);
    EXPECT_EQ(status_of(old), 0);
    db_->exec("UPDATE KVENTA SET kvenstatus = 9 WHERE kvenstatus = 0");  // out of the next case's way
    qv_commit();
  }
}

// SIGTERM while the daemon looks at a held row: the look ends at once, the
// document stays queued, the daemon gives its workstation back and ends
// with 0 while the row is still held, and it says a stop, not a wait that
// goes on. The first look is given its longest bound, so the signal lands
// inside it however slow the machine.
TEST_P(Faults, StopSignalDuringAHoldEndsTheDaemonAsAStop) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "the server's own wait for a row is PostgreSQL's";
  invoice(7951, 600);
  invoice(7952, 590);
  const std::string log = ::testing::TempDir() + "daemon_said_" + brevant::testing::unique_suffix();
  std::remove(log.c_str());
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT 1")) << holder.last_error();
  ASSERT_TRUE(holder.exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = 7951"));
  qv_csend();
  setenv("BREVANT_LOCK_TRY_SECONDS", "60", 1);
  pid_t pid = start_daemon(*db_, nullptr, "", {"", "", log});
  unsetenv("BREVANT_LOCK_TRY_SECONDS");
  // The server shows the daemon waiting for the row (in this test's
  // database: other tests' run beside it on the server).
  RawConnection watch(db_->connect_string(), db_->session_setup(), true);
  bool waiting = false;
  for (int i = 0; i < 2000 && !waiting; ++i) {
    waiting = watch.query("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
                          "current_database() AND query LIKE '%KVENTA%'") == "1";
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(waiting);
  kill(pid, SIGTERM);
  EXPECT_EQ(exit_code_of(pid), 0);
  // Ended while the row is still held.
  EXPECT_TRUE(holder.exec("SELECT 1"));
  db_->reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
  EXPECT_EQ(status_of(7951), 0);
  EXPECT_EQ(traces_of(7951), 0);
  const std::string said = taken_text(log);
  EXPECT_NE(said.find("Detención pedida: el Demonio deja de esperar una fila de KVENTA reservada por otro y FC      "
                      "   7951 queda pendiente"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("sigue con"), std::string::npos) << said;
  EXPECT_EQ(said.find("en espera (P07433 detención"), std::string::npos) << said;
}

// SIGTERM while a document's statement is at its work (a trigger that
// sleeps), and the stop watch's own session then held silent (its backend
// stopped between two looks): the document is finished, the daemon gives
// its workstation back and ends with 0 soon after the statement, never
// waiting for the watch's unanswered look.
TEST_P(Faults, StopSignalEndsTheDaemonWhateverTheWatchsServerAnswers) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "the stop watch asks PostgreSQL's server";
  invoice(7961, 600);
  db_->exec("CREATE FUNCTION brevant_slow_docume() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(3); RETURN NEW; END "
            "$$ LANGUAGE plpgsql");
  db_->exec("CREATE TRIGGER brevant_slow_docume BEFORE INSERT ON DOCUME FOR EACH ROW EXECUTE FUNCTION "
            "brevant_slow_docume()");
  qv_commit();
  qv_csend();
  // A first look long enough that the unanswered watch never turns to
  // cancelling the statement as one held past it.
  setenv("BREVANT_LOCK_TRY_SECONDS", "60", 1);
  pid_t pid = start_daemon(*db_);
  unsetenv("BREVANT_LOCK_TRY_SECONDS");
  RawConnection watch(db_->connect_string(), db_->session_setup(), true);
  auto seen = [&](const std::string& where) {
    std::string found;
    for (int i = 0; i < 1000 && (found.empty() || found == "0"); ++i) {
      found = watch.query("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE datname = current_database() AND " +
                          where);
      if (found.empty() || found == "0") std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::atol(found.c_str());
  };
  ASSERT_NE(seen("wait_event = 'PgSleep'"), 0) << "the daemon never reached the slow insert";
  kill(pid, SIGTERM);
  const long backend = seen("state = 'idle' AND query LIKE 'SELECT 1 FROM pg_stat_activity WHERE pid = $1%'");
  ASSERT_NE(backend, 0) << "the stop watch never asked the server";
  ASSERT_EQ(kill(static_cast<pid_t>(backend), SIGSTOP), 0);
  struct Resume {
    pid_t backend;
    ~Resume() { kill(backend, SIGCONT); }
  } resume{static_cast<pid_t>(backend)};
  // The statement ends within its 3 s; the leaving steps take a moment.
  const auto stopped = std::chrono::steady_clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - stopped < std::chrono::seconds(12))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_EQ(ended, pid) << "the daemon was still waiting for the watch's look 12 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  kill(static_cast<pid_t>(backend), SIGCONT);
  db_->reconnect();
  EXPECT_EQ(status_of(7961), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// A fatal stop of the daemon's own, while its connection works, still runs
// the leaving steps: the next start is not refused.
TEST_P(Faults, FatalStopGivesTheWorkstationBack) {
  invoice(7401, 600);
  invoice(7402, 500);
  qv_csend();
  pid_t pid = start_daemon(*db_, [](long doc) {
    if (doc == 7402) qv_csabn("A fault of the test");
  });
  EXPECT_EQ(exit_code_of(pid), k_exit_fatal);
  db_->reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
  EXPECT_EQ(status_of(7401), 2);
  EXPECT_EQ(status_of(7402), 0);
  EXPECT_EQ(traces_of(7402), 0);
}

// A daemon run in a child process whose status lines and last message are
// kept in a file, as an operator would read them on the console.
struct ChildRun {
  int code;
  std::string said;
};
ChildRun run_daemon_saying(const std::string& connect) {
  const std::string file = ::testing::TempDir() + "daemon_said_" + brevant::testing::unique_suffix();
  std::remove(file.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    auto clock = std::make_shared<ManualClock>(k_now);
    auto said = std::make_shared<ScriptedOperator>(clock);
    // The program's end: what was said is kept, then the stop goes on with its own exit code.
    set_fatal_handler([said, file](const std::string& shown) {
      if (std::FILE* f = std::fopen(file.c_str(), "w")) {
        for (const std::string& s : said->statuses()) std::fprintf(f, "%s\n", s.c_str());
        std::fprintf(f, "%s\n", shown.c_str());
        std::fclose(f);
      }
    });
    setenv("BREVANT_CONNECT", connect.c_str(), 1);
    qvconnected = false;
    qv_csc01();
    OperatorScope scope(said, clock);
    setenv("DAEMON", "FUGAZ", 1);
    CycleSteps steps;
    steps.confirm = [](const std::string& type, long number, long& error) { pdaem2015(type, number, error); };
    int outcome = run_daemon(steps);
    qv_csend();
    std::_Exit(outcome);
  }
  const int code = exit_code_of(pid);
  return {code, taken_text(file)};
}

// The connection string of the daemon's own runs, with the test's schema.
std::string daemon_connect(const TestDatabase& db, const std::string& session = "") {
  std::string settings = db.session_setup();
  if (!session.empty()) settings += (settings.empty() ? "" : ";") + session;
  return db.connect_string() + (settings.empty() ? "" : ";ConnSettings=" + odbc_quoted(settings));
}

// A stand-in for a connection pooler with a pool of one connection, on a
// port of its own: it forwards one client at a time to the PostgreSQL
// server on `upstream`, whole, and keeps every other client waiting,
// unanswered, until that one leaves; a cancel request, as a pooler does,
// goes to the server at once. With `upstream` 0 it is a server that
// accepts every connection and never answers.
class StandInPooler {
 public:
  explicit StandInPooler(int upstream) : upstream_(upstream) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A port outside the kernel's range for clients' local ports.
    const int port = listener_ < 0 ? 0 : brevant::testing::bind_test_server_port(listener_);
    if (port == 0 || ::listen(listener_, 16) != 0) return;
    port_ = port;
    acceptor_ = std::thread([this] {
      up_ = true;
      accept_loop();
    });
    // Up before the test forks a daemon: a thread that is still starting
    // holds the sanitizers' allocator, and the child's own threads would
    // wait for it for ever.
    while (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StandInPooler() {
    ending_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();  // no connection is taken after this
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : threads_) t.join();
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }
  // Clients taken so far, cancel requests aside.
  int clients() const { return clients_.load(); }
  // `cs` (a connection string naming the server on `upstream`) through the stand-in.
  std::string through(std::string cs) const {
    const std::string from = "Port=" + std::to_string(upstream_), to = "Port=" + std::to_string(port_);
    const size_t at = cs.find(from);
    return at == std::string::npos ? "" : cs.replace(at, from.size(), to);
  }

 private:
  void accept_loop() {
    while (!ending_) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      open_.push_back(fd);
      threads_.emplace_back([this, fd] { serve(fd); });
    }
  }
  // Waits for `fd` readable; false when it is closed, or the stand-in ends.
  bool readable(int fd) {
    while (!ending_) {
      pollfd p{fd, POLLIN, 0};
      const int got = ::poll(&p, 1, 50);
      if (got > 0) return (p.revents & POLLIN) != 0;
      if (got < 0 && errno != EINTR) return false;
    }
    return false;
  }
  int upstream_socket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(upstream_));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      open_.push_back(fd);
      return fd;
    }
    if (fd >= 0) ::close(fd);
    return -1;
  }
  // Ends a connection of the stand-in's.
  void finish(int fd) {
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
    ::close(fd);
  }
  void serve(int client) {
    int server = -1;
    serve(client, server);
    finish(server);
    finish(client);
  }
  void serve(int client, int& server) {
    unsigned char head[8];
    ssize_t got = 0;
    while (got < 8 && readable(client)) {
      const ssize_t n = ::recv(client, head + got, sizeof head - got, 0);
      if (n <= 0) break;
      got += n;
    }
    const auto word = [&](int at) {
      return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
    };
    if (got == 8 && upstream_ != 0 && word(0) == 16 && word(4) == 80877102) {
      // A cancel request: its key follows; passed on at once.
      unsigned char key[8];
      if (::recv(client, key, sizeof key, MSG_WAITALL) == 8 && (server = upstream_socket()) >= 0) {
        ::send(server, head, sizeof head, MSG_NOSIGNAL);
        ::send(server, key, sizeof key, MSG_NOSIGNAL);
        readable(server);  // the server closes it once the cancel is done
      }
      return;
    }
    if (got != 8) return;
    ++clients_;
    // Queued for the pool's one connection while it is taken; never served
    // by a server that never answers.
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (upstream_ != 0 && !taken_) {
          taken_ = true;
          break;
        }
      }
      // A client that leaves the queue is let go; one that has sent more
      // is read no further until it is served.
      pollfd p{client, POLLRDHUP, 0};
      if (ending_ || (::poll(&p, 1, 50) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))) return;
    }
    if ((server = upstream_socket()) >= 0) {
      ::send(server, head, sizeof head, MSG_NOSIGNAL);
      pump(client, server);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ = false;
  }
  // Forwards both ways until either side ends.
  void pump(int client, int server) {
    char buf[8192];
    while (!ending_) {
      pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(p, 2, 50) < 0 && errno != EINTR) return;
      for (int i = 0; i < 2; ++i) {
        if (!p[i].revents) continue;
        const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
        if (n <= 0 || ::send(p[1 - i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) {
          ::shutdown(p[1 - i].fd, SHUT_RDWR);
          return;
        }
      }
    }
  }

  int upstream_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> ending_{false}, up_{false};
  std::atomic<int> clients_{0};
  std::mutex mutex_;
  bool taken_ = false;
  std::vector<int> open_;  // the connections open, shut down when the stand-in ends
  std::thread acceptor_;
  std::vector<std::thread> threads_;  // one a connection
};

// Whether `pid` ended within `seconds`: its code then in `code`, else it is
// killed.
bool ends_within(pid_t pid, int seconds, int& code) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ended != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// Forks a one-shot daemon that connects with `connect`, as the service
// starts one (libpq's variables of the test's own environment left out,
// those of `env` set), and ends with its outcome.
pid_t fork_connecting_daemon(const std::string& connect,
                             const std::vector<std::pair<const char*, std::string>>& env = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  set_fatal_handler(nullptr);
  install_stop_signals();
  setenv("BREVANT_CONNECT", connect.c_str(), 1);
  for (const char* v : {"PGPORT", "PGHOST", "PGHOSTADDR", "PGSERVICE", "PGSERVICEFILE"}) unsetenv(v);
  for (const auto& [name, value] : env) setenv(name, value.c_str(), 1);
  auto clock = std::make_shared<ManualClock>(k_now);
  OperatorScope scope(std::make_shared<ScriptedOperator>(clock), clock);
  setenv("DAEMON", "FUGAZ", 1);
  int outcome = 0;
  if (connect_at_start()) {
    CycleSteps steps;
    steps.confirm = [](const std::string& type, long number, long& error) { pdaem2015(type, number, error); };
    outcome = run_daemon(steps);
  }
  qv_csend();
  std::_Exit(outcome);
}

// SIGTERM while the daemon is still connecting ends it with 0 within a few
// seconds, whatever keeps the connect waiting: a server that accepts the
// connection and never answers, or a pooler of one connection that another
// client holds, in whose queue the connect waits. Left alone, either would
// hold the stop for the driver's login time-out of 30 seconds (the
// pooler's own wait is longer).
TEST_P(Faults, StopSignalWhileConnectingEndsWithinSeconds) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "an SQLite file has no server to wait for";
  const int server = std::atoi(odbc_attribute(db_->connect_string(), "Port").c_str());
  ASSERT_NE(server, 0) << db_->connect_string();
  qv_csend();
  struct Case {
    const char* what;
    int upstream;  // 0: a server that never answers
    bool pool_taken;
  } cases[] = {{"a server that never answers", 0, false}, {"a pooler's queue", server, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandInPooler pooler(c.upstream);
    ASSERT_NE(pooler.port(), 0);
    std::string connect = daemon_connect(*db_);
    connect = c.upstream ? pooler.through(connect)
                         : "Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(pooler.port()) +
                               ";Database=brevant;UID=postgres;PWD=";
    ASSERT_FALSE(connect.empty());
    std::unique_ptr<RawConnection> other;
    if (c.pool_taken) {
      other = std::make_unique<RawConnection>(connect, db_->session_setup(), true);
      ASSERT_TRUE(other->connected()) << other->last_error();
    }
    const int before = pooler.clients();
    const pid_t pid = fork_connecting_daemon(connect);
    for (int i = 0; i < 500 && pooler.clients() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(pooler.clients(), before) << "the daemon never began its connect";
    kill(pid, SIGTERM);
    int code = -1;
    EXPECT_TRUE(ends_within(pid, 12, code)) << "the daemon was still connecting 12 s after SIGTERM";
    EXPECT_EQ(code, 0);
  }
  db_->reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// A Unix socket ".s.PGSQL.<port>" in `folder` that takes connections and
// never answers.
class MuteSocket {
 public:
  MuteSocket(const std::filesystem::path& folder, int port)
      : path_((folder / (".s.PGSQL." + std::to_string(port))).string()) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (fd_ < 0 || path_.size() >= sizeof a.sun_path) return;
    std::memcpy(a.sun_path, path_.c_str(), path_.size() + 1);
    up_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0;
  }
  ~MuteSocket() {
    for (int fd : taken_) ::close(fd);
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  bool up() const { return up_; }
  // Connections taken so far, each kept open, unanswered.
  int clients() {
    for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) taken_.push_back(c);
    return static_cast<int>(taken_.size());
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool up_ = false;
  std::vector<int> taken_;
};

// SIGTERM while the daemon connects to a server that never answers ends it
// with 0 within a few seconds wherever its host and port are named: the
// string's Server and Port, its data source's, pqopt's port, host, hostaddr
// or service, a service file (PGSERVICEFILE, the home folder's), PGPORT,
// PGHOST, a Unix socket's folder. A watch that misses the driver's socket
// leaves the stop to the driver's login time-out of 30 seconds.
TEST_P(Faults, StopSignalWhileConnectingIsCutWhereverTheServerIsNamed) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "an SQLite file has no server to wait for";
  qv_csend();
  StandInPooler mute(0);
  ASSERT_NE(mute.port(), 0);
  const std::string p = std::to_string(mute.port());
  const std::filesystem::path dir = ::testing::TempDir() + "mute_" + brevant::testing::unique_suffix();
  std::filesystem::create_directories(dir / "home");
  // The socket's folder is short wherever the checkout lives: its path must
  // fit in a Unix socket's address.
  const brevant::testing::ShortFolder socket_dir("brevant-mute");
  MuteSocket mute_socket(socket_dir.path(), mute.port());
  ASSERT_TRUE(mute_socket.up()) << socket_dir.path();
  const std::string services = (dir / "services.conf").string(), ini = (dir / "odbc.ini").string();
  std::ofstream(services) << "[mute]\nhost=127.0.0.1\nport=" << p << "\n";
  std::ofstream(dir / "home" / ".pg_service.conf") << "[mute]\nhost=127.0.0.1\nport=" << p << "\n";
  std::ofstream(ini) << "[callado]\nDriver=PostgreSQL\nServername=127.0.0.1\nPort=" << p << "\nDatabase=brevant\n";
  const std::string pg = "Driver=PostgreSQL;Database=brevant;UID=postgres;PWD=;";
  struct Case {
    const char* what;
    std::string connect;
    std::vector<std::pair<const char*, std::string>> env;
    bool unix_socket;
  } cases[] = {
      {"Port", pg + "Server=127.0.0.1;Port=" + p, {}, false},
      {"the data source", "DSN=callado;UID=postgres;PWD=", {{"ODBCINI", ini}}, false},
      {"pqopt's port", pg + "Server=127.0.0.1;pqopt={port=" + p + "}", {}, false},
      {"pqopt's host", pg + "pqopt={host=127.0.0.1 port=" + p + "}", {}, false},
      {"pqopt's hostaddr", pg + "pqopt={host=nadie.invalid hostaddr=127.0.0.1 port=" + p + "}", {}, false},
      {"pqopt's service", pg + "pqopt={service=mute}", {{"PGSERVICEFILE", services}}, false},
      {"the service file of the home folder", pg + "pqopt={service=mute}", {{"HOME", (dir / "home").string()}},
       false},
      {"PGPORT", pg + "Server=127.0.0.1", {{"PGPORT", p}}, false},
      {"PGHOST", pg + "Port=" + p, {{"PGHOST", "127.0.0.1"}}, false},
      {"a Unix socket's folder", pg + "Server=" + socket_dir.path().string() + ";Port=" + p, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clients = [&] { return c.unix_socket ? mute_socket.clients() : mute.clients(); };
    const int before = clients();
    const pid_t pid = fork_connecting_daemon(c.connect, c.env);
    for (int i = 0; i < 500 && clients() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(clients(), before) << "the daemon never reached the silent server";
    kill(pid, SIGTERM);
    int code = -1;
    EXPECT_TRUE(ends_within(pid, 12, code)) << "the daemon was still connecting 12 s after SIGTERM";
    EXPECT_EQ(code, 0);
  }
  std::filesystem::remove_all(dir);
  db_->reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// SIGTERM while the daemon waits for a held row through a pooler of one
// connection, its own: the stop watch's session waits in the pooler's
// queue and never gets its answer, yet the stop ends the wait within a few
// seconds, never at BREVANT_LOCK_TRY_SECONDS (60 here): the document stays
// queued with nothing of it written, the workstation is given back and the
// daemon ends with 0.
TEST_P(Faults, StopSignalDuringAHoldBehindAPoolOfOneEndsWithinSeconds) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "the server's own wait for a row is PostgreSQL's";
  invoice(7971, 600);
  const int server = std::atoi(odbc_attribute(db_->connect_string(), "Port").c_str());
  StandInPooler pooler(server);
  ASSERT_NE(pooler.port(), 0);
  const std::string connect = pooler.through(daemon_connect(*db_));
  ASSERT_FALSE(connect.empty());
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT 1")) << holder.last_error();
  ASSERT_TRUE(holder.exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC     ' AND kvennro = 7971"));
  qv_csend();
  const std::string log = ::testing::TempDir() + "daemon_said_" + brevant::testing::unique_suffix();
  std::remove(log.c_str());
  setenv("BREVANT_LOCK_TRY_SECONDS", "60", 1);
  pid_t pid = start_daemon(*db_, nullptr, connect, {"", "", log});
  unsetenv("BREVANT_LOCK_TRY_SECONDS");
  RawConnection watch(db_->connect_string(), db_->session_setup(), true);
  bool waiting = false;
  for (int i = 0; i < 2000 && !waiting; ++i) {
    waiting = watch.query("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
                          "current_database() AND query LIKE '%KVENTA%'") == "1";
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(waiting);
  kill(pid, SIGTERM);
  int code = -1;
  EXPECT_TRUE(ends_within(pid, 12, code)) << "the daemon still waited for the row 12 s after SIGTERM";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(holder.exec("SELECT 1"));  // ended while the row is still held
  holder.exec("ROLLBACK");
  const std::string said = taken_text(log);
  EXPECT_NE(said.find("Detención pedida: el Demonio deja de esperar una fila de KVENTA reservada por otro y FC      "
                      "   7971 queda pendiente"),
            std::string::npos)
      << said;
  db_->reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
  EXPECT_EQ(status_of(7971), 0);
  EXPECT_EQ(traces_of(7971), 0);
}

// A fault of the server, not of the documents: the daemon leaves every
// document queued (nothing of them written), says what failed and stops with
// its own exit code; once the cause is mended the next run confirms each
// document exactly once.
TEST_P(Faults, ServerFaultsLeaveDocumentsQueuedAndStopTheDaemon) {
  const bool sqlite = GetParam() == Backend::SQLite;
  // Roles belong to the whole server: the name must meet no other case's.
  const std::string role = "brevant_lim_" + brevant::testing::unique_suffix();
  struct Case {
    const char* what;
    std::function<std::string()> fault;  // makes the fault; the daemon's connection string
    std::function<std::string()> mend;   // mends it; the connection string of the next run
    const char* said;  // what the daemon says failed
  };
  const std::string file = sqlite ? db_->connect_string().substr(db_->connect_string().find("Database=") + 9) : "";
  std::vector<Case> cases;
  if (sqlite) {
    const std::string path = file.substr(0, file.find(';'));
    cases.push_back({"read-only database file",
                     [&, path] {
                       std::string c = db_->connect_string();
                       return c.replace(c.find(path), path.size(), "file:" + path + "?mode=ro");
                     },
                     [&] { return daemon_connect(*db_); }, "readonly database"});
    cases.push_back({"missing table", [&] { db_->exec("DROP TABLE STKMOV"); return daemon_connect(*db_); },
                     [&] {
                       create_schema(schema_files());
                       return daemon_connect(*db_);
                     },
                     "no such table: STKMOV"});
  } else {
    cases.push_back({"revoked privilege",
                     [&] {
                       // The case's own schema, or "public" of a database of its own.
                       const std::string& setup = db_->session_setup();
                       const std::string schema = setup.empty() ? "public" : setup.substr(setup.rfind(' ') + 1);
                       db_->exec("CREATE ROLE " + role);
                       db_->exec("GRANT USAGE ON SCHEMA " + schema + " TO " + role);
                       db_->exec("GRANT ALL ON ALL TABLES IN SCHEMA " + schema + " TO " + role);
                       db_->exec("REVOKE INSERT ON STKMOV FROM " + role);
                       return daemon_connect(*db_, "SET ROLE " + role);
                     },
                     [&] {
                       db_->exec("GRANT INSERT ON STKMOV TO " + role);
                       return daemon_connect(*db_, "SET ROLE " + role);
                     },
                     "permission denied for table stkmov"});
    cases.push_back({"dropped column",
                     [&] {
                       db_->exec("ALTER TABLE DOCUME DROP COLUMN DocuPorIva");
                       return daemon_connect(*db_);
                     },
                     [&] {
                       db_->exec("ALTER TABLE DOCUME ADD COLUMN DocuPorIva DECIMAL(5,2)");
                       return daemon_connect(*db_);
                     },
                     "docuporiva"});
    cases.push_back({"read-only transactions",
                     [&] { return daemon_connect(*db_, "SET default_transaction_read_only = on"); },
                     [&] { return daemon_connect(*db_); }, "read-only transaction"});
  }
  long doc = 7500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long first = ++doc, second = ++doc;
    invoice(first, 600);
    invoice(second, 500);
    const std::string connect = c.fault();
    qv_csend();
    const ChildRun stopped = run_daemon_saying(connect);
    EXPECT_EQ(stopped.code, k_exit_server) << stopped.said;
    EXPECT_NE(stopped.said.find(c.said), std::string::npos) << stopped.said;
    db_->reconnect();
    const std::string mended_connect = c.mend();
    db_->exec("UPDATE LOGIN SET WkstUsua = 0 WHERE WkstUsua = 666");  // a read-only store could not give it back
    for (long d : {first, second}) {
      EXPECT_EQ(status_of(d), 0) << d;
      EXPECT_EQ(traces_of(d), 0) << d;
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS%'"), 0);
    qv_csend();
    const ChildRun mended = run_daemon_saying(mended_connect);
    EXPECT_EQ(mended.code, 0) << mended.said;
    db_->reconnect();
    for (long d : {first, second}) {
      EXPECT_EQ(status_of(d), 2) << d;
      EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(d)), 1) << d;
      EXPECT_EQ(number("SELECT COUNT(*) FROM STKMOV WHERE StkMTipo = 'FC     ' AND StkMNro = " + std::to_string(d)), 1);
    }
  }
  if (!sqlite) {
    db_->exec("DROP OWNED BY " + role);
    db_->exec("DROP ROLE " + role);
  }
}

// The connection lost at the commit of the heartbeat, in the middle of a
// pass (the server ends the session as the commit runs, once): the daemon
// connects anew and goes on; the heartbeat is made again, every document is
// confirmed once and the workstation is given back.
TEST_P(Faults, ConnectionLostAtTheHeartbeatsCommitIsSurvived) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "an SQLite file has no session to lose";
  invoice(7701, 600);
  invoice(7702, 500);
  db_->exec("CREATE SEQUENCE cut_once");
  db_->exec(
      "CREATE FUNCTION cut_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF nextval('cut_once') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NULL; END $$");
  db_->exec(
      "CREATE CONSTRAINT TRIGGER cut_heartbeat AFTER UPDATE ON USUARI DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
      "WHEN (NEW.UsuaCod = 666) EXECUTE FUNCTION cut_at_commit()");
  qv_csend();
  const ChildRun r = run_daemon_saying(daemon_connect(*db_));
  EXPECT_EQ(r.code, 0) << r.said;
  db_->reconnect();
  EXPECT_GE(number("SELECT last_value FROM cut_once"), 2);  // cut once, made again
  for (long d : {7701L, 7702L}) {
    EXPECT_EQ(status_of(d), 2) << d;
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(d)), 1) << d;
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// While the daemon pauses and rests its session is idle: no transaction
// open, so no snapshot or lock held (seen by the server's own view).
TEST_P(Faults, TheDaemonWaitsWithNoTransactionOpen) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite reads outside a write open no transaction";
  invoice(7711, 600);
  const long pid = number("SELECT pg_backend_pid()");
  RawConnection watch(db_->connect_string(), db_->session_setup(), true);
  struct Watcher : ScriptedOperator {
    using ScriptedOperator::ScriptedOperator;
    int poll_key(double seconds) override {
      const std::string& last = statuses().empty() ? std::string() : statuses().back();
      if (last.find("Pausa") != std::string::npos || last.find("Descansa") != std::string::npos)
        seen.push_back(last + ": " + watch->query("SELECT state FROM pg_stat_activity WHERE pid = " + std::to_string(pid)));
      return ScriptedOperator::poll_key(seconds);
    }
    RawConnection* watch = nullptr;
    long pid = 0;
    std::vector<std::string> seen;
  };
  auto watcher = std::make_shared<Watcher>(clock_);
  watcher->watch = &watch;
  watcher->pid = pid;
  OperatorScope scope(watcher, clock_);
  one_run();
  ASSERT_EQ(status_of(7711), 2);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"El Demonio hace una Pausa . . .: idle",
                                                     "El Demonio Descansa . . .: idle"}));
}

// A workstation named with a letter of two bytes past its width is cut in
// characters: the daemon starts, registers, confirms, audits and gives the
// workstation back under the same name.
TEST_P(Faults, WorkstationNamesAreCutInCharacters) {
  setenv("BREVANT_WORKSTATION", "SUCURSAL-Ñ1", 1);
  invoice(7651, 600);
  invoice(7652, 500);
  db_->exec("UPDATE KVENTA SET Nro_deudor = 424242 WHERE kvennro = 7651");
  qv_csend();
  const ChildRun r = run_daemon_saying(daemon_connect(*db_));
  EXPECT_EQ(r.code, 0) << r.said;
  db_->reconnect();
  EXPECT_EQ(status_of(7651), -6);
  EXPECT_EQ(status_of(7652), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE LogiWkSt = 'SUCURSAL-Ñ' AND WkstUsua = 0"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM AUDITO WHERE LogiWkSt = 'SUCURSAL-Ñ' AND AudiTexto LIKE 'Error Demonio POS:  7 %'"),
            1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM AUDITO WHERE LogiWkSt <> 'SUCURSAL-Ñ'"), 0);
}

// A document the operator re-queues by hand once its cause is mended
// (status -6 set back to 0) is confirmed as if new, once.
TEST_P(Faults, RefusedDocumentRequeuedByHandIsConfirmedOnce) {
  invoice(7601, 600);
  invoice(7602, 500);
  db_->exec("UPDATE KVENTA SET Nro_deudor = 424242 WHERE kvennro = 7601");
  one_run();
  ASSERT_EQ(status_of(7601), -6);
  ASSERT_EQ(status_of(7602), 2);
  db_->exec("UPDATE KVENTA SET Nro_deudor = (SELECT Nro_deudor FROM KVENTA WHERE kvennro = 7602) WHERE kvennro = 7601");
  db_->exec("UPDATE KVENTA SET kvenstatus = 0 WHERE kventip = 'FC' AND kvennro = 7601 AND kvenstatus = -6");
  one_run();
  one_run();
  EXPECT_EQ(status_of(7601), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(7601)), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM STKMOV WHERE StkMTipo = 'FC     ' AND StkMNro = 7601"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE 'Confirma: FC         7601%'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = " + key(7602)), 1);
}

// Types with letters of two bytes are measured in characters; control
// characters are shown as marks on the status line, never sent to the
// console; a type that is not well-formed UTF-8 (SQLite keeps what a till
// writes) is refused with its reason. A good invoice after each one is
// confirmed in the same pass.
TEST_P(Faults, QueueTextsAreTakenByCharacters) {
  const bool sqlite = GetParam() == Backend::SQLite;
  struct Case {
    const char* what;
    std::string type;  // the queue row's type
    const char* column;  // a column set to `text` instead, when not null
    std::string text;
    long status;
    const char* shown;  // on the status line / in the audit record
  };
  std::vector<Case> cases = {
      {"seven letters of two bytes", "FCÑÑÑÑÑ", nullptr, "", 2, "FCÑÑÑÑÑ"},
      {"an escape sequence", "FC\x1b[2J", nullptr, "", 2, "FC?[2J"},
      {"an observation of sixty letters of two bytes", "FC", "kvenobs", std::string(), 2, ""},
  };
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "Ñ";
  cases[2].text = sixty;
  if (sqlite) {  // PostgreSQL stores no malformed text at all
    cases.push_back({"a malformed type", "FC\xD1", nullptr, "", -6, "Error Demonio POS: 11 FC?"});
    cases.push_back({"a malformed observation", "FC", "kvenobs", "caf\xC3", -6, "texto no valido en UTF-8 en kvenobs"});
  }
  long doc = 7700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long odd = ++doc, good = ++doc;
    invoice(odd, 600);
    invoice(good, 500);
    const std::string n = std::to_string(odd);
    if (c.column) db_->exec(std::string("UPDATE KVENTA SET ") + c.column + " = '" + c.text + "' WHERE kvennro = " + n);
    if (c.type != "FC")
      for (const char* t : {"KVENTA", "KVENTA1"})
        db_->exec(std::string("UPDATE ") + t + " SET kventip = '" + c.type + "' WHERE kvennro = " + n);
    one_run();
    EXPECT_EQ(number("SELECT kvenstatus FROM KVENTA WHERE kvennro = " + n), c.status);
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuNro = " + n), c.status == 2 ? 1 : 0);
    EXPECT_EQ(status_of(good), 2);
    if (*c.shown) {
      EXPECT_GE(statuses_saying(c.shown), 1);
    }
    for (const std::string& line : operator_->statuses()) EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuNro = 7705 AND DocuComent = '" + sixty + "'"), 1);
}

// Rows of the queue no pass can take are counted, a pending row whose time
// stamp can be no date among them (only SQLite can keep one).
TEST_P(Faults, QueueRowsWhoseTimeStampIsNoDateAreSaid) {
  if (GetParam() != Backend::SQLite) GTEST_SKIP() << "a PostgreSQL timestamp is always a date";
  invoice(7801, 600);
  db_->exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('FC', 7802, 0, "
            "'0000-00-00 00:00:00')");
  db_->exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('FC', 7803, 0, 0)");
  db_->exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('FC', 7804, -6, 0)");
  one_run();
  const long passes = statuses_saying("El Demonio Despierta");
  EXPECT_EQ(statuses_saying("2 comprobantes de la cola sin estado o sin fecha y hora"), passes);
  EXPECT_EQ(status_of(7801), 2);
}

// A till's text wider than its column is refused on both servers alike:
// widths are characters, so sixty letters of two bytes fit in sixty.
TEST_P(Faults, TextsWiderThanTheirColumnAreRefusedOnBoth) {
  RawConnection till(db_->connect_string(), db_->session_setup(), true);
  std::string sixty, sixty_one;
  for (int i = 0; i < 60; ++i) sixty += "Ñ";
  sixty_one = sixty + "N";
  struct Case {
    std::string sql;
    bool taken;
  } cases[] = {
      {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenobs) VALUES ('FC', 7901, 0, '" + sixty + "')", true},
      {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenobs) VALUES ('FC', 7902, 0, '" + sixty_one + "')", false},
      {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus) VALUES ('FCÑÑÑÑÑ', 7903, 0)", true},
      {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus) VALUES ('FCÑÑÑÑÑÑ', 7904, 0)", false},
      {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenDir) VALUES ('FC', 7905, 0, '" + std::string(81, 'x') +
           "')",
       false},
      {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenXML) VALUES ('FC', 7906, 0, '" +
           std::string(120833, 'x') + "')",
       false},
      {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenXML) VALUES ('FC', 7907, 0, '" +
           std::string(120832, 'x') + "')",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql.substr(0, 120));
    EXPECT_EQ(till.exec(c.sql), c.taken) << till.last_error();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Faults, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace

namespace {

// A shell line run with the scripts' functions; its standard output.
std::string script(const std::string& line) {
  std::string cmd = "bash -c '. \"" BREVANT_SOURCE_DIR "/scripts/lib/env.sh\" && " + line + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// A private PostgreSQL server for a test that stops or restarts it, named
// by BREVANT_TEST_PG while it lives; stopped and removed, and the main one
// named again, on every way out of the test. `port` is 0 when it could not
// be started (`started` says why: the tools' words and the server's log).
struct PrivateServer {
  explicit PrivateServer(const char* bin) : main_server(std::getenv("BREVANT_TEST_PG")) {
    cluster = "PG_BIN=" + std::string(bin) + "; ";
    // Its port is drawn at random: one another server on the machine holds
    // is drawn again. Its answer is a line of its own; what the tools say
    // is kept apart and shown only when the start failed.
    static const std::string k_answer = "brevant-private-server ";
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
      started = script("log=$(mktemp) && if pg_start >/dev/null 2>\"$log\"; then echo \"" + k_answer +
                       "$PG_PORT $PG_DATA\"; else cat \"$log\"; fi; rm -f \"$log\"");
      std::istringstream lines(started);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(k_answer, 0) != 0) continue;
        const size_t blank = line.find(' ', k_answer.size());
        if (blank == std::string::npos) continue;
        pg_data = line.substr(blank + 1);
        port = std::atoi(line.substr(k_answer.size(), blank - k_answer.size()).c_str());
      }
      // A server whose answer could not be read is stopped before the next try.
      if (port <= 0) {
        port = 0;
        stop();
      }
    }
    if (port == 0) return;
    setenv("BREVANT_TEST_PG",
           ("Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(port) + ";Database=brevant;UID=postgres;PWD=")
               .c_str(),
           1);
  }
  ~PrivateServer() {
    stop();
    setenv("BREVANT_TEST_PG", main_server.c_str(), 1);
    unsetenv("BREVANT_WORKSTATION");
    unsetenv("BREVANT_RECONNECT_SECONDS");
  }
  // Stops the server and removes its folder, when there is one.
  void stop() {
    if (pg_data.empty()) return;
    script(cluster + "PG_DATA=\"" + pg_data + "\"; pg_stop");
    pg_data.clear();
  }
  // Runs pg_ctl on it with `args`; true when it succeeded, else `why` holds
  // what pg_ctl said and the server's own log (no quote in `args`: the
  // line runs inside the single quotes of script()). Its standard output,
  // which a server started without -l keeps, goes to a file: a pipe would
  // stay open for as long as that server runs.
  bool ctl(const std::string& args) const {
    static const std::string k_done = "brevant-pg-ctl-done";
    const std::string out =
        script(cluster + "PG_DATA=\"" + pg_data + "\"; if pg_as \"$PG_BIN/pg_ctl\" -D \"$PG_DATA/db\" -w -t 60 " + args +
               " >\"$PG_DATA/ctl.out\"; then echo " + k_done + "; else cat \"$PG_DATA/ctl.out\"; " +
               "echo \"--- $PG_DATA/server.log:\"; tail -n 40 \"$PG_DATA/server.log\"; fi");
    const bool done = out.find(k_done) != std::string::npos;
    why = done ? "" : "pg_ctl " + args + ":\n" + out;
    return done;
  }
  // Starts it again after a stop, on its own port (kept claimed meanwhile)
  // and socket folder.
  bool start_again() const {
    return ctl("-l \"$PG_DATA/server.log\" -o \"-p " + std::to_string(port) +
               " -k $PG_DATA -c listen_addresses=127.0.0.1 -c fsync=off\" start");
  }
  std::string main_server, started, pg_data, cluster;
  mutable std::string why;  // the last ctl() that failed
  int port = 0;
};

// The kernel's range for the local ports of clients' connections.
std::pair<int, int> local_port_range() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int lo = 0, hi = 0;
  range >> lo >> hi;
  return {lo, hi};
}

// The port of an ODBC connection string's Port key, 0 without one.
int port_of(const std::string& connect) {
  const size_t at = connect.find("Port=");
  return at == std::string::npos ? 0 : std::atoi(connect.c_str() + at + 5);
}

// A test server's port lies outside the kernel's range for local ports,
// whatever that range: no client's connection can take it while its server
// is down for a restart. A range that leaves none is said, not met at random.
TEST(TestServers, PortsAreDrawnOutsideTheKernelsRangeForLocalPorts) {
  const auto [lo, hi] = local_port_range();
  ASSERT_GT(lo, 0);
  struct Case {
    std::string range;  // given to test_port; empty: the kernel's
    int lo, hi;
  } cases[] = {
      {"", lo, hi},
      {"32768 60999", 32768, 60999},
      {"1024 60999", 1024, 60999},
      {"10000 65535", 10000, 65535},
      {"15000 30000", 15000, 30000},
      {"49152 65535", 49152, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("range " + std::to_string(c.lo) + "-" + std::to_string(c.hi));
    std::istringstream drawn(script("for i in $(seq 400); do test_port " + c.range + " || echo failed; done"));
    int n = 0, below = 0, above = 0;
    for (std::string line; std::getline(drawn, line); ++n) {
      const int port = std::atoi(line.c_str());
      ASSERT_TRUE(port >= 1024 && port <= 65535 && (port < c.lo || port > c.hi)) << line;
      (port < c.lo ? below : above)++;
    }
    EXPECT_EQ(n, 400);
    // Both sides of the range serve where each leaves room from 10000 up.
    if (c.lo > 11000 && c.hi < 64535) {
      EXPECT_TRUE(below > 0 && above > 0) << below << " " << above;
    }
  }
  EXPECT_NE(script("test_port 1024 65535 || echo refused").find("leaves no port for a test server"),
            std::string::npos);
  // The tests' own servers draw theirs alike.
  for (int i = 0; i < 200; ++i) {
    const int port = brevant::testing::test_server_port();
    ASSERT_TRUE(port >= 1024 && (port < lo || port > hi)) << port;
  }
  // The servers the tests run on: the run's own and a private one.
  if (const char* main = std::getenv("BREVANT_TEST_PG")) {
    const int port = port_of(main);
    EXPECT_TRUE(port < lo || port > hi) << main;
  }
  if (const char* bin = std::getenv("PG_BIN"); bin && *bin && std::getenv("BREVANT_TEST_PG")) {
    PrivateServer server(bin);
    ASSERT_NE(server.port, 0) << server.started;
    EXPECT_TRUE(server.port < lo || server.port > hi) << server.port;
  }
}

// A test server's port is claimed from its start to its pg_stop, through a
// stop and a start again: another server never takes it meanwhile. A claim
// whose server's folder is gone (a run that ended without pg_stop) is
// taken over.
TEST(TestServers, APortStaysItsServersUntilItStops) {
  const std::string first = ::testing::TempDir() + "claims_" + brevant::testing::unique_suffix();
  const std::string second = first + "_other";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  std::string port;
  auto claimed_by = [&](const std::string& data) {
    return script("PG_DATA=\"" + data + "\"; pg_claim_port " + port + " && echo claimed").find("claimed") !=
           std::string::npos;
  };
  // A port of its own, as a server draws it (one a server holds is drawn again).
  bool mine = false;
  for (int i = 0; i < 5 && !mine; ++i) {
    port = std::to_string(std::atoi(script("test_port").c_str()));
    mine = claimed_by(first);
  }
  ASSERT_TRUE(mine);
  const std::string claim = "/tmp/brevant-pg-port." + port;
  EXPECT_FALSE(claimed_by(second)) << "a live server's port taken by another";
  EXPECT_EQ(std::filesystem::read_symlink(claim).string(), first);
  // Its folder gone, the claim is taken over; pg_release_port lets it go.
  std::filesystem::remove_all(first);
  EXPECT_TRUE(claimed_by(second));
  script("PG_DATA=\"" + second + "\"; pg_release_port");
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::is_symlink(claim, ec));
  std::filesystem::remove_all(second);
}

// Tests on a private server of their own.
class ServerRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("PG_BIN");
    if (!bin || !*bin || !std::getenv("BREVANT_TEST_PG")) {
      if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << "PG_BIN is not set";
      GTEST_SKIP() << "no PostgreSQL server binaries";
    }
    server_ = std::make_unique<PrivateServer>(bin);
    ASSERT_NE(server_->port, 0) << server_->started;
  }
  void TearDown() override { server_.reset(); }
  // The sample's masters and `count` invoices of `lines` lines numbered
  // after `from`; the test's connection then ends (the daemons make theirs).
  static void queue_invoices(long from, long count, int lines) {
    load_sample_masters(k_now);
    for (long d = 1; d <= count; ++d) queue_sample_invoice(from + d, lines, k_now.add_seconds(-900 + d));
    qv_commit();
    qv_csend();
  }
  std::unique_ptr<PrivateServer> server_;
};

// The PostgreSQL server restarted in the middle of a pass: the daemon says
// so, connects anew and goes on; every document ends confirmed exactly once.
// The server is a private one, so the restart touches no other test.
TEST_F(ServerRestart, DaemonReconnectsAndConfirmsEveryDocumentOnce) {
  setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "60", 1);
  {
    TestDatabase db(Backend::PostgreSQL, Tables::All);
    ASSERT_TRUE(db.available());
    constexpr long k_docs = 150;
    queue_invoices(8000, k_docs, 3);
    // The daemon's connections set the test's schema themselves, also the
    // ones it makes after the restart.
    const std::string connect = db.connect_string() + ";ConnSettings=" + odbc_quoted(db.session_setup());
    pid_t pid = start_daemon(db, nullptr, connect);

    RawConnection watch(db.connect_string(), db.session_setup(), true);
    auto confirmed = [&] {
      return std::atol(watch.query("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8000 AND kvenstatus = 2").c_str());
    };
    for (int i = 0; i < 600 && confirmed() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(confirmed(), k_docs) << "the pass ended before the restart";
    EXPECT_TRUE(server_->ctl("-m fast restart")) << server_->why;

    int status = 0;
    bool ended = false;
    for (int i = 0; i < 1200 && !ended; ++i) {  // two minutes at most
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    db.reconnect();
    EXPECT_EQ(number("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8000 AND kvenstatus = 2"), k_docs);
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuNro > 8000"), k_docs);
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCULI WHERE DocuNro > 8000"), k_docs * 3);
    EXPECT_EQ(number("SELECT COUNT(*) FROM STKMOV WHERE StkMNro > 8000"), k_docs * 3);
    EXPECT_EQ(number("SELECT COUNT(*) FROM (SELECT Nro_asient FROM LINAST GROUP BY Nro_asient HAVING "
                     "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) <> 0) X"),
              0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
  }
}

// The server stopped under a daemon for longer than BREVANT_RECONNECT_SECONDS:
// the daemon stops with exit code 1, unable to give its workstation back. A
// daemon started while the server is still down waits for it, then finds
// that registration held by nobody, takes it over and confirms the rest of
// the queue; every document ends confirmed exactly once.
TEST_F(ServerRestart, ServerLostPastTheBoundThenTakenOverByTheNextStart) {
  setenv("BREVANT_RECONNECT_SECONDS", "1", 1);
  TestDatabase db(Backend::PostgreSQL, Tables::All);
  ASSERT_TRUE(db.available());
  constexpr long k_docs = 60;
  queue_invoices(8500, k_docs, 1);
  const std::string connect = daemon_connect(db);
  RawConnection watch(db.connect_string(), db.session_setup(), true);
  auto confirmed = [&] {
    return std::atol(watch.query("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8500 AND kvenstatus = 2").c_str());
  };

  setenv("BREVANT_WORKSTATION", "CAJA01", 1);
  pid_t first = start_daemon(db, [](long) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }, connect);
  for (int i = 0; i < 600 && confirmed() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_LT(confirmed(), k_docs) << "the pass ended before the server stopped";
  EXPECT_TRUE(server_->ctl("-m fast stop")) << server_->why;
  EXPECT_EQ(exit_code_of(first), k_exit_fatal);

  // The next daemon starts before the server is back.
  setenv("BREVANT_WORKSTATION", "CAJA02", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "60", 1);
  const std::string said_file = ::testing::TempDir() + "daemon_takeover_" + brevant::testing::unique_suffix();
  pid_t next = fork();
  if (next == 0) {
    set_fatal_handler(nullptr);
    setenv("BREVANT_CONNECT", connect.c_str(), 1);
    auto clock = std::make_shared<ManualClock>(k_now);
    auto said = std::make_shared<MarkingOperator>(clock, "Sin conexión al servidor (", said_file + ".failed");
    OperatorScope scope(said, clock);
    setenv("DAEMON", "FUGAZ", 1);
    int outcome = 9;
    if (connect_at_start()) {
      CycleSteps steps;
      steps.confirm = [](const std::string& type, long number, long& error) { pdaem2015(type, number, error); };
      outcome = run_daemon(steps);
    }
    if (std::FILE* f = std::fopen(said_file.c_str(), "w")) {
      for (const std::string& line : said->statuses()) std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
    qv_csend();
    std::_Exit(outcome);
  }
  ASSERT_TRUE(file_appears(said_file + ".failed"));  // its first attempt has failed
  std::remove((said_file + ".failed").c_str());
  EXPECT_TRUE(server_->start_again()) << server_->why;
  EXPECT_EQ(exit_code_of(next), 0);
  const std::string said = taken_text(said_file);
  EXPECT_NE(said.find("Sin conexión al servidor ("), std::string::npos) << said;
  EXPECT_NE(said.find("El demonio registrado en el Puesto CAJA01 ya no corre"), std::string::npos) << said;

  db.reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8500 AND kvenstatus = 2"), k_docs);
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuNro > 8500"), k_docs);
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// A server restart ends the running daemon's session and with it its hold.
// Another daemon takes the registration while the first waits to connect
// again (here the test takes the hold, as that daemon's start would): the
// first, back on the server, finds the hold taken, confirms nothing more
// and stops with the code of "another daemon runs", leaving the
// registration alone; the next daemon confirms the rest, each document once.
TEST_F(ServerRestart, ADaemonWhoseHoldWasTakenMeanwhileStopsAfterTheRestart) {
  setenv("BREVANT_RECONNECT_SECONDS", "120", 1);
  setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
  TestDatabase db(Backend::PostgreSQL, Tables::All);
  ASSERT_TRUE(db.available());
  constexpr long k_docs = 80;
  queue_invoices(8700, k_docs, 1);
  const std::string connect = daemon_connect(db);
  RawConnection watch(db.connect_string(), db.session_setup(), true);
  auto confirmed = [&] {
    return std::atol(watch.query("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8700 AND kvenstatus = 2").c_str());
  };
  // Its attempts come 1, 2, 4 and 8 seconds apart: once the fourth has
  // failed (its line says the 8-second pause) the server is brought back and
  // the hold taken before the fifth.
  const std::string paused = ::testing::TempDir() + "daemon_paused_" + brevant::testing::unique_suffix();
  pid_t first = start_daemon(
      db, [](long) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }, connect,
      {"nuevo intento en 8 s", paused});
  for (int i = 0; i < 600 && confirmed() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_LT(confirmed(), k_docs) << "the pass ended before the server stopped";
  EXPECT_TRUE(server_->ctl("-m fast stop")) << server_->why;
  ASSERT_TRUE(file_appears(paused));
  std::remove(paused.c_str());
  EXPECT_TRUE(server_->start_again()) << server_->why;
  long before = 0;
  {
    RawConnection other(db.connect_string(), db.session_setup(), true);
    other.exec("SELECT pg_advisory_lock(666, hashtext(COALESCE(current_schema(), '')))");
    before = std::atol(other.query("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8700 AND kvenstatus = 2").c_str());
    EXPECT_EQ(exit_code_of(first), k_exit_refused);
    EXPECT_EQ(std::atol(other.query("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8700 AND kvenstatus = 2").c_str()),
              before);  // nothing confirmed without the hold
    // The registration is left for the daemon that holds the hold.
    EXPECT_EQ(std::atol(other.query("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666").c_str()), 1);
  }
  EXPECT_LT(before, k_docs);
  pid_t next = start_daemon(db, nullptr, connect);
  EXPECT_EQ(exit_code_of(next), 0);
  db.reconnect();
  EXPECT_EQ(number("SELECT COUNT(*) FROM KVENTA WHERE kvennro > 8700 AND kvenstatus = 2"), k_docs);
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuNro > 8700"), k_docs);
  EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME D WHERE D.DocuNro > 8700 AND D.DocuTotal <> (SELECT "
                   "COALESCE(SUM(V.DocuMonto), 0) FROM VENCIM V WHERE V.DocuTip = D.DocuTip AND V.DocuNro = D.DocuNro)"),
            0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM (SELECT Nro_asient FROM LINAST GROUP BY Nro_asient HAVING "
                   "ROUND(SUM(CASE WHEN Debe_haber = 'D' THEN Imp_mn ELSE -Imp_mn END), 2) <> 0) X"),
            0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// The operator of a continuous daemon whose 60-second rests are where the
// test acts: at the first one it says so (`resting`) and waits until the
// server is stopped (`stopped`); at the second until a document is queued
// (`queued`); at the third it stops the daemon (6 three times, and No to
// the question that follows).
class RestingOperator : public ScriptedOperator {
 public:
  RestingOperator(std::shared_ptr<ManualClock> clock, std::string files)
      : ScriptedOperator(std::move(clock)), files_(std::move(files)) {}
  int poll_key(double seconds) override {
    if (seconds == 60) {
      ++rests_;
      if (rests_ == 1) {
        make_file(files_ + ".resting");
        file_appears(files_ + ".stopped");
      } else if (rests_ == 2) {
        file_appears(files_ + ".queued");
      } else if (rests_ == 3) {
        answer(Answer::No);
        keys("666");
      }
    }
    return ScriptedOperator::poll_key(seconds);
  }

 private:
  std::string files_;
  int rests_ = 0;
};

// The server stopped for about 10 seconds while a continuous daemon rests,
// inside the night's price window (the price activation is the first step
// to meet the lost connection) and outside it (the next pass's daemon watch
// is): the daemon says which step lost the connection, tries again within
// the bound with one status line per attempt naming that step, connects
// anew once the server is back and goes on; the document queued meanwhile
// is confirmed once, and the daemon runs on until the operator stops it.
TEST_F(ServerRestart, AnOutageWhileTheDaemonRestsIsSurvivedInEveryStep) {
  struct Case {
    const char* name;
    DateTime clock;
    const char* step;  // the step that meets the lost connection
  } cases[] = {
      {"inside the price window", DateTime(Date(2026, 3, 11), 3, 0, 0), "al actualizar los Precios Vigentes"},
      {"outside it", DateTime(Date(2026, 3, 11), 12, 0, 0), "al vigilar los demonios"},
  };
  setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "120", 1);
  long doc = 8700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++doc;
    TestDatabase db(Backend::PostgreSQL, Tables::All);
    ASSERT_TRUE(db.available());
    load_sample_masters(c.clock);
    qv_commit();
    qv_csend();
    const std::string connect = daemon_connect(db);
    const std::string files = ::testing::TempDir() + "outage_" + brevant::testing::unique_suffix();
    pid_t pid = fork();
    if (pid == 0) {
      set_fatal_handler(nullptr);
      setenv("BREVANT_CONNECT", connect.c_str(), 1);
      unsetenv("DAEMON");  // a continuous run
      db.reconnect();
      auto clock = std::make_shared<ManualClock>(c.clock);
      auto op = std::make_shared<RestingOperator>(clock, files);
      OperatorScope scope(op, clock);
      CycleSteps steps;
      steps.confirm = [](const std::string& type, long number, long& error) { pdaem2015(type, number, error); };
      steps.nightly_prices = [] { pdaemon6(); };
      int outcome = run_daemon(steps);
      if (std::FILE* f = std::fopen((files + ".said").c_str(), "w")) {
        for (const std::string& line : op->statuses()) std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
      }
      qv_csend();
      std::_Exit(outcome);
    }
    ASSERT_TRUE(file_appears(files + ".resting"));
    EXPECT_TRUE(server_->ctl("-m fast stop")) << server_->why;
    make_file(files + ".stopped");
    std::this_thread::sleep_for(std::chrono::seconds(10));  // the outage
    EXPECT_TRUE(server_->start_again()) << server_->why;
    db.reconnect();
    queue_sample_invoice(doc, 2, c.clock.add_seconds(30));
    qv_commit();
    make_file(files + ".queued");
    EXPECT_EQ(exit_code_of(pid), 0);

    const std::string said = taken_text(files + ".said");
    for (const char* end : {".resting", ".stopped", ".queued"}) std::remove((files + end).c_str());
    EXPECT_NE(said.find(std::string("Conexión perdida con el servidor ") + c.step), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(" s (") + c.step), std::string::npos) << said;  // an attempt's line
    EXPECT_NE(said.find("Conexión al servidor restablecida"), std::string::npos) << said;
    EXPECT_NE(said.find("El Demonio es Expulsado..."), std::string::npos) << said;
    EXPECT_EQ(status_of(doc), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = 'FC     ' AND DocuNro = " + std::to_string(doc)), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
    qv_csend();
  }
}

}  // namespace
