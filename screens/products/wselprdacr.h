// wselprdacr: the products of one default supplier in code order, from a
// lowest code, by a name prefix, a subfamily behaviour and a family.
#pragma once

#include "screens/products/product_list.h"

namespace brevant {

class CW1442 : public ProductList {
 public:
  explicit CW1442(const ProductCriteria& criteria);
  void BindQuery(Statement& query) override;
};

// As wselprd2, for `criteria.supplier`'s products.
void wselprdacr(ProductCriteria& criteria);

}  // namespace brevant
