// wselprd5: the products in supplier-assigned code order, from a lowest
// assigned code, of one default supplier when one is given, by a name
// prefix, a subfamily behaviour and a family.
#pragma once

#include "screens/products/product_list.h"

namespace brevant {

class CW1441 : public ProductList {
 public:
  explicit CW1441(const ProductCriteria& criteria);
  void BindQuery(Statement& query) override;
};

// As wselprd2; the product code travels along and filters nothing.
void wselprd5(ProductCriteria& criteria);

}  // namespace brevant
