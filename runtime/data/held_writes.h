// Writes held to the commit on SQLite, inside the data library. SQLite has
// one write lock for the whole database: a unit that writes and then waits
// for the user (a screen's header before its grid rows) would keep every
// other writer, the daemon included, waiting until it commits. While a unit
// holds its writes, each statement that needs the unit's work runs in a
// short transaction of its own: the held statements are sent again first,
// the statement runs, and the transaction is rolled back; a write (or read
// for update) that succeeded is held. The commit sends them all once more
// and commits, so the write lock is taken only while the program works,
// never while it waits. Reads see the unit's own writes, and each statement
// gives the result it would have given in one long transaction.
//
// Invariants:
// - Outside a statement of the unit and its commit no transaction of the
//   unit is open.
// - The held statements are those that succeeded, in their order. Sent
//   again, each must give what it gave the first time: a write touches as
//   many rows, a read for update finds the same rows. Otherwise another
//   program changed them meanwhile: the unit is broken, nothing of it is
//   kept, every later statement that needs it and its commit fail (a
//   conflict, "40001"; at the commit a held statement's own error as the
//   server gave it).
// - The unit ends at the connection's commit or rollback; a failed commit
//   ends it too, its work rolled back. A lock wait at the commit (another
//   writer holds the database) keeps the unit for the lock retry.
// - Past k_max_held statements the unit stops holding: its last
//   transaction stays open with the unit's work and keeps the lock to the
//   commit, as without a hold, so the statements sent again stay few.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevant::held_writes {

using Row = std::vector<std::optional<std::string>>;

// One parameter as it was bound and sent.
struct ParamValue {
  SQLSMALLINT c_type = SQL_C_CHAR;
  SQLSMALLINT sql_type = SQL_CHAR;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  std::vector<char> buf;
  SQLBIGINT ival = 0;
  SQLLEN ind = 0;
};

struct HeldStatement {
  std::string sql;      // as written, for the tables it names
  std::string run_sql;  // as sent
  std::vector<ParamValue> params;
  bool lock_read = false;
  std::vector<size_t> column_sizes;  // a read for update's columns, read as text
  std::vector<Row> rows;             // what it found
  SQLLEN row_count = -1;             // the rows a write touched; -1 unknown
};

struct Failure {
  std::string message, state;
  long native = 0;
};

// The driver's first diagnostic record of a handle.
Failure read_failure(SQLSMALLINT handle_type, SQLHANDLE h);

// The state of a held conflict, as the result mapping knows it.
inline constexpr const char* k_conflict_state = "40001";
inline constexpr size_t k_max_held = 100;

class HeldUnit {
 public:
  bool holding() const { return holding_; }
  bool broken() const { return broken_; }
  bool empty() const { return held_.empty(); }
  const Failure& failure() const { return failure_; }
  // The error a statement meets in a broken unit.
  Failure conflict() const;
  void start();
  void end();
  // Whether a statement must run with the unit's work in place: every
  // write and read for update, and a read of a table the unit wrote (or of
  // tables not told from its text).
  bool concerns(const std::string& sql, bool writes) const;
  // Holds a statement that succeeded; false past the bound (the caller
  // keeps its transaction and ends the hold).
  bool add(HeldStatement statement);
  // Sends every held statement in the open transaction. False when one
  // fails or gives another result: the unit is broken, with the reason.
  bool replay(SQLHDBC dbc);

 private:
  bool send(SQLHSTMT h, HeldStatement& s);
  void break_with(Failure f);
  bool holding_ = false;
  bool broken_ = false;
  Failure failure_;
  std::vector<HeldStatement> held_;
  std::set<std::string> tables_;
  bool any_table_ = false;
};

}  // namespace brevant::held_writes
