// Throwaway databases for tests. Each test gets its own SQLite file, or its
// own schema on the PostgreSQL server that the test script started
// (BREVANT_TEST_PG). Under CI=true a missing server fails the test instead of
// skipping it.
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

// Connects the data store "Default" through the program's own start-up to a
// fresh database of the given kind, and ends it on destruction. A fatal stop
// throws FatalStop with the message shown.
class TestDatabase {
 public:
  explicit TestDatabase(Backend backend);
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
  Backend backend_;
  bool available_ = false;
  std::string connect_, setup_, file_;
};

// A second connection of its own, straight on ODBC, for locking tests.
class RawConnection {
 public:
  RawConnection(const std::string& connect, const std::string& setup, bool autocommit);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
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
  std::string error_;
};

}  // namespace brevant::testing
