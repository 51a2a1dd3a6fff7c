// A grid's work table: the in-memory row store under a grid, with its
// deleted rows, record pointer and sort order, and the tables open by alias.
#include "runtime/forms/model/qvworktable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <utility>

#include "runtime/support/text.h"

namespace brevant {

namespace {

// Stores rows by physical number and visits them through `order_`, a list of the live row indexes
// that `pos_` points into. Sorting and deleting change `order_` and leave `rows_` in place, so
// record numbers stay valid until zap(). While a sort is active, append() and set() move the
// touched row to its sorted place, with before() as the one ordering rule. The functions at the
// end keep a registry of open tables by session and alias, stamped with a use counter.
int compare_values(const QVValue& a, const QVValue& b) {
  // Mixed types sort in the order `QVValue` lists them, so a text comes before a number. It also
  // guarantees that the std::get calls on `b` below find the type they ask for.
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  if (const auto* s = std::get_if<std::string>(&a)) {
    // A text sorts on its first 100 characters, as the sort index holds them.
    int c = s->substr(0, 100).compare(std::get<std::string>(b).substr(0, 100));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (const auto* d = std::get_if<Decimal>(&a)) {
    const Decimal& e = std::get<Decimal>(b);
    return *d < e ? -1 : e < *d ? 1 : 0;
  }
  if (const auto* d = std::get_if<Date>(&a)) {
    const Date& e = std::get<Date>(b);
    return *d < e ? -1 : e < *d ? 1 : 0;
  }
  if (const auto* d = std::get_if<DateTime>(&a)) {
    const DateTime& e = std::get<DateTime>(b);
    return *d < e ? -1 : e < *d ? 1 : 0;
  }
  bool x = std::get<bool>(a), y = std::get<bool>(b);
  return x == y ? 0 : (x ? 1 : -1);
}

}  // namespace

QVWorkTable::QVWorkTable(std::vector<Field> fields) : fields_(std::move(fields)) {}

int QVWorkTable::field_index(const std::string& name) const {
  // Only the searched name is trimmed; case is ignored on both sides. With duplicate names the
  // first field wins.
  std::string n = qv_upper(qv_trim(name));
  for (size_t i = 0; i < fields_.size(); ++i)
    if (qv_upper(fields_[i].name) == n) return static_cast<int>(i);
  return -1;
}

QVValue QVWorkTable::blank(int field) const {
  const Field& f = fields_[static_cast<size_t>(field)];
  switch (f.type) {
    case 'N': return Decimal(0);
    case 'D': return Date();
    case 'T': return DateTime();
    case 'L': return false;
    case 'M': return std::string();
    // A text field of width 4 starts as four blanks, whereas a memo starts empty.
    default: return std::string(static_cast<size_t>(f.width), ' ');
  }
}

void QVWorkTable::zap() {
  // The sort field and direction survive, so rows appended afterwards are still sorted.
  rows_.clear();
  deleted_.clear();
  order_.clear();
  pos_ = 0;
}

void QVWorkTable::append() {
  std::vector<QVValue> row;
  for (size_t i = 0; i < fields_.size(); ++i) row.push_back(blank(static_cast<int>(i)));
  rows_.push_back(std::move(row));
  deleted_.push_back(false);
  order_.push_back(static_cast<int>(rows_.size()) - 1);
  pos_ = order_.size() - 1;
  // The blank row is sorted in at once, because reorder_current() searches `order_` by halves and
  // needs the other rows to be in order already.
  if (order_index_ >= 0) reorder_current();
}

int QVWorkTable::recno() const { return eof() ? reccount() + 1 : order_[pos_] + 1; }

void QVWorkTable::go_position(int position) {
  pos_ = position >= 1 && position <= live_count() ? static_cast<size_t>(position - 1) : order_.size();
}

void QVWorkTable::go_recno(int recno) {
  // When the row is not live, find() returns the end, and `pos_` becomes order_.size(), which is
  // what eof() tests.
  auto it = std::find(order_.begin(), order_.end(), recno - 1);
  pos_ = static_cast<size_t>(it - order_.begin());
}

void QVWorkTable::skip(int rows) {
  long p = static_cast<long>(pos_) + rows;
  if (p < 0) p = 0;
  if (p > static_cast<long>(order_.size())) p = static_cast<long>(order_.size());
  pos_ = static_cast<size_t>(p);
}

void QVWorkTable::delete_current() {
  if (eof()) return;
  // The mark has to come before the erase, which makes order_[pos_] refer to the following row.
  // The values stay in `rows_`, so later rows keep their numbers.
  deleted_[static_cast<size_t>(order_[pos_])] = true;
  order_.erase(order_.begin() + static_cast<long>(pos_));
  pos_ = order_.size();
}

bool QVWorkTable::deleted(int recno) const {
  return recno >= 1 && recno <= reccount() && deleted_[static_cast<size_t>(recno - 1)];
}

const QVValue& QVWorkTable::get(int field) const {
  // `none_` is an empty text whatever the field's type, so std::get<Decimal> on the result throws
  // at the end of the table.
  if (eof() || field < 0 || field >= static_cast<int>(fields_.size())) return none_;
  return rows_[static_cast<size_t>(order_[pos_])][static_cast<size_t>(field)];
}

const QVValue& QVWorkTable::get(const std::string& field) const { return get(field_index(field)); }

void QVWorkTable::set(int field, const QVValue& value) {
  if (eof() || field < 0 || field >= static_cast<int>(fields_.size())) return;
  rows_[static_cast<size_t>(order_[pos_])][static_cast<size_t>(field)] = value;
  // The pointer travels with the row. With amounts 1, 2, 3, writing 5 into the first makes it the
  // last, and skip(1) then reaches the end without visiting the other two.
  if (field == order_index_) reorder_current();
}

void QVWorkTable::set(const std::string& field, const QVValue& value) { set(field_index(field), value); }

const QVValue& QVWorkTable::cell(int position, int field) const {
  if (position < 1 || position > live_count() || field < 0 ||
      field >= static_cast<int>(fields_.size()))
    return none_;
  return rows_[static_cast<size_t>(order_[static_cast<size_t>(position - 1)])][static_cast<size_t>(field)];
}

bool QVWorkTable::before(int a, int b) const {
  if (order_index_ >= 0) {
    int c = compare_values(rows_[static_cast<size_t>(a)][static_cast<size_t>(order_index_)],
                           rows_[static_cast<size_t>(b)][static_cast<size_t>(order_index_)]);
    if (c != 0) return descending_ ? c > 0 : c < 0;
  }
  // Ties fall back to append order, in descending sorts too. Without a sort field this alone
  // decides, which is how an empty name restores append order.
  return a < b;
}

void QVWorkTable::set_order(const std::string& field, bool descending) {
  // The row is remembered by its physical index, since `pos_` means another row once `order_` is
  // sorted.
  int current = eof() ? -1 : order_[pos_];
  order_field_ = qv_trim(field);
  // An unknown field also gives -1 and so append order, though order_field() still returns the
  // name asked for.
  order_index_ = order_field_.empty() ? -1 : field_index(order_field_);
  descending_ = descending;
  std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) { return before(a, b); });
  if (current >= 0) go_recno(current + 1);
}

void QVWorkTable::reorder_current() {
  if (eof() || order_index_ < 0) return;
  int row = order_[pos_];
  // The row is taken out first so that the rest is sorted for the search. With amounts 3, 1 and a
  // third row just set to 2, `order_` without it is [1, 0]; the search stops before 0, giving [1,
  // 2, 0] and `pos_` 1.
  order_.erase(order_.begin() + static_cast<long>(pos_));
  auto it = std::upper_bound(order_.begin(), order_.end(), row,
                             [this](int a, int b) { return before(a, b); });
  pos_ = static_cast<size_t>(order_.insert(it, row) - order_.begin());
}

namespace {
using OpenKey = std::pair<const void*, std::string>;
struct OpenTable {
  // A weak pointer, so the registry never keeps a table open; it closes when its last owner lets
  // go.
  std::weak_ptr<QVWorkTable> table;
  unsigned long used = 0;  // when it was last opened or adopted
};
std::map<OpenKey, OpenTable>& open_tables() {
  static std::map<OpenKey, OpenTable> tables;
  return tables;
}
unsigned long next_use() {
  static unsigned long uses = 0;
  return ++uses;
}
// The open table used last among those the key test accepts.
template <class Accept>
std::shared_ptr<QVWorkTable> last_used(Accept accept) {
  std::shared_ptr<QVWorkTable> found;
  unsigned long when = 0;
  for (const auto& [key, entry] : open_tables()) {
    // Use numbers start at 1, so the initial 0 rules out no opened table. `when` advances only
    // after a successful lock, so a closed table cannot hide an older one still open.
    if (entry.used <= when || !accept(key)) continue;
    if (auto open = entry.table.lock()) {
      found = std::move(open);
      when = entry.used;
    }
  }
  return found;
}
}  // namespace

std::shared_ptr<QVWorkTable> qv_open_work_table(const std::string& alias,
                                                std::vector<QVWorkTable::Field> fields, const void* session) {
  auto& tables = open_tables();
  // Tables closed since are forgotten, so a window opened later where a
  // closed one stood starts with none.
  std::erase_if(tables, [](const auto& entry) { return entry.second.table.expired(); });
  OpenTable& entry = tables[OpenKey{session, qv_upper(alias)}];
  // Adopting counts as a use too, and makes this the current table.
  entry.used = next_use();
  // An adopted table keeps its own fields; the `fields` passed in are ignored.
  if (auto open = entry.table.lock()) return open;
  auto table = std::make_shared<QVWorkTable>(std::move(fields));
  entry.table = table;
  return table;
}

std::shared_ptr<QVWorkTable> qv_find_work_table(const std::string& alias) {
  const std::string name = qv_upper(qv_trim(alias));
  if (name.empty()) return nullptr;
  return last_used([&](const OpenKey& key) { return key.second == name; });
}

std::shared_ptr<QVWorkTable> qv_current_work_table() {
  return last_used([](const OpenKey&) { return true; });
}

std::string qv_work_table_name() {
  static std::atomic<unsigned long> serial{0};
  static const char k_digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The serial makes calls within one clock tick differ.
  unsigned long n = static_cast<unsigned long>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) * 31 +
                    serial++;
  std::string name = "QV";
  // Digits are written lowest first: n = 71 gives Z, then 1, then zeros, so "QVZ10000".
  for (int i = 0; i < 6; ++i) {
    name += k_digits[n % 36];
    n /= 36;
  }
  return name;
}

}  // namespace brevant
