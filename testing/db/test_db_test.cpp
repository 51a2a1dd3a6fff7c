// The throwaway databases themselves: every case gets one that no other
// case meets, holding the tables it asked for, gone once the case ends; a
// set-up that can't be made fails the case with its reason.
#include "testing/db/test_db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "runtime/data/schema.h"
#include "testing/db/delaying_proxy.h"
#include "testing/db/fake_server.h"
#include "testing/common/unique_name.h"

namespace brevant::testing {
namespace {

// The connection string's Database= value.
std::string database_of(const std::string& connect) {
  size_t p = connect.find("Database=");
  if (p == std::string::npos) return "";
  size_t e = connect.find(';', p);
  return connect.substr(p + 9, e == std::string::npos ? std::string::npos : e - p - 9);
}

// The schema a PostgreSQL case's sessions set, "" when it has a database of its own.
std::string schema_of(const TestDatabase& db) {
  const std::string prefix = "SET search_path TO ";
  return db.session_setup().rfind(prefix, 0) == 0 ? db.session_setup().substr(prefix.size()) : "";
}

std::string count_on(const TestDatabase& db, const std::string& sql) {
  RawConnection other(db.connect_string(), db.session_setup(), true);
  return other.query(sql);
}

class Throwaway : public ::testing::TestWithParam<Backend> {};

TEST_P(Throwaway, EachCaseHasItsOwnDatabaseWithTheTablesItAskedFor) {
  {
    TestDatabase bare(GetParam(), Tables::None);
    if (!bare.available()) GTEST_SKIP() << "backend not available";
    const size_t missing = missing_tables(schema_files()).size();
    EXPECT_GT(missing, 100u);
    EXPECT_EQ(create_schema(schema_files()).created.size(), missing);
  }
  TestDatabase a(GetParam(), Tables::All);
  EXPECT_TRUE(missing_tables(schema_files()).empty());
  EXPECT_TRUE(create_schema(schema_files()).created.empty());  // the copy is what creating makes
  a.exec("INSERT INTO MONEDA (Cod_moneda, Redondeo_m) VALUES (1, 0)");
  const std::string a_place = a.connect_string() + "|" + a.session_setup();
  const std::string a_count = count_on(a, "SELECT COUNT(*) FROM MONEDA");
  EXPECT_EQ(a_count, "1");

  // A second case while the first still runs: somewhere else, and the
  // first case's row is not in it (the template was never written to).
  TestDatabase b(GetParam(), Tables::All);
  EXPECT_NE(b.connect_string() + "|" + b.session_setup(), a_place);
  EXPECT_EQ(count_on(b, "SELECT COUNT(*) FROM MONEDA"), "0");
  // The unique index came with the copy: a second row with the same key is a duplicate.
  b.exec("INSERT INTO MONEDA (Cod_moneda, Redondeo_m) VALUES (1, 0)");
  RawConnection other(b.connect_string(), b.session_setup(), true);
  EXPECT_FALSE(other.exec("INSERT INTO MONEDA (Cod_moneda, Redondeo_m) VALUES (1, 0)"));
}

TEST_P(Throwaway, WhatACaseMadeIsGoneWhenItEnds) {
  for (Tables tables : {Tables::None, Tables::All}) {
    SCOPED_TRACE(tables == Tables::All ? "every table" : "no table");
    std::string connect, database, schema;
    {
      TestDatabase db(GetParam(), tables);
      if (!db.available()) GTEST_SKIP() << "backend not available";
      connect = db.connect_string();
      database = database_of(connect);
      schema = schema_of(db);
    }
    if (GetParam() == Backend::SQLite) {
      EXPECT_FALSE(std::filesystem::exists(database)) << database;
      continue;
    }
    RawConnection server(std::getenv("BREVANT_TEST_PG"), "", true);
    if (!schema.empty()) {
      EXPECT_EQ(server.query("SELECT COUNT(*) FROM pg_namespace WHERE nspname = '" + schema + "'"), "0");
    } else {
      ASSERT_EQ(database.rfind("t_", 0), 0u) << connect;
      EXPECT_EQ(server.query("SELECT COUNT(*) FROM pg_database WHERE datname = '" + database + "'"), "0");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Throwaway, ::testing::ValuesIn(all_backends()),
                         [](const auto& info) { return std::string(backend_name(info.param)); });

// Sets an environment variable for one scope and puts the old value back.
class EnvFor {
 public:
  EnvFor(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvFor() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A server that isn't there, or a test folder that can't be made: the case
// gets an exception naming the cause (GoogleTest fails it and runs nothing
// further), and no connection is left set for the rest of the program.
TEST(ThrowawaySetUp, AFailedSetUpThrowsItsReason) {
  {
    EnvFor server("BREVANT_TEST_PG", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=brevant;UID=postgres;PWD=");
    for (Tables tables : {Tables::None, Tables::All}) {
      try {
        TestDatabase db(Backend::PostgreSQL, tables);
        ADD_FAILURE() << "a database on a closed port";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("test database: cannot"), std::string::npos) << e.what();
      }
      EXPECT_EQ(std::getenv("BREVANT_CONNECT"), nullptr);
    }
  }
  const auto file = std::filesystem::temp_directory_path() / ("brevant_not_a_folder_" + unique_suffix());
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  {
    EnvFor folder("BREVANT_TEST_TMP", (file / "below").string());
    EXPECT_THROW(TestDatabase(Backend::SQLite, Tables::All), std::runtime_error);
    EXPECT_EQ(std::getenv("BREVANT_CONNECT"), nullptr);
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace brevant::testing

// The tests' stand-in servers listen on ports outside the kernel's range for
// the local ports of clients' connections, as the test server does: no
// connection of another test can hold one.
TEST(TestServers, ListenOutsideTheKernelsRangeForLocalPorts) {
  int lo = 32768, hi = 60999;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> lo >> hi;
  brevant::testing::FakePgServer fake(brevant::testing::FakePgServer::RefusesAtOnce);
  brevant::testing::DelayingProxy proxy(5432, std::chrono::milliseconds(1));
  for (const int port : {fake.port(), proxy.port()}) {
    EXPECT_NE(port, 0);
    EXPECT_TRUE(port < lo || port > hi) << port << " in " << lo << "-" << hi;
  }
}
