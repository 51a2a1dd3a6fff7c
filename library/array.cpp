// The array object and its procedures.
#include "library/array.h"

#include <algorithm>

#include "library/text.h"

namespace brevant::xkernel {

namespace {

// Stores a grid of values as a vector of rows and works on it for two classes, `array` and
// `qorarray`. Their operations forward to the shared do_ methods of ArrayCore, which call back
// through two virtuals: `fail` for the error and `text_matches` for comparing texts in a search. A
// write to a cell first passes do_checksize, which grows the rows and raises `tope`, and then
// `cell`, which checks both indices; a read goes straight to `cell` and never grows anything. The
// procedures at the end check the shared pointer and forward to `array`.
const char* const k_outside = "Row or column outside the array";
const char* const k_kinds = "Values of different kinds";

// An omitted, zero or negative count or column becomes 1, so callers need no lower bound check of
// their own.
long or_one(std::optional<long> n) { return n && *n > 0 ? *n : 1; }

}  // namespace

// ---- shared storage ----

Value& ArrayCore::cell(long fila, long columna, Args args) {
  // Checks against the real storage, not against `rows` and `columns`, which are public and can be
  // changed from outside. The row test must come first, because the column test already indexes
  // that row.
  if (fila < 1 || columna < 1 || fila > static_cast<long>(cells_.size()) ||
      columna > static_cast<long>(cells_[fila - 1].size())) {
    fail(k_outside, args);
  }
  return cells_[fila - 1][columna - 1];
}

const Value& ArrayCore::cell(long fila, long columna, Args args) const {
  // The cast lets both overloads share one bounds check; the other overload only looks the cell
  // up, and the result is const again here.
  return const_cast<ArrayCore*>(this)->cell(fila, columna, args);
}

void ArrayCore::do_init(std::optional<long> filas, std::optional<long> columnas) {
  rows = or_one(filas);
  columns = or_one(columnas);
  tope = 0;
  // Replaces all the old cells, so a second init also empties the array.
  cells_.assign(rows, std::vector<Value>(columns));
}

// Grows in whole steps until the row fits: with 10 rows and a step of 10, row 11 gives 20 rows. It
// never shrinks, and a row of 0 or less changes nothing, which leaves the failure to `cell`.
void ArrayCore::do_checksize(long fila) {
  long before = rows;
  if (step > 0) {
    while (rows < fila) rows += step;
  } else if (rows < fila) {
    rows = fila;  // a step of 0 or less would never reach the row
  }
  if (rows != before) {
    // Old rows are brought to the current `columns` too, so old and new rows have the same width
    // after growth.
    for (auto& row : cells_) row.resize(columns);
    cells_.resize(rows, std::vector<Value>(columns));
  }
  if (tope < fila) tope = fila;
}

// Growth comes before the column check, so a write with a bad column fails but leaves the added
// rows and the raised `tope`.
void ArrayCore::do_set(long fila, long columna, const Value& valor, Args args) {
  do_checksize(fila);
  cell(fila, columna, args) = valor;
}

const Value& ArrayCore::do_get(long fila, std::optional<long> columna) const {
  return cell(fila, or_one(columna), {fila, columna});
}

void ArrayCore::do_assign(long fila, const std::vector<Value>& values) {
  do_checksize(fila);
  Args args{fila, std::nullopt};
  cell(fila, 1, args) = values.empty() ? Value() : values[0];
  // Columns from 20 on keep what they held, however many values are given. With 5 columns and 3
  // values, columns 4 and 5 are reset.
  long last = std::min<long>(columns, 19);
  for (long k = 2; k <= last; ++k) {
    cell(fila, k, args) = k <= static_cast<long>(values.size()) ? values[k - 1] : Value();
  }
}

// Takes the size of the table, as wide as its longest row; shorter rows are padded so that every
// row has the same width. `tope` is left as it was and may end up above the new row count.
void ArrayCore::do_copy(const Table& table) {
  size_t width = 0;
  for (const auto& row : table) width = std::max(width, row.size());
  cells_ = table;
  for (auto& row : cells_) row.resize(width);
  rows = static_cast<long>(cells_.size());
  columns = static_cast<long>(width);
}

void ArrayCore::do_cprow(long orig, long dest) {
  // The source row is checked before growth, so a bad `orig` leaves the array unchanged. A `dest`
  // below 1 grows nothing and is caught by the second check.
  if (orig < 1 || orig > static_cast<long>(cells_.size())) fail(k_outside, {});
  do_checksize(dest);
  if (dest < 1 || dest > static_cast<long>(cells_.size())) fail(k_outside, {});
  cells_[dest - 1] = cells_[orig - 1];
}

void ArrayCore::do_addto(long fila, long columna, const Value& valor) {
  do_checksize(fila);
  Args args{fila, columna};
  // The reference must be taken after do_checksize, since growing can move the rows and leave an
  // earlier reference dangling.
  Value& c = cell(fila, columna, args);
  if (c.is_number() && valor.is_number()) {
    c = c.number() + valor.number();
  } else if (c.is_text() && valor.is_text()) {
    c = c.text() + valor.text();
  } else {
    // A cell never written holds false, which is neither number nor text, so a total has to be set
    // to 0, or a text to an empty one, before anything is added to it.
    fail(k_kinds, args);
  }
}

// The new column goes in front of `indcol`: inserting at 2 turns c1 c2 c3 into c1 false c2 c3. The
// highest position is `columns`, so a column cannot be added after the last one.
void ArrayCore::do_inscol(long indcol) {
  if (indcol < 1 || indcol > columns) fail(k_outside, {});
  for (auto& row : cells_) {
    // The loop below reads `columns` cells, so the row must have that many first.
    row.resize(columns);
    std::vector<Value> wider;
    wider.reserve(columns + 1);
    for (long c = 0; c < columns; ++c) {
      if (c == indcol - 1) wider.emplace_back(false);
      wider.push_back(std::move(row[c]));
    }
    row = std::move(wider);
  }
  // Counted only after the loop, which relies on the old width for every row.
  ++columns;
}

void ArrayCore::do_delcol(long indcol) {
  if (indcol < 1 || indcol > columns) fail(k_outside, {});
  for (auto& row : cells_) {
    row.resize(columns);
    row.erase(row.begin() + (indcol - 1));
  }
  --columns;
}

void ArrayCore::do_sort(std::optional<long> columna, std::optional<long> filas,
                        std::optional<long> orden) {
  long col = or_one(columna);
  long count = filas.value_or(-1);
  // Zero rows returns before the checks, so even a column outside the array does not fail here.
  if (count == 0) return;
  long total = static_cast<long>(cells_.size());
  // Any negative count means the whole storage, including rows above `tope` that were never
  // written.
  if (count < 0) count = total;
  Args args{std::nullopt, columna};
  if (count > total || col > columns) fail(k_outside, args);
  bool descending = orden.value_or(0) != 0;
  // Equal values keep their order; kinds order among themselves by kind.
  std::stable_sort(cells_.begin(), cells_.begin() + count,
                   [&](const std::vector<Value>& a, const std::vector<Value>& b) {
                     int c = compare_values(a[col - 1], b[col - 1]);
                     // Descending tests for greater instead of reversing an ascending result,
                     // which would also reverse the order of equal rows.
                     return descending ? c > 0 : c < 0;
                   });
}

long ArrayCore::do_find(const Value& valor, std::optional<long> columna,
                        std::optional<long> bound) const {
  // Without a bound the scan ends at `tope`, so unwritten rows below it are not compared. A bound
  // past the storage fails at the first missing row, unless a match comes earlier.
  long limit = bound.value_or(tope);
  long col = or_one(columna);
  Args args{std::nullopt, columna};
  for (long r = 1; r <= limit; ++r) {
    const Value& c = cell(r, col, args);
    if (c.is_null() || valor.is_null()) continue;  // null equals nothing
    // The kinds must agree in every row scanned before the match: a number sought in a column with
    // a text above it fails instead of skipping the text.
    if (c.type() != valor.type()) fail(k_kinds, args);
    if (c.is_text() ? text_matches(c.text(), valor.text()) : compare_values(c, valor) == 0) {
      return r;
    }
  }
  return 0;
}

// ---- array ----

void array::set(long fila, long columna, const Value& valor) {
  do_set(fila, columna, valor, {fila, columna});
}
Value array::get(long fila, std::optional<long> columna) const { return do_get(fila, columna); }
void array::sort(std::optional<long> columna, std::optional<long> filas, std::optional<long> orden) {
  do_sort(columna, filas, orden);
}
long array::find(const Value& valor, std::optional<long> columna, std::optional<long> bound) const {
  return do_find(valor, columna, bound);
}
void array::assign(long fila, const std::vector<Value>& values) { do_assign(fila, values); }
void array::checksize(long fila) { do_checksize(fila); }
void array::copy(const Table& table) { do_copy(table); }
void array::cprow(long orig, long dest) { do_cprow(orig, dest); }
void array::addto(long fila, long columna, const Value& valor) { do_addto(fila, columna, valor); }
void array::inscol(long indcol) { do_inscol(indcol); }
void array::delcol(long indcol) { do_delcol(indcol); }
void array::Init(std::optional<long> filas, std::optional<long> columnas) {
  do_init(filas, columnas);
}

// Both sides are trimmed, so a cell holding "ab" and two blanks equals "ab" and also "ab" with one
// blank.
bool array::text_matches(const std::string& cell, const std::string& sought) const {
  return rtrim_blanks(cell) == rtrim_blanks(sought);
}

std::shared_ptr<array> array::clone() const {
  // make_same is virtual, so a subclass gets a copy of its own class, provided it overrides it.
  std::shared_ptr<array> copy = make_same();
  copy->cells_ = cells_;
  copy->rows = rows;
  copy->columns = columns;
  copy->tope = 0;
  return copy;
}

std::string array::dump() const {
  std::string out;
  size_t shown = std::min<size_t>(cells_.size(), 10);
  for (size_t r = 0; r < shown; ++r) {
    // Pads the row number to two digits, 01 to 10; with at most 10 rows shown it never needs more.
    out += r + 1 < 10 ? "0" + std::to_string(r + 1) : std::to_string(r + 1);
    out += ": ";
    for (const Value& v : cells_[r]) out += plain_text(v) + "; ";
    out += '\n';
  }
  return out;
}

void array::Error(const std::string& message, std::optional<long> fila,
                  std::optional<long> columna) const {
  std::string text = message + "\n\n";
  // The width is that of the first row, and 0 when there are no rows, as after copying an empty
  // table.
  size_t width = cells_.empty() ? 0 : cells_[0].size();
  text += "Array dimensions: " + std::to_string(cells_.size()) + " x " + std::to_string(width) + "\n";
  text += "Array parameters:";
  if (fila) text += " fila = " + std::to_string(*fila);
  if (columna) text += " columna = " + std::to_string(*columna);
  text += "\n\nArray dump:\n" + dump();
  throw ArrayError(text);
}

// ---- qorarray ----

void qorarray::init(std::optional<long> filas, std::optional<long> columnas) {
  do_init(filas, columnas);
}
void qorarray::assign(long fila, const std::vector<Value>& values) { do_assign(fila, values); }
void qorarray::checkSize(long fila) { do_checksize(fila); }
void qorarray::copy(const Table& table) { do_copy(table); }
void qorarray::cprow(long orig, long dest) { do_cprow(orig, dest); }
long qorarray::find(const Value& valor, std::optional<long> columna,
                    std::optional<long> bound) const {
  return do_find(valor, columna, bound);
}
void qorarray::addTo(long fila, long columna, const Value& valor) { do_addto(fila, columna, valor); }
Value qorarray::get(long fila, std::optional<long> columna) const { return do_get(fila, columna); }
void qorarray::set(long fila, long columna, const Value& valor) {
  do_set(fila, columna, valor, {fila, columna});
}
void qorarray::sort(std::optional<long> columna, std::optional<long> filas,
                    std::optional<long> orden) {
  do_sort(columna, filas, orden);
}
void qorarray::delCol(long indcol) { do_delcol(indcol); }
void qorarray::insCol(long indcol) { do_inscol(indcol); }

bool qorarray::text_matches(const std::string& cell, const std::string& sought) const {
  // The comparison reaches only as far as the sought text; a cell shorter
  // than it matches when the rest of the sought text is blanks.
  if (cell.size() >= sought.size()) return cell.compare(0, sought.size(), sought) == 0;
  // Reached when the cell is the shorter text. Cell "ab" matches "ab " because only a blank is
  // left from position 2, but not "abc", where a c is left.
  return sought.compare(0, cell.size(), cell) == 0 &&
         sought.find_first_not_of(' ', cell.size()) == std::string::npos;
}

// ---- procedures ----

namespace {
// A missing object has no dimensions or cells to report, so this error is raised directly and not
// through `Error`.
array& deref(const ArrayRef& obj) {
  if (!obj) throw ArrayError("The array object does not exist");
  return *obj;
}
}  // namespace

ArrayRef xarray(std::optional<long> filas, std::optional<long> columnas) {
  return std::make_shared<array>(filas, columnas);
}
bool xassign(const ArrayRef& obj, long fila, const std::vector<Value>& values) {
  deref(obj).assign(fila, values);
  return true;
}
long xfind(const ArrayRef& obj, const Value& valor, std::optional<long> columna,
           std::optional<long> bound) {
  return deref(obj).find(valor, columna, bound);
}
bool xset(const ArrayRef& obj, long fila, long columna, const Value& valor) {
  deref(obj).set(fila, columna, valor);
  return true;
}
bool xaddto(const ArrayRef& obj, long fila, long columna, const Value& valor) {
  deref(obj).addto(fila, columna, valor);
  return true;
}
Value xget(const ArrayRef& obj, long fila, std::optional<long> columna) {
  return deref(obj).get(fila, columna);
}
bool xsort(const ArrayRef& obj, std::optional<long> columna, std::optional<long> filas,
           std::optional<long> orden) {
  deref(obj).sort(columna, filas, orden);
  return true;
}
bool xatope(const ArrayRef& obj, long nuevotope) {
  // Sets the mark only; no rows are added, so a later search without a bound can run past the
  // storage.
  deref(obj).tope = nuevotope;
  return true;
}
bool xcopy(const ArrayRef& obj, const Table& table) {
  deref(obj).copy(table);
  return true;
}
bool xcprow(const ArrayRef& obj, long orig, long dest) {
  deref(obj).cprow(orig, dest);
  return true;
}
bool xinscol(const ArrayRef& obj, long indcol) {
  deref(obj).inscol(indcol);
  return true;
}
bool xdelcol(const ArrayRef& obj, long indcol) {
  deref(obj).delcol(indcol);
  return true;
}
ArrayRef xclone(const ArrayRef& obj) { return deref(obj).clone(); }

}  // namespace brevant::xkernel
