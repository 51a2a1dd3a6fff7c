// The first diagnostic record of an ODBC handle.
#include "runtime/data/odbc_diagnostic.h"

namespace brevant {

OdbcDiagnostic odbc_diagnostic(SQLSMALLINT handle_type, SQLHANDLE h) {
  OdbcDiagnostic d;
  SQLCHAR state[8] = {0}, msg[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  if (SQL_SUCCEEDED(SQLGetDiagRec(handle_type, h, 1, state, &native, msg, sizeof msg, &len))) {
    d.state = reinterpret_cast<char*>(state);
    d.message = reinterpret_cast<char*>(msg);
    d.native = native;
  }
  return d;
}

}  // namespace brevant
