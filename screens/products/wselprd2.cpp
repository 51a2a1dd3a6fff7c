// wselprd2: the product list by code.
#include "screens/products/wselprd2.h"

namespace brevant {
namespace {

// A product another program left without an alternative code lists as one
// with a blank code: while the filter is blank.
const StatementDef& W14282() {
  static const std::string sql =
      product_rows_sql("PRODUC.Cod_prod >= ? AND (PRODUC.ProdCodAlt >= ? OR (PRODUC.ProdCodAlt IS NULL AND ? = 1))",
                       "PRODUC.Cod_prod");
  static const StatementDef def = {"W14282", sql.c_str(), product_row_columns(),
                                   product_row_params({b_dec(15, 0), b_char(15), b_short(1)}), 9};
  return def;
}

QVListDefinition list_definition() {
  return product_list_definition(1428, "WSelPrd2", "Selecc.Producto x Código", 263572, W14282());
}

}  // namespace

CW1428::CW1428(const ProductCriteria& criteria) : ProductList(list_definition(), criteria) {}

void CW1428::BindQuery(Statement& query) {
  query.set(1, criteria_.code);
  bind_code_from(query, 2, criteria_.alternative);
  bind_name_attribute_and_family(query, 4);
}

void wselprd2(ProductCriteria& criteria) {
  CW1428 list(criteria);
  qv_run_modal(list);
  criteria = list.criteria();
}

}  // namespace brevant
