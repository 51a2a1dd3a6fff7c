// The tests' small form.
#include "testing/forms/testform.h"

#include "runtime/forms/model/qvapp.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

CQVTextBox& TestForm::field(const std::string& field_name, QVValue value, int level, int left,
                            int top, int width) {
  CQVTextBox& f = Add<CQVTextBox>(field_name, std::move(value));
  f.qv_level = level;
  f.Left = left;
  f.Top = top;
  f.Width = width;
  f.Height = 23;
  return f;
}

TestForm::TestForm() : QVForm("CTPRUEBA", "Prueba de formulario") {
  Width = 460;
  Height = 250;
  DeclareLevel(k_header, 0);
  DeclareLevel(k_detail, k_header);
  qv_curr_level = k_header;

  banner = &Add<CQVImage>("banner");
  banner->Left = 0;
  banner->Top = 0;
  banner->Width = 460;
  banner->Height = 8;
  qvctrlskip = 1;

  auto label = [this](const std::string& n, const std::string& caption, int left, int top) {
    CQVLabel& l = Add<CQVLabel>(n, caption);
    l.Left = left;
    l.Top = top;
    l.Width = 90;
    l.Height = 20;
  };

  label("lblCodigo", "Código", 12, 22);
  code = &field("A100Codigo", Decimal(0), k_header, 110, 20, 80);
  code->decimals = 0;
  code->rules.valid = [this] {
    validated.push_back(code->Name);
    Decimal c = qv_number(code->Value);
    if (c < Decimal(1) || c > Decimal(999)) {
      qv_errmw("Campo Código fuera de rango");
      return false;
    }
    return true;
  };

  label("lblNombre", "Nombre", 12, 52);
  name = &field("A101Nombre", std::string(), k_header, 110, 50, 220);
  name->MaxLength = 30;
  name->rules.valid = [this] {
    validated.push_back(name->Name);
    if (qv_trim(std::get<std::string>(name->Value)).empty()) {
      qv_errmw("Campo Nombre fuera de rango");
      return false;
    }
    return true;
  };

  // The hidden last field of the header: its rule writes the level.
  hidden = &field("A102Clave", std::string(), k_header, 0, 0, 0);
  hidden->Visible = false;
  hidden->rules.valid = [this] {
    validated.push_back(hidden->Name);
    if (qv_trim(std::get<std::string>(name->Value)) == "DUPLICADO") {
      qv_errmw("Ya existe el registro");
      return false;
    }
    ++header_writes;
    return true;
  };

  label("lblSaldo", "Saldo", 12, 82);
  disabled = &field("A103Saldo", Decimal(0), k_detail, 110, 80, 100);
  disabled->decimals = 2;
  disabled->Enabled = false;
  disabled->rules.valid = [this] {
    validated.push_back(disabled->Name);
    return true;
  };

  active = &Add<CQvCheckBox>("A104Activo");
  active->Caption = "Activo";
  active->qv_level = k_detail;
  active->Left = 110;
  active->Top = 110;
  active->Width = 90;
  active->Height = 20;
  active->AddData(std::string("N"));
  active->AddData(std::string("S"));
  active->InitControl();
  active->LoadObj(2);
  active->rules.valid = [this] {
    validated.push_back(active->Name);
    return true;
  };

  label("lblTipo", "Tipo", 220, 112);
  kind = &Add<CQvComboBox>("A105Tipo");
  kind->qv_level = k_detail;
  kind->Left = 270;
  kind->Top = 110;
  kind->Width = 120;
  kind->Height = 23;
  kind->AddData(std::string("A"), "Alta");
  kind->AddData(std::string("B"), "Baja");
  kind->InitControl();
  kind->LoadObj(2);
  kind->rules.valid = [this] {
    validated.push_back(kind->Name);
    return true;
  };

  label("lblCantidad", "Cantidad", 12, 142);
  quantity = &field("A106Cantidad", Decimal(0), k_detail, 110, 140, 80);
  quantity->decimals = 2;
  quantity->rules.when = [this] { return std::get<std::string>(active->GetValue()) == "S"; };
  quantity->rules.valid = [this] {
    validated.push_back(quantity->Name);
    if (std::get<std::string>(active->GetValue()) == "S" && qv_number(quantity->Value) <= Decimal(0)) {
      qv_errmw("Campo Cantidad fuera de rango");
      return false;
    }
    return true;
  };

  confirm = &Add<CQVCommandButton>("cmdConfirmar", "Confirmar");
  confirm->qv_level = k_detail;
  confirm->qv_focus_check = true;
  confirm->SetTabOrder();
  confirm->Left = 110;
  confirm->Top = 190;
  confirm->Width = 100;
  confirm->Height = 27;
  confirm->rules.click = [this] { DoEnter(); };

  close = &Add<CQVCommandButton>("cmdCerrar", "Cerrar");
  close->qv_level = k_detail;
  close->Left = 230;
  close->Top = 190;
  close->Width = 100;
  close->Height = 27;
  close->rules.click = [this] { KeyPress(qvkey::k_esc); };

  Init();
}

void TestForm::Activate() {
  if (qv_init_activate) {
    SetFKeys();
    SaveMode(Mode::insert);
  }
  QVForm::Activate();
}

void TestForm::LoadMenuBar() { LoadStandardMenu(qvmenubar, true, {{"Panel Id On/Off", "U122"}}); }

void TestForm::SetFKeys() { QVApplication::get().key_bindings["F4"] = "DoPrompt"; }

// F4 on the code: the selection list hands back code 100.
void TestForm::DoPrompt() {
  if (focused() != code) return;
  code->Value = Decimal(100);
  code->changed();
  code->InteractiveChange();
  qv_msgw("Código elegido de la lista");
}

void TestForm::DoEnter() {
  int r = ValidObj2(qv_lastvld, confirm->qvobjorder, confirm->qvobjorder);
  if (r >= 0) {
    SetFocusEnabled(r, 0, -1, true, false);
    return;
  }
  ++confirmations;
  UpdForm();
  qv_msgw("Datos confirmados");
}

void TestForm::DoEscape() {
  if (CanExitRec(k_header, "¿Descarta modificaciones? (S/N)", false)) ReleaseAll();
}

}  // namespace brevant
