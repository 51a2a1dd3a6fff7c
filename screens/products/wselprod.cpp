// wselprod: the product selection dialog.
#include "screens/products/wselprod.h"

#include "runtime/data/procedure.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/switches.h"
#include "pricing/pvprepre.h"
#include "screens/products/wselprd2.h"
#include "screens/products/wselprd3.h"
#include "screens/products/wselprd5.h"
#include "screens/products/wselprdacr.h"

namespace brevant {
namespace {

// The filters must stand in the order of the enum k_name to k_module, because put_filter,
// filter_fields, text and number take those values as indexes. A filter inserted in the middle
// without its enum entry would shift all that follow.
QVListDefinition dialog_definition() {
  return {
      .object = 1440,
      .module = "WSELPROD",
      .program_name = "WSelProd",
      .caption = "Seleccionar Productos",
      .help_context = 263584,
      .event_tag = "elPro",
      .program_field = "V31",
      .title_field = "V23",
      .filters = {
          {.var = "av17nompro", .label = "Nombre ::", .kind = QVListFilter::Kind::Context,
           .initial = std::string(40, ' '), .width = 40, .upper = true, .field_width = 300, .control = "V17"},
          {.var = "av16codpro", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 15, .field_width = 130, .control = "V16", .mask = k_product_code_mask},
          {.var = "av18alter", .label = "Alternativo ::", .kind = QVListFilter::Kind::Context,
           .initial = std::string(15, ' '), .width = 15, .upper = true, .field_width = 120, .control = "V18"},
          {.var = "av27prodor", .label = "Asignado >=", .kind = QVListFilter::Kind::Context,
           .initial = std::string(16, ' '), .width = 16, .field_width = 130, .control = "V27"},
          {.var = "av28dstk_p", .label = "Proveedor =", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 6, .field_width = 70, .control = "V28", .mask = "999,999", .confirms = true},
          {.var = "av20modulo", .label = "Modulo", .kind = QVListFilter::Kind::Context, .initial = std::string("   "),
           .width = 3, .field_width = 40, .control = "V20"},
      },
      .owner_screen = "tprdnew",
  };
}

// Looks at the first character alone: "AB " counts as filled in, while " AB" and a field of blanks
// do not. The test for empty text comes first so that text[0] is a real character.
bool filled_in(const std::string& text) { return !text.empty() && text[0] != ' '; }

}  // namespace

// The module is fitted to three characters, the width of its filter and of the "VEN" that
// AgregarEvent compares it with.
CW1440::CW1440(const Decimal& code, const std::string& module)
    : QVWorkPanel(dialog_definition(), code), module_(fit_width(module, 3)) {
  // No rows of its own: the grid stays out of sight and out of reach.
  grid->Visible = false;
  grid->Enabled = false;
  // The buttons stand beside the fields, from the first one down.
  int top = filter_controls.front()->Top;
  // The buttons are stacked 36 apart in the order listed, so `add` comes 144 below `confirm`.
  for (CQVCommandButton* b : {confirm, close_button, renew, help, add}) {
    b->Top = top;
    top += 36;
  }
  put_filter(k_module, module_);
  // The module is the caller's choice: it is shown but cannot be typed over.
  filter_fields[k_module]->Enabled = false;
  actions["DoU14elPro"] = [this] {
    if (qv_mode == Mode::display) return;
    RunEvent("ELEGIR", [this] { ElegirEvent(); });
  };
}

// A result that holds no Decimal comes out as -1, the same value EnterEvent stores when a list
// returns without a choice.
Decimal CW1440::code() const {
  QVValue r = result();
  const auto* d = std::get_if<Decimal>(&r);
  return d ? *d : Decimal(-1);
}

std::string CW1440::text(size_t filter) const { return qv_text(filter_value(filter)); }

Decimal CW1440::number(size_t filter) const { return qv_number(filter_value(filter)); }

void CW1440::SetFocus() { focus_control(*filter_fields[k_name]); }

// The preference and the switch answer are fetched here and kept for AgregarEvent, so it has to
// run after this event.
void CW1440::StartEvent() {
  QVWorkPanel::StartEvent();
  preference_ = " ";
  pvprepre(preference_);
  pesbrulo(switch_answer_);
  tooltips[filter_fields[k_code]->Name] = "Seleccionar por código de producto";
  tooltips[filter_fields[k_alternative]->Name] = "Seleccionar por código alternativo";
  tooltips[filter_fields[k_assigned]->Name] = "Seleccionar por Codigo Asignado por Proveedor";
  tooltips[filter_fields[k_supplier]->Name] = "Seleccionar por Proveedor Predeterminado";
  tooltips[confirm->Name] = "Ir a Panel de Selección";
  tooltips[add->Name] = "Ingresar Datos";
}

// Gathers the fields into one ProductCriteria, passes it by reference to a single list, and takes
// back what the list left in it. `chosen` starts at -1, so a list closed without a choice can be
// told from one that returned a product.
void CW1440::EnterEvent() {
  ProductCriteria c{.code = number(k_code),
                    .alternative = fit_width(text(k_alternative), 15),
                    .name = fit_width(text(k_name), 40),
                    .module = module_,
                    .chosen = Decimal(-1),
                    .assigned = fit_width(text(k_assigned), 16),
                    .supplier = number(k_supplier)};
  // The first rule that holds picks the list.
  if (filled_in(c.alternative)) {
    // The alternative code wins over everything else: with "AB1" there and supplier 25 also given,
    // wselprd3 opens and its query does not look at the supplier.
    routed_to_ = "wselprd3";
    wselprd3(c);
  } else if (filled_in(c.assigned)) {
    // A supplier typed along with an assigned code still counts, because wselprd5 narrows by it; 0
    // means any supplier.
    routed_to_ = "wselprd5";
    wselprd5(c);
  } else if (c.supplier > Decimal(0)) {
    // Reached with both codes blank. Supplier 0 means none was given, and control falls through to
    // the list by code.
    routed_to_ = "wselprdacr";
    wselprdacr(c);
  } else {
    routed_to_ = "wselprd2";
    wselprd2(c);
  }
  // The list may have changed its filters, so they are copied back and the next try starts from
  // what was last in use.
  put_filter(k_code, c.code);
  put_filter(k_name, c.name);
  put_filter(k_alternative, c.alternative);
  put_filter(k_assigned, c.assigned);
  put_filter(k_supplier, c.supplier);
  module_ = c.module;
  put_filter(k_module, module_);
  // Stored even when it is -1, which replaces the code the caller passed in. Closing the dialog
  // after such a try therefore returns -1.
  av15codigo() = c.chosen;
  // The test is against -1 and not for a positive code: an empty list gives 0, and that also
  // closes the dialog.
  if (c.chosen != Decimal(-1)) {
    qv_msgw("");
    ReleaseAll();
  }
}

void CW1440::AgregarEvent() {
  // Both conditions must hold; preference "F" under another module still opens the product screen.
  if (preference_ == "F" && module_ == "VEN") {
    qv_errmw(k_forced_price_refusal);
    return;
  }
  open_product_screen_to_add(switch_answer_);
}

void CW1440::ElegirEvent() {
  // Choosing applies to the supplier field alone; with the focus elsewhere the event does nothing.
  if (focused() != filter_fields[k_supplier]) return;
  // The creditors' list, once its folder registers it; until then the
  // supplier stays as typed.
  QVValue supplier = Decimal(0);
  // The pick goes into a local value, so the field is written only after qv_pick succeeds.
  if (qv_pick("wselacre", supplier)) put_filter(k_supplier, qv_number(supplier));
}

void CW1440::LoadMenuBar() {
  LoadStandardMenu(qvmenubar, false,
                   {{"Panel Id On/Off", "U12elPro"}, {"Agregar", "U13elPro"}, {"Elegir", "U14elPro"}});
}

// The base class sets its keys first; F4 is then added, and F5, F7 and F8 are removed from the
// result. While an event is running the changes made here are skipped.
void CW1440::SetFKeys() {
  QVWorkPanel::SetFKeys();
  if (qv_in_event) return;
  auto& keys = QVApplication::get().key_bindings;
  keys["F4"] = "DoU14elPro";
  keys.erase("F5");
  keys.erase("F7");
  keys.erase("F8");
}

void CW1440::ResetFKeys() {
  QVWorkPanel::ResetFKeys();
  // The bindings belong to the whole application, so F4 must be taken out again or it would go on
  // naming this dialog's action.
  QVApplication::get().key_bindings.erase("F4");
}

// `code` is written back whatever way the dialog closed, so the caller has to check for -1 and 0
// before treating it as a product.
void wselprod(Decimal& code, const std::string& module) {
  CW1440 dialog(code, module);
  qv_run_modal(dialog);
  code = dialog.code();
}

}  // namespace brevant
