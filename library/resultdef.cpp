// The result cursor's definitions and the procedures that fill micursor.
#include "library/resultdef.h"

#include <optional>

#include "library/dbf.h"
#include "library/pivot.h"
#include "library/text.h"
#include "library/values.h"

namespace brevant::xkernel {

namespace {

std::optional<ResultDefinition>& state() {
  static std::optional<ResultDefinition> s;
  return s;
}

// xbegin may be left out by a caller that fills micursor from elsewhere;
// the definitions then start empty.
ResultDefinition& def() {
  if (!state()) state().emplace();
  return *state();
}

ColumnDef column_def(const std::string& name, char type, int width, std::optional<int> decimals,
                     const std::string& operation, const Value& freeze) {
  char t = static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
  ColumnDef c{name, t, width, decimals.value_or(0), operation, !freeze.empty(), ""};
  if (t == 'N') c.number_format = number_format_for(decimals);
  return c;
}

CursorColumn cursor_column(const ColumnDef& d) { return {upper(d.name), d.type, d.width, d.decimals}; }

// The value in the column's type, as the table engine stores it.
Value as_column(const CursorColumn& c, const Value& v) {
  if (v.type() == c.type) return v;
  Value cast = xcast(v, std::string(1, c.type));
  return cast.is_null() ? v : cast;
}

}  // namespace

const ResultDefinition* result_definition() { return state() ? &*state() : nullptr; }

std::string number_format_for(std::optional<int> decimals) {
  if (!decimals) return "0";
  if (*decimals <= 0) return "#,##0";
  return "#,##0." + std::string(static_cast<size_t>(*decimals), '0');
}

void xbegin(const Value& magia, const std::string& totales) {
  ResultDefinition& d = def();
  d.heading = d.title = d.comment = d.cell_comment = d.footer = "";
  d.cell_row = d.cell_column = 0;
  d.columns.clear();
  d.magic = !magia.empty();
  d.totals = totales;
}

void xheader(const std::string& text) { def().heading = text; }
void xtitle(const std::string& text) { def().title = text; }
void xcomment(const std::string& text) { def().comment = text; }
void xfoot(const std::string& text) { def().footer = text; }
void xcommentOnCell(const std::string& text, int row, int column) {
  def().cell_comment = text;
  def().cell_row = row;
  def().cell_column = column;
}

void xnewatt(const std::string& name, char type, int width, std::optional<int> decimals, const std::string& operation,
             const Value& freeze) {
  def().columns.push_back(column_def(name, type, width, decimals, operation, freeze));
}

void xend() {
  if (!state() || state()->columns.empty()) return;
  std::vector<CursorColumn> cols;
  for (const ColumnDef& d : state()->columns) cols.push_back(cursor_column(d));
  set_micursor(ResultCursor(std::move(cols)));
}

void xaddatt(const std::string& name, char type, int width, std::optional<int> decimals, const std::string& operation,
             const Value& freeze) {
  ColumnDef d = column_def(name, type, width, decimals, operation, freeze);
  if (ResultCursor* c = micursor_for_update()) c->add_column(cursor_column(d));
  def().columns.push_back(std::move(d));
}

bool xappe() {
  ResultCursor* c = micursor_for_update();
  if (!c) return false;
  c->append({});
  return true;
}

bool xreplace(const std::string& column, const Value& value) {
  ResultCursor* c = micursor_for_update();
  int i = c ? c->column_index(column) : -1;
  if (i < 0) return false;
  return c->set(static_cast<size_t>(i), as_column(c->columns()[static_cast<size_t>(i)], value));
}

bool xaddrepl(const std::string& column, const Value& value) {
  ResultCursor* c = micursor_for_update();
  int i = c ? c->column_index(column) : -1;
  if (i < 0 || c->eof()) return false;
  Value now = c->value(column);
  return c->set(static_cast<size_t>(i), Value(now.number() + value.number()));
}

bool xAppendFrom(const ArrayRef& rows) {
  ResultCursor* c = micursor_for_update();
  if (!c || !rows) return false;
  for (const auto& cells : rows->storage()) {
    std::vector<Value> row;
    for (size_t k = 0; k < cells.size() && k < c->columns().size(); ++k) {
      const CursorColumn& col = c->columns()[k];
      // A cell never written (false) is an empty column, whatever its type.
      row.push_back(cells[k] == Value() && col.type != 'L' ? empty_value(col.type) : as_column(col, cells[k]));
    }
    c->append(std::move(row));
  }
  return true;
}

bool xindexon(const std::vector<std::string>& columns, bool descending) {
  ResultCursor* c = micursor_for_update();
  if (!c) return false;
  std::vector<size_t> key;
  for (const std::string& name : columns) {
    int i = c->column_index(name);
    if (i < 0) return false;
    key.push_back(static_cast<size_t>(i));
  }
  c->set_order(std::move(key), descending);
  return true;
}

bool xseek(const Value& key) { return xseek(std::vector<Value>{key}); }

bool xseek(const std::vector<Value>& key) {
  ResultCursor* c = micursor_for_update();
  if (!c || !c->indexed()) return false;
  return c->seek(key);
}

Value RowView::operator[](std::string_view column) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (upper(columns_[i].name) == upper(std::string(column))) return row_[i];
  }
  return Value();
}

bool xDBFtoCursor(const std::string& table_file, const RowCondition& condition, bool structure_only) {
  std::optional<ResultCursor> table = read_dbf(table_file);
  if (!table) return false;
  ResultCursor out(table->columns());
  if (!structure_only) {
    for (size_t r = 0; r < table->row_count(); ++r) {
      if (!condition || condition(RowView(table->columns(), table->row(r)))) out.append(table->row(r));
    }
  }
  set_micursor(std::move(out));
  return true;
}

bool xuse(const std::string& table_file) {
  bool ok = true;
  if (table_file.empty()) {
    close_micursor();
  } else if (std::optional<ResultCursor> table = read_dbf(table_file)) {
    set_micursor(std::move(*table));
  } else {
    ok = false;
  }
  state().reset();
  clear_pivot_tables();
  return ok;
}

}  // namespace brevant::xkernel
