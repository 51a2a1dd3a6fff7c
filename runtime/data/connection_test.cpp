// Start-up and end of the connection, and the small runtime classes.
#include "runtime/data/qvconnect.h"

#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"

using namespace brevant;

TEST(Workstation, CutOrPaddedAndOverridable) {
  setenv("BREVANT_WORKSTATION", "CAJA-CENTRAL-01", 1);
  EXPECT_EQ(qvwrkst(), "CAJA-CENTR");
  EXPECT_EQ(qvwrkst(0), "CAJA-CENTR");
  EXPECT_EQ(qvwrkst(128).size(), 128u);
  EXPECT_EQ(qvwrkst(128).substr(0, 16), "CAJA-CENTRAL-01 ");
  setenv("BREVANT_WORKSTATION", "PC1", 1);
  EXPECT_EQ(qvwrkst(10), "PC1       ");
  unsetenv("BREVANT_WORKSTATION");
  EXPECT_EQ(qvwrkst(10).size(), 10u);
}

TEST(WorkFileNames, UniqueAndShaped) {
  std::set<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    std::string n;
    qv_sfnm(n);
    ASSERT_EQ(n.size(), 8u);
    ASSERT_EQ(n.substr(0, 2), "QV");
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 2000u);
}

TEST(ArrayCollectionTest, SetReplacesAndGetMisses) {
  ArrayCollection c;
  EXPECT_EQ(c.GET("x"), -1);
  c.SET("a", 1);
  c.SET("b", 2);
  c.SET("a", 3);
  EXPECT_EQ(c.GET("a"), 3);
  EXPECT_EQ(c.GET("b"), 2);
  EXPECT_EQ(c.vecsize, 3);  // two pairs and the free slot
}

TEST(DataStoreObject, UnattachedObjectReadsEmpty) {
  QvDbConnection c = GetDataStore("");
  EXPECT_EQ(c.connhnd, -1);
  EXPECT_EQ(c.errcode, 4);
  EXPECT_EQ(c.errdescription(), "Bad Datastore name");
  EXPECT_EQ(c.odbcdatasourcename(), "");
  EXPECT_EQ(c.errcode, 2);
  EXPECT_EQ(c.showprompt(), 0);
  c.set_username("nobody");
  EXPECT_EQ(c.username(), "");
  EXPECT_EQ(c.datastorename(), "");
  QV_DB_End();
}

TEST(Connection, ConnectsOnceAndEnds) {
  qv_csend();  // before any connection: nothing happens
  EXPECT_FALSE(qvconnected);
  brevant::testing::TestDatabase db(brevant::testing::Backend::SQLite);
  ASSERT_TRUE(db.available());
  int handle = hconn_default;
  EXPECT_GE(handle, 0);
  qv_csc01();  // while connected: no new connection
  EXPECT_EQ(hconn_default, handle);
  int kind = 0;
  EXPECT_TRUE(QV_DB_GetDBMS(hconn_default, kind));
  EXPECT_EQ(kind, k_dbms_sqlite);
  qv_csend();
  EXPECT_FALSE(qvconnected);
  EXPECT_EQ(hconn_default, handle);  // the handle keeps its value
}

TEST(ConnectionDeathTest, UnreachableDataSourceEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=none;UID=x;", 1);
        qv_csc01();
        std::exit(0);  // not reached
      },
      // A server that can't be reached is a fault of the server, with the
      // driver's words.
      ::testing::ExitedWithCode(k_exit_server_fault), "Sin conexión al servidor \\(.*Aborting.");
  EXPECT_EXIT(
      {
        setenv("BREVANT_CONNECT", "DSN=no_such_source_here", 1);
        qv_csc01();
        std::exit(0);
      },
      // No such data source is a setting to mend, not a server to wait for.
      ::testing::ExitedWithCode(k_exit_connect_setting), "\\[IM002\\].* Aborting.");
}

TEST(ConnectionDeathTest, FatalStopWithAndWithoutMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(qv_csabn("Something broke"), ::testing::ExitedWithCode(1), "Something broke Aborting.");
  EXPECT_EXIT(qv_csabn(""), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(qv_odbc_mrc(0, -1), ::testing::ExitedWithCode(1), "Invalid connection handle. \\(        -1\\)");
}

// Values that the connection string's syntax uses reach the driver whole:
// braces around them, a closing brace doubled.
TEST(ConnectionString, ValuesAreQuoted) {
  EXPECT_EQ(odbc_quoted("plain"), "plain");
  EXPECT_EQ(odbc_quoted("a;b"), "{a;b}");
  EXPECT_EQ(odbc_quoted("p}w"), "{p}}w}");
  EXPECT_EQ(odbc_quoted("{x}=1"), "{{x}}=1}");
  EXPECT_EQ(odbc_quoted(" lead"), "{ lead}");
}

// A message shows a connection string with every password masked whole: a
// braced value runs to the brace that closes it, whatever it holds.
TEST(ConnectionString, PasswordsAreMaskedWhole) {
  struct Case {
    const char* given;
    const char* shown;
  };
  const Case cases[] = {
      {"Driver=X;PWD={sec;ret;tail}", "Driver=X;PWD=***"},
      {"Driver=X;PWD={a;b;c};Database=d", "Driver=X;PWD=***;Database=d"},
      {"PWD={a}}b;c};UID=u", "PWD=***;UID=u"},
      {"PWD={a}}b;c}};UID=u", "PWD=***"},  // "}}" is a brace inside: no end
      {"PWD={a}};UID=x};UID=u", "PWD=***;UID=u"},
      {"Driver=X;pwd=plain;UID=u", "Driver=X;pwd=***;UID=u"},
      // Parts that can't be told apart: the keys only.
      {"Driver=X; Password = {x;y} ;UID=u", "Driver=…;Password=***;UID=…;<1 parte sin CLAVE=valor>"},
      {"Driver=X;PWD={open;rest;UID=u", "Driver=…;PWD=***"},
      {"Driver=X;;PWD=;", "Driver=X;;PWD=***;"},
      // A value of another attribute is shown whole, even with "PWD=" in it.
      {"Driver=X;Database={a;PWD=b};UID=u", "Driver=X;Database={a;PWD=b};UID=u"},
      {"DSN=qor", "DSN=qor"},
      {"", ""},
      // A password written so that the parts can't be told apart, or under
      // a key no driver reads, is shown nowhere: the string is read as the
      // connect reads it.
      {"Driver=SQLite3;Database=/nonexist/x.db;PWD=Zq9secret", "Driver=SQLite3;Database=/nonexist/x.db;PWD=***"},
      {"Driver=X;PWD=x;Zq9secret;y;UID=u", "Driver=…;PWD=***;UID=…;<2 partes sin CLAVE=valor>"},
      {"Driver=X;UID=u;Zq9secret", "Driver=…;UID=…;<1 parte sin CLAVE=valor>"},
      {"Driver=X;Database={x;PWD=Zq9secret", "Driver=…;Database=…"},
      {"Driver=X;PWD=Caja#7;{Zq9secret}=y", "Driver=…;PWD=***;<1 parte sin CLAVE=valor>"},
      {"Driver=X;Pasword=Zq9secret;UID=u", "Driver=X;Pasword=…;UID=u"},
      {"Driver=X;PWD=a;Password=Zq9secret", "Driver=X;PWD=***;Password=***"},
      {"Driver=X;PWD={Zq9secret}x;UID=u", "Driver=…;PWD=***;UID=…"},
      {"Driver=X;Password=Zq9secret;CA=REQUIRE", "Driver=X;Password=***;CA=REQUIRE"},
  };
  for (const Case& c : cases) EXPECT_EQ(odbc_masked(c.given), c.shown) << c.given;
}

// Every connection string the system builds carries the user and password
// quoted the same way, so a "}" or ";" in them never ends the value; a
// string that names them already keeps its own.
TEST(ConnectionString, TheLoginIsAddedQuoted) {
  struct Case {
    const char* base;
    const char* uid;
    const char* pwd;
    const char* built;
  };
  const Case cases[] = {
      {"DSN=qor", "ventas", "p}w", "DSN=qor;UID=ventas;PWD={p}}w};"},
      {"DSN=qor;", "a;b", "{x}=1", "DSN=qor;UID={a;b};PWD={{x}}=1};"},
      {"Driver=X;UID=u;", "otro", "p", "Driver=X;UID=u;PWD=p;"},
      {"Driver=X;PWD=mia", "", "otra", "Driver=X;PWD=mia;"},
      {"DSN=qor", "", "", "DSN=qor;"},
  };
  for (const Case& c : cases) {
    std::string built = odbc_add_login(c.base, c.uid, c.pwd);
    EXPECT_EQ(built, c.built) << c.base;
    EXPECT_EQ(odbc_masked(built).find(c.pwd[0] ? c.pwd : "\x01"), std::string::npos) << built;
  }
}


// the string whole (the test server trusts its users, so it is not checked
// itself; a password that broke out of its braces would name another
// database here).
TEST(ConnectionString, PasswordWithSyntaxCharactersLeavesTheRestWhole) {
  const char* pg = std::getenv("BREVANT_TEST_PG");
  if (!pg || !*pg) GTEST_SKIP() << "no PostgreSQL server";
  std::string base = pg;
  for (const char* key : {"UID=", "PWD="}) {
    size_t p = base.find(key);
    if (p == std::string::npos) continue;
    size_t e = base.find(';', p);
    base.erase(p, e == std::string::npos ? std::string::npos : e - p + 1);
  }
  setenv("BREVANT_CONNECT", base.c_str(), 1);
  setenv("BREVANT_UID", "postgres", 1);
  setenv("BREVANT_PWD", "p}w;Database=nope;x={", 1);
  set_fatal_handler([](const std::string& m) { throw brevant::testing::FatalStop(m); });
  qvconnected = false;
  EXPECT_NO_THROW(qv_csc01()) << QV_DB_LastConnectError();
  static const StatementDef where = {"TCONN1", "SELECT current_database(), current_user", {b_char(20), b_char(20)},
                                     {}};
  Statement s(where, "TEST");
  ASSERT_EQ(s.fetch_first(), 0);
  EXPECT_EQ(s.s(1).substr(0, 8), "brevant ");
  EXPECT_EQ(s.s(2).substr(0, 9), "postgres ");
  s.closable();
  qv_csend();
  unsetenv("BREVANT_CONNECT");
  unsetenv("BREVANT_UID");
  unsetenv("BREVANT_PWD");
  set_fatal_handler(nullptr);
}

// A server that asks for a password when the string gives PWD empty: the
// empty PWD is what to mend (it wins over BREVANT_PWD, which is passed
// over), in BREVANT_CONNECT or a whole string in BREVANT_DSN; a string
// without PWD is told to give BREVANT_PWD. No advice shows the password.
TEST(ConnectionRefusal, AnEmptyPwdInTheStringIsTheOneToMend) {
  struct Case {
    const char* setting;
    const char* value;
    bool empty_pwd;
  } cases[] = {
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=h;UID=u;PWD=", true},
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=h;Password=;UID=u", true},
      {"BREVANT_DSN", "Driver=PostgreSQL;Server=h;UID=u;PWD={}", true},
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=h;UID=u", false},
  };
  setenv("BREVANT_PWD", "Zq9mark", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    unsetenv("BREVANT_CONNECT");
    unsetenv("BREVANT_DSN");
    setenv(c.setting, c.value, 1);
    const std::string text = connect_refusal_text("NOPASSWORD", "");
    EXPECT_EQ(text.find("Zq9mark"), std::string::npos) << text;
    EXPECT_NE(text.find(c.setting), std::string::npos) << text;
    EXPECT_EQ(text.find("\"PWD=\"") != std::string::npos, c.empty_pwd) << text;
    EXPECT_EQ(text.find("dé BREVANT_PWD") != std::string::npos, !c.empty_pwd) << text;
  }
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "BREVANT_PWD"}) unsetenv(v);
}
