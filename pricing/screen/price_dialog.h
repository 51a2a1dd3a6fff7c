// The small modal dialogs of the price lookup: a banner, a few shown values,
// one entered field, the hidden program name and the buttons Confirmar,
// Cerrar and Ayuda. Leaving the entered field with Tab or Enter confirms;
// every way of closing hands the caller's values back.
#pragma once

#include <map>
#include <string>

#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvform.h"

namespace brevant {

class PriceDialog : public QVForm {
 public:
  // `tag` names the events: "ewPri" gives DoU12ewPri; `program_control`
  // is the program-name field's suffix, "v22".
  PriceDialog(int object, std::string caption, std::string program_name, std::string tag,
              std::string program_control);

  CQVImage* banner = nullptr;
  CQVTextBox* program_field = nullptr;
  CQVCommandButton* confirm = nullptr;
  CQVCommandButton* close_button = nullptr;
  CQVCommandButton* help = nullptr;
  std::map<std::string, std::string> tooltips;  // by control name
  bool confirmed = false;

  void Activate() override;
  void LoadMenuBar() override;
  void SetFKeys() override;
  void ResetFKeys() override;
  void DoEnter() override;
  void DoRefresh() override { LoadValues(); }
  void DoEscape() override { ReleaseAll(); }
  void ReleaseAll() override;
  void SetMode(ModeFrom, bool) override {}
  void PanelIdEvent();

 protected:
  // A shown value at a place of the form.
  CQVTextBox& shown(const std::string& suffix, QVValue value, int left, int top, int width);
  CQVLabel& label(const std::string& suffix, const std::string& caption, int left, int top, int width);
  // The buttons and the program name, after the dialog's own fields.
  void add_buttons(int top);
  // The dialog's reads, at opening and on Renovar.
  virtual void LoadValues() = 0;
  // The confirmation; the dialog closes after it.
  virtual void Confirm() = 0;

 private:
  std::string prefix_, program_name_, tag_, program_control_;
};

// The entered field of a dialog: Tab or Enter (not Shift+Tab) confirms.
class PriceDialogText : public CQVTextBox {
 public:
  PriceDialogText(std::string name, QVValue value, PriceDialog& dialog);
  int KeyPress(int key) override;

 private:
  PriceDialog& dialog_;
};

class PriceDialogCombo : public CQvComboBox {
 public:
  PriceDialogCombo(std::string name, PriceDialog& dialog);
  int KeyPress(int key) override;

 private:
  PriceDialog& dialog_;
};

}  // namespace brevant
