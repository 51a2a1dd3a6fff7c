// Throwaway databases for tests. Each test gets its own SQLite file, or its
// own schema or database on the PostgreSQL server that the test script
// started (BREVANT_TEST_PG), under a random name, dropped when it ends. A
// database with every table of the schema is a copy of a template made
// once per run. A set-up that fails throws, so the case fails with the
// reason and runs nothing further; only a server that is not there at all
// outside CI=true makes the case skip.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace brevant::testing {

struct FatalStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Backend { SQLite, PostgreSQL };
const char* backend_name(Backend b);
std::vector<Backend> all_backends();

// What a fresh database holds: nothing, or every table of schema/ (as
// create_schema(schema_files()) makes them).
enum class Tables { None, All };

// Connects the data store "Default" through the program's own start-up to a
// fresh database of the given kind, and ends and drops it on destruction. A
// fatal stop throws FatalStop with the message shown; a database that can't
// be made throws std::runtime_error with the reason.
class TestDatabase {
 public:
  explicit TestDatabase(Backend backend, Tables tables = Tables::None);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  Backend backend() const { return backend_; }
  // False (and the test marked skipped) when the backend is not available.
  bool available() const { return available_; }
  // The connection string a second connection uses to reach the same data.
  const std::string& connect_string() const { return connect_; }
  // Runs DDL or set-up SQL on the program's connection and commits.
  void exec(const std::string& sql);
  // Text run first on any second connection (the schema search path).
  const std::string& session_setup() const { return setup_; }
  // Connects the program anew to the same database (in a child process, or
  // after the program ended its connection).
  void reconnect();

 private:
  void connect_program();
  void drop();

  Backend backend_;
  bool available_ = false;
  std::string connect_, setup_, file_;
  std::string admin_connect_, schema_, database_;  // what drop() removes on the server
};

// A second connection of its own, straight on ODBC, for locking tests.
class RawConnection {
 public:
  RawConnection(const std::string& connect, const std::string& setup, bool autocommit);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  // False when the connection could not be made (the reason in last_error()).
  bool connected() const { return connected_; }
  // Runs a statement; false on error (with the error kept in last_error()).
  bool exec(const std::string& sql);
  bool commit();
  // The first column of the first row as text (trailing blanks cut), ""
  // when there is no row; what another workstation sees.
  std::string query(const std::string& sql);
  const std::string& last_error() const { return error_; }

 private:
  void* env_ = nullptr;
  void* dbc_ = nullptr;
  bool connected_ = false;
  std::string error_;
};

}  // namespace brevant::testing
