// The dialogs' button row: its buttons in their order on the form, where
// each stands, and clicks that reach the form's own DoEnter, DoEscape and
// DoHelp.
#include "runtime/forms/panels/qvbuttonrow.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "testing/forms/formdriver.h"

namespace brevant {
namespace {

class RowForm : public QVForm {
 public:
  RowForm() : QVForm("CW1") {}
  void DoEnter() override { calls.push_back("enter"); }
  void DoEscape() override { calls.push_back("escape"); }
  void DoHelp() override { calls.push_back("help"); }
  std::vector<std::string> calls;
};

struct Placed {
  std::string name, caption;
  int left, top;
};

TEST(ButtonRow, DialogRowAcrossOrDownWithTheFormsOwnClicks) {
  struct Case {
    QVButtonPlace place;
    std::vector<Placed> expected;
  };
  const std::vector<Case> cases = {
      {{.left = 110, .top = 200, .step_left = 102},
       {{"ccw1b4", "Confirmar", 110, 200}, {"ccw1b5", "Cerrar", 212, 200}, {"ccw1b6", "Ayuda", 314, 200}}},
      {{.left = 410, .top = 60, .step_top = 36},
       {{"ccw1b4", "Confirmar", 410, 60}, {"ccw1b5", "Cerrar", 410, 96}, {"ccw1b6", "Ayuda", 410, 132}}},
  };
  for (const Case& c : cases) {
    RowForm form;
    form.Add<CQVLabel>("ccw1l1", "antes");
    CQVCommandButton *confirm = nullptr, *close = nullptr, *help = nullptr;
    qv_dialog_buttons(form, "ccw1", c.place, confirm, close, help);
    ASSERT_EQ(form.count(), 4);
    const CQVCommandButton* made[] = {confirm, close, help};
    for (int i = 0; i < 3; ++i) {
      const QVControl* b = form.at(i + 2);  // after what the form had
      EXPECT_EQ(b, made[i]);
      EXPECT_EQ(b->Name, c.expected[i].name);
      EXPECT_EQ(b->Caption, c.expected[i].caption);
      EXPECT_EQ(b->Left, c.expected[i].left) << b->Name;
      EXPECT_EQ(b->Top, c.expected[i].top) << b->Name;
      EXPECT_EQ(b->Width, 96);
      EXPECT_EQ(b->Height, 30);
      EXPECT_EQ(b->qv_level, 2);
    }
    help->rules.click();
    confirm->rules.click();
    close->rules.click();
    EXPECT_EQ(form.calls, (std::vector<std::string>{"help", "enter", "escape"}));
  }
}

// "Cerrar" closes as Esc does: letters in a number field, refused on
// leaving, are let go rather than hold the dialog open.
TEST(ButtonRow, CerrarLetsANumberFieldsLettersGo) {
  QVApplication::get().reset();
  RowForm form;
  CQVTextBox& number = form.Add<CQVTextBox>("ccw1v1", Decimal(0));
  number.Width = 70;
  CQVCommandButton *confirm = nullptr, *close = nullptr, *help = nullptr;
  qv_dialog_buttons(form, "ccw1", {.left = 110, .top = 200, .step_left = 102}, confirm, close, help);
  FormDriver d(form);
  d.open();
  d.run("click ccw1v1; type abc; tab");
  ASSERT_EQ(d.boxes().size(), 1u);
  ASSERT_EQ(d.focused(), "ccw1v1");
  d.click("ccw1b5");
  EXPECT_EQ(form.calls, std::vector<std::string>{"escape"});
  EXPECT_EQ(d.boxes().size(), 1u);
}

}  // namespace
}  // namespace brevant
