// Rewrites statement texts written in the deployed server's dialect for the
// database actually connected: SELECT FIRST n, FOR UPDATE OF, DATETIME(...)
// YEAR TO DAY literals, TODAY, CURRENT, NVL and the lock-mode statement.
#pragma once

#include <string>
#include <string_view>

namespace brevant {

enum class Dialect { Deployed, PostgreSQL, SQLite };

struct DialectOptions {
  int lock_timeout_ms = 50;  // PostgreSQL wait for a row lock on a write
};

std::string rewrite_sql(std::string_view sql, Dialect dialect, const DialectOptions& options = {});

// The first keyword of a statement, in capitals ("SELECT", "INSERT", ...).
std::string first_keyword(std::string_view sql);
// True for a SELECT that reads for update.
bool is_lock_read(std::string_view sql);

}  // namespace brevant
