// tprdnew: the product screen. It adds and keeps PRODUC rows on the
// transaction pattern: one level of five pages, the key read with its lock,
// the names of every code and the values the product's subfamily hands down
// looked up beside the record, the steps that follow a new product, an
// audit record for each product entered today and the master-product tools
// (the choice among a master's products, the weight replication to its
// siblings). A product is never deleted here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/decimal.h"

namespace brevant {

inline const char* k_prd_no_right_text = "El Usuario No Tiene Permiso de Modificar Productos";
inline const char* k_prd_no_delete_text = "No se Permite Eliminar";
inline const QVRange k_prd_range = {.min = Decimal(0), .name = "Producto"};
inline const std::string k_prd_range_text = qv_range_text(k_prd_range);
inline const char* k_prd_null_text = "El Código no puede ser Nulo";
inline const char* k_prd_alt_used_text = "Código Alternativo ya Utilizado";

// The programs the screen hands a product to, each with its arguments by
// reference. Unset, a step does nothing (and hands its arguments back).
struct ProductSteps {
  // After an insert: the product's depot rows (commits).
  std::function<void(Decimal& code)> pfildepo;
  // After an insert in a sold subfamily: its price rows; the tax code, the
  // price unit and the sales imputation come back as it leaves them.
  std::function<void(Decimal& code, int& tax, Decimal& price_unit, Decimal& imputation)> pfillist;
  // Then the prices of the product, modal.
  std::function<void(Decimal& code)> tprecpa;
  // 'MODELOS': the models and factory codes of the product, modal.
  std::function<void(Decimal& code)> tprdold;
  // After the audit record of a product entered today.
  std::function<void(Decimal& code)> pgrbprco;
};
void set_product_steps(ProductSteps steps);

class CT403 : public QVTransaction {
 public:
  // 0 opens on the first product; another code holds the screen on it.
  explicit CT403(const Decimal& code);

  Decimal av27prod;             // the entry code, handed back unchanged
  int av31kpermi = 0;           // the rights check's answer
  std::string av24mensaj;       // the warning on a changed factor
  std::string av18filtro[7];    // the last aperture filter, "S"/"N" each
  std::string av19cancel;       // "N" when the filter dialog was confirmed
  int av15hay = 0;              // 1: the alternative code is another product's
  int av23resp = 0;             // the answer to the factor warning
  Decimal o1106prodf;           // the factor as loaded or last written
  CQVCommandButton* replicate_button = nullptr;

  Decimal code() const;
  void DoDelete() override;

  // The events.
  void ModelsEvent();       // 'MODELOS'
  void SmartChoiceEvent();  // 'ELEGIR INTELIGENTE'
  void ReplicateEvent();    // 'REPLPESO'
  void NextPageEvent();     // 'SIGUE'
  void FirstPageEvent();    // 'INICIO'
  void AfterTrnEvent();     // AFTER TRN

  // A stored product loaded, its lookups done: the alternative code's
  // check, the master's description and the replication button.
  void Loaded();

 protected:
  void StartEvent() override;

 private:
  void event(const char* name, const std::function<void()>& body);
};

// Runs the screen modal. A second call while it is open only shows it
// again; `code` comes back as it was given.
void tprdnew(Decimal& code);

// The module "tprdnew", which the product lists' "Agregar" opens (also
// under the installation switch, when no installation registers its own
// "tbrlprdnew").
void register_tprdnew();

}  // namespace brevant
