// The missing-price prompt wnewpriz and the one-off price entry wingpriz,
// the dialogs the price lookup opens when it finds no price. Installed by
// the suite program; unattended programs never install them, so the lookup
// there never waits for anyone.
#pragma once

#include <functional>
#include <string>

#include "pricing/screen/price_dialog.h"
#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

inline const char* k_wnewpriz_register_text = "El Producto debe darse de Alta en la Lista con Precio Nulo";
inline const char* k_wnewpriz_unknown_text = "Opción Desconocida";

// The price-list screen as the prompt opens it: list, product, price date,
// list currency and price, all handed back. Until one is set option 1
// changes nothing.
using PriceListScreen =
    std::function<void(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price)>;
void set_price_list_screen(PriceListScreen screen);

// "Prompt para altas de Precios".
class CW888 : public PriceDialog {
 public:
  CW888(long list, const Decimal& product, const Date& date, long list_currency, const Decimal& price,
        long wanted_currency);
  long list, list_currency, wanted_currency;
  Decimal product, price;
  Date date;
  std::string description;  // 40 characters
  PriceDialogCombo* option = nullptr;
  CQVTextBox* description_field = nullptr;

 protected:
  void LoadValues() override;
  void Confirm() override;
};

// "Ingreso Ocasional de un Precio".
class CW678 : public PriceDialog {
 public:
  CW678(long list, const Decimal& product, const Date& date, const Decimal& price, long currency);
  long list, currency;
  Decimal product, price;
  Date date;
  std::string currency_name;  // 15 characters
  PriceDialogText* price_field = nullptr;
  CQVTextBox* currency_field = nullptr;

 protected:
  void LoadValues() override;
  void Confirm() override;
};

// Each opens its dialog modal and hands the values back.
void wnewpriz_dialog(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price,
                     long& wanted_currency);
void wingpriz(long& list, Decimal& product, Date& date, Decimal& price, long& currency);

// Installs the prompt as the price lookup's missing-price prompt.
void install_price_dialogs();

}  // namespace brevant
