// Screens on the embedded default (SQLite, no row locks) hold no lock while
// the user looks at a record or works in a grid after writing its header:
// the daemon confirms its queue meanwhile, a screen on another table writes
// meanwhile, and a write of a row that another connection changed meanwhile
// is refused, at the write or at the commit of header and rows.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "currency/screen/tpmoned.h"
#include "daemon/sample/sample_data.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/trn/linesscreen.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

class EmbeddedLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    // A lock that is not let go is given up on quickly, so a fault shows
    // as a refusal and not as a long wait.
    setenv("BREVANT_LOCK_WAIT_SECONDS", "2", 1);
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(Backend::SQLite, Tables::All);
    ASSERT_TRUE(db_->available());
  }
  void TearDown() override {
    db_.reset();
    QVApplication::get().reset();
    unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  }
  // The real daemon, once over the queue, on this database.
  int run_daemon_once() {
    std::string cmd = "yes . 2>/dev/null | env 'BREVANT_CONNECT=" + db_->connect_string() +
                      "' BREVANT_WORKSTATION=DEMONIO DAEMON=FUGAZ '" BREVANT_UDEMONIO "' --console >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }
  std::string stored(const std::string& sql) {
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    return other.query(sql);
  }
  // The sample's third currency gets the dollar's rates, so its FC 104 is
  // confirmed with the rest (without one it waits queued for its rate).
  void give_sample_rates() {
    db_->exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
              "SELECT 3, Fecha_coti, Imp_cotiz, 0, 0 FROM COTIZA WHERE Cod_moneda = 2");
  }
  // The currency screen on currency 2, read for update, its name edited
  // and not yet written.
  void hold_currency(FormDriver& d, CT395& screen) {
    d.open();
    d.run("type 2; tab; type DOLARES USA");
    ASSERT_EQ(screen.qv_mode, "UPD");
    ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(EmbeddedLocks, DaemonConfirmsTheQueueWhileAScreenHoldsACurrency) {
  load_sample_data(clock().now());
  give_sample_rates();
  CT395 screen(0);
  FormDriver d(screen);
  hold_currency(d, screen);

  ASSERT_EQ(run_daemon_once(), 0);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0"), "0");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM DOCUME"), "4");

  d.run("click cCT395B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored("SELECT Nom_moneda FROM MONEDA WHERE Cod_moneda = 2"), "DOLARES USA");
  d.esc();
}

// The lines screen on a new header 7 written, with its first row written
// too, the focus in the grid.
void into_new_header(FormDriver& d, QVTransaction& screen) {
  d.open();
  d.run("type 7; tab; type siete; tab");
  ASSERT_EQ(d.focused(), "cCT998S9") << (d.boxes().empty() ? "" : d.boxes().front());
  d.run("type 1; tab; type a; tab; type 2; tab");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  ASSERT_EQ(screen.qv_after_trn, 1);
}

TEST_F(EmbeddedLocks, DaemonConfirmsTheQueueWhileAScreenWorksInAGridAfterItsHeader) {
  load_sample_data(clock().now());
  give_sample_rates();
  create_lines_tables(*db_);
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_new_header(d, screen);

  ASSERT_EQ(run_daemon_once(), 0);
  // No document left queued (deferred) for the screen's lock.
  EXPECT_EQ(stored("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0"), "0");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM DOCUME"), "4");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM QVT_HDR WHERE Code = 7"), "0");

  d.run("type 2; tab; type b; tab; type 1; tab; esc");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored("SELECT Name FROM QVT_HDR WHERE Code = 7"), "SIETE");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM QVT_LIN WHERE Code = 7"), "2");
  EXPECT_EQ(stored("SELECT SUM(Qty) FROM QVT_LIN WHERE Code = 7"), "3");
  d.esc();
}

// Another station's write meanwhile that the screen's commit meets: the
// header and its rows are rolled back together and the user is told.
TEST_F(EmbeddedLocks, ACommitOvertakenByAnotherStationKeepsNeitherHeaderNorRows) {
  load_sample_masters(clock().now());
  create_lines_tables(*db_);
  struct Case {
    const char* meanwhile;
    int header;  // 1: an edit of the header with lines, 7: a new one
    const char* box;
    const char* name;
    const char* lines;
  } cases[] = {
      {"INSERT INTO QVT_HDR VALUES (7, 'AJENO')", 7, "Ya existe el registro", "AJENO", "0"},
      {"UPDATE QVT_HDR SET Name = 'AJENO' WHERE Code = 1", 1, "Registro reservado por otro", "AJENO", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    QVTransaction screen(lines_screen());
    FormDriver d(screen);
    if (c.header == 7) {
      into_new_header(d, screen);
    } else {
      d.open();
      d.run("type 1; tab; type uno bis; tab");
      ASSERT_EQ(d.focused(), "cCT998S9") << (d.boxes().empty() ? "" : d.boxes().front());
      screen.KeyPress(qvkey::k_down);
      screen.KeyPress(qvkey::k_down);
      d.run("type 30; tab; type treinta; tab; type 3; tab");
      ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
    }
    {
      RawConnection other(db_->connect_string(), db_->session_setup(), true);
      ASSERT_TRUE(other.exec(c.meanwhile)) << other.last_error();
    }
    d.esc();
    ASSERT_FALSE(d.boxes().empty());
    EXPECT_EQ(d.boxes().back(), c.box);
    EXPECT_EQ(stored("SELECT Name FROM QVT_HDR WHERE Code = " + std::to_string(c.header)), c.name);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM QVT_LIN WHERE Code = " + std::to_string(c.header)), c.lines);
    d.esc();
  }
}

TEST_F(EmbeddedLocks, ScreensOnDifferentTablesNeverRefuseEachOther) {
  load_sample_masters(clock().now());
  create_lines_tables(*db_);
  CT395 screen(0);
  FormDriver d(screen);
  hold_currency(d, screen);

  // Another workstation's screen, in a process of its own, reads a header
  // for update and writes it while the currency stays open here.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    db_->reconnect();
    QVApplication::get().reset();
    QVTransaction other(lines_screen());
    FormDriver od(other);
    od.open();
    od.run("type 2; tab; type dos; click cCT998B3; esc");
    _exit(od.boxes().empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(stored("SELECT Name FROM QVT_HDR WHERE Code = 2"), "DOS");

  d.run("click cCT395B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored("SELECT Nom_moneda FROM MONEDA WHERE Cod_moneda = 2"), "DOLARES USA");
  d.esc();
}

TEST_F(EmbeddedLocks, AnEditOfARowChangedMeanwhileIsRefused) {
  load_sample_masters(clock().now());
  CT395 screen(0);
  FormDriver d(screen);
  hold_currency(d, screen);
  {
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    ASSERT_TRUE(other.exec("UPDATE MONEDA SET Simbolo_mo = 'US$' WHERE Cod_moneda = 2")) << other.last_error();
  }
  d.run("click cCT395B3");
  ASSERT_FALSE(d.boxes().empty());
  EXPECT_EQ(d.boxes().front(), "Registro reservado por otro");
  EXPECT_EQ(stored("SELECT Nom_moneda FROM MONEDA WHERE Cod_moneda = 2"), "DOLARES");
  EXPECT_EQ(stored("SELECT Simbolo_mo FROM MONEDA WHERE Cod_moneda = 2"), "US$");
  // The refusal let the database go: another connection writes at once.
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  EXPECT_TRUE(other.exec("UPDATE MONEDA SET Simbolo_mo = 'USD' WHERE Cod_moneda = 2")) << other.last_error();
  d.answer(Answer::Yes);
  d.esc();
}

}  // namespace
}  // namespace brevant
