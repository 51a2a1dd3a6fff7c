// Every rewriting of SQL text for the database actually connected, in one
// place: statements written in the deployed server's dialect (SELECT FIRST
// n, FOR UPDATE OF, DATETIME(...) YEAR TO DAY literals, TODAY, CURRENT, NVL
// and the lock-mode statement), the schema's table DDL, and the inserts that
// skip a duplicate row on PostgreSQL.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevant {

enum class Dialect { Deployed, PostgreSQL, SQLite };

struct DialectOptions {
  int lock_timeout_ms = 50;  // PostgreSQL wait for a row lock on a write or a read for update
};

std::string rewrite_sql(std::string_view sql, Dialect dialect, const DialectOptions& options = {});

// The dialect of a server kind as QV_DB_GetDBMS reports it (k_dbms_...);
// Deployed, statements sent as written, for every other server.
Dialect dialect_of(int dbms_kind);

// A statement that opens or ends a unit of work as a caller sends it as text
// ("begin work", "commit work", "rollback work", "set transaction isolation
// level ..."), for the connected server: SQLite knows them as BEGIN, COMMIT
// and ROLLBACK, and has no isolation to set (empty: nothing is sent). Any
// other text, and every text for the other servers, stays as it is.
std::string unit_of_work_text(std::string_view sql, Dialect dialect);

// A CREATE TABLE for the connected server. SQLite compares texts with their
// trailing blanks; fixed-width CHAR(n) columns get the collation that
// ignores them, as the other servers' CHAR columns do, so a value written
// unpadded by another program still matches a padded key.
std::string rewrite_ddl(std::string_view ddl, Dialect dialect);

// PostgreSQL aborts the whole transaction at a duplicate key. An INSERT ...
// VALUES without a conflict clause of its own can skip the duplicate row
// instead, when its table has no foreign keys (a missing parent row must
// still fail): `table` is the table it writes, lower case, and `sql` the
// insert that skips; both empty for any other statement or server.
struct SkippingInsert {
  std::string table;
  std::string sql;
};
SkippingInsert duplicate_skipping_insert(std::string_view sql, Dialect dialect);

// The first keyword of a statement, in capitals ("SELECT", "INSERT", ...).
std::string first_keyword(std::string_view sql);
// Every word of a statement, in capitals (string literals left out).
std::vector<std::string> statement_words(std::string_view sql);
// The tables a SELECT reads: after FROM and JOIN, and the rest of a list of
// tables after FROM; empty when the text has a form not followed here.
// `outer_only`: the statement's own, none of what stands in brackets (its
// subqueries').
std::vector<std::string> tables_read(std::string_view sql, bool outer_only = false);
// Where a statement's own WHERE begins in its text, outside literals,
// comments and brackets, and how many parameter markers come before it;
// none when the statement has no WHERE of its own.
struct WherePosition {
  size_t at = 0;
  size_t markers_before = 0;
};
std::optional<WherePosition> top_level_where(std::string_view sql);
// True for a SELECT that reads for update.
bool is_lock_read(std::string_view sql);
// The columns a write can change in the rows it touches, in capitals: the
// SET list of an UPDATE, the columns a lock read names after FOR UPDATE OF
// (the ones its caller goes on to write). `known` is false for anything
// else (an INSERT or DELETE changes whole rows; a lock read without OF, a
// SET list of another form), which may change any column.
struct ChangedColumns {
  bool known = false;
  std::vector<std::string> columns;
};
ChangedColumns changed_columns(std::string_view sql);
// True when a statement may read columns it does not name as plain words: a
// `*` anywhere, a quoted name, a natural join, a comment.
bool names_all_columns(std::string_view sql);

}  // namespace brevant
