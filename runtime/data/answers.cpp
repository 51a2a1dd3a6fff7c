// A connection's kept answers: which lookups may be answered, what a write
// drops, and their life across units. See answers.h for the invariants.
#include "runtime/data/answers.h"

#include <algorithm>

#include "runtime/support/datetime.h"

namespace brevant::data_internal {
namespace {

constexpr size_t k_max_answers = 4096;

// The program's clock in milliseconds; tests install a clock of their own.
long long answer_clock_ms() {
  const DateTime t = clock().now();
  return t.epoch_seconds() * 1000LL + t.millisecond;
}

}  // namespace

void ConnectionAnswers::keep(bool keep) {
  keeps_ = keep;
  if (!keep) end_unit();
}

void ConnectionAnswers::set_tables(const std::vector<std::string>& kept, const std::vector<std::string>& per_unit) {
  // One count for every connection, so that a generation is never reused.
  static long generations = 0;
  std::set<std::string> kept_tables(kept.begin(), kept.end()), unit_tables(per_unit.begin(), per_unit.end());
  if (kept_tables == kept_tables_ && unit_tables == unit_tables_) return;
  answers_.clear();  // read under other tables
  kept_tables_ = std::move(kept_tables);
  unit_tables_ = std::move(unit_tables);
  generation_ = ++generations;
}

void ConnectionAnswers::set_life(long seconds) {
  const long long life = std::max(seconds, 0L) * 1000LL;
  if (life == 0 && life_ms_ > 0) answers_.clear();  // back to one unit's life
  life_ms_ = life;
}

// A table the caller named as kept (for the life of the answers) or as read
// only once per unit.
bool ConnectionAnswers::answerable(const std::string& table) const {
  return kept_tables_.count(table) > 0 || unit_tables_.count(table) > 0;
}

ConnectionAnswers::Classification ConnectionAnswers::classify(bool lookup, const std::vector<std::string>& tables,
                                                  const std::string& sql,
                                                  const std::vector<std::string>& all_words) const {
  Classification out;
  if (lookup) {
    out.cacheable = !tables.empty() &&
                    std::all_of(tables.begin(), tables.end(), [this](const std::string& t) { return answerable(t); });
    out.unit_only = std::any_of(tables.begin(), tables.end(),
                                [this](const std::string& t) { return unit_tables_.count(t) > 0; });
    if (out.cacheable && !names_all_columns(sql)) {
      std::vector<std::string> names = statement_words(sql);
      std::sort(names.begin(), names.end());
      names.erase(std::unique(names.begin(), names.end()), names.end());
      out.names = std::make_shared<const std::vector<std::string>>(std::move(names));
    }
  } else {
    // Only these tables have answers: a write naming none drops nothing.
    for (const std::string& w : all_words)
      if (answerable(w)) out.words.push_back(w);
  }
  return out;
}

std::shared_ptr<const ConnectionAnswers::Rows> ConnectionAnswers::find(const std::string& key, long long& now_ms) {
  auto it = answers_.find(key);
  if (it != answers_.end() && life_ms_ > 0) {
    now_ms = answer_clock_ms();
    // Read again once its life is over (or the clock went back).
    const long long age = now_ms - it->second.read_at_ms;
    if (age >= life_ms_ || age < 0) {
      answers_.erase(it);
      it = answers_.end();
    }
  }
  return it == answers_.end() ? nullptr : it->second.rows;
}

std::shared_ptr<const ConnectionAnswers::Rows> ConnectionAnswers::keep_rows(
    const std::string& key, const void* owner, const std::vector<std::string>& tables,
    std::shared_ptr<const std::vector<std::string>> names, Rows rows, long long now_ms, bool unit_only) {
  // Bounded: a connection keeps at most so many answers; past that they
  // are all read again, so memory stays flat over any number of units.
  if (answers_.size() >= k_max_answers) answers_.clear();
  if (life_ms_ > 0 && now_ms == 0) now_ms = answer_clock_ms();
  auto shared = std::make_shared<const Rows>(std::move(rows));
  answers_[key] = {owner, tables, std::move(names), shared, now_ms, unit_only};
  return shared;
}

void ConnectionAnswers::drop(const std::vector<std::string>& words, const ChangedColumns& changed) {
  if (answers_.empty() || words.empty()) return;
  for (auto it = answers_.begin(); it != answers_.end();) {
    const Answer& a = it->second;
    bool hit = false;
    for (const std::string& t : a.tables) hit = hit || std::find(words.begin(), words.end(), t) != words.end();
    // A write that changes only columns the answer's text never names
    // leaves its rows as they were read.
    if (hit && changed.known && a.names)
      hit = std::any_of(changed.columns.begin(), changed.columns.end(), [&](const std::string& col) {
        return std::binary_search(a.names->begin(), a.names->end(), col);
      });
    it = hit ? answers_.erase(it) : std::next(it);
  }
}

void ConnectionAnswers::end_unit() {
  if (life_ms_ <= 0) {
    answers_.clear();
    return;
  }
  for (auto it = answers_.begin(); it != answers_.end();)
    it = it->second.unit_only ? answers_.erase(it) : std::next(it);
}

void ConnectionAnswers::drop_owner(const void* owner) {
  for (auto it = answers_.begin(); it != answers_.end();)
    it = it->second.owner == owner ? answers_.erase(it) : std::next(it);
}

}  // namespace brevant::data_internal
