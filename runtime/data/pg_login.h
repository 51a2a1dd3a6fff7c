// What a PostgreSQL server answers to a login, asked over its own protocol
// without the ODBC driver. psqlODBC reports a server that is down, a
// database that does not exist and a refused login alike (SQLSTATE 08001),
// with only a translated text to tell them apart; the server itself gives
// the login's SQLSTATE in its error response before it closes.
#pragma once

#include <string>

namespace brevant {

// Where and as whom a login is tried. `host` empty or beginning with "/" is
// a Unix socket folder (empty: /var/run/postgresql).
struct PgLogin {
  std::string host;
  int port = 5432;
  std::string user, database, password;
};

// The SQLSTATE of the server's refusal of that login (28P01 a wrong
// password, 28000 a user or host it does not take, 3D000 no such database,
// 57P03 starting up, ...); "" when no server answered within
// `timeout_seconds`, or it took the login, or asked for an authentication
// this check does not speak (password, MD5 and SCRAM-SHA-256 are spoken).
std::string pg_login_refusal(const PgLogin& login, int timeout_seconds);

// The login an ODBC connection string names (Server/Servername, Port,
// Database, UID/Username, PWD/Password; a DSN's attributes come from
// odbc.ini, the string's win). False when it names no PostgreSQL driver.
bool pg_login_of(const std::string& connection_string, PgLogin& login);

}  // namespace brevant
