// wctrpvpc: the price control's window "Control Precio Venta vs Compra",
// which shows a typed sales price beside the product's last cost and the
// price its margin calls for. It only shows: every way of closing hands the
// values back as they came.
#pragma once

#include <string>

#include "pricing/screen/price_dialog.h"
#include "runtime/support/decimal.h"

namespace brevant {

class CW380 : public PriceDialog {
 public:
  CW380(const Decimal& product, const std::string& description, const Decimal& price, const Decimal& cost,
        const Decimal& difference, const Decimal& margin, const Decimal& cost_plus_margin,
        const std::string& list_text);
  Decimal product, price, cost, difference, margin, cost_plus_margin;
  std::string description, list_text;

 protected:
  void LoadValues() override;
  void Confirm() override {}
};

void wctrpvpc(const Decimal& product, const std::string& description, const Decimal& price, const Decimal& cost,
              const Decimal& difference, const Decimal& margin, const Decimal& cost_plus_margin,
              const std::string& list_text);

// Installs the window as the price control's dialog.
void install_price_control_dialog();

}  // namespace brevant
