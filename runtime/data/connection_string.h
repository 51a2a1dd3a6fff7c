// Inside the data library: the ODBC connection string that a data store's
// settings make, for the connect and for the look at a refused login, and
// the one parser every reading of a connection string goes through.
#pragma once

#include <sql.h>

#include <string>
#include <vector>

namespace brevant::data_internal {

// A data store as declared: its data source (or a whole connection string),
// login and the connection's options.
struct StoreSettings {
  std::string dsn, file_dsn, driver, uid, pwd, conn_data;
  int trn_int = 0, isolation = 0, prompt = 0;
};

// One attribute of a connection string as written: its key (blanks around
// it cut), its value (a value in braces unquoted, "}}" a brace inside), and
// where "key=value" begins and ends in the string (the ";" after it not
// included). A part without "=" has no value.
struct OdbcPart {
  std::string key, value;
  size_t begin = 0, end = 0, eq = 0;
  bool has_value = false;
};
std::vector<OdbcPart> odbc_parts(const std::string& cs);
// The value the string gives `key` (exact, any case), "" when it gives none.
std::string odbc_given(const std::string& cs, const std::string& key);
// Whether the string gives `key` at all (exact, any case).
bool odbc_gives(const std::string& cs, const std::string& key);
// The attribute `key` of the data source `dsn` in odbc.ini, "" when none.
std::string odbc_ini_value(const std::string& dsn, const std::string& key);

// The driver a data source of odbc.ini names, as the driver manager of `env`
// lists it; "" when it lists none.
std::string data_source_driver(SQLHENV env, const std::string& dsn);
// Whether a store reaches an SQLite file, or a PostgreSQL server: the
// driver its connection string names, or that of its data source.
bool reaches_sqlite(SQLHENV env, const StoreSettings& st);
bool reaches_postgresql(SQLHENV env, const StoreSettings& st);
// The connection string for a store, with its login and the options the
// library relies on; unless `may_create`, an SQLite file must exist.
std::string connection_string(SQLHENV env, const StoreSettings& st, bool may_create);

}  // namespace brevant::data_internal
