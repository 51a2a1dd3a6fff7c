// What a PostgreSQL server answers to a login, asked through libpq with the
// parameters psqlODBC makes of the same connection string. psqlODBC reports
// a server that is down, a database that does not exist and a refused login
// alike (SQLSTATE 08001), with only a translated text to tell them apart;
// libpq gives the server's own SQLSTATE.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/data/connection_string.h"

typedef struct pg_conn PGconn;  // libpq's, as libpq-fe.h declares it

namespace brevant {

// libpq's connection parameters (keyword, value), in the order psqlODBC
// gives them, for the connection string `cs`: its attributes and those of
// the data source it names in odbc.ini (the string's win), the TLS ones
// first, then host, port, database, user and password, then every option of
// `pqopt` (the reader refuses there an option the attributes also give, as
// `password` beside PWD or BREVANT_PWD, so none stands in for another; a
// password given only there is the login's, and masked, as every key near a
// password's, wherever the string is shown). Empty when the string names no
// PostgreSQL driver, or when its `pqopt` is not in libpq's syntax.
// No sslmode given is the driver's own default, disable.
using PgParameters = std::vector<std::pair<std::string, std::string>>;
PgParameters pg_parameters(const data_internal::ConnAttributes& attributes);
PgParameters pg_parameters(const std::string& cs);
// libpq's non-blocking connect begun with those parameters
// (PQconnectStartParams); null when libpq can't begin one.
PGconn* pg_connect_start(const PgParameters& parameters);
// Whether the attributes, or their data source, or their pqopt give an
// sslmode (none given is the driver's default, disable).
bool pg_sslmode_given(const data_internal::ConnAttributes& attributes);

// How a login ended.
struct PgLoginAnswer {
  enum Kind {
    NoAnswer,   // no server answered in time, it took the login, or what it said is not trusted
    Refused,    // the server refused it: `state` is its SQLSTATE
    TlsFailed,  // TLS could not be set up as the parameters ask (a certificate refused, none to check it with)
    TlsWanted,  // the server refused a login without TLS and takes one with it
    NoPassword, // the server asked for a password and none was given
  } kind = NoAnswer;
  std::string state;   // Refused: 28P01, 28000, 3D000, 57P03, ...
  std::string detail;  // TlsFailed: what failed, without secrets
};

// Tries the login those parameters describe, through libpq, within the
// connect_timeout they give (10 seconds when none), for the whole attempt
// and every host of a list. When the parameters ask for TLS (sslmode
// require, verify-ca or verify-full, channel_binding=require), what a server
// says before TLS is up is never taken as its answer, and libpq sends no
// password before then. Under sslmode prefer the answer given over TLS is
// the one reported, not that of libpq's second try without it. A client
// certificate or key that can't be read is a TLS fault.
PgLoginAnswer pg_login_answer(const PgParameters& parameters);

}  // namespace brevant
