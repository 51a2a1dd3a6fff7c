// pcalcpr2: explodes a product's recipe into the quantities of its materials,
// one level or every level, with the loop checks and the audit record.
#include "costing/costing.h"

#include <cstdio>
#include <set>

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P02662 = {
    "P02662",
    "SELECT FIRST 1 PrPrInicio, PrPrTipo, PrPrProd FROM PRPROM WHERE PrPrProd = ? AND PrPrTipo = 'X' AND "
    "PrPrInicio = ? ORDER BY PrPrProd, PrPrTipo, PrPrInicio",
    {b_date(), b_char(4), b_int(15)},
    {b_int(15), b_date()}};
#define BREVANT_VERSIONS_SQL \
  "SELECT PrPrTipo, PrPrProd, PrPrInicio FROM PRPROM WHERE PrPrProd = ? AND PrPrTipo = 'X' ORDER BY PrPrInicio"
#define BREVANT_LINES_SQL                                                                                     \
  "SELECT PrPrInicio, PrPrTipo, PrPrProd, PrPrMatP, PrPrMPRef, PrPrMPCant, PrMPRevisi, PrPrMPCrit FROM PRMP " \
  "WHERE PrPrProd = ? AND PrPrTipo = 'X' AND PrPrInicio = ? ORDER BY PrPrProd, PrPrTipo, PrPrInicio, PrPrMatP"
// These must stand above the statements that take them: objects at namespace scope are initialised
// in the order in which they are written.
const std::vector<Bind> k_version_columns = {b_char(4), b_int(15), b_date()};
const std::vector<Bind> k_line_columns = {b_date(),     b_char(4),    b_int(15), b_int(15),
                                          b_dec(11, 2), b_dec(11, 2), b_date(),  b_char(4)};
const StatementDef P02663 = {"P02663", BREVANT_VERSIONS_SQL, k_version_columns, {b_int(15)}, 10};
const StatementDef P02664 = {"P02664", BREVANT_LINES_SQL, k_line_columns, {b_int(15), b_date()}, 10};
const StatementDef P02665 = {"P02665", BREVANT_VERSIONS_SQL, k_version_columns, {b_int(15)}, 10};
const StatementDef P02666 = {"P02666", BREVANT_LINES_SQL, k_line_columns, {b_int(15), b_date()}, 10};
#undef BREVANT_VERSIONS_SQL
#undef BREVANT_LINES_SQL

std::function<void(const std::string&)>& audit_writer() {
  static std::function<void(const std::string&)> writer;
  return writer;
}

std::string audit_text(long product, const Date& date) {
  char buf[64];
  if (date.empty())
    std::snprintf(buf, sizeof buf, "CalcPr2 %15ld   /  /  ", product);
  else
    std::snprintf(buf, sizeof buf, "CalcPr2 %15ld %02d/%02d/%02d", product, date.day, date.month, date.year % 100);
  return buf;
}

// No upper date limit applies, so a version that starts in the future is taken too. An empty date
// means the product has no version.
Date latest_version(Procedure& p, const StatementDef& def, long product) {
  Date latest;
  Statement s = p.statement(def);
  s.set(1, product);
  p.for_each(s, [&](Statement& row) {
    latest = row.date(3);
    return Row::Next;
  });
  return latest;
}

// Appends one parent's rows next to each other; the grouping by parent in pcalcpr2 depends on
// that.
void load_lines(Procedure& p, const StatementDef& def, long parent, const Date& version,
                std::vector<ExplosionRow>& table) {
  Statement s = p.statement(def);
  s.set(1, parent).set(2, version);
  p.for_each(s, [&](Statement& row) {
    ExplosionRow r;
    r.material = static_cast<long>(row.d(4).to_integer());
    r.parent = parent;
    r.reference = row.d(5);
    r.quantity = row.d(6);
    r.revision = row.date(7);
    r.criterion = row.s(8);
    table.push_back(r);
    return Row::Next;
  });
}

}  // namespace

void set_recipe_audit(std::function<void(const std::string& text)> writer) { audit_writer() = std::move(writer); }

// On success result is the row count, 0 being a version without lines. -4 means no recipe version,
// -1 that the product turned up among its own materials, -2 another loop; after -1 or -2 the table
// keeps the rows loaded so far, without required amounts.
void pcalcpr2(long product, const Decimal& quantity, const Date& recipe_date, std::vector<ExplosionRow>& table,
              long& result, const std::string& detail, const Date&) {
  Procedure p("PCALCPR2", {.commits = false, .cancellable = true});
  result = 0;
  table.clear();

  Date version;
  if (!recipe_date.empty()) {
    Statement s = p.statement(P02662);
    s.set(1, product).set(2, recipe_date);
    p.first_row(s, [&](Statement& row) { version = row.date(1); });
  }
  if (version.empty()) version = latest_version(p, P02663, product);
  if (version.empty()) {
    result = -4;
    return;
  }
  // Written before the loop checks, so a refused explosion is recorded too, but not one that ended
  // with -4. It gives the date asked for, not the version found.
  if (audit_writer()) audit_writer()(audit_text(product, recipe_date));

  load_lines(p, P02664, product, version, table);

  if (detail == "S") {
    // The parents on each row's path, so that a cycle below the top product
    // stops the explosion instead of appending rows without end.
    std::vector<std::set<long>> path(table.size(), std::set<long>{product});
    // The table grows while it is walked; its size is read anew in each round, so added rows are
    // exploded in turn.
    for (size_t i = 0; i < table.size() && !p.usercancel; ++i) {
      // A copy, as load_lines may move the table's storage when it appends.
      const ExplosionRow row = table[i];
      if (row.material == product) {
        result = -1;
        return;
      }
      if (path[i].count(row.material)) {
        result = -2;
        return;
      }
      Date revision = row.revision;
      if (revision.empty()) revision = latest_version(p, P02665, row.material);
      if (revision.empty()) continue;
      load_lines(p, P02666, row.material, revision, table);
      std::set<long> below = path[i];
      below.insert(row.material);
      // Gives only the newly added rows this path. If 1 needs 2 and 2 needs 3, the row for 3 gets
      // {1, 2}, and a need of 3 for 2 ends in -2.
      path.resize(table.size(), below);
    }
  }

  const size_t n = table.size();
  for (size_t j = 0; j < n; ++j)
    for (size_t k = j; k < n; ++k)
      if (table[k].parent == table[j].material && table[k].material == table[j].parent) {
        result = -2;
        return;
      }

  // Quantities carried down group by group of consecutive rows of one parent.
  Decimal carried = quantity;
  size_t start = 0;
  while (start < n) {
    size_t next = start;
    while (next < n && table[next].parent == table[start].parent) {
      ExplosionRow& r = table[next];
      // For 10 wanted, a recipe for 100 with 25 of a material gives 2.5. Without a positive
      // reference the recipe quantity is taken unscaled.
      r.required = r.reference > Decimal(0) ? carried * r.quantity / r.reference : r.quantity;
      ++next;
    }
    if (next < n) {
      for (size_t k = 0; k < next; ++k)
        if (table[k].material == table[next].parent) {
          // The need of an intermediate product moves from required to carried and scales the next
          // group, so it is not counted along with its materials.
          carried = table[k].required;
          table[k].carried = carried;
          table[k].required = Decimal();
        }
    }
    start = next;
  }

  for (size_t j = 0; j < n; ++j) {
    if (!(table[j].required > Decimal(0))) continue;
    for (size_t k = j + 1; k < n; ++k)
      if (table[k].material == table[j].material) {
        // Repeated materials add up in their first row with a need: 2.5 and 1.5 become 4 and -1.
        // The -1 also makes the outer loop pass over that row.
        table[j].required += table[k].required;
        table[k].required = Decimal(-1);
      }
  }
  result = static_cast<long>(n);
}

}  // namespace brevant
