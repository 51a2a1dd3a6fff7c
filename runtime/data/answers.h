// Inside the data library: a connection's kept answers, the rows of lookups
// in the tables the caller named, answered from memory while the caller
// keeps them (a document's confirmation).
//
// Invariants: an answer is dropped at any write or lock read that names one
// of its tables (unless that changes, or locks for update, only columns its
// text never names), at a rollback, and when the caller names other tables.
// With a life of 0 every answer is also dropped at each commit; otherwise
// answers outlive the commit, so the next units are answered too, until the
// life is over after they were read. Answers of tables named only for the
// unit go at its end whatever the life. A connection keeps a bounded number.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/data/dialect.h"

namespace brevant::data_internal {

class ConnectionAnswers {
 public:
  using Row = std::vector<std::optional<std::string>>;
  using Rows = std::deque<Row>;

  // What the named tables make of a statement.
  struct Classification {
    bool cacheable = false;  // a lookup in answered tables only
    bool unit_only = false;  // one of them is answered only inside its unit
    // A lookup's words, sorted, as its answers keep them; null when it may
    // read columns it doesn't name.
    std::shared_ptr<const std::vector<std::string>> names;
    std::vector<std::string> words;  // the answered tables a write names
  };

  // Whether lookups are answered now (inside the caller's unit).
  bool keeps() const { return keeps_; }
  // Starts or ends keeping; the end is a unit's end.
  void keep(bool keep);
  // Names the tables whose lookups may be answered; naming other tables
  // than before drops every answer and begins a new generation.
  void set_tables(const std::vector<std::string>& kept, const std::vector<std::string>& per_unit);
  // The generation of the tables named, to tell a stale classification.
  long generation() const { return generation_; }
  void set_life(long seconds);

  // A lookup (`lookup`: a query that locks nothing) reading `tables`, or a
  // write or lock read whose text has `all_words`.
  Classification classify(bool lookup, const std::vector<std::string>& tables, const std::string& sql,
                          const std::vector<std::string>& all_words) const;

  // The answer kept under `key`, null when none is kept or its life is over.
  // `now_ms` is the clock read for the life, 0 when it wasn't needed.
  std::shared_ptr<const Rows> find(const std::string& key, long long& now_ms);
  // Keeps the rows a lookup just read under `key`, for `owner` (its statement).
  std::shared_ptr<const Rows> keep_rows(const std::string& key, const void* owner,
                                        const std::vector<std::string>& tables,
                                        std::shared_ptr<const std::vector<std::string>> names, Rows rows,
                                        long long now_ms, bool unit_only);

  // Drops the answers that read any table a write names.
  void drop(const std::vector<std::string>& words, const ChangedColumns& changed = {});
  // At the end of a unit: every answer with a life of 0, else those read only
  // for the unit.
  void end_unit();
  // Drops what one statement read.
  void drop_owner(const void* owner);
  void clear() { answers_.clear(); }

 private:
  struct Answer {
    const void* owner;  // the statement
    std::vector<std::string> tables;
    std::shared_ptr<const std::vector<std::string>> names;
    std::shared_ptr<const Rows> rows;
    long long read_at_ms = 0;
    bool unit_only = false;  // dropped at the unit's commit whatever the life
  };
  bool answerable(const std::string& table) const;

  bool keeps_ = false;
  long long life_ms_ = 0;
  // The tables whose lookups may be answered, as the caller named them:
  // kept for the answers' life, or only within the unit.
  std::set<std::string> kept_tables_, unit_tables_;
  long generation_ = 0;
  std::unordered_map<std::string, Answer> answers_;
};

}  // namespace brevant::data_internal
