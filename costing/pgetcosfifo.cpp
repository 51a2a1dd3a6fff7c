// pgetcosfifo: first-in-first-out unit cost of a product's stock at a date.
// The FIFO valuation is not built yet: the three costs come back 0, which
// its callers already take as "no cost found".
#include "costing/costing.h"

namespace brevant {

void pgetcosfifo(long, const Date&, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us) {
  cost_mn = Decimal();
  cost_mo = Decimal();
  cost_us = Decimal();
}

}  // namespace brevant
