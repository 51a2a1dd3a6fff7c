// The two product lists (by code, by alternative code) share their shape:
// the router's criteria shown read-only, an attribute filter preset from the
// asking module, a family filter, the attribute string of each row, the
// family and subfamily names on the status line, and an "Agregar" that sales
// with forced prices refuse.
#pragma once

#include <string>

#include "runtime/data/statement.h"
#include "runtime/forms/qvworkpanel.h"

namespace brevant {

inline const char* k_forced_price_refusal = "No Permite Agregar Producto si Precio es Forzado";
// How product codes show: nine digits, then two groups of three.
inline const char* k_product_code_mask = "999999999 999 999";

// The criteria and answer that travel between the router and a list.
struct ProductCriteria {
  Decimal code;                            // lowest product code
  std::string alternative = std::string(15, ' ');
  std::string name = std::string(40, ' ');
  std::string module = "   ";              // "VEN", "COM", "STK", "PDX" or blanks
  Decimal chosen = Decimal(-1);            // the answer; -1 while nothing is chosen
};

// The attribute filter a module presets: "V", "C", "S", "P", " ", and "C"
// for a module none of these names.
std::string attribute_for_module(const std::string& module);

// Five letters "CVSPT", each kept when its subfamily flag is "S".
std::string attribute_string(const std::string& com, const std::string& ven, const std::string& stk,
                             const std::string& pdx, const std::string& cst);

class ProductList : public QVWorkPanel {
 public:
  // Filter positions of the panel.
  enum : size_t { k_code, k_alternative, k_name, k_attribute, k_family };

  ProductList(QVListDefinition definition, const ProductCriteria& criteria);

  // The criteria with the answer: the confirmed product, or what came in.
  ProductCriteria criteria() const;
  const std::string& preference() const { return preference_; }

  void StartEvent() override;
  void AgregarEvent() override;
  void LoadEvent() override;

 protected:
  // Binds the attribute filter to parameters `first`..`first + 4` and the
  // family filter to the next two.
  void bind_attribute_and_family(Statement& query, int first);
  ProductCriteria criteria_;

 private:
  std::string preference_ = " ";
  long switch_answer_ = 0;
};

// The definition both lists start from; `query_columns` gives the query
// column of each row attribute in the order code, alternative, name,
// measure, assigned, family name, subfamily name, Com, Ven, Stk, Pdx, Cst.
QVListDefinition product_list_definition(const std::vector<int>& query_columns);

}  // namespace brevant
