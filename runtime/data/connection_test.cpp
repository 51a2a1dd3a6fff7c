// Start-up and end of the connection, and the small runtime classes.
#include "runtime/data/qvconnect.h"

#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/test_db.h"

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
      ::testing::ExitedWithCode(1), "Invalid connection handle. \\(        -1\\) Aborting.");
  EXPECT_EXIT(
      {
        setenv("BREVANT_CONNECT", "DSN=no_such_source_here", 1);
        qv_csc01();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Aborting.");
}

TEST(ConnectionDeathTest, FatalStopWithAndWithoutMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(qv_csabn("Something broke"), ::testing::ExitedWithCode(1), "Something broke Aborting.");
  EXPECT_EXIT(qv_csabn(""), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(qv_odbc_mrc(0, -1), ::testing::ExitedWithCode(1), "Invalid connection handle. \\(        -1\\)");
}
