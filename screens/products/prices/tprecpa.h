// tprecpa: the prices of one product, one price list at a time. The
// product is fixed by the caller; the user moves among the lists that hold
// it (a list that does not is refused: a product enters a list elsewhere)
// and keeps its dated prices there, each write followed by the price
// activation. Deleting, right 1120/6, removes a dated price or the product
// from a list with all its dated prices.
#pragma once

#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/decimal.h"

namespace brevant {

inline const char* k_prices_insert_elsewhere_text = "Debe Insertarse en Ingreso Lista de Precios";
inline const char* k_prices_supplier_text = "No puede modificar una lista de precios de proveedor desde aquí";
inline const char* k_prices_delete_question = "Eliminar toda la información en Producto en Lista ?";
// Our own text when the removal of a product from a list is given up
// before its dated prices are all gone.
inline const char* k_prices_given_up_text =
    "Eliminación interrumpida: el producto sigue en la lista con los precios que quedan";

class CT408 : public QVTransaction {
 public:
  explicit CT408(const Decimal& code);

  Decimal av_code;         // the entry code, handed back unchanged
  int av22kpermi = 0;      // the delete right's answer
  Decimal o2280preci;      // the dated price as stored when its row's edit began
  CQvSubTrn* prices = nullptr;

  void Activate() override;
  void DoDelete() override;
  // Without the delete right the menu's "Eliminar" is shown disabled.
  void LoadMenuBar() override;

 protected:
  void StartEvent() override;

 private:
  // The product's removal from the list shown, dated prices first.
  void DeleteFromList();
  // The record a move read, shown with its names.
  void ShowMoved();
};

// Runs the screen modal; `code` comes back as it was given.
void tprecpa(Decimal& code);

// The module "tprecpa", opened with a product code.
void register_tprecpa();

}  // namespace brevant
