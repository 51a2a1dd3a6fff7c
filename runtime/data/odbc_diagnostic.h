// What the driver says of a failed ODBC call: the first diagnostic record of
// a handle, read once here for every part of the data library.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace brevant {

struct OdbcDiagnostic {
  std::string message, state;
  long native = 0;
};

// The handle's first diagnostic record; empty when it has none.
OdbcDiagnostic odbc_diagnostic(SQLSMALLINT handle_type, SQLHANDLE h);

}  // namespace brevant
