// wselprd2: the products in code order, from a lowest code and alternative
// code, by a name prefix, a subfamily behaviour and a family.
#pragma once

#include "screens/products/product_list.h"

namespace brevant {

class CW1428 : public ProductList {
 public:
  explicit CW1428(const ProductCriteria& criteria);
  void BindQuery(Statement& query) override;
};

// Opens the list modal; afterwards `criteria.chosen` holds the confirmed
// product (0 from an empty list) or what it held when closed without one.
void wselprd2(ProductCriteria& criteria);

}  // namespace brevant
