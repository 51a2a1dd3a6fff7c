// wctrpvpc: the window of the sales price against its cost.
#include "pricing/screen/wctrpvpc.h"

#include "pricing/pricing.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/text.h"

namespace brevant {

// The arguments are copied into members first because the body below fills the boxes from the
// members. LoadValues does nothing, so what is put in the boxes here is what the window shows.
CW380::CW380(const Decimal& product_code, const std::string& product_name, const Decimal& typed, const Decimal& last_cost,
             const Decimal& diff, const Decimal& margin_pct, const Decimal& cost_plus, const std::string& list)
    : PriceDialog(380, "Control Precio Venta vs Compra", "WCtrPvPc", "trPvP", "v31"),
      product(product_code),
      price(typed),
      cost(last_cost),
      difference(diff),
      margin(margin_pct),
      cost_plus_margin(cost_plus),
      description(product_name),
      list_text(list) {
  Width = 560;
  Height = 330;
  qvhelpcontextid = 262524;
  banner->Width = Width;
  // Rounds only the displayed copy: a cost of 12.34567 appears as 12.3457 while the member keeps
  // every digit. The box's own decimals are set to the same count, so change both together through
  // this one parameter.
  auto number = [this](const std::string& suffix, const Decimal& value, int decimals, int left, int top) {
    CQVTextBox& box = shown(suffix, value.round(decimals), left, top, 130);
    box.decimals = decimals;
  };
  label("l1", "Producto", 20, 60, 90);
  number("a333", product, 0, 120, 60);
  shown("a347", qv_upper(description), 260, 60, 280);
  label("l2", "Precio", 20, 95, 90);
  number("v16", price, 4, 120, 95);
  label("l3", "Diferencia", 270, 95, 90);
  number("v19", difference, 2, 370, 95);
  label("l4", "Costo", 20, 130, 90);
  number("v17", cost, 4, 120, 130);
  label("l5", "Margen Utilidad", 270, 130, 100);
  number("v20", margin, 2, 370, 130);
  label("l6", "%", 505, 130, 20);
  label("l7", "Costo + Utilidad", 20, 165, 100);
  number("v21", cost_plus_margin, 4, 120, 165);
  label("l8", "Lista", 20, 200, 90);
  shown("v22", qv_upper(list_text), 120, 200, 250);
  add_buttons(250);
  Init();
}

// Every value is shown as it came: nothing is read again.
void CW380::LoadValues() {}

// All arguments are const references and the dialog works on its own copies, so nothing can flow
// back to the caller. The call returns once the modal run ends.
void wctrpvpc(const Decimal& product, const std::string& description, const Decimal& price, const Decimal& cost,
              const Decimal& difference, const Decimal& margin, const Decimal& cost_plus_margin,
              const std::string& list_text) {
  CW380 dialog(product, description, price, cost, difference, margin, cost_plus_margin, list_text);
  qv_run_modal(dialog);
}

// The pricing side reaches the window through this registered function, so it must run before a
// price check is expected to show it.
void install_price_control_dialog() { set_price_control_dialog(wctrpvpc); }

}  // namespace brevant
