// wselprdacr: the product list of a supplier.
#include "screens/products/wselprdacr.h"

namespace brevant {
namespace {

const StatementDef& W14422() {
  static const std::string sql =
      product_rows_sql("PRODUC.Cod_prod >= ? AND PRODUC.DSTK_PROVE = ?", "PRODUC.Cod_prod");
  static const StatementDef def = {"W14422", sql.c_str(), product_row_columns(),
                                   product_row_params({b_dec(15, 0), b_long(6)}), 9};
  return def;
}

QVListDefinition list_definition() {
  QVListDefinition d = product_list_definition(1442, "WSelPrdAcr", "Selecc.Producto x Proveedor", 263586, W14422());
  // The row "Producto" holds the code and the name; the supplier has its own.
  d.filters.erase(d.filters.begin() + 1);
  d.filters.push_back(product_supplier_filter("av28dstk_p", "V28"));
  return d;
}

}  // namespace

CW1442::CW1442(const ProductCriteria& criteria) : ProductList(list_definition(), criteria) {}

void CW1442::BindQuery(Statement& query) {
  query.set(1, criteria_.code);
  query.set(2, qv_long(criteria_.supplier));
  bind_name_attribute_and_family(query, 3);
}

void wselprdacr(ProductCriteria& criteria) {
  CW1442 list(criteria);
  qv_run_modal(list);
  criteria = list.criteria();
}

}  // namespace brevant
