// wselprd3: the product list by alternative code.
#include "screens/products/wselprd3.h"

namespace brevant {
namespace {

// A product another program left without an alternative code lists as one
// with a blank code.
const StatementDef& W14292() {
  static const std::string sql =
      product_rows_sql("NVL(PRODUC.ProdCodAlt, ' ') LIKE ?", product_nulls_first("PRODUC.ProdCodAlt"));
  static const StatementDef def = {"W14292", sql.c_str(), product_row_columns(), product_row_params({b_char(15)}), 9};
  return def;
}

QVListDefinition list_definition() {
  QVListDefinition d = product_list_definition(1429, "WSelPrd3", "Selecc.Producto x Cód.Altern.", 263573, W14292());
  d.grid_field = "S16";
  d.attrs[5].caption = " Atributos ";
  return d;
}

}  // namespace

CW1429::CW1429(const ProductCriteria& criteria) : ProductList(list_definition(), criteria) {}

void CW1429::BindQuery(Statement& query) {
  query.set(1, qv_like_prefix(criteria_.alternative, 15));
  bind_name_attribute_and_family(query, 2);
}

void wselprd3(ProductCriteria& criteria) {
  CW1429 list(criteria);
  qv_run_modal(list);
  criteria = list.criteria();
}

}  // namespace brevant
