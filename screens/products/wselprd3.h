// wselprd3: the products in alternative-code order, by an alternative-code
// prefix, a name prefix, a subfamily behaviour and a family.
#pragma once

#include "screens/products/product_list.h"

namespace brevant {

class CW1429 : public ProductList {
 public:
  explicit CW1429(const ProductCriteria& criteria);
  void BindQuery(Statement& query) override;
};

// As wselprd2; the product code travels along and filters nothing.
void wselprd3(ProductCriteria& criteria);

}  // namespace brevant
