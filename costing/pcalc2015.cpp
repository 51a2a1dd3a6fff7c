// pcalc2015: a product's quantity, averages and last purchase at the end of a
// date, recomputed from its last physical inventory. The recalculation is not
// built yet: every output is reset, as the recalculation itself does first.
#include "costing/costing.h"

namespace brevant {

void pcalc2015(const Date&, const std::string&, long, Decimal& quantity, long& packages, Decimal& average_mn,
               Decimal& average_us, Decimal& last_mn, Decimal& last_us, Date& last_date) {
  quantity = Decimal();
  packages = 0;
  average_mn = Decimal();
  average_us = Decimal();
  last_mn = Decimal();
  last_us = Decimal();
  last_date = Date();
}

}  // namespace brevant
