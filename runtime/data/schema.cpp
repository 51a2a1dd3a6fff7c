// Creating the schema: idempotent, reporting what it made.
#include "runtime/data/schema.h"

#include <cctype>
#include <set>
#include <sstream>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

std::string word_after(const std::string& upper_sql, const std::string& sql, const std::string& key) {
  size_t p = upper_sql.find(key);
  if (p == std::string::npos) return "";
  p += key.size();
  while (p < sql.size() && std::isspace(static_cast<unsigned char>(sql[p]))) ++p;
  size_t e = p;
  while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_')) ++e;
  return sql.substr(p, e - p);
}

}  // namespace

std::vector<std::string> split_statements(const std::string& ddl) {
  std::vector<std::string> out;
  std::string cur;
  bool quote = false;
  for (size_t i = 0; i < ddl.size(); ++i) {
    char c = ddl[i];
    if (!quote && c == '-' && i + 1 < ddl.size() && ddl[i + 1] == '-') {
      while (i < ddl.size() && ddl[i] != '\n') ++i;
      cur += '\n';
      continue;
    }
    if (c == '\'') quote = !quote;
    if (!quote && c == ';') {
      if (cur.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (cur.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(cur);
  for (auto& s : out) s = qv_trim(s, " \t\r\n");
  return out;
}

// SQLite compares texts with their trailing blanks; fixed-width columns get
// the collation that ignores them, as the other servers' CHAR columns do, so
// a value written unpadded by another program still matches a padded key.
std::string for_connected_server(const std::string& sql) {
  int kind = 0;
  if (!QV_DB_GetDBMS(hconn_default, kind) || kind != k_dbms_sqlite) return sql;
  std::string out;
  size_t i = 0;
  while (i < sql.size()) {
    size_t p = sql.find("CHAR(", i);
    if (p == std::string::npos) break;
    bool var = p >= 3 && qv_ascii_upper(sql.substr(p - 3, 3)) == "VAR";
    size_t close = sql.find(')', p);
    if (close == std::string::npos) break;
    out += sql.substr(i, close + 1 - i);
    if (!var) out += " COLLATE RTRIM";
    i = close + 1;
  }
  return out + sql.substr(i);
}

SchemaReport create_schema(const std::vector<SchemaFile>& files) {
  SchemaReport report;
  std::set<std::string> created;
  for (const SchemaFile& f : files) {
    for (const std::string& sql : split_statements(f.text)) {
      std::string u = qv_ascii_upper(sql);
      if (u.rfind("CREATE TABLE", 0) == 0) {
        std::string table = word_after(u, sql, "CREATE TABLE");
        if (QV_DB_TableExists(hconn_default, table)) {
          report.existing.push_back(table);
          continue;
        }
        std::string ddl = for_connected_server(sql);
        qv_data_call([&] { return QV_DB_ExecDirect(hconn_default, ddl); });
        created.insert(qv_ascii_upper(table));
        report.created.push_back(table);
      } else if (u.find("INDEX") != std::string::npos) {
        if (created.count(qv_ascii_upper(word_after(u, sql, " ON ")))) qv_data_call([&] { return QV_DB_ExecDirect(hconn_default, sql); });
      } else {
        qv_data_call([&] { return QV_DB_ExecDirect(hconn_default, sql); });
      }
    }
  }
  qv_commit();
  return report;
}

}  // namespace brevant
