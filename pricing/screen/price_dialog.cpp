// The frame of the price lookup's dialogs.
#include "pricing/screen/price_dialog.h"

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvbuttonrow.h"

namespace brevant {

// Builds the fixed 440 by 250 frame, carries it from first activation to release, and leaves the
// content to two hooks. A derived constructor places its own fields and then calls add_buttons,
// because Activate uses the program field and the three buttons without a null check. LoadValues
// runs during the first activation and on refresh; Confirm runs from DoEnter, which the entry
// fields call on Tab or Enter. Escape goes straight to ReleaseAll, so `confirmed` stays false.
PriceDialog::PriceDialog(int object, std::string caption, std::string program_name, std::string tag,
                         std::string program_control)
    : QVForm("CW" + std::to_string(object), std::move(caption)),
      prefix_("ccw" + std::to_string(object)),
      program_name_(std::move(program_name)),
      tag_(std::move(tag)),
      program_control_(std::move(program_control)) {
  Width = 440;
  Height = 250;
  DeclareLevel(2, 0);
  banner = &Add<CQVImage>(prefix_ + "bm1");
  banner->Left = 0;
  banner->Top = 0;
  banner->Width = Width;
  banner->Height = 36;
  qvctrlskip = 1;
  // This key must equal the text SetFKeys binds to F2, and LoadMenuBar passes the same name
  // without "Do"; change the three together.
  actions["DoU12" + tag_] = [this] {
    SetEvent("PANEL ID ON/OFF");
    PanelIdEvent();
    EndEvent();
  };
}

CQVTextBox& PriceDialog::shown(const std::string& suffix, QVValue value, int left, int top, int width) {
  CQVTextBox& box = Add<CQVTextBox>(prefix_ + suffix, std::move(value));
  box.qv_level = 2;
  box.Left = left;
  box.Top = top;
  box.Width = width;
  box.Height = 23;
  box.Enabled = false;
  return box;
}

CQVLabel& PriceDialog::label(const std::string& suffix, const std::string& caption, int left, int top, int width) {
  CQVLabel& l = Add<CQVLabel>(prefix_ + suffix, caption);
  l.Left = left;
  l.Top = top;
  l.Width = width;
  l.Height = 20;
  return l;
}

void PriceDialog::add_buttons(int top) {
  program_field = &shown(program_control_, program_name_, 10, top + 40, 200);
  program_field->Visible = false;
  qv_dialog_buttons(*this, prefix_, {.left = 110, .top = top, .step_left = 102}, confirm, close_button, help);
}

void PriceDialog::Activate() {
  if (qv_init_activate) {
    // A failed level setup closes the dialog before any function key is bound or any value read.
    if (!InitLevels(2)) {
      ReleaseAll();
      return;
    }
    LoadMenuBar();
    qv_curr_level = 2;
    SetEvent("START");
    program_field->Visible = false;
    program_field->changed();
    tooltips[confirm->Name] = "Confirmar";
    tooltips[close_button->Name] = "Vuelve al Dialogo Anterior";
    tooltips[help->Name] = "Ayuda sobre este Dialogo";
    EndEvent();
    LoadValues();
    QVForm::Activate();
    // The entered field takes the focus: Tab or Enter there confirms.
    SetFocus();
  }
  // Outside the first-time block, so each later activation binds F2 and F5 again in the
  // application-wide map.
  SetFKeys();
  if (QVToolBar* tb = qvtb()) tb->HideMode();
}

void PriceDialog::LoadMenuBar() { LoadStandardMenu(qvmenubar, false, {{"Panel Id On/Off", "U12" + tag_}}); }

void PriceDialog::SetFKeys() {
  auto& keys = QVApplication::get().key_bindings;
  keys["F2"] = "DoU12" + tag_;
  keys["F5"] = "DoRefresh";
}

void PriceDialog::ResetFKeys() {
  auto& keys = QVApplication::get().key_bindings;
  // Erasing drops the bindings; it does not bring back what F2 and F5 held before the dialog.
  for (const char* k : {"F2", "F5"}) keys.erase(k);
}

void PriceDialog::DoEnter() {
  if (released) return;
  SetEvent("ENTER");
  // Set before Confirm and kept whatever Confirm does; wingpriz reads it once the dialog has
  // closed.
  confirmed = true;
  Confirm();
  EndEvent();
  ReleaseAll();
}

void PriceDialog::ReleaseAll() {
  if (released) return;
  ResetFKeys();
  QVForm::ReleaseAll();
}

void PriceDialog::PanelIdEvent() {
  program_field->Visible = !program_field->Visible;
  program_field->changed();
}

PriceDialogText::PriceDialogText(std::string name, QVValue value, PriceDialog& dialog)
    : CQVTextBox(std::move(name), std::move(value)), dialog_(dialog) {}

int PriceDialogText::KeyPress(int key) {
  // The base class sees the key first, and the code it returns is what gets tested, so a key it
  // turns into something else does not confirm.
  int k = CQVTextBox::KeyPress(key);
  if (k == qvkey::k_tab || k == qvkey::k_enter) {
    dialog_.DoEnter();
    return 0;
  }
  return k;
}

PriceDialogCombo::PriceDialogCombo(std::string name, PriceDialog& dialog)
    : CQvComboBox(std::move(name)), dialog_(dialog) {}

int PriceDialogCombo::KeyPress(int key) {
  int k = CQvComboBox::KeyPress(key);
  if (k == qvkey::k_tab || k == qvkey::k_enter) {
    dialog_.DoEnter();
    return 0;
  }
  return k;
}

}  // namespace brevant
