// tnewpri: the price-list screen "Precios Parametrizada". It keeps one price
// list (its description; the currency is shown only), the products in it
// and their dated prices, and hands back to its caller the list's currency
// and the unit price of a dated price entered for the caller's date.
#pragma once

#include <string>
#include <vector>

#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

inline const char* k_tnewpri_no_right_text = "El Usuario No Tiene Permiso para Ingresar Precios";

// The rights pair that guards the screen: it can be opened from the price
// lookup's prompt as well as from the menu, so it asks the menu option's
// right itself. Settings BREVANT_TNEWPRI_RIGHT_MENU and
// BREVANT_TNEWPRI_RIGHT_OPTION; a pair that OPCION does not list is open to
// everybody.
int tnewpri_right_menu();
int tnewpri_right_option();

// The list level's columns in statement order, the key first; the product
// level's and the dated prices' likewise (the list and product lead).
const std::vector<QVTrnAttr>& tnewpri_list_attrs();
const std::vector<QVTrnAttr>& tnewpri_product_attrs();
const std::vector<QVTrnAttr>& tnewpri_dated_attrs();

// The unit price of a list price for `unit` units: what the caller gets for
// a dated price entered for its date. A price unit of 0 or less (a row
// written elsewhere) divides nothing: the price is the unit price, as the
// price lookup takes it.
Decimal tnewpri_unit_price(const Decimal& price, const Decimal& unit);

class CT344 : public QVTransaction {
 public:
  CT344(long list, const Decimal& product, const Date& date, long list_currency, const Decimal& price);

  // The five values the caller passed, handed back when the screen closes.
  long a543cod_li;
  Decimal av15prod;
  Date av16fech;
  long av17mon_li;    // the currency of the list as last loaded from the database
  Decimal av18precio;  // the unit price of a new dated price for av16fech
  Decimal ov18precio;  // av18precio at the last completed write or delete

  // The list level stays on its list: First and Last read it again, Next and
  // Previous find nothing.
  void DoFirst() override;
  void DoLast() override;
  void DoNext() override;
  void DoPrevious() override;

 private:
  void reload_list();
};

// True when the user logged on here may open the screen; otherwise the
// refusal is shown.
bool tnewpri_permitted();

// Opens the screen modal when the user has the right, and hands the values
// back; without the right nothing opens and every value stays.
void tnewpri(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price);

}  // namespace brevant
