// ODBC connection strings: the one a data store's settings make, values
// quoted as the string's syntax needs, attributes read back, and the
// password masked wherever a string is shown.
#include "runtime/data/connection_string.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <map>

#include "runtime/data/qvlib.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

std::string upper_key(const std::string& k) { return qv_ascii_upper(qv_trim(k)); }

// The attributes of a connection string, keys in capitals; a value in
// braces keeps its ";" and its doubled "}".
std::map<std::string, std::string> attributes(const std::string& cs) {
  std::map<std::string, std::string> out;
  size_t at = 0;
  while (at < cs.size()) {
    size_t eq = cs.find('=', at), semi = cs.find(';', at);
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      if (semi == std::string::npos) break;
      at = semi + 1;
      continue;
    }
    const std::string key = upper_key(cs.substr(at, eq - at));
    size_t v = eq + 1;
    while (v < cs.size() && (cs[v] == ' ' || cs[v] == '\t')) ++v;
    std::string value;
    size_t end;
    if (v < cs.size() && cs[v] == '{') {
      for (end = v + 1; end < cs.size(); ++end) {
        if (cs[end] != '}') {
          value += cs[end];
        } else if (end + 1 < cs.size() && cs[end + 1] == '}') {
          value += '}';
          ++end;
        } else {
          break;
        }
      }
      end = cs.find(';', end);
    } else {
      end = cs.find(';', v);
      value = qv_trim(cs.substr(v, end == std::string::npos ? std::string::npos : end - v));
    }
    if (!out.count(key)) out[key] = value;  // the first one given counts, as for the driver manager
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::string odbc_ini_value(const std::string& dsn, const char* key) {
  char buf[1024] = {0};
  SQLGetPrivateProfileString(dsn.c_str(), key, "", buf, sizeof buf, "odbc.ini");
  return buf;
}

}  // namespace

namespace data_internal {

// The driver a data source of odbc.ini names, as the driver manager lists it.
std::string data_source_driver(SQLHENV env, const std::string& dsn) {
  if (env == SQL_NULL_HENV) return "";
  SQLCHAR name[SQL_MAX_DSN_LENGTH + 1], driver[256];
  SQLSMALLINT name_len = 0, driver_len = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  std::string found;
  while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &name_len, driver, sizeof driver,
                                      &driver_len))) {
    direction = SQL_FETCH_NEXT;
    if (found.empty() && qv_ascii_upper(reinterpret_cast<char*>(name)) == qv_ascii_upper(dsn))
      found = reinterpret_cast<char*>(driver);
  }
  return found;
}

// Whether a store reaches an SQLite file: its connection string or the
// driver of its data source names SQLite.
bool reaches_sqlite(SQLHENV env, const StoreSettings& st) {
  if (qv_ascii_upper(st.dsn).find("SQLITE") != std::string::npos) return true;
  if (st.dsn.find('=') != std::string::npos || !st.file_dsn.empty()) return false;
  return qv_ascii_upper(data_source_driver(env, st.dsn)).find("SQLITE") != std::string::npos;
}

// The connection string for a store: a setting that already is a whole
// connection string ("Driver=...;...") is used as it is.
std::string connection_string(SQLHENV env, const StoreSettings& st, bool may_create) {
  auto braced = [](const std::string& v) { return odbc_quoted(v); };
  std::string s;
  if (st.dsn.find('=') != std::string::npos) {
    s = st.dsn;
  } else if (!st.file_dsn.empty()) {
    s = "FILEDSN=" + braced(st.file_dsn);
  } else {
    s = "DSN=" + braced(st.dsn);
  }
  s = odbc_add_login(s, st.uid, st.pwd);
  std::string u = qv_ascii_upper(s);
  // PostgreSQL: no rollback by the driver, whatever level the string or its
  // data source names (the last one given counts): the driver's savepoints
  // would collide with the chained commits and with the savepoints set here
  // where needed, and a transaction-level rollback would undo the work
  // before a failed statement that the callers go past.
  s += "Protocol=7.4-0;";
  // SQLite: a locked database fails at once (the runtime retries).
  if (u.find("TIMEOUT=") == std::string::npos) s += "Timeout=1;";
  // PostgreSQL named by its driver: a link that goes dead while the program
  // waits for an answer (a network cut, a machine gone) is found by TCP
  // keepalives and ends the call as a lost connection.
  if (u.find("POSTGRES") != std::string::npos && u.find("PQOPT=") == std::string::npos) {
    s += "pqopt={keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3";
    if (long limit = setting_number("BREVANT_QUERY_TIMEOUT_SECONDS", 120); limit > 0)
      s += " tcp_user_timeout=" + std::to_string(limit * 1000);
    s += "};";
  }
  // SQLite: a mistyped path is an error, not a new empty database; only the
  // schema command creates the file.
  // A data source of odbc.ini is checked too: its own NoCreat is then
  // overridden, as the string's attributes win over the data source's.
  if (!may_create && u.find("NOCREAT=") == std::string::npos && reaches_sqlite(env, st)) s += "NoCreat=1;";
  return s;
}

}  // namespace data_internal

std::string odbc_quoted(const std::string& v) {
  if (v.find_first_of(";{}=[](),?*!@ \t") == std::string::npos) return v;
  std::string out = "{";
  for (char ch : v) {
    out += ch;
    if (ch == '}') out += '}';  // a closing brace inside braces is doubled
  }
  return out + "}";
}

std::string odbc_add_login(std::string s, const std::string& uid, const std::string& pwd) {
  if (!s.empty() && s.back() != ';') s += ';';
  std::string u = qv_ascii_upper(s);
  if (!uid.empty() && u.find("UID=") == std::string::npos) s += "UID=" + odbc_quoted(uid) + ";";
  if (!pwd.empty() && u.find("PWD=") == std::string::npos) s += "PWD=" + odbc_quoted(pwd) + ";";
  std::fill(u.begin(), u.end(), '\0');
  return s;
}

std::string odbc_masked(const std::string& cs) {
  std::string out;
  size_t at = 0;
  while (at < cs.size()) {
    size_t eq = cs.find_first_of("=;", at);
    if (eq == std::string::npos || cs[eq] == ';') {  // a part without a value
      size_t end = eq == std::string::npos ? cs.size() : eq + 1;
      out += cs.substr(at, end - at);
      at = end;
      continue;
    }
    // The value: in braces up to the brace that closes them ("}}" is a
    // brace inside), else up to the next ";".
    size_t v = cs.find_first_not_of(" \t", eq + 1), end = v;
    if (v != std::string::npos && cs[v] == '{') {
      for (end = v + 1; end < cs.size(); ++end) {
        if (cs[end] != '}') continue;
        if (end + 1 < cs.size() && cs[end + 1] == '}') ++end;
        else break;
      }
      end = std::min(cs.size(), end + 1);
    }
    end = std::min(cs.find(';', end == std::string::npos ? cs.size() : end), cs.size());
    std::string key = qv_ascii_upper(qv_trim(cs.substr(at, eq - at)));
    if (key == "PWD" || key == "PASSWORD") out += cs.substr(at, eq + 1 - at) + "***";
    else out += cs.substr(at, end - at);
    if (end < cs.size()) out += ';';
    at = end + 1;
  }
  return out;
}

std::string odbc_attribute(const std::string& cs, const std::string& key) {
  auto a = attributes(cs);
  if (auto it = a.find(upper_key(key)); it != a.end() && !it->second.empty()) return it->second;
  auto dsn = a.find("DSN");
  if (dsn == a.end() || dsn->second.empty() || upper_key(key) == "DSN") return "";
  return odbc_ini_value(dsn->second, key.c_str());
}

}  // namespace brevant
