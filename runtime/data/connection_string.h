// Inside the data library: the ODBC connection string that a data store's
// settings make, for the connect and for the look at a refused login.
#pragma once

#include <sql.h>

#include <string>

namespace brevant::data_internal {

// A data store as declared: its data source (or a whole connection string),
// login and the connection's options.
struct StoreSettings {
  std::string dsn, file_dsn, driver, uid, pwd, conn_data;
  int trn_int = 0, isolation = 0, prompt = 0;
};

// The driver a data source of odbc.ini names, as the driver manager of `env`
// lists it; "" when it lists none.
std::string data_source_driver(SQLHENV env, const std::string& dsn);
// Whether a store reaches an SQLite file: its connection string or the
// driver of its data source names SQLite.
bool reaches_sqlite(SQLHENV env, const StoreSettings& st);
// The connection string for a store, with its login and the options the
// library relies on; unless `may_create`, an SQLite file must exist.
std::string connection_string(SQLHENV env, const StoreSettings& st, bool may_create);

}  // namespace brevant::data_internal
