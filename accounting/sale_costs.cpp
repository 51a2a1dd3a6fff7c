// The unit costs a sold line's cost of sales is valued with: first in first
// out for the line's quantity, or the product's cost by the installation's
// criterion, from the costing subsystem. Tests install a source of their own.
#include "accounting/accounting.h"

#include "costing/costing.h"

namespace brevant {
namespace {

UnitCosts default_fifo(long product, const Date& date, const Decimal& quantity) {
  UnitCosts c;
  pgetfifk(product, date, quantity, c.mn, c.mo, c.us);
  return c;
}

UnitCosts default_by_criterion(long product, const std::string& criterion, long cost_list, const Date& date,
                               const std::string& labour, Date& recipe_date) {
  UnitCosts c;
  pgetcosz(product, criterion, cost_list, date, c.mn, c.mo, c.us, labour, recipe_date);
  return c;
}

SaleCostSource& source() {
  static SaleCostSource s{default_fifo, default_by_criterion};
  return s;
}

}  // namespace

SaleCostSource set_sale_cost_source(SaleCostSource next) {
  SaleCostSource before = source();
  source().fifo = next.fifo ? next.fifo : default_fifo;
  source().by_criterion = next.by_criterion ? next.by_criterion : default_by_criterion;
  return before;
}

UnitCosts sale_fifo_costs(long product, const Date& date, const Decimal& quantity) {
  return source().fifo(product, date, quantity);
}

UnitCosts sale_criterion_costs(long product, const std::string& criterion, long cost_list, const Date& date,
                               const std::string& labour, Date& recipe_date) {
  return source().by_criterion(product, criterion, cost_list, date, labour, recipe_date);
}

}  // namespace brevant
