// Writes held to the commit on SQLite: what a unit holds and how it is sent
// again. See held_writes.h for the invariants.
#include "runtime/data/held_writes.h"

#include "runtime/data/dialect.h"

namespace brevant::held_writes {

Failure read_failure(SQLSMALLINT handle_type, SQLHANDLE h) {
  Failure f;
  SQLCHAR state[8] = {0}, msg[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  if (SQL_SUCCEEDED(SQLGetDiagRec(handle_type, h, 1, state, &native, msg, sizeof msg, &len))) {
    f.state = reinterpret_cast<char*>(state);
    f.message = reinterpret_cast<char*>(msg);
    f.native = native;
  }
  return f;
}

namespace {

// The table a write changes, in capitals; empty when its text doesn't say.
std::vector<std::string> tables_written(const std::string& sql, bool lock_read) {
  if (lock_read) return tables_read(sql);
  const std::vector<std::string> w = statement_words(sql);
  if (w.size() >= 3 && w[0] == "INSERT" && w[1] == "INTO") return {w[2]};
  if (w.size() >= 2 && w[0] == "UPDATE") return {w[1]};
  if (!w.empty() && w[0] == "DELETE") return tables_read(sql);
  return {};
}

struct StmtHandle {
  explicit StmtHandle(SQLHDBC dbc) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) h = SQL_NULL_HSTMT;
  }
  ~StmtHandle() {
    if (h != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
  StmtHandle(const StmtHandle&) = delete;
  StmtHandle& operator=(const StmtHandle&) = delete;
  SQLHSTMT h = SQL_NULL_HSTMT;
};

}  // namespace

Failure HeldUnit::conflict() const {
  return {"the unit's work no longer applies: " + failure_.message, k_conflict_state, 0};
}

void HeldUnit::start() {
  end();
  holding_ = true;
}

void HeldUnit::end() {
  holding_ = false;
  broken_ = false;
  failure_ = {};
  held_.clear();
  tables_.clear();
  any_table_ = false;
}

bool HeldUnit::concerns(const std::string& sql, bool writes) const {
  if (writes) return true;
  if (held_.empty() && !broken_) return false;
  if (any_table_) return true;
  const std::vector<std::string> read = tables_read(sql);
  if (read.empty()) return true;
  for (const std::string& t : read)
    if (tables_.count(t)) return true;
  return false;
}

bool HeldUnit::add(HeldStatement statement) {
  if (held_.size() >= k_max_held) return false;
  const std::vector<std::string> tables = tables_written(statement.sql, statement.lock_read);
  if (tables.empty()) any_table_ = true;
  tables_.insert(tables.begin(), tables.end());
  held_.push_back(std::move(statement));
  return true;
}

void HeldUnit::break_with(Failure f) {
  broken_ = true;
  failure_ = std::move(f);
  held_.clear();
}

bool HeldUnit::send(SQLHSTMT h, HeldStatement& s) {
  SQLFreeStmt(h, SQL_CLOSE);
  SQLFreeStmt(h, SQL_UNBIND);
  SQLFreeStmt(h, SQL_RESET_PARAMS);
  if (!SQL_SUCCEEDED(SQLPrepare(h, reinterpret_cast<SQLCHAR*>(s.run_sql.data()), SQL_NTS))) {
    break_with(read_failure(SQL_HANDLE_STMT, h));
    return false;
  }
  for (size_t i = 0; i < s.params.size(); ++i) {
    ParamValue& p = s.params[i];
    const bool integer = p.c_type == SQL_C_SBIGINT;
    SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.c_type, p.sql_type, p.size, p.digits,
                     integer ? static_cast<SQLPOINTER>(&p.ival) : static_cast<SQLPOINTER>(p.buf.data()),
                     integer ? 0 : static_cast<SQLLEN>(p.buf.size()), &p.ind);
  }
  std::vector<std::vector<char>> bufs(s.column_sizes.size());
  std::vector<SQLLEN> inds(s.column_sizes.size(), SQL_NULL_DATA);
  for (size_t i = 0; i < bufs.size(); ++i) {
    bufs[i].assign(s.column_sizes[i], '\0');
    SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, bufs[i].data(), static_cast<SQLLEN>(bufs[i].size()),
               &inds[i]);
  }
  SQLRETURN rc = SQLExecute(h);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    break_with(read_failure(SQL_HANDLE_STMT, h));
    return false;
  }
  bool same = true;
  if (s.lock_read) {
    std::vector<Row> rows;
    while (SQL_SUCCEEDED(SQLFetch(h))) {
      Row r(bufs.size());
      for (size_t i = 0; i < bufs.size(); ++i)
        if (inds[i] != SQL_NULL_DATA) r[i] = std::string(bufs[i].data());
      rows.push_back(std::move(r));
    }
    same = rows == s.rows;
  } else if (s.row_count >= 0) {
    SQLLEN count = -1;
    SQLRowCount(h, &count);
    same = count == s.row_count;
  }
  SQLFreeStmt(h, SQL_CLOSE);
  if (!same) {
    break_with({"rows the unit read or wrote were changed by another program", k_conflict_state, 0});
    return false;
  }
  return true;
}

bool HeldUnit::replay(SQLHDBC dbc) {
  if (broken_) return false;
  if (held_.empty()) return true;
  StmtHandle h(dbc);
  if (h.h == SQL_NULL_HSTMT) {
    break_with({"no statement handle to send the unit's work again", "HY001", 0});
    return false;
  }
  for (HeldStatement& s : held_)
    if (!send(h.h, s)) return false;
  return true;
}

}  // namespace brevant::held_writes
