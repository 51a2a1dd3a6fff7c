// The fixtures of the Qt tests of what is stored: the screens through their
// real widgets over a throwaway database, a scripted operator recording the
// boxes; on each driver, a database that refuses a write while a trigger says
// so, and the due-date profiles typed, refused, left and read back.
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/screens/stored_rows.h"

namespace brevant {
class QtStored : public QtScreenTest {
 protected:
  QtStored() : QtScreenTest(std::make_shared<ScriptedOperator>()) {}
  // Types each text into the cell editor, Tab after each.
  static void cells(QLineEdit* editor, const std::vector<const char*>& texts) {
    for (const char* t : texts) {
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(editor, t);
      QTest::keyClick(editor, Qt::Key_Tab);
      QTest::qWait(10);
    }
  }
  // A case of its own: a new database and an operator that has shown nothing.
  void fresh() {
    TearDown();
    operator_ = std::make_shared<ScriptedOperator>();
    SetUp();
  }
  // The boxes shown after the first `shown`.
  std::vector<std::string> boxes_since(size_t shown) const {
    std::vector<std::string> all = boxes();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(shown, all.size())), all.end());
  }
  bool shown(const std::string& text) const {
    std::vector<std::string> b = boxes();
    return std::find(b.begin(), b.end(), text) != b.end();
  }
};

// The screens on each driver, over a database that refuses a write while a
// trigger says so.
class QtRefusedWrite : public QtStored, public ::testing::WithParamInterface<testing::Backend> {
 protected:
  void SetUp() override {
    QtStored::SetUp();
    if (HasFatalFailure() || GetParam() == testing::Backend::SQLite) return;
    db_.reset();
    db_ = std::make_unique<testing::TestDatabase>(GetParam(), testing::Tables::All);
    if (!db_->available()) GTEST_SKIP();
  }
  bool sqlite() const { return GetParam() == testing::Backend::SQLite; }
  // The database refuses `event` (INSERT or UPDATE) on `table` for the rows
  // `when` names, until allow().
  void refuse(const std::string& event, const std::string& table, const std::string& when) {
    refused_on_ = table;
    if (sqlite()) {
      db_->exec("CREATE TRIGGER REFUSED BEFORE " + event + " ON " + table + " WHEN " + when +
                " BEGIN SELECT RAISE(ABORT, 'rechazado'); END");
      return;
    }
    db_->exec("CREATE FUNCTION refused() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "RAISE EXCEPTION 'rechazado'; END $$");
    db_->exec("CREATE TRIGGER refused BEFORE " + event + " ON " + table + " FOR EACH ROW WHEN (" + when +
              ") EXECUTE FUNCTION refused()");
  }
  void allow() { db_->exec(sqlite() ? "DROP TRIGGER REFUSED" : "DROP TRIGGER refused ON " + refused_on_); }
  // Salir, its question (when it is asked) answered `answer`.
  void salir(QtFormView& view, const char* button, Answer answer) {
    static_cast<ScriptedOperator&>(*operator_).answer(answer);
    click(view, button);
  }
  // Payment mode 2 (modality "C") and profile 7 "SIETE" under it, with
  // its lines 0/30, 30/30 and 60/40.
  void store_profile_seven() {
    for (const char* sql : screens_testing::k_profile_seven_rows) db_->exec(sql);
  }
  // A profile as another workstation reads it: its description, then its
  // lines in days' order, "days/percent" each ("SIETE|0/30,30/30,60/40").
  std::string stored_profile(int code) {
    const std::string where = " FROM PLAZOS WHERE PlazCod = " + std::to_string(code);
    std::string out = stored("SELECT RTRIM(PlazDesc) FROM PERFIL WHERE PlazCod = " + std::to_string(code)) + "|";
    const int count = std::stoi(stored("SELECT COUNT(*)" + where));
    for (int i = 0; i < count; ++i)
      out += (i ? "," : "") + stored("SELECT CAST(PlazDias AS VARCHAR(5)) || '/' || "
                                     "CAST(CAST(PlazPorcen AS INTEGER) AS VARCHAR(5))" +
                                     where + " ORDER BY PlazDias LIMIT 1 OFFSET " + std::to_string(i));
    return out;
  }
  // On the profiles screen, profile 7 changed (its description, line 0 to
  // 20 %, line 30 deleted, 45/20 added, then 90/20) or profile 9 typed new
  // ("nueve plazos", payment mode 2, lines 0/30, 30/30, then 60 days at
  // `last_percent`): the grid, or null when the lines did not take the focus.
  QtGridView* type_profile(QtFormView& view, bool changed, const char* last_percent) {
    field(view, "CT284A122", changed ? "7" : "9");
    if (changed) {
      field(view, "CT284A150", "SIETE NUEVO");
    } else {
      field(view, "CT284A150", "nueve plazos");
      click(view, "CT284A2063");
      field(view, "CT284A2063", "2");
    }
    QtGridView* lines = to_lines(view);
    if (!lines) return nullptr;
    if (changed) {
      cells(click_cell(*lines, 0, 1), {"20"});  // line 0 to 20 %: on to line 30
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
      click(view, "cCT284B5");  // Eliminar: line 30 goes
      cells(click_cell(*lines, 2, 0), {"45", "20", "90", "20"});
    } else {
      cells(lines->editor(), {"0", "30", "30", "30", "60", last_percent});
    }
    return lines;
  }
  // A case of its own on the profiles: payment mode 2 and profile 7
  // stored, `event` refused on the lines `when` names (by default the
  // last line of type_profile(): 90 days changed, 60 new); false when the
  // case cannot run.
  bool profile_refused(bool changed, const char* event = "INSERT", const char* when = nullptr) {
    fresh();
    if (HasFatalFailure() || IsSkipped()) return false;
    store_profile_seven();
    refuse(event, "PLAZOS", when ? when : changed ? "NEW.PlazDias = 90" : "NEW.PlazDias = 60");
    return true;
  }
  // Profile 7 on screen, its description changed and its header written:
  // the grid, or null when the lines did not take the focus.
  static QtGridView* seven_renamed(QtFormView& view) {
    field(view, "CT284A150", "SIETE NUEVO");
    return to_lines(view);
  }
  // The profiles screen opened on profile 7, on a window of its own; `view`
  // null when it was not shown.
  struct SevenShown {
    CT284 screen{7};
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
  };
  // Confirmar on the header: the grid, or null when the lines did not take
  // the focus.
  static QtGridView* to_lines(QtFormView& view) {
    click(view, "cCT284B3");  // the header written: on to the lines
    auto* lines = view.findChild<QtGridView*>("CT284S39");
    return lines && QApplication::focusWidget() == lines->editor() ? lines : nullptr;
  }
  // The ways out of the profiles screen: Salir, Esc, the window's close
  // box, or a click out of the grid into "Obs"; the question, when one is
  // asked, answered `answer`.
  enum class Leave { salir, esc, close_box, obs };
  void leave(QtMainWindow& window, QtFormView& view, Leave how, Answer answer) {
    static_cast<ScriptedOperator&>(*operator_).answer(answer);
    switch (how) {
      case Leave::salir: click(view, "cCT284B4"); break;
      case Leave::esc: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
      case Leave::close_box: {
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
        break;
      }
      case Leave::obs: click(view, "CT284A2076"); break;
    }
    QTest::qWait(10);
  }
  std::string refused_on_;
};

// The lines the profile's grid shows, "days/percent" each in the grid's
// order, the blank insert row left out.
inline std::string grid_lines(QtGridView& grid) {
  std::string out;
  for (int row = 0; row < grid.model()->rowCount(); ++row) {
    auto number = [&](int column) { return grid.model()->index(row, column).data().toString().trimmed().toDouble(); };
    if (number(1) == 0) continue;
    out += (out.empty() ? "" : ",") + std::to_string(static_cast<int>(number(0))) + "/" +
           std::to_string(static_cast<int>(number(1)));
  }
  return out;
}

}  // namespace brevant
