// The tab frame in the Qt binding under the offscreen platform: a form with
// a field before a frame of two pages and a field after it, driven with real
// keys and clicks. The frame model turns the pages; the QTabWidget must show
// the page the model holds active, with its caption bold, and the keyboard
// focus must be on the widget of the model's focused control. A screenshot
// of the form goes to the documentation.
#include <QApplication>
#include <string>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/qt/qt_test_environment.h"

#include "qt/binding/qtform.h"
#include "qt/screens/qttab.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvtab.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// Boxes are written down and answered with their default.
class BoxLog : public Operator {
 public:
  void status(const std::string&) override {}
  Answer message_box(const std::string& text, const std::string&, Icon, Buttons, Answer answer) override {
    boxes.push_back(text);
    return answer;
  }
  int poll_key(double) override { return -1; }
  std::vector<std::string> boxes;
};

class FrameForm : public QVForm {
 public:
  CQVTab* frame = nullptr;
  CQVTextBox* code = nullptr;
  CQVTextBox* name = nullptr;
  CQVTextBox* surname = nullptr;
  CQVTextBox* street = nullptr;
  CQVTextBox* city = nullptr;
  CQVTextBox* note = nullptr;

  FrameForm() : QVForm("CTMARCO", "Clientes") {
    Width = 470;
    Height = 250;
    DeclareLevel(1, 0);
    qv_curr_level = 1;
    qv_top_level = 1;
    label(*this, "lblCodigo", "Código", 12, 14);
    code = &field(*this, "A200Codigo", 110, 12, 80);
    frame = &Add<CQVTab>("pgfDatos");
    frame->Left = 10;
    frame->Top = 46;
    frame->Width = 450;
    frame->Height = 140;
    CQVTabPage& general = frame->QvAddPage(1, "pagGeneral");
    general.Caption = "General";
    label(general, "lblNombre", "Nombre", 12, 16);
    name = &field(general, "A201Nombre", 110, 14, 220);
    label(general, "lblApellido", "Apellido", 12, 50);
    surname = &field(general, "A202Apellido", 110, 48, 220);
    surname->rules.valid = [this] {
      if (!qv_trim(surname->text()).empty()) return true;
      qv_errmw("Campo Apellido fuera de rango");
      return false;
    };
    CQVTabPage& address = frame->QvAddPage(2, "pagDireccion");
    address.Caption = "Dirección";
    label(address, "lblCalle", "Calle", 12, 16);
    street = &field(address, "A203Calle", 110, 14, 260);
    label(address, "lblCiudad", "Ciudad", 12, 50);
    city = &field(address, "A204Ciudad", 110, 48, 160);
    label(*this, "lblNota", "Nota", 12, 202);
    note = &field(*this, "A205Nota", 110, 200, 300);
    Init();
  }

 private:
  template <class Owner>
  static CQVTextBox& field(Owner& owner, const std::string& n, int left, int top, int width) {
    CQVTextBox& f = owner.template Add<CQVTextBox>(n, std::string());
    f.qv_level = 1;
    f.Left = left;
    f.Top = top;
    f.Width = width;
    f.Height = 23;
    return f;
  }
  template <class Owner>
  static void label(Owner& owner, const std::string& n, const std::string& caption, int left, int top) {
    CQVLabel& l = owner.template Add<CQVLabel>(n, caption);
    l.Left = left;
    l.Top = top;
    l.Width = 90;
    l.Height = 20;
  }
};

// A narrow frame with more pages than its width holds on one row of tabs.
class ManyPagesForm : public QVForm {
 public:
  CQVTab* frame = nullptr;
  static constexpr const char* k_captions[] = {"Definición",    "Dirección", "Tratamiento", "Listas de precios",
                                               "Observaciones", "Contactos", "Cuentas"};
  ManyPagesForm() : QVForm("CTFICHA", "Ficha") {
    Width = 400;
    Height = 220;
    DeclareLevel(1, 0);
    qv_curr_level = 1;
    qv_top_level = 1;
    frame = &Add<CQVTab>("pgfFicha");
    frame->Left = 10;
    frame->Top = 10;
    frame->Width = 380;
    frame->Height = 200;
    int n = 0;
    for (const char* caption : k_captions) {
      ++n;
      CQVTabPage& page = frame->QvAddPage(n, "pag" + std::to_string(n));
      page.Caption = caption;
      CQVTextBox& f = page.Add<CQVTextBox>("A30" + std::to_string(n) + "Dato", std::string(caption));
      f.qv_level = 1;
      f.Left = 12;
      f.Top = 12;
      f.Width = 200;
      f.Height = 23;
    }
    Init();
  }
};

class QtTabFrame : public ::testing::Test {
 public:
  void SetUp() override {
    log_ = std::make_shared<BoxLog>();
    previous_ = set_operator(log_);
    open();
  }
  void TearDown() override {
    close();
    set_operator(previous_);
  }

  // A fresh form shown in a fresh window, its frame bound, the focus on
  // the first field.
  void open() {
    close();
    log_->boxes.clear();
    form_ = std::make_unique<FrameForm>();
    window_ = std::make_unique<QtMainWindow>();
    window_->resize(490, 320);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    view_ = window_->show_form(*form_);
    std::vector<QtTabView*> made = attach_tabs(*view_);
    ASSERT_EQ(made.size(), 1u);
    tabs_ = made.front();
    EXPECT_TRUE(attach_tabs(*view_).empty());  // a frame is bound once
    form_->SetFocus();
    QApplication::processEvents();
  }
  void close() {
    window_.reset();  // the views go before the form they show
    form_.reset();
    QVApplication::get().reset();
    qvtb_release();
  }

  QWidget* focus_target() {
    QVControl* c = form_->focused();
    QWidget* w = c ? view_->widget(*c) : nullptr;
    return w ? w : view_;
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focus_target(), k, mods); }
  void type(const char* text) {
    QWidget* w = focus_target();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    // QTest types ASCII only; other letters come as their text.
    for (QChar ch : QString::fromUtf8(text)) {
      if (ch.unicode() < 128)
        QTest::keyClick(w, static_cast<char>(ch.unicode()));
      else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
  void click(const std::string& control) {
    QWidget* w = view_->widget(control);
    ASSERT_NE(w, nullptr) << control;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  void click_tab(int page) {
    QtPageTabBar* bar = tabs_->page_tabs();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tab_rect(page - 1).center());
  }
  // The model's focus, the frame's active page, the page shown, the bold
  // caption and the keyboard focus all agree.
  void expect_at(const std::string& control, int page) {
    ASSERT_NE(form_->focused(), nullptr);
    EXPECT_EQ(form_->focused()->Name, control);
    EXPECT_EQ(form_->frame->ActivePage, page) << control;
    EXPECT_EQ(tabs_->shown_page(), page) << control;
    for (int p = 1; p <= 2; ++p) {
      EXPECT_EQ(form_->frame->QvPages(p).bold, p == page) << "page " << p << " at " << control;
      EXPECT_EQ(tabs_->page_tabs()->bold(p - 1), p == page) << "tab " << p << " at " << control;
    }
    EXPECT_EQ(QApplication::focusWidget(), view_->widget(control)) << control;
  }
  // From the code field: the code, the name and the surname typed; the
  // focus stays on the surname.
  void fill_page_1() {
    type("7");
    key(Qt::Key_Tab);
    type("Ana");
    key(Qt::Key_Tab);
    type("Pérez");
  }
  QLineEdit* edit(const std::string& control) { return qobject_cast<QLineEdit*>(view_->widget(control)); }

  std::unique_ptr<FrameForm> form_;
  std::unique_ptr<QtMainWindow> window_;
  QtFormView* view_ = nullptr;
  QtTabView* tabs_ = nullptr;
  std::shared_ptr<BoxLog> log_;
  std::shared_ptr<Operator> previous_;
};

TEST_F(QtTabFrame, PagesAreBuiltWithTheirControlsInPlace) {
  expect_at("A200Codigo", 1);
  EXPECT_EQ(tabs_->geometry(), QRect(10, 46, 450, 140));
  EXPECT_EQ(tabs_->count(), 2);
  EXPECT_EQ(tabs_->tabText(0), "General");
  EXPECT_EQ(tabs_->tabText(1), "Dirección");
  EXPECT_FALSE(tabs_->usesScrollButtons());
  EXPECT_FALSE(tabs_->page_tabs()->expanding());
  // Each control on its page, where the model puts it on that page.
  struct Case {
    const char* control;
    int page;
    QRect place;
  };
  const Case cases[] = {{"A201Nombre", 1, {110, 14, 220, 23}},
                        {"A202Apellido", 1, {110, 48, 220, 23}},
                        {"lblApellido", 1, {12, 50, 90, 20}},
                        {"A203Calle", 2, {110, 14, 260, 23}},
                        {"A204Ciudad", 2, {110, 48, 160, 23}}};
  for (const Case& c : cases) {
    QWidget* w = view_->widget(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    EXPECT_EQ(w->parentWidget(), tabs_->page_widget(c.page)) << c.control;
    EXPECT_EQ(w->geometry(), c.place) << c.control;
  }
  EXPECT_TRUE(view_->widget("A201Nombre")->isVisible());
  EXPECT_FALSE(view_->widget("A203Calle")->isVisible());  // page 2 is not shown
}

TEST_F(QtTabFrame, KeysWalkThroughThePagesAndTypingReachesTheModel) {
  struct Step {
    const char* what;  // a key, or "type <text>"
    const char* focus;
    int page;
  };
  const Step steps[] = {
      {"type 7", "A200Codigo", 1},     {"tab", "A201Nombre", 1},    {"type Ana", "A201Nombre", 1},
      {"enter", "A202Apellido", 1},    {"type Pérez", "A202Apellido", 1},
      {"tab", "A203Calle", 2},         // past the last field of page 1
      {"type Rondeau 1234", "A203Calle", 2},
      {"tab", "A204Ciudad", 2},        {"tab", "A205Nota", 2},  // out of the frame
      {"backtab", "A204Ciudad", 2},    {"backtab", "A203Calle", 2},
      {"backtab", "A202Apellido", 1},  // back over the start of page 2
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::string what = s.what;
    if (what.rfind("type ", 0) == 0)
      type(what.substr(5).c_str());
    else if (what == "tab")
      key(Qt::Key_Tab);
    else if (what == "backtab")
      key(Qt::Key_Backtab, Qt::ShiftModifier);
    else
      key(Qt::Key_Return);
    expect_at(s.focus, s.page);
  }
  EXPECT_EQ(form_->name->text(), "Ana");
  EXPECT_EQ(form_->surname->text(), "Pérez");
  EXPECT_EQ(form_->street->text(), "Rondeau 1234");
  EXPECT_FALSE(form_->surname->qv_field_saved);  // typed, so changed
  EXPECT_TRUE(log_->boxes.empty());
}

TEST_F(QtTabFrame, CtrlTabAndClicksOnTheTabsTurnThePageInTheModel) {
  fill_page_1();
  struct Step {
    const char* what;
    const char* focus;
    int page;
  };
  const Step steps[] = {
      {"ctrl+tab", "A203Calle", 2},     // the next page, on its first field
      {"ctrl+tab", "A202Apellido", 1},  // the last page wraps; back where page 1 was left
      {"tab 2", "A203Calle", 2},
      {"tab 2", "A203Calle", 2},        // the page shown already: nothing moves
      {"tab 1", "A202Apellido", 1},
      {"click A201Nombre", "A201Nombre", 1},
      {"ctrl+tab", "A203Calle", 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::string what = s.what;
    if (what == "ctrl+tab")
      key(Qt::Key_Tab, Qt::ControlModifier);
    else if (what.rfind("tab ", 0) == 0)
      click_tab(std::stoi(what.substr(4)));
    else
      click(what.substr(6));
    expect_at(s.focus, s.page);
  }
  EXPECT_TRUE(log_->boxes.empty());
}

TEST_F(QtTabFrame, FailingRuleOnPage1BringsPage1Back) {
  struct Case {
    const char* what;
    std::function<void(QtTabFrame&)> act;
  };
  const Case cases[] = {
      {"Ctrl+Tab with the surname empty",
       [](QtTabFrame& t) {
         t.key(Qt::Key_Tab);
         t.type("Ana");
         t.key(Qt::Key_Tab);
         t.key(Qt::Key_Tab, Qt::ControlModifier);
       }},
      {"a click on the second tab with the surname empty",
       [](QtTabFrame& t) {
         t.key(Qt::Key_Tab);
         t.type("Ana");
         t.key(Qt::Key_Tab);
         t.click_tab(2);
       }},
      {"leaving the frame with a click on the note",
       [](QtTabFrame& t) {
         t.key(Qt::Key_Tab);
         t.type("Ana");
         t.click("A205Nota");
       }},
      {"jumping over the frame while page 2 shows",
       [](QtTabFrame& t) {
         t.fill_page_1();
         t.key(Qt::Key_Tab);
         t.click("A200Codigo");
         t.expect_at("A200Codigo", 2);
         // The program empties the surname (a new record, say); the view
         // mirrors it.
         t.form_->surname->Value = std::string();
         t.form_->surname->changed();
         EXPECT_EQ(t.edit("A202Apellido")->text(), "");
         t.click("A205Nota");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    c.act(*this);
    expect_at("A202Apellido", 1);
    EXPECT_EQ(log_->boxes, std::vector<std::string>{"Campo Apellido fuera de rango"});
  }
}

TEST_F(QtTabFrame, PageControlsMirrorTheModel) {
  fill_page_1();
  // The program changes controls of page 2; their widgets follow.
  form_->street->Enabled = false;
  form_->street->changed();
  form_->city->Value = std::string("Montevideo");
  form_->city->changed();
  EXPECT_FALSE(view_->widget("A203Calle")->isEnabled());
  EXPECT_EQ(edit("A204Ciudad")->text(), "Montevideo");
  // A disabled field is passed over: Tab from page 1 lands on the city.
  key(Qt::Key_Tab);
  expect_at("A204Ciudad", 2);
  form_->city->Visible = false;
  form_->city->changed();
  EXPECT_FALSE(view_->widget("A204Ciudad")->isVisible());
  form_->city->Visible = true;
  form_->city->changed();
  EXPECT_TRUE(view_->widget("A204Ciudad")->isVisible());
  // A hidden frame hides its pages.
  form_->frame->Visible = false;
  form_->frame->changed();
  EXPECT_FALSE(tabs_->isVisible());
}

// Tabs that don't fit wrap to further rows, none cut or over another; the
// pages start below the last row, and the row of the active page's tab
// stands next to them.
TEST_F(QtTabFrame, TabsThatDoNotFitWrapToFurtherRows) {
  close();
  ManyPagesForm form;
  QtMainWindow window;
  window.resize(420, 260);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(form);
  std::vector<QtTabView*> made = attach_tabs(*view);
  ASSERT_EQ(made.size(), 1u);
  QtTabView* tabs = made.front();
  form.SetFocus();
  QApplication::processEvents();
  QtPageTabBar* bar = tabs->page_tabs();
  ASSERT_EQ(bar->count(), 7);
  ASSERT_GE(bar->rows(), 2);
  const int h = bar->tab_rect(0).height();
  auto check_layout = [&] {
    for (int i = 0; i < bar->count(); ++i) {
      QRect r = bar->tab_rect(i);
      EXPECT_GE(r.left(), 0) << i;
      EXPECT_LE(r.right(), form.frame->Width - 1) << i;
      EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;  // the caption whole
      for (int j = i + 1; j < bar->count(); ++j) EXPECT_FALSE(r.intersects(bar->tab_rect(j))) << i << " " << j;
    }
    EXPECT_EQ(bar->geometry().height(), bar->rows() * h);
    // The page shown begins below the tabs.
    QWidget* page = tabs->page_widget(form.frame->ActivePage);
    ASSERT_NE(page, nullptr);
    EXPECT_GE(page->mapTo(tabs, QPoint(0, 0)).y(), bar->geometry().bottom());
    EXPECT_EQ(bar->tab_rect(form.frame->ActivePage - 1).top(), (bar->rows() - 1) * h);
  };
  check_layout();
  // A tab of an upper row: its page shows and its row comes down.
  int upper = -1;
  for (int i = bar->count() - 1; i >= 0 && upper < 0; --i)
    if (bar->tab_rect(i).top() == 0) upper = i;
  ASSERT_GE(upper, 0);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tab_rect(upper).center());
  QApplication::processEvents();
  EXPECT_EQ(form.frame->ActivePage, upper + 1);
  EXPECT_EQ(tabs->shown_page(), upper + 1);
  check_layout();
  EXPECT_LT(bar->tab_rect(0).top(), bar->tab_rect(upper).top());  // page 1's row went up
  QTest::qWait(80);
  save_screenshot(window, "tab-rows.png");
}

TEST_F(QtTabFrame, ScreenshotIsSaved) {
  fill_page_1();
  QTest::qWait(80);
  expect_at("A202Apellido", 1);
  save_screenshot(*window_, "tab-frame.png");
}

}  // namespace
}  // namespace brevant
