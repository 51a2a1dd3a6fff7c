// pstock2015: the stock posting under the name the document confirmation
// calls, with the same sixteen parameters and the fold of the unit it posts
// in.
#include "costing/costing.h"

namespace brevant {

StockPosting pstock2015(long line, const std::string& system, const std::string& criterion, long product,
                        const Decimal& unit_value, long currency, const Date& date, long depot,
                        const Decimal& quantity, long packages, const std::string& doc_type, long doc_number,
                        long account, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us,
                        StockFold* fold) {
  return pstockc(line, system, criterion, product, unit_value, currency, date, depot, quantity, packages, doc_type,
                 doc_number, account, cost_mn, cost_mo, cost_us, fold);
}

}  // namespace brevant
