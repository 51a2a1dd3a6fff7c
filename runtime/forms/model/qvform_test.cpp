// Sequential validation, focus search, modes, levels and closing, driven
// headless on the tests' small form.
#include "runtime/forms/model/qvform.h"

#include <gtest/gtest.h>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvfields.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/forms/testform.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// The application object is one for the whole process, with its key bindings, menu bar and list of
// open forms, so what one test leaves there would reach the next. Resetting it on both sides lets
// the tests below run alone or in any order.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    // The status toolbar is reached through a free function and not through the form, so it has to
    // be released apart from the form. Tests that expect qvtb() to be there afterwards then prove
    // that their own steps made it.
    qvtb_release();
  }
  // The forms are locals of the test body and are already destroyed here, so this reset meets what
  // they left behind and no live form.
  void TearDown() override { QVApplication::get().reset(); }
};

// One row of the table: the steps of the script are separated by semicolons, and the rest is what
// must hold once the last step has run. Rows are filled by position, so the order of the members
// matters.
struct ScriptCase {
  const char* what;
  const char* script;
  const char* focus;                  // where the focus ends
  std::vector<std::string> validated; // the rules that ran, in order
  std::vector<std::string> boxes;     // the message boxes shown
};

class ValidationTable : public FormTest, public ::testing::WithParamInterface<ScriptCase> {};

// Three results are compared because each can be right while another is wrong: the focus may end
// well although a rule ran twice. `validated` gets a name at each run of a rule, so going back and
// forward over the code gives "A100Codigo" twice.
TEST_P(ValidationTable, FocusValidationAndMessages) {
  const ScriptCase& c = GetParam();
  TestForm form;
  FormDriver d(form);
  d.open();
  d.run(c.script);
  EXPECT_EQ(d.focused(), c.focus);
  EXPECT_EQ(form.validated, c.validated);
  EXPECT_EQ(d.boxes(), c.boxes);
}

// A102Clave is the hidden field and A103Saldo the disabled one. A tab from the name runs both
// their rules and lands on A104Activo. When the hidden field's rule fails it can't take the focus
// itself, so the focus falls back to A101Nombre. A click far ahead works like a run of tabs: on
// the way to A105Tipo the code passes, the empty name fails, and the clicked field is never
// reached.
INSTANTIATE_TEST_SUITE_P(
    TestFormScripts, ValidationTable,
    ::testing::Values(
        ScriptCase{"tab validates the field left", "type 5; tab", "A101Nombre", {"A100Codigo"}, {}},
        ScriptCase{"a failing rule keeps the focus", "type 0; tab", "A100Codigo", {"A100Codigo"},
                   {"Campo Código fuera de rango"}},
        ScriptCase{"enter moves on like tab", "type 5; enter", "A101Nombre", {"A100Codigo"}, {}},
        ScriptCase{"hidden and disabled fields are validated, never focused",
                   "type 5; tab; type Ana; tab", "A104Activo",
                   {"A100Codigo", "A101Nombre", "A102Clave", "A103Saldo"}, {}},
        ScriptCase{"a failing hidden field sends the focus to the field before it",
                   "type 5; tab; type DUPLICADO; tab", "A101Nombre",
                   {"A100Codigo", "A101Nombre", "A102Clave"}, {"Ya existe el registro"}},
        ScriptCase{"a click far ahead stops at the first failing field", "type 5; click A105Tipo",
                   "A101Nombre", {"A100Codigo", "A101Nombre"}, {"Campo Nombre fuera de rango"}},
        ScriptCase{"shift+tab validates nothing", "type 5; tab; backtab", "A100Codigo",
                   {"A100Codigo"}, {}},
        ScriptCase{"tab forward again validates from the field gone back to",
                   "type 5; tab; backtab; tab", "A101Nombre", {"A100Codigo", "A100Codigo"}, {}},
        ScriptCase{"a field whose When refuses is passed over but validated",
                   "type 5; tab; type Ana; tab; tab; tab", "cmdConfirmar",
                   {"A100Codigo", "A101Nombre", "A102Clave", "A103Saldo", "A104Activo",
                    "A105Tipo", "A106Cantidad"},
                   {}},
        ScriptCase{"the When opens the field once the box is ticked",
                   "type 5; tab; type Ana; tab; click A104Activo; tab; tab", "A106Cantidad",
                   {"A100Codigo", "A101Nombre", "A102Clave", "A103Saldo", "A104Activo",
                    "A105Tipo"},
                   {}},
        ScriptCase{"a rule of the sub-level fails on the way to the button",
                   "type 5; tab; type Ana; tab; click A104Activo; tab; tab; tab", "A106Cantidad",
                   {"A100Codigo", "A101Nombre", "A102Clave", "A103Saldo", "A104Activo",
                    "A105Tipo", "A106Cantidad"},
                   {"Campo Cantidad fuera de rango"}},
        ScriptCase{"a click on a disabled field does nothing", "click A103Saldo", "A100Codigo", {},
                   {}},
        ScriptCase{"a click on a field its When passes over hands the focus on, as Tab would",
                   "type 5; tab; type Ana; tab; tab; click A106Cantidad", "cmdConfirmar",
                   {"A100Codigo", "A101Nombre", "A102Clave", "A103Saldo", "A104Activo", "A105Tipo",
                    "A106Cantidad"},
                   {}}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) {
      // The test library takes only letters, digits and underscores in a case's name, and the
      // names must differ. The descriptions hold blanks and "+", so the position is used: the
      // first row is "case0".
      return "case" + std::to_string(info.index);
    });

// A property set on every control of a base class takes a literal only:
// text that would be an expression sets nothing.
TEST_F(FormTest, SetPropertyTakesLiteralsForTheControlsOfABaseClass) {
  // `set` is the count that SetProperty must answer, and 0 stands for a refusal. The counts depend
  // on the controls of TestForm, so a text box or button added there changes them.
  struct Case {
    const char* base_class;
    const char* property;
    const char* value;
    int set;  // how many controls
  };
  // The rows pair an accepted form with its near misses. Class and property names match in either
  // case and blanks around a number are dropped, but a text without quotes, a sum, or a number
  // given to a logical property answers 0.
  const Case cases[] = {
      {"TextBox", "Enabled", ".F.", 5},
      {"textbox", "width", " 120 ", 5},
      {"commandbutton", "Caption", "'Aceptar'", 2},
      {"commandbutton", "Caption", "Aceptar", 0},      // no quotes: not a literal
      {"textbox", "Width", "100+20", 0},              // an expression is never evaluated
      {"textbox", "Enabled", "1", 0},                 // not a logical
      {"textbox", "Value", "'x'", 0},                 // not a property it sets
      {"combobox", "Visible", ".T.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base_class) + "." + c.property + "=" + c.value);
    TestForm form;
    // A known width that differs from 120 makes the two outcomes visible: " 120 " must change it,
    // while "100+20" must leave 80 and neither 100 nor 120.
    form.code->Width = 80;
    EXPECT_EQ(form.SetProperty(c.base_class, c.property, c.value), c.set);
    if (std::string(c.property) == "Enabled" && c.set > 0) {
      EXPECT_FALSE(form.code->Enabled);
    }
    // The spelling tells the rows apart here, since this comparison does see case: "width" is the
    // row that succeeds and "Width" the one that is refused.
    if (std::string(c.property) == "width") {
      EXPECT_EQ(form.code->Width, 120);
    }
    if (std::string(c.property) == "Width" && c.set == 0) {
      EXPECT_EQ(form.code->Width, 80);
    }
    // The quotes mark the value as a text and are not part of it, so the button shows Aceptar
    // without them.
    if (std::string(c.property) == "Caption" && c.set > 0) {
      EXPECT_EQ(form.confirm->Caption, "Aceptar");
    }
  }
}

// A menu declared in the form's arrays: a pad per column, a bar per text
// below its caption, each entry run only at its level (or at any, -1).
TEST_F(FormTest, AMenuFromArraysRunsEachEntryAtItsLevel) {
  TestForm form;
  FormDriver d(form);
  d.open();
  std::vector<std::string> ran;
  // `name` is captured by value because it changes with each turn of the loop, while `ran` is
  // shared by reference so that the three actions write to one list in the order they run.
  for (const char* name : {"Alta", "Baja", "Listar"}) form.actions[name] = [&ran, name] { ran.push_back(name); };
  // The three arrays have the same shape, so one row and column pick an entry's text, level and
  // action. Column 1 is the pad "Fichas" with Alta at any level and Baja at the header's; column 2
  // is "Listados" with Listar at the detail's.
  form.qv_mb_txt = {{"Fichas", "Listados"}, {"Alta", "Listar"}, {"Baja", ""}};
  form.qv_mb_lvl = {{0, 0}, {-1, TestForm::k_detail}, {TestForm::k_header, 0}};
  form.qv_mb_act = {{"", ""}, {"Alta", "Listar"}, {"Baja", ""}};
  QVApplication& app = QVApplication::get();
  // The pads are counted first so that the checks hold whatever the menu bar held when the form
  // opened.
  size_t pads_before = app.menubar.pads.size();
  form.SetMenu();
  ASSERT_EQ(form.qv_menu_stack.size(), 1u);
  // The saved copy is the bar as it was before the new pads, while the live one grows by two. A
  // copy taken after the change would hold the new pads too.
  EXPECT_EQ(form.qv_menu_stack.back().pads.size(), pads_before);
  ASSERT_EQ(app.menubar.pads.size(), pads_before + 2);
  // The digits are 1001 followed by 1000 plus the column: column 1 gives 10011001 and column 2
  // gives 10011002. The pop-ups carry the same digits as their pads.
  EXPECT_EQ(app.menubar.pads[pads_before].name, "QVPad10011001");
  EXPECT_EQ(app.menubar.pads[pads_before + 1].prompt, "Listados");
  const AppMenuBar::Popup* second = app.menubar.popup("QVpopup10011002");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->items.size(), 1u);  // an empty text makes no bar
  form.qv_curr_level = TestForm::k_header;
  EXPECT_TRUE(app.choose("QVpopup10011001", "1"));  // any level
  EXPECT_TRUE(app.choose("QVpopup10011001", "2"));  // the header's
  EXPECT_TRUE(app.choose("QVpopup10011002", "1"));  // the detail's: not here
  // The third choice answered true and still ran nothing, so the answer of `choose` does not tell
  // whether the entry worked at the current level. The list of what ran is what proves it.
  EXPECT_EQ(ran, (std::vector<std::string>{"Alta", "Baja"}));
  // The same bar that was passed over above runs now, with no new call to SetMenu: the level is
  // looked at when a bar is chosen, not when the menu is built.
  form.qv_curr_level = TestForm::k_detail;
  EXPECT_TRUE(app.choose("QVpopup10011002", "1"));
  EXPECT_EQ(ran.back(), "Listar");
}

// A form that records which of its hooks ran, with a control that records
// the clipboard operations.
class RecordingForm : public QVForm {
 public:
  // The body runs after all members exist, so `ran` can be handed to the control by reference. The
  // control belongs to the base class's collection and is destroyed after `ran`, so a Recorder
  // must not write to it from a destructor.
  RecordingForm() : QVForm("frec") {
    box = &Add<Recorder>("box", ran);
    actions["DoU122"] = [this] { ran.push_back("event"); };
  }
  // Overrides the clipboard operations with a note of their name, so no text or clipboard is
  // touched. It writes to the form's own list, which puts the control's steps and the form's in
  // one sequence.
  struct Recorder : CQVTextBox {
    Recorder(std::string n, std::vector<std::string>& r) : CQVTextBox(std::move(n), std::string()), ran(r) {}
    std::vector<std::string>& ran;
    void GetSelected() override { ran.push_back("copy"); }
    void CutSelected() override { ran.push_back("cut"); }
    void PutSelected() override { ran.push_back("paste"); }
    void DelSelected() override { ran.push_back("delete"); }
    void SelectAll() override { ran.push_back("selectall"); }
  };
  // The second text is the action without its "Do", so choosing this bar leads to the "DoU122"
  // registered in the constructor.
  std::vector<std::pair<std::string, std::string>> MenuEvents() const override {
    return {{"Panel Id On/Off", "U122"}};
  }
  void DoFirst() override { ran.push_back("first"); }
  void DoPrevious() override { ran.push_back("previous"); }
  void DoNext() override { ran.push_back("next"); }
  void DoLast() override { ran.push_back("last"); }
  void DoRefresh() override { ran.push_back("refresh"); }
  // The name differs from the "delete" of the control on purpose of the check: QV_DELREC must
  // reach the form's record hook and QV_DELETE the text of the focused field.
  void DoDelete() override { ran.push_back("delrec"); }
  void DoPrompt() override { ran.push_back("prompt"); }
  void DoEnter() override { ran.push_back("enter"); }
  void DoHelp() override { ran.push_back("help"); }
  // The base would close the form here. Recording alone keeps it open, so the rows after QV_CLOSE
  // still have a form to run on.
  void DoEscape() override { ran.push_back("esc"); }
  std::vector<std::string> ran;
  Recorder* box = nullptr;
};

TEST_F(FormTest, MenuOptionsRunByTheirNames) {
  // Option names and event texts are both tried in another case. Two names may lead to one hook,
  // as QV_HELP and QV_INDEX do, and QV_CONFIRM and QV_SELECT reach DoEnter and DoPrompt.
  const std::pair<const char*, const char*> cases[] = {
      {"Panel Id On/Off", "event"}, {"PANEL ID ON/OFF", "event"}, {"QV_HELP", "help"},
      {"QV_CLOSE", "esc"},          {"QV_CONFIRM", "enter"},       {"QV_INDEX", "help"},
      {"qv_first", "first"},        {"QV_PREV", "previous"},       {"QV_NEXT", "next"},
      {"QV_LAST", "last"},          {"QV_DELREC", "delrec"},       {"QV_REFRESH", "refresh"},
      {"QV_SELECT", "prompt"},      {"QV_COPY", "copy"},           {"QV_CUT", "cut"},
      {"QV_PASTE", "paste"},        {"QV_DELETE", "delete"},       {"QV_SELECTALL", "selectall"},
  };
  RecordingForm form;
  FormDriver d(form);
  d.open();
  // The clipboard options act on the control that has the focus, so the recording box must hold it
  // before the rows run.
  form.focus_control(*form.box);
  ASSERT_EQ(d.focused(), "box");
  for (const auto& [option, step] : cases) {
    SCOPED_TRACE(option);
    form.ran.clear();
    EXPECT_TRUE(form.MB_Local_Run(option));
    // The whole list is compared, so an option that ran its step twice, or a second hook besides,
    // would fail too.
    EXPECT_EQ(form.ran, std::vector<std::string>{step});
  }
  form.ran.clear();
  // This option is known, hence true, but it runs none of the recorded hooks. The two names after
  // it are unknown and answer false, and the empty list shows that they ran nothing either.
  EXPECT_TRUE(form.MB_Local_Run("QV_TOOLBAR"));
  EXPECT_FALSE(form.MB_Local_Run("QV_NOSUCH"));
  EXPECT_FALSE(form.MB_Local_Run("Agregar"));
  EXPECT_TRUE(form.ran.empty());
  // The status toolbar shows and hides in turn.
  EXPECT_TRUE(form.MB_Local_Run("QV_STATUSBAR"));
  ASSERT_NE(qvtb(), nullptr);
  EXPECT_TRUE(qvtb()->visible);
  EXPECT_TRUE(form.MB_Local_Run("QV_STATUSBAR"));
  EXPECT_FALSE(qvtb()->visible);
  // Exit shuts the form down.
  EXPECT_TRUE(form.MB_Local_Run("QV_EXIT"));
  // This has to stay the last step, since the form is released by it and no option could be tried
  // on it afterwards.
  EXPECT_TRUE(form.released);
}

// The error hook's entry hands the data call's values to the form's action
// and takes back what it changed.
TEST_F(FormTest, ErrorHandlerExchangesTheDataCallValues) {
  // The values are passed as references to these locals, so a change made in the action is seen
  // here after the call. The action finds 103, -244 and "locked" already copied into the form,
  // sets the result and the next step to 0, and the text it leaves alone comes back as it was.
  RecordingForm form;
  int err = 103, eop = 1;
  long dbe = -244;
  std::string dbt = "locked", ope, etb;
  form.actions["RETRY"] = [&] {
    form.ran.push_back(std::to_string(form.qv_err) + " " + std::to_string(form.qv_dbe) + " " + form.qv_dbt);
    form.qv_err = 0;
    form.qv_eop = 0;
  };
  form.ErrorHandler("RETRY", {err, dbe, dbt, ope, etb, eop});
  EXPECT_EQ(form.ran, std::vector<std::string>{"103 -244 locked"});
  EXPECT_EQ(err, 0);
  EXPECT_EQ(eop, 0);
  EXPECT_EQ(dbt, "locked");
}

// A field whose no-access condition holds never keeps the focus, by a
// click or by the program's own move: the focus goes on to the next control
// that takes it, the fields up to there validated.
TEST_F(FormTest, AFieldWithoutAccessHandsOnTheFocusHoweverItArrives) {
  for (bool by_click : {true, false}) {
    SCOPED_TRACE(by_click ? "a click" : "the program's move");
    TestForm form;
    FormDriver d(form);
    d.open();
    d.run("type 5; tab; type Ana");
    // Set after the form is open and the name typed, so the condition meets a field that could
    // have taken the focus until then.
    form.kind->qv_noacc_cond = true;
    if (by_click)
      d.click("A105Tipo");
    else
      form.kind->SetFocus();
    // The focus goes two places on: A105Tipo has no access, and A106Cantidad is passed over by its
    // When because the box A104Activo was not ticked. Both still appear among the validated
    // fields.
    EXPECT_EQ(d.focused(), "cmdConfirmar");
    EXPECT_EQ(form.validated,
              (std::vector<std::string>{"A100Codigo", "A101Nombre", "A102Clave", "A103Saldo", "A104Activo",
                                        "A105Tipo", "A106Cantidad"}));
  }
}

// The button takes the focus first, which validates the fields before it, and is clicked after
// that. With the code at 5 and the name filled nothing refuses, so the confirmation runs once and
// writes the header once.
TEST_F(FormTest, EveryFieldBeforeTheButtonIsValidatedWhenItIsPressed) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.run("type 5; tab; type Ana; click cmdConfirmar");
  EXPECT_EQ(d.focused(), "cmdConfirmar");
  EXPECT_EQ(form.confirmations, 1);
  EXPECT_EQ(form.header_writes, 1);
  ASSERT_NE(qvtb(), nullptr);
  EXPECT_EQ(qvtb()->GetMessageValue(), "Datos confirmados");
  // Enter on the button presses it again; the fields are not validated twice.
  form.validated.clear();
  d.enter();
  EXPECT_EQ(form.confirmations, 2);
  EXPECT_TRUE(form.validated.empty());
}

// With nothing typed the code's rule fails first. The focus stays there, the click never reaches
// the button's action, and one box is shown although the name is empty as well.
TEST_F(FormTest, ButtonRefusesTheFocusWhileAFieldBeforeItFails) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.run("click cmdConfirmar");
  EXPECT_EQ(d.focused(), "A100Codigo");
  EXPECT_EQ(form.confirmations, 0);
  EXPECT_EQ(d.boxes(), std::vector<std::string>{"Campo Código fuera de rango"});
}

// Validation starts at the control after the bookmark, so a bookmark one short of the focused
// field makes the next forward move run that field's rule again. The two steps back go from
// A104Activo over the disabled and the hidden field to A101Nombre, then to the code.
TEST_F(FormTest, ShiftTabLeavesTheBookmarkJustBeforeTheField) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.run("type 5; tab; type Ana; tab");
  EXPECT_EQ(form.qv_lastvld, form.active->qvobjorder - 1);
  d.run("backtab; backtab");
  EXPECT_EQ(d.focused(), "A100Codigo");
  EXPECT_EQ(form.qv_lastvld, form.code->qvobjorder - 1);
}

// The key's action puts 100 in the code, which its rule accepts on the tab. The recorder's list
// also holds messages that are not boxes, which is why `shown` has an entry while `boxes()` is
// empty.
TEST_F(FormTest, FunctionKeyRunsItsBinding) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.run("key F4; tab");
  EXPECT_EQ(std::get<Decimal>(form.code->Value), Decimal(100));
  EXPECT_EQ(d.focused(), "A101Nombre");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(d.recorder().shown.front().text, "Código elegido de la lista");
}

struct EscCase {
  const char* script;
  bool asked;
  bool closed;
};

class EscTable : public FormTest, public ::testing::WithParamInterface<EscCase> {};

// The question and its effect are checked together: when it was asked, an answer of No must go
// with a form still open. A closed form must also have left the application's list of open forms.
TEST_P(EscTable, EscAsksBeforeUnsavedChangesAreDropped) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.run(GetParam().script);
  EXPECT_EQ(!d.boxes().empty(), GetParam().asked);
  if (GetParam().asked) {
    EXPECT_EQ(d.boxes().back(), "¿Descarta modificaciones? (S/N)");
    EXPECT_EQ(d.recorder().shown.back().answer == Answer::No, !GetParam().closed);
  }
  EXPECT_EQ(form.released, GetParam().closed);
  EXPECT_EQ(QVApplication::get().forms.empty(), GetParam().closed);
}

// A 5 in the code counts as an unsaved change, while typing 0 does not. That 0 would be refused on
// a tab, yet neither Esc nor the close button shows the range message: closing does not wait for a
// valid field.
INSTANTIATE_TEST_SUITE_P(Esc, EscTable,
                         ::testing::Values(EscCase{"esc", false, true},
                                           EscCase{"type 5; answer no; esc", true, false},
                                           EscCase{"type 5; answer yes; esc", true, true},
                                           EscCase{"type 0; type 0; esc", false, true},
                                           EscCase{"click cmdCerrar", false, true}));

// A single answer is prepared for two calls. The Yes to the first marks the changes as dealt with,
// so the second answers true without a box.
TEST_F(FormTest, NoQuestionAfterTheChangesWereDiscardedOnce) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.run("type 5; tab; type Ana");
  d.answer(Answer::Yes);
  EXPECT_TRUE(form.CanExitRec(TestForm::k_header, "¿Descarta modificaciones? (S/N)", false));
  EXPECT_TRUE(form.CanExitRec(TestForm::k_header, "¿Descarta modificaciones? (S/N)", false));
  EXPECT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.recorder().shown.back().buttons, Buttons::YesNo);
  EXPECT_EQ(d.recorder().shown.back().icon, Icon::Question);
}

// In this mode the way out is free whatever was typed. Unlike a Yes or a forced exit, it leaves
// the field marked as not saved.
TEST_F(FormTest, CanExitRecInDeleteModeAsksNothing) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.type("5");
  form.qv_mode = Mode::remove;
  EXPECT_TRUE(form.CanExitRec(TestForm::k_header, "¿Descarta modificaciones? (S/N)", false));
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_FALSE(form.code->qv_field_saved);
}

// The search goes down the tree and never up: the header's change does not hold back the detail,
// but leaving the header looks at both levels and asks once for the two. A No leaves the marks as
// they were, and the forced call then clears them without a box.
TEST_F(FormTest, CanExitRecCoversTheLevelAndTheLevelsUnderItOnly) {
  TestForm form;
  FormDriver d(form);
  d.open();
  d.type("5");  // an unsaved change of the header
  EXPECT_TRUE(form.CanExitRec(TestForm::k_detail, "q", false));
  EXPECT_TRUE(d.boxes().empty());
  form.quantity->qv_field_saved = false;  // and one of its sub-level
  d.answer(Answer::No);
  EXPECT_FALSE(form.CanExitRec(TestForm::k_header, "q", false));
  EXPECT_EQ(d.boxes().size(), 1u);
  EXPECT_TRUE(form.CanExitRec(TestForm::k_header, "q", true));  // forced: no question
  EXPECT_EQ(d.boxes().size(), 1u);
  EXPECT_TRUE(form.quantity->qv_field_saved);
}

// A form built in the test: fields of one level, with rules that can be
// made to fail.
class PlainForm : public QVForm {
 public:
  // The labels are added first and take positions 1 to `skip`, so f1 stands at position `skip` +
  // 1. Setting qvctrlskip to the same number keeps tab index 1 on f1.
  explicit PlainForm(int skip) : QVForm("CTPLANO", "Plano") {
    DeclareLevel(1, 0);
    qvctrlskip = skip;
    for (int i = 0; i < skip; ++i) Add<CQVLabel>("banner" + std::to_string(i)).Width = 10;
    for (const char* n : {"f1", "f2", "f3"}) {
      auto& f = Add<CQVTextBox>(n, std::string());
      f.qv_level = 1;
      f.Width = 50;
      // The rule notes its field before it answers, so a failing field is in `ran` too. `n` points
      // to a literal and stays valid after the loop; an empty `fail` matches no field, so all
      // pass.
      f.rules.valid = [this, n] {
        ran.push_back(n);
        return fail != n;
      };
    }
  }
  std::vector<std::string> ran;
  std::string fail;
};

// The answer -1 means that no control refused, and it is also the answer when there is no target
// to go up to.
TEST_F(FormTest, ValidObj2WithoutTargetValidatesNothing) {
  PlainForm form(0);
  for (int target : {0, -1}) {
    EXPECT_EQ(form.ValidObj2(0, target, 1), -1);
  }
  EXPECT_TRUE(form.ran.empty());
}

// The target itself is not validated. From 0 towards 3, f1 passes and moves the bookmark to 1,
// then f2 fails: its position 2 is returned and the bookmark stays. The second call starts again
// at f2, passes it, and stops with the bookmark at 2, short of f3.
TEST_F(FormTest, ValidObj2StopsAtTheFirstFailureAndKeepsTheBookmark) {
  PlainForm form(0);
  form.fail = "f2";
  EXPECT_EQ(form.ValidObj2(0, 3, 3), 2);
  EXPECT_EQ(form.ran, (std::vector<std::string>{"f1", "f2"}));
  EXPECT_EQ(form.qv_lastvld, 1);
  form.fail.clear();
  EXPECT_EQ(form.ValidObj2(form.qv_lastvld, 3, 3), -1);
  EXPECT_EQ(form.qv_lastvld, 2);
}

// A pending position of 2 lies between 0 and 3 and is dropped to -1. One at 5 lies beyond the
// target, so this call leaves it for a later one.
TEST_F(FormTest, ValidObj2ClearsAPendingPositionInsideItsRange) {
  PlainForm form(0);
  form.qv_newlastvld = 2;
  form.ValidObj2(0, 3, 3);
  EXPECT_EQ(form.qv_newlastvld, -1);
  form.qv_newlastvld = 5;
  form.ValidObj2(0, 3, 3);
  EXPECT_EQ(form.qv_newlastvld, 5);
}

// With the guard off the search answers true as if it had found a control, so a caller can't take
// that answer as proof that the focus moved.
TEST_F(FormTest, SearchWhileGuardIsOffMovesNothing) {
  PlainForm form(0);
  FormDriver d(form);
  d.open();
  form.qv_setfocus_allowed = false;
  EXPECT_TRUE(form.SetFocusEnabled(3, 0, 1, true, false));
  EXPECT_EQ(d.focused(), "f1");
}

TEST_F(FormTest, ForwardWrapNeedsControlsAheadOfTheTabOrder) {
  for (int skip : {0, 1}) {
    PlainForm form(skip);
    FormDriver d(form);
    d.open();
    // Leaves f1 as the one field that could take the focus, and it lies behind the starting point.
    form.find("f2")->Enabled = false;
    form.find("f3")->Enabled = false;
    // From f2 forward: nothing ahead; only with a banner ahead of the tab
    // order does the second pass reach f1.
    bool found = form.SetFocusEnabled(2, 0, 1, false, true);
    EXPECT_EQ(found, skip == 1) << "skip " << skip;
  }
}

TEST_F(FormTest, FormClosesWhenNoControlCanTakeTheFocusAfterAFailure) {
  PlainForm form(0);
  FormDriver d(form);
  d.open();
  form.fail = "f1";
  // Hidden after the opening, so the failing field can't take the focus back and none lies before
  // it. With nowhere to put the focus the form is released.
  form.find("f1")->Visible = false;
  // Puts the bookmark ahead of f1, so that the click on f3 has to run its rule.
  form.qv_lastvld = 0;
  d.click("f3");
  EXPECT_TRUE(form.released);
}

// The tree is 119 over 120 and 122, with 121 under 120. The list leaves out the starting level and
// follows a branch to its end before the next: 120, 121, 122. InBranch answers the level itself
// when it lies under the first one and -1 when it does not.
TEST_F(FormTest, LevelTreeWalks) {
  QVForm form("CTNIVELES");
  form.DeclareLevel(119, 0);
  form.DeclareLevel(120, 119);
  form.DeclareLevel(121, 120);
  form.DeclareLevel(122, 119);
  std::vector<int> list;
  form.LevelsToLoad(119, list);
  EXPECT_EQ(list, (std::vector<int>{120, 121, 122}));
  EXPECT_EQ(form.InBranch(119, 121), 121);
  EXPECT_EQ(form.InBranch(120, 122), -1);
  EXPECT_EQ(form.LvlSup(121), 120);
  EXPECT_EQ(form.LvlSup(119), 0);
}

class RefusingLevels : public QVForm {
 public:
  RefusingLevels() : QVForm("CTREFUSA") {
    DeclareLevel(1, 0);
    DeclareLevel(2, 1);
    DeclareLevel(3, 2);
    DeclareLevel(4, 1);  // a second level under the top one (two grids under a header)
  }
  std::vector<int> asked;
  // No level is numbered 0, so the default refuses none.
  int refuse = 0;
  // The level is noted before the answer, so the one that refuses is the last in `asked`.
  bool AfterAllLevels(int level) override {
    asked.push_back(level);
    return level != refuse;
  }
};

TEST_F(FormTest, EndOfLevelWalk) {
  struct Case {
    int from, to, refuse;
    bool answer;
    std::vector<int> asked;
  };
  // The walk climbs from the level left and stops at the first one that is the destination or has
  // it beneath. From 3 to 4 it asks 3 and 2, then stops at 1, which holds both. The destination -1
  // lies under no level, so the top is asked as well.
  for (const Case& c : std::vector<Case>{
           {3, 1, 0, true, {3, 2}},       // a grid level left for its header asks the levels left
           {3, -1, 0, true, {3, 2, 1}},   // closing asks every level up to the top
           {3, -1, 2, false, {3, 2}},     // a refusal keeps the form open
           {1, 3, 0, true, {}},           // going down asks nothing
           {2, 2, 0, true, {}},
           {2, 4, 0, true, {2}},          // from one grid to the other under the same header
           {4, 2, 0, true, {4}},
           {3, 4, 0, true, {3, 2}},
           {0, 1, 0, true, {}}}) {
    RefusingLevels form;
    form.refuse = c.refuse;
    EXPECT_EQ(form.AfterLevel2(c.from, c.to), c.answer) << c.from << "->" << c.to;
    EXPECT_EQ(form.asked, c.asked) << c.from << "->" << c.to;
  }
}

TEST_F(FormTest, LoadObjLoadsTheCurrentLevelAndThoseBelowInUpdateMode) {
  struct Probe : CQVTextBox {
    using CQVTextBox::CQVTextBox;
    std::vector<std::pair<int, std::string>> loads;
    // The mode is noted at the moment of the load, because the form changes it during the walk and
    // has put it back by the time the test can look.
    void LoadObj(int type) override { loads.push_back({type, std::string(mode_code(form->qv_mode))}); }
  };
  QVForm form("CTCARGA");
  form.DeclareLevel(1, 0);
  form.DeclareLevel(2, 1);
  auto& top = form.Add<Probe>("top", std::string());
  top.qv_level = 1;
  auto& below = form.Add<Probe>("below", std::string());
  below.qv_level = 2;
  top.loads.clear();
  below.loads.clear();
  form.qv_curr_level = 1;
  form.qv_mode = Mode::insert;
  // The current level loads with the type given and in insert mode, while the level below gets
  // type 3 in update mode. The form must be back in insert afterwards.
  form.LoadObj(0);
  EXPECT_EQ(top.loads, (std::vector<std::pair<int, std::string>>{{0, "INS"}}));
  EXPECT_EQ(below.loads, (std::vector<std::pair<int, std::string>>{{3, "UPD"}}));
  EXPECT_EQ(form.qv_mode, "INS");
  // With the lower level current, the one above it is not loaded again.
  form.qv_curr_level = 2;
  top.loads.clear();
  form.LoadObj(1);
  EXPECT_TRUE(top.loads.empty());
}

TEST_F(FormTest, ModesAndTheirDisplay) {
  // The words on the panel depend on the message language, so it is fixed before the first mode is
  // shown.
  set_qv_msgl("spa");
  QVForm form("CTMODOS");
  form.SaveMode(Mode::insert);
  EXPECT_EQ(form.qv_mode, "INS");
  EXPECT_EQ(qvtb()->qvsb.panel1, " Insertar");
  form.SetMode(ModeFrom::new_record);
  EXPECT_EQ(form.qv_mode, "INS");
  form.SetMode();
  EXPECT_EQ(qvtb()->qvsb.panel1, " Modificar");
  // A form without `amode` keeps its insert mode through the same SetMode that turned it into
  // update above.
  form.amode = false;
  form.SaveMode(Mode::insert);
  form.SetMode(ModeFrom::current, true);  // the caller fixed the mode of the first level
  EXPECT_EQ(form.qv_mode, "INS");
  // Display mode is set directly on the field, and SaveMode then does not leave it: the insert
  // asked for is ignored and the panel shows the display code.
  form.qv_mode = Mode::display;
  form.SaveMode(Mode::insert);
  EXPECT_EQ(form.qv_mode, "DSP");
  EXPECT_EQ(qvtb()->qvsb.panel1, " DSP");
  EXPECT_FALSE(form.qv_mode_not_set);
}

TEST_F(FormTest, InRoutine) {
  QVForm form("CTEVENTOS");
  struct Case {
    const char* event;
    bool load;
  };
  // The name sought is trimmed and must be the whole event or its last part after "." or "_".
  // RELOAD ends in the same letters without such a mark, so it does not match.
  for (const Case& c : {Case{"LOAD", true}, Case{"CT403.LOAD", true}, Case{"A_LOAD", true},
                        Case{"RELOAD", false}, Case{"", false}}) {
    form.SetEvent(c.event);
    EXPECT_EQ(form.InRoutine(" LOAD "), c.load) << c.event;
  }
  // Events do not stack: one EndEvent after five SetEvent calls leaves no event running, and does
  // not bring back the one before.
  form.EndEvent();
  EXPECT_FALSE(form.qv_in_event);
  EXPECT_TRUE(form.qv_currentevent.empty());
}

TEST_F(FormTest, PreviousTabAndRestoreFocus) {
  TestForm form;
  FormDriver d(form);
  d.open();
  EXPECT_FALSE(form.PreviousTab(form.code->qvobjorder));
  d.run("type 5; tab");
  // The focus is remembered as a tab index, not as a position in the collection, which differs
  // where controls stand ahead of the tab order.
  EXPECT_EQ(form.qv_last_focus, form.name->TabIndex);
  form.qv_last_focus = form.code->TabIndex;
  form.RestoreFocus(std::string("OTRA"));  // another form's request
  EXPECT_EQ(d.focused(), "A101Nombre");
  // Blanks around the form's name are ignored, so this request counts as the active form's own,
  // unlike the one before it.
  form.RestoreFocus(std::string(" CTPRUEBA "));
  EXPECT_EQ(d.focused(), "A100Codigo");
}

TEST_F(FormTest, ReleasingTheMainProgramsFormEndsTheEventLoop) {
  QVApplication& app = QVApplication::get();
  // The two names agree once case, blanks and the extension are set aside. They are put in place
  // before the form closes, since the release is when they are compared.
  app.program_name = "UDEMONIO.EXE";
  app.qv_curr_main = " udemonio ";
  app.has_curr_main = true;
  TestForm form;
  FormDriver d(form);
  d.open();
  d.esc();
  EXPECT_TRUE(app.event_loop_ended);
}

TEST_F(FormTest, ClosingRestoresTheFunctionKeysOfBefore) {
  QVApplication& app = QVApplication::get();
  app.key_bindings["F2"] = "DoNext";
  {
    // The inner block destroys the form before the bindings are checked, so neither closing nor
    // destruction may leave F4 behind or lose the F2 that was there first.
    TestForm form;
    FormDriver d(form);
    d.open();
    EXPECT_EQ(app.key_bindings.count("F4"), 1u);
    d.esc();
  }
  EXPECT_EQ(app.key_bindings.count("F4"), 0u);
  EXPECT_EQ(app.key_bindings["F2"], "DoNext");
}

}  // namespace
}  // namespace brevant
