// ODBC connection strings: one parser for every reading of them (the
// attributes, the masking, the login check), the string a data store's
// settings make, values quoted as the string's syntax needs, and the
// password masked wherever a string is shown.
#include "runtime/data/connection_string.h"

#include <odbcinst.h>
#include <sqlext.h>

#include "runtime/data/qvlib.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {
namespace data_internal {

std::vector<OdbcPart> odbc_parts(const std::string& cs) {
  std::vector<OdbcPart> out;
  size_t at = 0;
  while (at < cs.size()) {
    OdbcPart p;
    p.begin = at;
    const size_t eq = cs.find_first_of("=;", at);
    if (eq == std::string::npos || cs[eq] == ';') {  // a part without a value
      p.end = eq == std::string::npos ? cs.size() : eq;
      p.key = qv_trim(cs.substr(at, p.end - at));
      at = p.end + 1;
      out.push_back(std::move(p));
      continue;
    }
    p.has_value = true;
    p.key = qv_trim(cs.substr(at, eq - at));
    size_t v = eq + 1;
    while (v < cs.size() && (cs[v] == ' ' || cs[v] == '\t')) ++v;
    size_t end;
    if (v < cs.size() && cs[v] == '{') {
      // In braces up to the brace that closes them ("}}" is a brace inside);
      // without one, the value runs to the end of the string.
      for (end = v + 1; end < cs.size(); ++end) {
        if (cs[end] != '}') {
          p.value += cs[end];
        } else if (end + 1 < cs.size() && cs[end + 1] == '}') {
          p.value += '}';
          ++end;
        } else {
          break;
        }
      }
      end = end < cs.size() ? cs.find(';', end) : std::string::npos;
    } else {
      end = cs.find(';', v);
      p.value = qv_trim(cs.substr(v, end == std::string::npos ? std::string::npos : end - v));
    }
    p.end = end == std::string::npos ? cs.size() : end;
    p.eq = eq;
    out.push_back(std::move(p));
    at = out.back().end + 1;
  }
  return out;
}

namespace {

bool same_key(const std::string& a, const std::string& b) { return qv_ascii_upper(a) == qv_ascii_upper(b); }

// The string less every attribute `key`.
std::string without_key(const std::string& cs, const std::string& key) {
  std::string out;
  for (const OdbcPart& p : odbc_parts(cs))
    if (!(p.has_value && same_key(p.key, key))) out += cs.substr(p.begin, p.end - p.begin) + ";";
  return out;
}

// The driver a store's connection names: the string's Driver, else that of
// the data source it names; "" when neither tells (a file data source).
std::string store_driver(SQLHENV env, const StoreSettings& st) {
  if (st.dsn.find('=') != std::string::npos) {
    if (std::string d = odbc_given(st.dsn, "Driver"); !d.empty()) return d;
    const std::string dsn = odbc_given(st.dsn, "DSN");
    return dsn.empty() ? "" : data_source_driver(env, dsn);
  }
  return st.file_dsn.empty() ? data_source_driver(env, st.dsn) : "";
}

}  // namespace

std::string odbc_given(const std::string& cs, const std::string& key) {
  for (const OdbcPart& p : odbc_parts(cs))
    if (p.has_value && same_key(p.key, key)) return p.value;
  return "";
}

bool odbc_gives(const std::string& cs, const std::string& key) {
  for (const OdbcPart& p : odbc_parts(cs))
    if (p.has_value && same_key(p.key, key)) return true;
  return false;
}

std::string odbc_ini_value(const std::string& dsn, const std::string& key) {
  char buf[1024] = {0};
  SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", buf, sizeof buf, "odbc.ini");
  return buf;
}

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

bool reaches_sqlite(SQLHENV env, const StoreSettings& st) {
  return qv_ascii_upper(store_driver(env, st)).find("SQLITE") != std::string::npos;
}

bool reaches_postgresql(SQLHENV env, const StoreSettings& st) {
  const std::string d = qv_ascii_upper(store_driver(env, st));
  return d.find("POSTGRES") != std::string::npos || d.find("PSQLODBC") != std::string::npos;
}

// The connection string for a store: a setting that already is a whole
// connection string ("Driver=...;...") is used as it is. The library's own
// attributes are added only where neither the string nor its data source
// gives them, so no key is ever given twice.
std::string connection_string(SQLHENV env, const StoreSettings& st, bool may_create) {
  std::string s;
  if (st.dsn.find('=') != std::string::npos) {
    s = st.dsn;
  } else if (!st.file_dsn.empty()) {
    s = "FILEDSN=" + odbc_quoted(st.file_dsn);
  } else {
    s = "DSN=" + odbc_quoted(st.dsn);
  }
  s = odbc_add_login(s, st.uid, st.pwd);
  // PostgreSQL: no rollback by the driver, whatever level the string or its
  // data source names: the driver's savepoints would collide with the
  // chained commits and with the savepoints set here where needed, and a
  // transaction-level rollback would undo the work before a failed
  // statement that the callers go past. The string's own Protocol is
  // replaced.
  if (odbc_gives(s, "Protocol")) s = without_key(s, "Protocol");
  s += "Protocol=7.4-0;";
  // SQLite: a locked database fails at once (the runtime retries).
  if (!odbc_gives(s, "Timeout")) s += "Timeout=1;";
  if (reaches_postgresql(env, st)) {
    // A link that goes dead while the program waits for an answer (a
    // network cut, a machine gone) is found by TCP keepalives and ends the
    // call as a lost connection; a pqopt of the string or of its data
    // source is kept as it is.
    if (odbc_attribute(s, "pqopt").empty()) {
      s += "pqopt={keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3";
      if (long limit = setting_number("BREVANT_QUERY_TIMEOUT_SECONDS", 120); limit > 0)
        s += " tcp_user_timeout=" + std::to_string(limit * 1000);
      s += "};";
    }
    // The driver's log of every message (Debian's odbcinst.ini turns it
    // on) only where the operator's string or data source asks for it.
    if (odbc_attribute(s, "CommLog").empty()) s += "CommLog=0;";
  }
  // SQLite: a mistyped path is an error, not a new empty database; only the
  // schema command creates the file. A data source of odbc.ini is checked
  // too: its own NoCreat is then overridden, as the string's attributes win
  // over the data source's.
  if (!may_create && !odbc_gives(s, "NoCreat") && reaches_sqlite(env, st)) s += "NoCreat=1;";
  return s;
}

}  // namespace data_internal

using data_internal::odbc_gives;
using data_internal::odbc_parts;
using data_internal::OdbcPart;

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
  const bool has_uid = odbc_gives(s, "UID"), has_pwd = odbc_gives(s, "PWD");
  if (!uid.empty() && !has_uid) s += "UID=" + odbc_quoted(uid) + ";";
  if (!pwd.empty() && !has_pwd) s += "PWD=" + odbc_quoted(pwd) + ";";
  return s;
}

std::string odbc_masked(const std::string& cs) {
  std::string out;
  for (const OdbcPart& p : odbc_parts(cs)) {
    const std::string key = qv_ascii_upper(p.key);
    if (p.has_value && (key == "PWD" || key == "PASSWORD")) out += cs.substr(p.begin, p.eq + 1 - p.begin) + "***";
    else out += cs.substr(p.begin, p.end - p.begin);
    if (p.end < cs.size()) out += ';';
  }
  return out;
}

std::string odbc_attribute(const std::string& cs, const std::string& key) {
  if (std::string v = data_internal::odbc_given(cs, key); !v.empty()) return v;
  const std::string dsn = data_internal::odbc_given(cs, "DSN");
  if (dsn.empty() || qv_ascii_upper(key) == "DSN") return "";
  return data_internal::odbc_ini_value(dsn, key);
}

std::string odbc_repeated_key(const std::string& cs) {
  std::vector<std::string> seen;
  for (const OdbcPart& p : odbc_parts(cs)) {
    if (!p.has_value) continue;
    const std::string key = qv_ascii_upper(p.key);
    for (const std::string& k : seen)
      if (k == key) return p.key;
    seen.push_back(key);
  }
  return "";
}

}  // namespace brevant
