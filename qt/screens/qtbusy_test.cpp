// A database another program holds whole (SQLite's write lock) at a
// screen's commit, through the real widgets under the offscreen platform:
// while the commit waits the status bar says so and the window goes on
// painting, taking no click, key or close meanwhile; Esc gives the wait up.
// Past the wait "Registro reservado por otro" is said once and the window
// stays with every line as typed; the lock let go, the next way out asks
// and the next Confirmar stores what was typed.
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/binding/qtmainwindow.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvlevelprotocol.h"
#include "screens/models/tmodelo.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_stored_fixture.h"

namespace brevant {
namespace {

// The scripted operator whose status lines also reach the status bar.
class StatusBarOperator : public ScriptedOperator {
 public:
  void status(const std::string& text) override {
    ScriptedOperator::status(text);
    qvtb_status(text);
  }
};

class QtBusy : public QtRefusedWrite {
 protected:
  void busy_fresh() {
    TearDown();
    operator_ = std::make_shared<StatusBarOperator>();
    SetUp();
  }
  ScriptedOperator& scripted() { return static_cast<ScriptedOperator&>(*operator_); }
  // Another program's write lock on the whole database, until let go.
  void hold() {
    holder_ = std::make_unique<testing::RawConnection>(db_->connect_string(), db_->session_setup(), true);
    ASSERT_TRUE(holder_->exec("BEGIN IMMEDIATE")) << holder_->last_error();
  }
  void let_go() {
    ASSERT_TRUE(holder_->exec("ROLLBACK")) << holder_->last_error();
    holder_.reset();
  }
  // While the commit waits (`after_ms` into it): what the status bar says,
  // then a click on `salir`, the close box and, when `esc`, Esc, none of
  // which may end the wait but Esc.
  struct During {
    bool ran = false;
    std::string said;
  };
  static void meanwhile(During& during, QtMainWindow& window, QtFormView& view, const char* salir, bool esc,
                        int after_ms) {
    QTimer::singleShot(after_ms, &window, [&during, &window, &view, salir, esc] {
      during.ran = true;
      during.said = window.message_panel()->text().toStdString();
      QTest::mouseClick(view.widget(salir), Qt::LeftButton);
      QCloseEvent close;
      QApplication::sendEvent(&window, &close);
      if (esc) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
    });
  }
  std::unique_ptr<testing::RawConnection> holder_;
};

// Profile 7's lines 0 and 60 typed to 20 and 50 %, each written; another
// program holds the database as the clerk leaves by Salir, Esc, the close
// box or a click on "Obs" (a wait of 2 s), or by Salir at the default wait
// of 300 s, given up with Esc. The status bar says the wait; a click on
// Salir and the close box meanwhile do nothing; then "Registro reservado
// por otro" once, the window open with the lines as typed, nothing stored,
// the status bar as before. Let go: Salir asks, No stays; Confirmar then
// stores the lines and Salir closes.
TEST_P(QtBusy, TheProfilesCommitWaitsSayingSoAndIsRefusedPastTheWait) {
  if (!sqlite()) GTEST_SKIP() << "only SQLite's database is held whole";
  struct Case {
    const char* what;
    Leave how;
    const char* wait;  // BREVANT_LOCK_WAIT_SECONDS, null for the default
  };
  const std::vector<Case> cases = {
      {"Salir", Leave::salir, "2"},         {"Esc", Leave::esc, "2"}, {"the close box", Leave::close_box, "2"},
      {"a click on Obs", Leave::obs, "2"}, {"Salir, Esc given up", Leave::salir, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    busy_fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    store_profile_seven();
    if (c.wait)
      setenv("BREVANT_LOCK_WAIT_SECONDS", c.wait, 1);
    else
      unsetenv("BREVANT_LOCK_WAIT_SECONDS");
    {
      SevenShown seven;
      auto& [screen, window, view] = seven;
      ASSERT_NE(view, nullptr);
      QtGridView* lines = to_lines(*view);
      ASSERT_NE(lines, nullptr) << first_box();
      cells(click_cell(*lines, 0, 1), {"20"});
      cells(click_cell(*lines, 2, 1), {"50"});
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      qvtb_status("escrito");
      hold();
      During during;
      meanwhile(during, window, *view, "cCT284B4", !c.wait, 600);
      QElapsedTimer took;
      took.start();
      leave(window, *view, c.how, Answer::Yes);
      EXPECT_TRUE(during.ran);
      EXPECT_EQ(during.said.rfind(std::string(k_trn_locked_text) + ", esperando: ", 0), 0u) << during.said;
      EXPECT_NE(during.said.find(c.wait ? " de 2 segundos" : " de 300 segundos"), std::string::npos) << during.said;
      if (!c.wait) {
        EXPECT_LT(took.elapsed(), 10000);
      }
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_locked_text});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
      EXPECT_EQ(window.message_panel()->text().toStdString(), "escrito");
      EXPECT_EQ(stored_profile(7), "SIETE|0/30,30/30,60/40");
      let_go();
      leave(window, *view, Leave::salir, Answer::No);
      EXPECT_EQ(boxes_since(1), std::vector<std::string>{k_trn_discard_text});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
      click(*view, "cCT284B3");
      EXPECT_EQ(boxes_since(2), std::vector<std::string>{});
      leave(window, *view, Leave::salir, Answer::Yes);
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), "SIETE|0/20,30/30,60/50");
  }
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
}

// The models screen (tmodelo): variant 2016 added to model FIESTA and
// written, the database held as the clerk leaves by Salir or the close box
// (a wait of 1 s): "Registro reservado por otro" once, the window open with
// 2016 on screen; let go, Confirmar stores it and Salir closes.
TEST_P(QtBusy, TheModelsCommitIsRefusedPastTheWait) {
  if (!sqlite()) GTEST_SKIP() << "only SQLite's database is held whole";
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  for (Leave how : {Leave::salir, Leave::close_box}) {
    SCOPED_TRACE(how == Leave::salir ? "Salir" : "the close box");
    busy_fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : {"INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('FORD', 'FORD MOTOR')",
                            "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('FIESTA', 'FIESTA 1.6', 'FORD')",
                            "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2015)"})
      db_->exec(sql);
    {
      CT330 screen(" ");
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT330A532", "FIESTA");
      ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
      click(*view, "cCT330B3");
      auto* years = view->findChild<QtGridView*>("CT330S32");
      ASSERT_NE(years, nullptr);
      cells(click_cell(*years, 1, 0), {"2016"});
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      hold();
      auto out = [&](Answer answer) {
        scripted().answer(answer);
        if (how == Leave::salir) {
          click(*view, "cCT330B4");
        } else {
          QCloseEvent close;
          QApplication::sendEvent(&window, &close);
        }
        QTest::qWait(10);
      };
      out(Answer::Yes);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_locked_text});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(years->model()->index(1, 0).data().toString().trimmed().toStdString(), "2016");
      EXPECT_EQ(stored("SELECT COUNT(*) FROM ANIOS"), "1");
      let_go();
      click(*view, "cCT330B3");
      out(Answer::Yes);
      EXPECT_EQ(boxes_since(1), std::vector<std::string>{});
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT CAST(COUNT(*) AS VARCHAR(5)) || '/' || CAST(MAX(ModeAnio) AS VARCHAR(5)) FROM ANIOS"),
              "2/2016");
  }
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
}

INSTANTIATE_TEST_SUITE_P(Backends, QtBusy, ::testing::Values(testing::Backend::SQLite),
                         [](const auto& info) { return std::string(testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
