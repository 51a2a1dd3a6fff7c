// Stock movements and costing: the posting of one movement of a document
// line, the installation's costing criterion, a product's last incoming date,
// the lot side of a movement and a product's unit cost at a date.
#pragma once

#include <string>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// What became of a posting. The confirmation reads nothing back; the outcome
// lets a caller tell a missing product from a posted line.
enum class StockPosting {
  Posted,         // stock, movement row and product written
  CostsOnly,      // a costed product that keeps no stock: only its costs
  NotPosted,      // neither keeps stock nor is costed: nothing written
  AlreadyPosted,  // the line's movement row exists: nothing written again
  NoProduct,      // the product (or its base product) is missing: nothing written
};
const char* describe(StockPosting outcome);

// Posts one stock movement: the product's stock in the depot (STKDEP), the
// movement row (STKMOV), the product's stock, averages and last purchase
// (PRODUC) and, for lot-tracked products, the line's lots. The three costs
// come in as given unit costs (not positive: none) and go back as passed, or
// as the new average where they came in as exactly 0. No commit of its own;
// the lot step commits.
StockPosting pstockc(long line, const std::string& system, const std::string& criterion, long product,
                     const Decimal& unit_value, long currency, const Date& date, long depot,
                     const Decimal& quantity, long packages, const std::string& doc_type, long doc_number,
                     long account, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us);
// The posting under the name the document confirmation calls.
StockPosting pstock2015(long line, const std::string& system, const std::string& criterion, long product,
                        const Decimal& unit_value, long currency, const Date& date, long depot,
                        const Decimal& quantity, long packages, const std::string& doc_type, long doc_number,
                        long account, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us);

// The installation's costing criterion (SPRF row 0); "POND" when blank. With
// no row 0 the value passed in stays, blank becoming "POND".
void pgetcrit(std::string& criterion);

// The date of the product's newest movement with a positive quantity; the
// empty date when there is none.
void pgetucof(long product, Date& date);

// Applies the pending lot rows of one movement line to LOTES, LOTDEP, PALLETS
// and STKLOT, then commits. Account 0 takes the rows of every account; the
// quantity's sign matters only for "TMOV" types.
void pactlotes(const std::string& system, const std::string& doc_type, long doc_number, long account, long line,
               long depot, const Decimal& quantity, const Date& date);

// The product's unit cost at a date by a criterion ("POND", "HIST", "UCOM",
// "URUT", "FIFO"): MN, own currency MO and US. Movements dated on
// `exclusion_date` whose system begins with `exclusion_system` are passed
// over ("XXX" with the empty date passes nothing over). 0 when nothing found.
void pgetcosy(long product, const std::string& criterion, const Date& date, Decimal& cost_mn, Decimal& cost_mo,
              Decimal& cost_us, const std::string& exclusion_system, const Date& exclusion_date);

// First-in-first-out unit cost of the product's stock at a date. Until the
// FIFO valuation is built this sets the three costs to 0.
void pgetcosfifo(long product, const Date& date, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us);

// Quantity, packages, averages and last purchase of a product at the end of a
// date, recomputed from its last physical inventory. Until that recalculation
// is built this resets every output (zeros, the empty date).
void pcalc2015(const Date& date, const std::string& order_key, long product, Decimal& quantity, long& packages,
               Decimal& average_mn, Decimal& average_us, Decimal& last_mn, Decimal& last_us, Date& last_date);

}  // namespace brevant
