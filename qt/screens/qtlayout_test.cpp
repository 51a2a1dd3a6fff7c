// Every registered module opened offscreen at its own size: no two of its
// controls overlap, every control and caption lies inside its window (and a
// control on a frame, the button frame or the banner, wholly inside it or
// wholly beside it), no caption is cut, and every grid shows columns; each
// control's widget shows its model state (enabled, visible, read-only) as
// it opens and whenever that state changes. The lists whose "Agregar"
// opens nothing draw it disabled, and a click on it does nothing.
#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "testing/qt/qt_test_environment.h"

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttab.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/common/scripted_operator.h"
#include "screens/modules.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

std::string describe(const QWidget* w) {
  QRect g = w->geometry();
  return w->objectName().toStdString() + " (" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
         std::to_string(g.width()) + "x" + std::to_string(g.height()) + ")";
}

// A frame or a picture others stand on: a control is wholly on it or
// wholly beside it.
bool is_backdrop(const QWidget* w) {
  if (qobject_cast<const QTabWidget*>(w)) return false;
  if (auto* f = qobject_cast<const QFrame*>(w))
    return f->frameShape() == QFrame::Box || (qobject_cast<const QLabel*>(w) && static_cast<const QLabel*>(w)->text().isEmpty());
  return false;
}

// The faults of the controls placed in `area` (the form's view or a tab page).
void check_area(const QWidget* area, std::vector<std::string>& faults) {
  std::vector<const QWidget*> placed;
  for (QObject* o : area->children()) {
    // A caption given no room at all is not shown.
    if (auto* l = qobject_cast<const QLabel*>(o); l && !l->text().isEmpty() && l->width() <= 0)
      faults.push_back(describe(l) + " caption without room: \"" + l->text().toStdString() + "\"");
    auto* w = qobject_cast<const QWidget*>(o);
    if (!w || !w->isVisibleTo(area) || w->objectName().isEmpty() || w->isWindow()) continue;
    if (w->objectName().endsWith("_editor")) continue;  // a grid's cell editor
    placed.push_back(w);
  }
  const QRect inside = area->rect();
  for (const QWidget* w : placed) {
    if (!inside.contains(w->geometry())) faults.push_back(describe(w) + " outside its window");
    if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty()) {
      // A caption on one line needs its width; one that wraps, its lines' height.
      bool cut = l->wordWrap() ? l->heightForWidth(l->width()) > l->height()
                               : l->fontMetrics().horizontalAdvance(l->text()) > l->width();
      if (cut) faults.push_back(describe(w) + " caption cut: \"" + l->text().toStdString() + "\"");
    }
    if (auto* t = qobject_cast<const QTableView*>(w); t && t->model() && t->model()->columnCount() == 0)
      faults.push_back(describe(w) + " a grid without columns");
    if (auto* tabs = qobject_cast<const QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) check_area(tabs->widget(i), faults);
  }
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const QWidget* a = placed[i];
      const QWidget* b = placed[j];
      QRect ra = a->geometry(), rb = b->geometry();
      if (!ra.intersects(rb)) continue;
      bool backdrop_a = is_backdrop(a), backdrop_b = is_backdrop(b);
      if ((backdrop_a && ra.contains(rb)) || (backdrop_b && rb.contains(ra))) continue;
      if (backdrop_a && backdrop_b) continue;
      faults.push_back(describe(a) + " overlaps " + describe(b));
    }
}

// Opens the registered module `m` offscreen on a database of its own, as
// the program does, and hands each window it opens to `check` while that
// window is open.
void open_module(const QVModule& m,
                 const std::function<void(QtMainWindow&, QtFormView&, QVForm&)>& check) {
  SCOPED_TRACE(m.name);
  QVApplication::get().reset();
  qvtb_release();
  auto ops = std::make_shared<ScriptedOperator>();
  OperatorScope scope(ops);
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  bool opened = false;
  {
    QtMainWindow window;
    set_modal_runner([&](QVForm& form) {
      QtFormView* view = window.show_form(form);
      QPointer<QtFormView> guard(view);
      if (auto* screen = dynamic_cast<QVTransaction*>(&form))
        attach_transaction(*view, *screen);
      else
        attach_grids(*view);
      QTest::qWait(20);
      opened = true;
      // A screen that closes as it opens (held on a key it can't take)
      // leaves nothing to check.
      if (form.released || !guard) return;
      check(window, *view, form);
      if (!form.released) form.ReleaseAll();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    m.run(QVValue(Decimal(0)));
    set_modal_runner(nullptr);
  }
  EXPECT_TRUE(opened);
}

TEST(Layout, EveryModuleFitsItsWindow) {
  register_suite_modules();
  ASSERT_FALSE(qv_modules().empty());
  for (const QVModule& m : qv_modules()) {
    std::vector<std::string> faults;
    open_module(m, [&](QtMainWindow& window, QtFormView& view, QVForm&) {
      check_area(&view, faults);
      // Each module as it opened, apart from the documentation's pictures.
      QString dir = QString(BREVANT_SCREENS_DIR) + "/modules";
      QDir().mkpath(dir);
      window.grab().save(dir + "/" + QString::fromStdString(m.name) + ".png");
    });
    for (const std::string& f : faults) ADD_FAILURE() << m.name << ": " << f;
  }
  QVApplication::get().reset();
}

// The widget that shows a control: a field's or a button's, a grid's
// table, a tab frame's pages; null for a control shown by none (a timer).
QWidget* widget_of(QtFormView& view, const QVControl& c) {
  if (QWidget* w = view.widget(c)) return w;
  for (auto* grid : view.findChildren<QtGridView*>())
    if (&grid->grid() == &c) return grid;
  for (auto* tabs : view.findChildren<QtTabView*>())
    if (&tabs->frame() == &c) return tabs;
  return nullptr;
}

bool widget_read_only(const QWidget* w) {
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->isReadOnly();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return edit->isReadOnly();
  return false;
}

// The faults of a control's widget against the control's state: disabled,
// hidden or read-only in the model, the widget is too (its own state, apart
// from its parent's).
void check_state(const QVControl& c, const QWidget* w, std::vector<std::string>& faults) {
  const QWidget* parent = w->parentWidget();
  if (!c.Enabled && w->isEnabledTo(parent)) faults.push_back(c.Name + " disabled, its widget enabled");
  if (c.Enabled && !w->isEnabledTo(parent)) faults.push_back(c.Name + " enabled, its widget disabled");
  if (!c.Visible && w->isVisibleTo(parent)) faults.push_back(c.Name + " hidden, its widget shown");
  if (c.has_readonly && c.ReadOnly != widget_read_only(w))
    faults.push_back(c.Name + (c.ReadOnly ? " read-only, its widget editable" : " editable, its widget read-only"));
}

TEST(ControlStates, EveryWidgetShowsItsControlsStateAsItOpensAndAsItChanges) {
  register_suite_modules();
  ASSERT_FALSE(qv_modules().empty());
  for (const QVModule& m : qv_modules()) {
    std::vector<std::string> faults;
    open_module(m, [&](QtMainWindow&, QtFormView& view, QVForm& form) {
      for (QVControl* c : form.all_controls()) {
        QWidget* w = widget_of(view, *c);
        if (!w) continue;
        check_state(*c, w, faults);
        // Each state turned and turned back reaches the widget both times.
        c->Enabled = !c->Enabled;
        check_state(*c, w, faults);
        c->Enabled = !c->Enabled;
        if (c->has_readonly) {
          c->ReadOnly = !c->ReadOnly;
          check_state(*c, w, faults);
          c->ReadOnly = !c->ReadOnly;
        }
        check_state(*c, w, faults);
      }
    });
    for (const std::string& f : faults) ADD_FAILURE() << m.name << ": " << f;
  }
  QVApplication::get().reset();
}

// The lists with nothing behind "Agregar" draw it disabled as they open; a
// real click on it opens no form and leaves the list open.
TEST(ControlStates, AgregarWithNothingBehindItIsDrawnDisabled) {
  register_suite_modules();
  for (const char* name : {"wselcpre", "wselctipo"}) {
    const QVModule* m = qv_find_module(name);
    ASSERT_NE(m, nullptr) << name;
    bool checked = false;
    open_module(*m, [&](QtMainWindow& window, QtFormView& view, QVForm& form) {
      auto* panel = dynamic_cast<QVWorkPanel*>(&form);
      ASSERT_NE(panel, nullptr);
      QWidget* add = view.widget(*panel->add);
      ASSERT_NE(add, nullptr);
      EXPECT_FALSE(panel->add->Enabled);
      EXPECT_FALSE(add->isEnabled());
      EXPECT_TRUE(add->isVisible());
      QWidget* focused = QApplication::focusWidget();
      QTest::mouseClick(add, Qt::LeftButton);
      QTest::qWait(20);
      EXPECT_FALSE(form.released);
      EXPECT_EQ(QApplication::focusWidget(), focused);
      EXPECT_EQ(QVApplication::get().active, &form);
      save_screenshot(window, QString::fromUtf8(name) + ".png");
      checked = true;
    });
    EXPECT_TRUE(checked) << name;
  }
  QVApplication::get().reset();
}

}  // namespace
}  // namespace brevant
