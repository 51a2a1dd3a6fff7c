// wselprd5: the product list by supplier-assigned code.
#include "screens/products/wselprd5.h"

namespace brevant {
namespace {

// A product another program left without an assigned code lists as one
// with a blank code (first, and only while the filter is blank); the
// product code orders those of equal assigned codes.
const StatementDef& W14412() {
  static const std::string sql =
      product_rows_sql("(PRODUC.DSTK_COD_P >= ? OR (PRODUC.DSTK_COD_P IS NULL AND ? = 1)) "
                       "AND (PRODUC.DSTK_PROVE = ? OR ? = 0)",
                       product_nulls_first("PRODUC.DSTK_COD_P") + ", PRODUC.Cod_prod");
  static const StatementDef def = {"W14412", sql.c_str(), product_row_columns(),
                                   product_row_params({b_char(16), b_short(1), b_long(6), b_long(6)}), 9};
  return def;
}

QVListDefinition list_definition() {
  QVListDefinition d = product_list_definition(1441, "WSelPrd5", "Selecc.Producto x Cód.Asignado", 263585, W14412());
  // The row "Producto" shows the assigned code in place of the alternative.
  d.filters[1] = {.var = "av16prodor", .kind = QVListFilter::Kind::Context, .initial = std::string(16, ' '),
                  .width = 16, .field_width = 110, .control = "V16", .same_row = true};
  d.filters.push_back(product_supplier_filter("av28dstk_p", "V28"));
  return d;
}

}  // namespace

CW1441::CW1441(const ProductCriteria& criteria) : ProductList(list_definition(), criteria) {}

void CW1441::BindQuery(Statement& query) {
  // Trailing blanks do not count.
  bind_code_from(query, 1, criteria_.assigned);
  long supplier = qv_long(criteria_.supplier);
  query.set(3, supplier);
  query.set(4, supplier);
  bind_name_attribute_and_family(query, 5);
}

void wselprd5(ProductCriteria& criteria) {
  CW1441 list(criteria);
  qv_run_modal(list);
  criteria = list.criteria();
}

}  // namespace brevant
