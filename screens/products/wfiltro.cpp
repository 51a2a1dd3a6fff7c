// wfiltro: the aperture filter dialog.
#include "screens/products/wfiltro.h"

#include "runtime/data/statement.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Column 1 is the master's code and columns 2 to 8 are its seven aperture flags, in the same order
// as k_captions, k_names, the boxes and av6filtro. StartEvent relies on this and reads the flag of
// box i from column i + 2, so a column moved here would switch the wrong box.
const StatementDef k_w05732 = {"W05732",
                               "SELECT MastCod, MastApElab, MastApTall, MastApVari, MastApColo, MastApOrig, "
                               "MastApPart, MastApFact FROM MASTER WHERE MastCod = ? ORDER BY MastCod",
                               {b_dec(10, 0), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1),
                                b_char(1)},
                               {b_dec(10, 0)}};

const char* k_captions[7] = {"SubFamilia", "Talle", "Variante", "Color", "Origen", "Partida", "Múltiplo"};
const char* k_names[7] = {"CW573Vx105", "CW573Vx106", "CW573Vx107", "CW573Vx108",
                          "CW573Vx109", "CW573Vx10A", "CW573Vx10B"};

// The last box confirms the dialog when it is left forward.
class LastBox : public CQvCheckBox {
 public:
  // Keeps a reference to the dialog, not a copy, so the dialog has to outlive the box.
  LastBox(std::string name, CW573& dialog) : CQvCheckBox(std::move(name)), dialog_(dialog) {}
  // Tab and Enter end the dialog through DoEnter and return 0 without reaching the base class;
  // other keys take its normal handling.
  int KeyPress(int key) override {
    if (key == qvkey::k_tab || key == qvkey::k_enter) {
      dialog_.DoEnter();
      return 0;
    }
    return CQvCheckBox::KeyPress(key);
  }

 private:
  CW573& dialog_;
};

}  // namespace

CW573::CW573(const Decimal& master) : QVForm("CW573", "Filtrar productos..."), av5mastcod(master) {
  Width = 540;
  Height = 210;
  qvhelpcontextid = 262717;
  auto label = [this](const char* name, const char* caption, int top) {
    auto& l = Add<CQVLabel>(name, caption);
    l.Left = 10;
    l.Top = top;
    l.Width = Width - 20;
    l.Height = 18;
  };
  label("lblHeading", "Filtrar productos :", 8);
  label("lblText1", "    Indicar por cuales aperturas se filtran los productos del maestro respecto al", 30);
  label("lblText2", "producto seleccionado anteriormente.", 48);
  for (int i = 0; i < 7; ++i) {
    CQvCheckBox* box = i == 6 ? &Add<LastBox>(k_names[i], *this) : &Add<CQvCheckBox>(k_names[i]);
    box->AddData(std::string("N"));
    box->AddData(std::string("S"));
    box->InitControl();
    box->Caption = k_captions[i];
    // Five boxes to a row, 104 apart: box 4 starts at 426 and ends at 526 within the 540 of the
    // form, and box 6 falls in the second row at 114.
    box->Left = 10 + (i % 5) * 104;
    box->Top = i < 5 ? 80 : 110;
    box->Width = 100;
    box->Height = 20;
    int element = i;
    // Each click writes its flag at once, so confirming has nothing left to collect. The index is
    // captured by value because the handler runs long after the loop has ended.
    box->rules.click = [this, element] { av6filtro[element] = qv_text(boxes[element]->GetValue()); };
    boxes[i] = box;
  }
  auto button = [this](const char* name, const char* caption, int left, std::function<void()> click) {
    auto* b = &Add<CQVCommandButton>(name, caption);
    b->Left = left;
    b->Top = Height - 40;
    b->Width = 90;
    b->Height = 26;
    b->rules.click = std::move(click);
    return b;
  };
  // Cancelling just closes: av7cancel still holds the "S" that StartEvent gave it.
  cancel_button = button("cCW573B3", "Cancelar", 10, [this] { ReleaseAll(); });
  confirm_button = button("cCW573B4", "Confirmar", Width - 100, [this] { DoEnter(); });
  for (auto& f : av6filtro) f = "N";
  Init();
}

void CW573::StartEvent() {
  for (auto& f : av6filtro) f = "N";
  av7cancel = "S";
  Statement s(k_w05732, "WFILTRO", 0);
  s.set(1, av5mastcod);
  if (s.fetch_first() == k_qv_ok) {
    for (int i = 0; i < 7; ++i)
      if (qv_rtrim(s.s(i + 2)) == "N") boxes[i]->Enabled = false;
    // The subfamily starts out selected when the master opens by it; the other six filters start
    // as "N".
    if (qv_rtrim(s.s(2)) != "N") av6filtro[0] = "S";
  }
  s.closable();
  // The boxes are filled after the query because it may have changed av6filtro[0].
  for (int i = 0; i < 7; ++i) {
    boxes[i]->SetValue(av6filtro[i]);
    boxes[i]->changed();
  }
  tooltips[cancel_button->Name] = "Cancelar";
  tooltips[confirm_button->Name] = "Confirmar Filtro";
}

void CW573::Activate() {
  // When qv_init_activate is false the start event is skipped, so flags already chosen are not
  // reset.
  if (qv_init_activate) {
    SetEvent("START");
    StartEvent();
    EndEvent();
  }
  QVForm::Activate();
}

void CW573::DoEnter() {
  SetEvent("ENTER");
  av7cancel = "N";
  EndEvent();
  ReleaseAll();
}

// The flags are copied out after a cancel too, so the caller must look at `cancel` before using
// them. `filter` needs room for seven strings.
void wfiltro(Decimal& master, std::string filter[7], std::string& cancel) {
  CW573 dialog(master);
  qv_run_modal(dialog);
  for (int i = 0; i < 7; ++i) filter[i] = dialog.av6filtro[i];
  cancel = dialog.av7cancel;
}

}  // namespace brevant
