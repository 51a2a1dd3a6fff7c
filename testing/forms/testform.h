// A small form for the tests of the form model and of its Qt binding: a
// header level with a code, a name, a hidden last field and a disabled
// field, and a sub-level with a type list, a quantity open only while the
// box "Activo" is ticked, and the Confirm and Close buttons.
#pragma once

#include <string>
#include <vector>

#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvform.h"
#include "runtime/forms/model/qvtoolbar.h"

namespace brevant {

class TestForm : public QVForm {
 public:
  static constexpr int k_header = 256;
  static constexpr int k_detail = 257;

  TestForm();

  CQVImage* banner = nullptr;
  CQVTextBox* code = nullptr;      // A100Codigo: 1 to 999
  CQVTextBox* name = nullptr;      // A101Nombre: not empty
  CQVTextBox* hidden = nullptr;    // A102Clave: hidden last field of the header
  CQVTextBox* disabled = nullptr;  // A103Saldo: never enabled
  CQvCheckBox* active = nullptr;   // A104Activo: "N" / "S"
  CQvComboBox* kind = nullptr;     // A105Tipo
  CQVTextBox* quantity = nullptr;  // A106Cantidad: above 0, only while active
  CQVCommandButton* confirm = nullptr;
  CQVCommandButton* close = nullptr;

  // The rules that ran, in order ("A100Codigo" ...).
  std::vector<std::string> validated;
  int header_writes = 0;
  int confirmations = 0;

  void LoadMenuBar() override;
  void SetFKeys() override;
  void DoPrompt() override;
  void DoEnter() override;
  void DoEscape() override;
  void Activate() override;

 private:
  CQVTextBox& field(const std::string& name, QVValue value, int level, int left, int top,
                    int width);
};

}  // namespace brevant
