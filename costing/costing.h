// Stock movements and costing: the posting of one movement of a document
// line, the installation's costing criterion, a product's last incoming date,
// the lot side of a movement, a product's unit cost at a date by criterion
// (FIFO, replacement value, stored or recomputed averages, price list,
// production cost), the opening balances per depot and the stock over a
// depot range, the recipe explosion and the hourly labour value.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
// as the new average where they came in as exactly 0. With a fold the rows
// are kept in it (see StockFold); without one each is written as it comes.
// No commit of its own; the lot step commits.
class StockFold;
StockPosting pstockc(long line, const std::string& system, const std::string& criterion, long product,
                     const Decimal& unit_value, long currency, const Date& date, long depot,
                     const Decimal& quantity, long packages, const std::string& doc_type, long doc_number,
                     long account, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us,
                     StockFold* fold = nullptr);
// The posting under the name the document confirmation calls.
StockPosting pstock2015(long line, const std::string& system, const std::string& criterion, long product,
                        const Decimal& unit_value, long currency, const Date& date, long depot,
                        const Decimal& quantity, long packages, const std::string& doc_type, long doc_number,
                        long account, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us,
                        StockFold* fold = nullptr);

// A product and the depot a posting will move it in.
struct StockKey {
  long product = 0;
  long depot = 0;
};
// The stock postings of one unit of work (commits held), folded: each product
// row and each depot row is locked at its first posting, as one posting at a
// time locks it, kept with its running values and written once by write();
// the movement rows go in together then, and whether a document's lines
// were posted already is asked once per document. Nobody sees the
// in-between values inside the one transaction, so the rows written are the
// same. The posting writes the fold itself before it reads the movement
// history (cost at a date, last incoming date, lots). Nothing is written
// unless write() is called: a fold dropped without it is abandoned with its
// unit, which is rolled back.
class StockFold {
 public:
  StockFold();
  ~StockFold();
  StockFold(const StockFold&) = delete;
  StockFold& operator=(const StockFold&) = delete;
  // For postings whose products and depots are known before the first: the
  // rows they will lock (the moved products, then their depot rows) are
  // locked here, each table's together, in the key's order, so the postings
  // find them in the fold. A row missing then is left to the posting (a
  // depot row is inserted at its first movement).
  void lock(const std::vector<StockKey>& keys);
  // The averages of a product as the fold leaves them in PRODUC (Cosmn_prod,
  // Cosme_prod, Cosdo_prod): false when the fold does not hold the product.
  bool product_costs(long product, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us) const;
  // Writes what the fold holds changed. It keeps what it knows: the rows
  // stay locked until the unit ends, so their values stay the fold's.
  void write();

  struct Rows;
  Rows& rows() { return *rows_; }

 private:
  std::unique_ptr<Rows> rows_;
};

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

// First-in-first-out unit cost of the product's stock on hand at the end of a
// date (depots 1 to 999): the newest incoming purchase layers up to the date
// cover the stock; the uncovered part counts at zero. A stock of 0 or less
// gives the last purchase cost.
void pgetcosfifo(long product, const Date& date, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us);
// The same valuation for a quantity the caller gives (a sold line's).
void pgetfifk(long product, const Date& date, const Decimal& quantity, Decimal& cost_mn, Decimal& cost_mo,
              Decimal& cost_us);

// Quantity, packages, averages and last purchase of a product at the end of a
// date (or up to the movement of `order_key`, inclusive), recomputed from its
// last global physical inventory and the movements after it.
void pcalc2015(const Date& date, const std::string& order_key, long product, Decimal& quantity, long& packages,
               Decimal& average_mn, Decimal& average_us, Decimal& last_mn, Decimal& last_us, Date& last_date);

// The date of the depot's newest physical inventory strictly before `date`;
// `inventory_date` keeps its value when there is none (depot 0: global).
void pgetuiff(long depot, const Date& date, Date& inventory_date);

// One depot's opening balance: the base count and the stock at the start of
// the date, each with its unit cost MN and US.
struct DepotBalance {
  Decimal base_quantity;   // column 1
  Decimal base_packages;   // column 2
  Decimal base_cost_mn;    // column 3
  Decimal base_cost_us;    // column 4
  Decimal quantity;        // column 5
  Decimal packages;        // column 6
  Decimal cost_mn;         // column 7
  Decimal cost_us;         // column 8
  Date base_date;          // column 9
  friend bool operator==(const DepotBalance&, const DepotBalance&) = default;
};
// Row n belongs to depot n (1 to 999); row 0 is unused.
constexpr int k_depot_rows = 999;
using DepotBalances = std::vector<DepotBalance>;
DepotBalances make_depot_balances();

// Opening balances at the start of `date` for the depots first..last (both
// adjusted and handed back). A blank criterion counts quantities only.
// Movements of `system` dated the day before are left out.
void pcalcsi2(const Date& date, long product, long& first_depot, long& last_depot, const std::string& criterion,
              DepotBalances& balances, const std::string& system);
// The same from the global inventory dated `global_date`. A criterion whose
// fifth character is "F" asks for the closing costs only.
void pcalcsi2015(const Date& date, const Date& global_date, long product, long& first_depot, long& last_depot,
                 const std::string& criterion, DepotBalances& balances, const std::string& system);
// Average and last purchase unit costs at `day` for the cost-only balances.
void pcalc2018(const Date& day, const Date& global_date, long product, long, long, Decimal& cost_mn,
               Decimal& cost_us, Decimal& last_mn, Decimal& last_us, Date& last_date, long,
               DepotBalances& balances);

// Stock and packages of a product over a depot range at the end of a date.
void pstkprod(const Date& date, long& first_depot, long& last_depot, long product, Decimal& stock,
              Decimal& packages);

// Unit cost of a product at a date by criterion ("FIFO", "VREP", "POND",
// "HIST", "UCOM", "PREC", "PROD"; 8 characters: criterion and fallback). Any
// other code gives 0. A production cost that cannot be computed gives 0.
void pgetcosz(long product, const std::string& criterion, long price_list, const Date& cost_date, Decimal& cost_mn,
              Decimal& cost_mo, Decimal& cost_us, const std::string& labour, const Date& recipe_date);
// What became of a cost lookup.
enum class CostOutcome {
  Found,       // a cost other than zero
  NoCost,      // the criterion found nothing (three zeros)
  NoRecipe,    // production cost: the product has no recipe of type "X"
  RecipeLoop,  // production cost: the recipe contains itself, directly or through other recipes
};
const char* describe(CostOutcome outcome);
// pgetcosz telling why it found no cost.
CostOutcome pgetcosz_outcome(long product, const std::string& criterion, long price_list, const Date& cost_date,
                             Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us, const std::string& labour,
                             const Date& recipe_date);

// One row of a recipe explosion.
struct ExplosionRow {
  long material = 0;         // column 1
  long parent = 0;           // column 2
  Decimal reference;         // column 3
  Decimal quantity;          // column 4
  Decimal required;          // column 5: -1 merged into an earlier row
  Decimal carried;           // column 6
  Date revision;             // column 7
  std::string criterion;     // column 8
};
// Explodes a product's recipe of type "X" for a quantity. `result` is the
// number of rows, -4 without a recipe, -1 the product among its own
// materials (detail mode), -2 a loop. Detail "S" explodes every level.
void pcalcpr2(long product, const Decimal& quantity, const Date& recipe_date, std::vector<ExplosionRow>& table,
              long& result, const std::string& detail, const Date& cost_date);
// Where the explosion's audit record goes ("CalcPr2 ..."); the program that
// owns the session sets it (the daemon: its audit writer). Unset: none.
void set_recipe_audit(std::function<void(const std::string& text)> writer);

// Hourly labour value of a job position over last month's payroll.
void pvalhora(long section, long position, Decimal& value);

// Production cost of a quantity of a product: its materials by their own
// criteria, plus labour when `labour` is "S"; `second` "VREP" values the
// materials at their replacement value first. -1 in all three when the recipe
// cannot be exploded or the product is already being costed further up.
void rprocost(long product, const Decimal& quantity, const Date& recipe_date, Decimal& cost_mn, Decimal& cost_mo,
              Decimal& cost_us, const std::string& labour, const Date& cost_date, const std::string& second);
// The same with the explosion's result: -4 no recipe, -1 or -2 a loop (-2
// also for a product met again on the path of nested production costs).
void rprocost_outcome(long product, const Decimal& quantity, const Date& recipe_date, Decimal& cost_mn,
                      Decimal& cost_mo, Decimal& cost_us, const std::string& labour, const Date& cost_date,
                      const std::string& second, long& result);

}  // namespace brevant
