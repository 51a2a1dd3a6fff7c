// The grid export over the form model's grids.
#include "library/gridexport.h"

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvform.h"

namespace brevant::xkernel {

namespace {

// Turns the active form's first grid into the plain tables the exporter takes. grid_export settles
// which work table field stands behind each column, then reads the rows through that list, so
// headings, types and cells stay in step.
Value value_of(const QVValue& v) {
  return std::visit([](const auto& x) { return Value(x); }, v);
}

}  // namespace

GridExport grid_export(const CQvSubFile& grid) {
  GridExport out;
  if (!grid.table) return out;
  const auto& fields = grid.table->fields();
  std::vector<int> at;
  for (const QVGridColumn& c : grid.columns) {
    int f = grid.table->field_index(c.field);
    // A column without a field is left out of all three lists together.
    if (f < 0) continue;
    const QVWorkTable::Field& field = fields[static_cast<size_t>(f)];
    out.headings.push_back(c.Header1.Caption);
    char type = field.type == 'M' ? 'C' : field.type;
    out.types.push_back({field.name, type, field.width, field.decimals});
    at.push_back(f);
  }
  // Positions start at 1, and deleted rows are not counted.
  for (int p = 1; p <= grid.table->live_count(); ++p) {
    std::vector<Value> row;
    for (int f : at) row.push_back(value_of(grid.table->cell(p, f)));
    out.rows.push_back(std::move(row));
  }
  return out;
}

bool xSubfile(const std::string& format) {
  QVForm* form = QVApplication::get().active;
  if (!form) return false;
  for (const auto& c : form->controls())
    if (const auto* grid = dynamic_cast<const CQvSubFile*>(c.get())) return xSubfile(grid_export(*grid), format);
  return false;
}

}  // namespace brevant::xkernel
