// The subfamily level both family screens hold under their family: one
// SUBFAM row at a time, keyed by the family and the subfamily's code, with
// its measure, its behaviour flags, tax, kind, related products and four
// imputations, its checks and its write. The screens differ in their
// controls' and statements' names and in a few captions, given as options.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/decimal.h"
#include "screens/catalogue/subfamily_imputations.h"

namespace brevant {

struct SubfamilyLevelOptions {
  std::string object;  // "CT215", the controls' prefix
  int level = 98;
  std::string module;  // "TFAMILI"
  // The statements' ids.
  QVTrnSubLevelStatementIds ids;
  std::array<const char*, 4> check_ids;  // PRODUC, SECIMP, SEGMENTO, POLMSF
  const char* measure_id = nullptr;      // MEDIDA's name
  const char* packaging_id = nullptr;    // EMPAQU's name
  const char* elaboration_id = nullptr;  // ELABOR's code
  const char* section_id = nullptr;      // SECCIO's name
  const char* promotion_id = nullptr;    // KPROMO's code
  const char* tax_id = nullptr;          // IVAS's code
  const char* product_id = nullptr;      // the adjustment product's name
  SubfamImputationIds imputations;
  std::string piece_caption = " Seriado";
  // Where the level stands on the form.
  int top = 210;
  // The families screen's layout: the fields on the pages "Comportamiento"
  // and "Imputaciones", with the second description line, the supplier, the
  // adjustment product, the parent and the promotions switch, and the piece
  // flag kept only with lots. Without it (the single-family screen) every
  // field stands on the form, those six columns are kept as stored (a new
  // subfamily gets 0 or blanks), the priority follows the refund and the
  // piece flag stands on its own.
  bool paged = true;
};

// What the level keeps beside its columns, shared with its screen.
struct SubfamilyState {
  // The discount-subfamily right: 9 unrestricted, 1 granted, 0 refused.
  int right = 9;
  // The consumption imputation a new subfamily receives.
  Decimal default_consumption;
  // The sales imputation as last loaded or written: an update that changes
  // it from a value above 0 is offered to the price lists.
  Decimal loaded_sales;
  QVSubLevel* level = nullptr;  // set by the screen once it is built
};

QVTrnSubLevelDefinition subfamily_level(const SubfamilyLevelOptions& options, std::shared_ptr<SubfamilyState> state);

// The columns and names the level holds beyond SUBFAM's.
inline const char* k_subfam_measure_name = "A765Des_me";
inline const char* k_subfam_packaging_name = "EmpaDes";
inline const char* k_subfam_elaboration_name = "ElabDes";
inline const char* k_subfam_product_name = "V27Des_pro";

// The adjustment product's description (blank when no product has the code).
std::string subfamily_product_name(const char* id, const Decimal& code);

}  // namespace brevant
