// The login check: libpq's parameters made of a connection string and its
// data source as the driver makes them, a stranger on the server's port
// that never gets the password when the string asks for TLS, an answer a
// byte at a time given up, and the real server's refusals by host address,
// a list of hosts and a service entry; the one connection-string parser.
#include "runtime/data/pg_login.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <odbcinst.h>

#include "runtime/data/connection_string.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/statement.h"
#include "runtime/support/text.h"
#include "testing/common/ci.h"
#include "testing/common/unique_name.h"
#include "testing/db/fake_server.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::FakePgServer;

namespace {

std::filesystem::path scratch(const std::string& name) { return brevant::testing::scratch_path(name); }

// An odbc.ini of the test's own for as long as it lives.
struct OdbcIni {
  explicit OdbcIni(const std::string& text) : path(scratch("odbc") += ".ini") {
    std::ofstream(path) << text;
    if (const char* b = std::getenv("ODBCINI")) before = b;
    setenv("ODBCINI", path.c_str(), 1);
  }
  ~OdbcIni() {
    if (before.empty()) unsetenv("ODBCINI");
    else setenv("ODBCINI", before.c_str(), 1);
    std::filesystem::remove(path);
  }
  std::filesystem::path path;
  std::string before;
};

std::string value_of(const PgParameters& p, const std::string& key) {
  std::string v;
  for (const auto& [k, value] : p)
    if (k == key) v = value;
  return v;
}

// The test server's port, from its connection string.
std::string test_port() {
  const char* pg = std::getenv("BREVANT_TEST_PG");
  return pg ? data_internal::odbc_given(pg, "Port") : "";
}

}  // namespace

// Keys are matched whole, never as a part of another key or of a value;
// the driver's names for an attribute in a string and in odbc.ini are both
// read, the string's first; pqopt's options come last and win.
TEST(PgParameters, EveryAttributeOfTheStringAndTheDataSource) {
  OdbcIni ini("[brevant_pg_dsn]\nDriver=PostgreSQL\nServername=10.0.0.9\nPort=6543\nDatabase=tienda\n"
              "SSLMode=verify-full\npqopt=sslrootcert=/etc/brevant/root.crt\n");
  struct Case {
    const char* cs;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"Driver=PostgreSQL ANSI;Server=db1;Port=5433;Database=d;UID=u;PWD={p;w}", "host", "db1"},
      {"Driver=PostgreSQL ANSI;Server=db1;Port=5433;Database=d;UID=u;PWD={p;w}", "password", "p;w"},
      {"Driver=PostgreSQL ANSI;Servername=db2;Username=u2;Password=x", "user", "u2"},
      {"Driver=PostgreSQL ANSI;Server=db2;PWD={uid=x};UID=real", "user", "real"},
      {"Driver=PostgreSQL ANSI;Server=127.0.0.2;pqopt={hostaddr=127.0.0.1 connect_timeout=3}", "hostaddr",
       "127.0.0.1"},
      {"Driver=PostgreSQL ANSI;Server=127.0.0.2;pqopt={hostaddr=127.0.0.1 connect_timeout=3}", "connect_timeout", "3"},
      {"Driver=PostgreSQL ANSI;SSLMode=require;pqopt={sslmode=verify-full}", "sslmode", "verify-full"},
      {"Driver=PostgreSQL ANSI;Server=a,b;Port=5432,5433", "port", "5432,5433"},
      {"DSN=brevant_pg_dsn;UID=u", "host", "10.0.0.9"},
      {"DSN=brevant_pg_dsn;UID=u", "port", "6543"},
      {"DSN=brevant_pg_dsn;UID=u", "sslmode", "verify-full"},
      {"DSN=brevant_pg_dsn;UID=u", "sslrootcert", "/etc/brevant/root.crt"},
      {"DSN=brevant_pg_dsn;Server=local;SSLMode=disable", "host", "local"},
      {"DSN=brevant_pg_dsn;Server=local;SSLMode=disable", "sslmode", "disable"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(pg_parameters(c.cs), c.key), c.value) << c.cs << " " << c.key;
  EXPECT_TRUE(pg_parameters("Driver=SQLite3;Database=/tmp/x.db").empty());
  EXPECT_TRUE(pg_parameters("Driver=SQLite3;Database=postgres").empty());
  // TLS is asked for first.
  EXPECT_EQ(pg_parameters("Driver=PostgreSQL;Server=h;SSLMode=require").front().first, "sslmode");
}

// One parser reads every attribute: exact keys, a braced value whole, and
// a key given twice found.
TEST(ConnectionString, KeysAreMatchedWhole) {
  struct Case {
    const char* cs;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"Driver=SQLite3;LoginTimeout=5;Database=x", "Timeout", ""},
      {"Driver=SQLite3;Timeout=5;Database=x", "timeout", "5"},
      {"Driver=X;PWD={uid=y;};UID=z", "UID", "z"},
      {"Driver=X;PWD={a}}uid=b};Database=d", "Database", "d"},
      {"Driver=X;MyPqopt={a=1};Database=d", "pqopt", ""},
      // Blanks around "=": the parts can't be told apart, nothing is taken.
      {" Driver = X ; Database = {d;e} ", "database", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(odbc_attribute(c.cs, c.key), c.value) << c.cs;
  EXPECT_EQ(odbc_repeated_key("Driver=X;Server=a;server=b"), "server");
  EXPECT_EQ(odbc_repeated_key("Driver=X;Server=a;PWD={Server=b}"), "");
  EXPECT_EQ(odbc_repeated_key("Driver=X;LoginTimeout=1;Timeout=2"), "");
  // The library's own attributes are added only where the string gives
  // none, so the string it connects with repeats no key; the driver's log
  // is off unless asked for.
  data_internal::StoreSettings st;
  st.dsn = "Driver=PostgreSQL;Server=h;LoginTimeout=7;Protocol=7.4-1;UID=u";
  st.pwd = "p";
  const std::string built = data_internal::connection_string(SQL_NULL_HENV, st, false);
  EXPECT_EQ(odbc_repeated_key(built), "") << built;
  EXPECT_EQ(odbc_attribute(built, "Protocol"), "7.4-0");
  EXPECT_EQ(odbc_attribute(built, "Timeout"), "1");
  EXPECT_EQ(odbc_attribute(built, "CommLog"), "0");
  EXPECT_NE(odbc_attribute(built, "pqopt").find("keepalives=1"), std::string::npos);
  EXPECT_EQ(odbc_attribute(built, "Debug"), "0");
  st.dsn = "Driver=PostgreSQL;Server=h;CommLog=0;pqopt={sslmode=require}";
  const std::string asked = data_internal::connection_string(SQL_NULL_HENV, st, false);
  EXPECT_EQ(odbc_attribute(asked, "CommLog"), "0");
  EXPECT_EQ(odbc_repeated_key(asked), "") << asked;
  EXPECT_EQ(odbc_attribute(asked, "pqopt"), "sslmode=require");
  st.dsn = "Driver=SQLite3;Database=postgres.db";
  EXPECT_FALSE(data_internal::odbc_gives(data_internal::connection_string(SQL_NULL_HENV, st, false), "CommLog"));
}

// A stranger on the server's address that declines TLS and asks for the
// password (in clear or as MD5), or not, and says the password is wrong: under
// sslmode=require or verify-full, or channel_binding=require, from the
// string or a data source, it never gets the password and its refusal is
// never taken. Without TLS asked for, it gets the password as it would from
// the driver, and its refusal counts (the fake works).
TEST(PgLogin, AStrangerNeverGetsThePasswordWhenTlsIsAsked) {
  const std::filesystem::path root = scratch("root") += ".crt";
  std::ofstream(root) << "not checked: the stranger declines TLS before any certificate\n";
  const std::string secret = "la-clave-secreta";
  FakePgServer clear_text(FakePgServer::AsksClearText), md5(FakePgServer::AsksMd5), at_once(FakePgServer::RefusesAtOnce);
  // The driver manager reads odbc.ini once: one file for all.
  std::string dsns;
  for (FakePgServer* f : {&clear_text, &md5, &at_once})
    dsns += "[brevant_tls_" + std::to_string(f->port()) + "]\nDriver=PostgreSQL\nServername=127.0.0.1\nPort=" +
            std::to_string(f->port()) + "\nDatabase=brevant\nSSLMode=require\n";
  OdbcIni ini(dsns);
  for (FakePgServer* f : {&clear_text, &md5, &at_once}) {
    FakePgServer& fake = *f;
    ASSERT_NE(fake.port(), 0);
    const bool asks = f != &at_once;
    const std::string base =
        "Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=" + std::to_string(fake.port()) + ";Database=brevant;UID=secu;";
    struct Case {
      std::string cs;
      bool tls;
    };
    const Case cases[] = {
        {base + "PWD=" + secret + ";SSLMode=require", true},
        // In libpq's syntax a path is quoted: it may hold a blank.
        {base + "PWD=" + secret + ";SSLMode=verify-full;pqopt={sslrootcert='" + root.string() + "'}", true},
        {base + "PWD=" + secret + ";SSLMode=prefer;pqopt={channel_binding=require}", true},
        {base + "PWD=" + secret + ";pqopt={sslmode=require}", true},
        {"DSN=brevant_tls_" + std::to_string(fake.port()) + ";UID=secu;PWD=" + secret, true},
        {base + "PWD=" + secret + ";SSLMode=disable", false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(odbc_masked(c.cs) + (f == &md5 ? " md5" : f == &clear_text ? " clear text" : " at once"));
      const int before = fake.connections();
      const PgLoginAnswer a = pg_login_answer(pg_parameters(c.cs));
      EXPECT_GT(fake.connections(), before);  // it was asked
      if (c.tls) {
        EXPECT_NE(a.kind, PgLoginAnswer::Refused) << a.state;
        EXPECT_EQ(fake.received().find(secret), std::string::npos);
        EXPECT_EQ(fake.received().find("md5"), std::string::npos);
      } else {
        EXPECT_EQ(a.kind, PgLoginAnswer::Refused);
        EXPECT_EQ(a.state, "28P01");
        if (asks) {
          EXPECT_NE(fake.received().find(f == &md5 ? "md5" : secret), std::string::npos);
        }
      }
    }
  }
  std::filesystem::remove(root);
}

// Options libpq can't read (a path with a blank left unquoted) may have
// asked for TLS: nothing is asked of the server then, not even without TLS.
TEST(PgLogin, UnreadableOptionsAskNothing) {
  FakePgServer stranger(FakePgServer::AsksClearText);
  const std::string cs = "Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(stranger.port()) +
                         ";Database=brevant;UID=u;PWD=la-clave;"
                         "pqopt={sslmode=require sslrootcert=/srv/Tienda Central/root.crt}";
  EXPECT_TRUE(pg_parameters(cs).empty());
  const PgLoginAnswer a = pg_login_answer(pg_parameters(cs));
  EXPECT_EQ(a.kind, PgLoginAnswer::NoAnswer);
  EXPECT_EQ(stranger.connections(), 0);
  EXPECT_EQ(stranger.received().find("la-clave"), std::string::npos);
}

// A server that answers a byte at a time is given up within the connect
// time-out, for the whole attempt: it is still sending when the check ends.
TEST(PgLogin, AnAnswerByteByByteIsGivenUp) {
  FakePgServer trickle(FakePgServer::Trickles);
  const std::string cs = "Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(trickle.port()) +
                         ";Database=brevant;UID=u;PWD=p;pqopt={connect_timeout=2}";
  const PgLoginAnswer a = pg_login_answer(pg_parameters(cs));
  EXPECT_EQ(a.kind, PgLoginAnswer::NoAnswer);
  for (int i = 0; i < 50 && !trickle.cut_short(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(trickle.cut_short());
}

// TLS that can't be set up as asked is a setting to mend: a mode libpq does
// not know, a certificate to verify with no root certificate to verify it.
TEST(PgLogin, ATlsSettingThatCantWorkIsSaid) {
  const char* const cases[] = {
      "Driver=PostgreSQL;Server=127.0.0.1;Port=1;SSLMode=requiere",
      "Driver=PostgreSQL;Server=127.0.0.1;Port=1;SSLMode=verify-full;pqopt={sslrootcert=/nonexistent/root.crt}",
      "Driver=PostgreSQL;Server=127.0.0.1;Port=1;pqopt={sslmode=verify-ca sslrootcert=/nonexistent/root.crt}",
  };
  for (const char* cs : cases) {
    const PgLoginAnswer a = pg_login_answer(pg_parameters(cs));
    EXPECT_EQ(a.kind, PgLoginAnswer::TlsFailed) << cs;
    EXPECT_NE(a.detail.find("sslmode"), std::string::npos) << a.detail;
  }
  // A server that is down is no setting: nothing known.
  EXPECT_EQ(pg_login_answer(pg_parameters("Driver=PostgreSQL;Server=127.0.0.1;Port=1;SSLMode=require")).kind,
            PgLoginAnswer::NoAnswer);
}

// On the real server (its logins of the group brevant_password_login give a
// password, SCRAM-SHA-256): the refusal is read from the server the driver
// reaches, by host address, through a list of hosts whose first has no
// server, and through a service entry.
TEST(PgLogin, TheServerTheDriverReachesAnswers) {
  const std::string port = test_port();
  if (port.empty()) GTEST_SKIP() << "BREVANT_TEST_PG is not set";
  const std::filesystem::path services = scratch("pg_service") += ".conf";
  std::ofstream(services) << "[brevant_test_service]\nhost=127.0.0.1\nport=" << port << "\n";
  setenv("PGSERVICEFILE", services.c_str(), 1);
  const std::string tail = ";UID=postgres;PWD=;Database=brevant_no_such_db";
  const std::string cases[] = {
      "Driver=PostgreSQL;Server=127.0.0.2;Port=" + port + ";pqopt={hostaddr=127.0.0.1}" + tail,
      "Driver=PostgreSQL;Server=127.0.0.3,127.0.0.1;Port=" + port + tail,
      "Driver=PostgreSQL;pqopt={service=brevant_test_service}" + tail,
  };
  for (const std::string& cs : cases) {
    const PgLoginAnswer a = pg_login_answer(pg_parameters(cs));
    EXPECT_EQ(a.kind, PgLoginAnswer::Refused) << cs;
    EXPECT_EQ(a.state, "3D000") << cs;
  }
  unsetenv("PGSERVICEFILE");
  std::filesystem::remove(services);
}

// The string is read as the driver reads it, once: its other names and
// short forms are one key, and what the driver would read otherwise than it
// stands is refused, named by its key and never by a value.
TEST(ConnectionString, ReadAsTheDriverReadsIt) {
  using data_internal::read_connection_string;
  struct Case {
    const char* cs;
    const char* kind;    // "" read as it stands
    const char* names;   // in the fault
  };
  const Case cases[] = {
      {"Driver=PostgreSQL;Server=h;CA=require;PWD=s3cret", "", ""},
      {"Driver=PostgreSQL;Server=h;SSLMode = require;PWD=s3cret", "UNREADABLE", "SSLMode"},
      {"Driver=PostgreSQL;Server=h;SSLMode= require;PWD=s3cret", "UNREADABLE", "SSLMode"},
      {"Driver=PostgreSQL;Server=h;SSLMode={require};PWD=s3cret", "UNREADABLE", "SSLMode"},
      {"Driver=PostgreSQL;Server=h;sslmode=REQUIRE;PWD=s3cret", "UNREADABLE", "sslmode"},
      {"Driver=PostgreSQL;Server=127.0.0.1;Servername=other;PWD=s3cret", "REPEATED", "Server y Servername"},
      {"Driver=PostgreSQL;UID=a;Username=b;PWD=s3cret", "REPEATED", "UID y Username"},
      {"Driver=PostgreSQL;PWD=s3cret;Password=other", "REPEATED", "PWD y Password"},
      {"Driver=PostgreSQL;SSLMode=require;CA=disable;PWD=s3cret", "REPEATED", "SSLMode y CA"},
      {"Driver=PostgreSQL;Server=h;server=i;PWD=s3cret", "REPEATED", "server"},
      {"Driver=PostgreSQL;PWD={s3cret;Server=h", "UNREADABLE", "PWD"},
      {"Driver=PostgreSQL;PWD={s3cret}x;Server=h", "UNREADABLE", "PWD"},
      {"Driver=PostgreSQL;Port=54 32;PWD=s3cret", "UNREADABLE", "Port"},
      {"Driver=PostgreSQL;Server;PWD=s3cret", "UNREADABLE", "sigue a 1 atributo no es CLAVE=valor"},
      {"Driver=PostgreSQL;UID=u;s3cret", "UNREADABLE", "sigue a 2 atributos no es CLAVE=valor"},
      {"Driver={PostgreSQL ANSI};PWD={s3 c;ret};pqopt={sslrootcert=/r.crt}", "", ""},
  };
  for (const Case& c : cases) {
    const data_internal::ConnReading r = read_connection_string(c.cs);
    EXPECT_EQ(r.fault_kind, c.kind) << c.cs << ": " << r.fault;
    EXPECT_NE(r.fault.find(c.names), std::string::npos) << c.cs << ": " << r.fault;
    EXPECT_EQ(r.fault.find("s3"), std::string::npos) << r.fault;
  }
  // Written back in one spelling each, braces where the key takes them.
  const auto read = read_connection_string("Driver={PostgreSQL ANSI};Servername=h;CA=verify-full;Password={a;b};"
                                           "D5={sslrootcert=/r.crt};MyKey={x}");
  EXPECT_EQ(data_internal::written_connection_string(read.attributes),
            "Driver={PostgreSQL ANSI};Server=h;SSLMode=verify-full;PWD={a;b};pqopt={sslrootcert=/r.crt};MyKey={x};");
  EXPECT_EQ(value_of(pg_parameters(read.attributes), "sslmode"), "verify-full");
  EXPECT_EQ(value_of(pg_parameters(read.attributes), "host"), "h");
  // No SSLMode is the driver's own default.
  EXPECT_EQ(value_of(pg_parameters("Driver=PostgreSQL;Server=h"), "sslmode"), "disable");
}

// A key the driver does not read would be passed over without a word (a
// mistyped Database reaches the database named like the login): in a
// string or in a data source of odbc.ini, it is refused naming the key and
// the one meant where one is near, never its value. Every key the README's
// examples, the drivers' own examples and the tests' server use is read.
TEST(ConnectionString, EveryKeyKnownOrRefused) {
  OdbcIni ini(
      "[typo_pg_databse]\nDriver=PostgreSQL ANSI\nServername=h\nDatabse=brevant_restored\n"
      "[typo_pg_servr]\nDriver=PostgreSQL ANSI\nServr=h\n"
      "[typo_pg_sslmod]\nDriver=PostgreSQL ANSI\nServername=h\nSSLMod=require\n"
      "[typo_lite_foo]\nDriver=SQLite3\nDatabase=a.db\nFoo=1\n"
      "[qor]\nDriver = PostgreSQL ANSI\nServername = 127.0.0.1\nPort = 5432\nDatabase = brevant\n"
      "[pg_template]\nDescription = PostgreSQL\nDriver = PostgreSQL ANSI\nTrace = No\n"
      "TraceFile = /tmp/psqlodbc.log\nDatabase = template1\nServername = localhost\nUserName =\nPassword =\n"
      "Port =\nReadOnly = Yes\nRowVersioning = No\nShowSystemTables = No\nShowOidColumn = No\n"
      "FakeOidIndex = No\nConnSettings =\n"
      "[lite_example]\nDescription=My SQLite test database\nDriver=SQLite3\nDatabase=/tmp/mytest.db\n"
      "Timeout=2000\n");
  struct Case {
    const char* given;  // a string, or a data source's name
    const char* named;  // "" read as it stands
  };
  const Case cases[] = {
      {"Driver=PostgreSQL ANSI;Server=h;Databse=brevant_restored", "Databse: ¿Database?"},
      {"Driver=PostgreSQL ANSI;Servr=h;Database=d", "Servr: ¿Server?"},
      {"Driver=PostgreSQL ANSI;Server=h;SSLMod=require", "SSLMod: ¿SSLMode?"},
      {"Driver=SQLite3;Database=a.db;Foo=1", "Foo"},
      {"Driver=SQLite3;Database=a.db;Databse=b.db", "Databse: ¿Database?"},
      {"typo_pg_databse", "Databse: ¿Database?"},
      {"typo_pg_servr", "Servr: ¿Servername?"},
      {"typo_pg_sslmod", "SSLMod: ¿SSLmode?"},
      {"typo_lite_foo", "Foo"},
      // Read as they stand.
      {"Driver=SQLite3;Database=shop.db", ""},
      {"Driver=SQLite3;Database=/var/lib/brevant/shop.db;Timeout=2000;StepAPI=0;NoTXN=0;SyncPragma=NORMAL;"
       "LongNames=0;ShortNames=0;NoWCHAR=0;FKSupport=1;JournalMode=WAL;BigInt=0;JDConv=0;TraceFile=/tmp/t;"
       "Description=x",
       ""},
      {"Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=5432;Database=brevant", ""},
      {"Driver=PostgreSQL ANSI;Server=db.shop.example;Port=5432;Database=brevant;SSLMode=verify-full;"
       "pqopt={sslrootcert=/etc/brevant/root.crt}",
       ""},
      {"Driver=PostgreSQL ANSI;Server=db.shop.example;Port=5432;Database=brevant;SSLMode=verify-full;"
       "pqopt={sslrootcert=/etc/brevant/root.crt keepalives=1 keepalives_idle=30}",
       ""},
      {"Driver=PostgreSQL;Server=127.0.0.1;Port=5432;Database=brevant;UID=postgres;PWD=", ""},
      {"Driver=PostgreSQL;Servername=h;Username=u;Password=p;ReadOnly=0;B3=0;Debug=0;Fetch=100;FetchRefcursors=1;"
       "UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;TextAsLongVarchar=1;BoolsAsChar=1;Parse=0;"
       "UseDeclareFetch=0;ExtraSysTablePrefixes=dd_;LFConversion=0;UpdatableCursors=1;TrueIsMinus1=0;BI=0;"
       "ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;KeepaliveTime=30;"
       "KeepaliveInterval=10;NumericAs=-1;OptionalErrors=0;BatchSize=100;IgnoreTimeout=0;AB=0;DX=brevant;Lie=0;"
       "Description=tienda;Trace=No;TraceFile=/tmp/t",
       ""},
      {"qor", ""},
      {"pg_template", ""},
      {"lite_example", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    data_internal::StoreSettings st;
    st.dsn = c.given;
    const data_internal::ConnReading r = data_internal::store_connection(SQL_NULL_HENV, st, false);
    if (!*c.named) {
      EXPECT_EQ(r.fault_kind, "") << r.fault;
      continue;
    }
    EXPECT_EQ(r.fault_kind, "UNKNOWN") << r.fault;
    EXPECT_NE(r.fault.find(c.named), std::string::npos) << r.fault;
    for (const char* value : {"brevant_restored", "require", "=1", "=h", "=5"})
      EXPECT_EQ(r.fault.find(value), std::string::npos) << r.fault;
    if (std::string(c.given).find('=') == std::string::npos) {
      EXPECT_NE(r.fault.find(std::string("origen de datos ") + c.given), std::string::npos) << r.fault;
    }
  }
  // A driver whose keys are not known here is given its string as it is.
  data_internal::StoreSettings other;
  other.dsn = "Driver=Informix;Host=h;Srvr=s";
  EXPECT_EQ(data_internal::store_connection(SQL_NULL_HENV, other, false).fault_kind, "");
}

// What pqopt may hold is what the driver takes there: an option it gives
// libpq itself is refused at start, naming the attribute to use instead.
TEST(ConnectionString, PqoptOptionsTheDriverRefuses) {
  struct Case {
    const char* cs;
    const char* instead;  // "" taken
  };
  const Case cases[] = {
      {"Driver=PostgreSQL;Server=h;pqopt={sslmode=require}", "SSLMode"},
      {"Driver=PostgreSQL;Server=h;pqopt={connect_timeout=5}", "tiempo de espera"},
      {"Driver=PostgreSQL;Server=h;PWD=x;pqopt={password=y}", "PWD"},
      {"Driver=PostgreSQL;Server=h;pqopt={host=other}", "Server"},
      {"Driver=PostgreSQL;Server=h;pqopt={sslrootcert='/a b/r.crt' sslmode=verify-full}", "SSLMode"},
      {"Driver=PostgreSQL;Server=h;pqopt={sslrootcert=/a b/r.crt}", "sintaxis"},
      {"Driver=PostgreSQL;pqopt={host=h hostaddr=127.0.0.1 keepalives=1}", ""},
      {"Driver=PostgreSQL;Server=h;pqopt={password=y}", ""},
      {"Driver=SQLite3;Database=x.db;pqopt={sslmode=require}", ""},
  };
  for (const Case& c : cases) {
    data_internal::StoreSettings st;
    st.dsn = c.cs;
    const data_internal::ConnReading r = data_internal::store_connection(SQL_NULL_HENV, st, false);
    if (!*c.instead) {
      EXPECT_EQ(r.fault_kind, "") << c.cs << ": " << r.fault;
      continue;
    }
    EXPECT_EQ(r.fault_kind, "PQOPT") << c.cs;
    EXPECT_NE(r.fault.find(c.instead), std::string::npos) << r.fault;
  }
  // A login from the settings the key can't carry is refused, not cut.
  data_internal::StoreSettings st;
  st.dsn = "Driver=PostgreSQL;Server=h";
  st.uid = "a;b";
  EXPECT_EQ(data_internal::store_connection(SQL_NULL_HENV, st, false).fault_kind, "UNREADABLE");
}

// Wherever a string is shown, a password is masked: PWD's, Password's and
// the ones inside pqopt (the login's, and the client key's passphrase).
TEST(ConnectionString, PqoptPasswordIsMasked) {
  for (const char* secret : {"password=PqSecret2", "sslpassword=PqSecret2"}) {
    SCOPED_TRACE(secret);
    const std::string shown =
        odbc_masked(std::string("Driver=PostgreSQL;pqopt={sslrootcert=/r.crt ") + secret + "};UID=u");
    EXPECT_EQ(shown.find("PqSecret2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("sslrootcert=/r.crt"), std::string::npos) << shown;
  }
  EXPECT_EQ(odbc_masked("Driver=X;D5={password='a b'};UID=u").find("a b"), std::string::npos);
}

// Every spelling of a string that asks for TLS, against a stranger that
// declines it and asks for the password: the connect (driver and check
// alike) never sends the password, and no refusal the stranger makes is
// taken as the server's. The ones the driver would read otherwise are
// refused before anything is sent.
TEST(PgLogin, EverySpellingKeepsThePasswordFromAStranger) {
  FakePgServer stranger(FakePgServer::AsksClearText);
  ASSERT_NE(stranger.port(), 0);
  const std::string secret = "Str4ngerSecret";
  const std::string base = "Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(stranger.port()) +
                           ";Database=brevant;UID=secu;PWD=" + secret + ";";
  struct Case {
    std::string cs;
    const char* refusal;  // QV_DB_LastConnectRefusal()
    bool asked;           // the stranger was reached
  };
  const Case cases[] = {
      {base + "CA=require", "", true},
      {base + "SSLMode=require", "", true},
      {base + "SSLMode = require", "UNREADABLE", false},
      {base + "SSLMode= require", "UNREADABLE", false},
      {base + "SSLMode={require}", "UNREADABLE", false},
      {base + "sslmode=REQUIRE", "UNREADABLE", false},
      {base + "pqopt={sslmode=require}", "PQOPT", false},
      {"Driver=PostgreSQL;Server=127.0.0.2;Servername=127.0.0.1;Port=" + std::to_string(stranger.port()) +
           ";PWD=" + secret + ";SSLMode=require",
       "REPEATED", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(odbc_masked(c.cs));
    const int before = stranger.connections();
    QV_DB_Init(0);
    ASSERT_EQ(QV_DB_Declare_Conn("Stranger", 1), 0);
    QV_DB_ConnSetDSName("Stranger", c.cs);
    int handle = -1;
    EXPECT_NE(QV_DB_Connect("Stranger", handle), 0);
    EXPECT_EQ(QV_DB_LastConnectRefusal(), c.refusal) << QV_DB_LastConnectRefusalDetail();
    EXPECT_EQ(QV_DB_LastConnectError().find(secret), std::string::npos);
    EXPECT_EQ(QV_DB_LastConnectRefusalDetail().find(secret), std::string::npos);
    QV_DB_End();
    EXPECT_EQ(stranger.connections() > before, c.asked);
    EXPECT_EQ(stranger.received().find(secret), std::string::npos);
  }
}

namespace {

// psqlODBC's own table of the keys it reads in a connection string (its
// long names and short forms), as the installed driver holds it.
const char* const k_driver_keys[] = {
    "DSN", "driver", "Description", "Database", "DX", "Servername", "server", "Username", "UID", "Password",
    "pwd", "Port", "ReadOnly", "A0", "Protocol", "A1", "ShowOidColumn", "A3", "FakeOidIndex", "A2",
    "RowVersioning", "A4", "ShowSystemTables", "A5", "ConnSettings", "A6", "pqopt", "D5", "UpdatableCursors",
    "C4", "LFConversion", "C5", "TrueIsMinus1", "C6", "BI", "NumericAs", "D6", "ByteaAsLongVarBinary", "C7",
    "UseServerSidePrepare", "C8", "LowerCaseIdentifier", "C9", "KeepaliveTime", "D1", "KeepaliveInterval", "D2",
    "BatchSize", "D8", "OptionalErrors", "D7", "IgnoreTimeout", "D9", "SSLmode", "CA", "AB", "Fetch", "A7",
    "UnknownSizes", "A9", "Lie", "Parse", "C0", "UseDeclareFetch", "B6", "MaxVarcharSize", "B0",
    "MaxLongVarcharSize", "B1", "TextAsLongVarchar", "B7", "UnknownsAsLongVarchar", "B8", "BoolsAsChar", "B9",
    "ExtraSysTablePrefixes", "C2", "FetchRefcursors", "DA"};
// Keys of older psqlODBC releases that the installed one no longer has.
const char* const k_keys_gone[] = {"Ksqo", "XaOpt", "DisallowPremature", "Socket", "Optimizer",
                                   "CancelAsFreeStmt", "GssAuthUseGSS"};

// The installed PostgreSQL driver's library, as the driver manager finds it.
std::string installed_driver() {
  char path[1024] = {0};
  SQLGetPrivateProfileString("PostgreSQL", "Driver", "", path, sizeof path, "odbcinst.ini");
  std::string p = path;
  if (p.empty() || !std::filesystem::exists(p)) p = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so";
  std::ifstream in(p, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
}

data_internal::ConnReading store_reading(const std::string& given) {
  data_internal::StoreSettings st;
  st.dsn = given;
  return data_internal::store_connection(SQL_NULL_HENV, st, false);
}

}  // namespace

// The keys read are the installed driver's: every key of its own table is
// in the driver's library and is taken, in a string (the two logs only off,
// below) and, by its odbc.ini name, in a data source; a key it no longer
// has is refused as any unknown one, in a string and in a data source, in
// plain words.
TEST(ConnectionString, TheKeysAreTheInstalledDriversOwn) {
  const std::string driver = installed_driver();
  if (driver.empty()) {
    if (brevant::testing::in_ci()) FAIL() << "the PostgreSQL driver's library is not installed";
    GTEST_SKIP() << "the PostgreSQL driver's library is not installed";
  }
  for (const char* key : k_driver_keys) {
    SCOPED_TRACE(key);
    EXPECT_NE(driver.find(std::string(key) + '\0'), std::string::npos);
    const std::string k = qv_ascii_upper(key);
    const std::string value = k == "SSLMODE" || k == "CA" ? "require" : k == "PQOPT" || k == "D5" ? "{keepalives=1}" : "1";
    const auto r = store_reading(k == "DRIVER" || k == "DSN" ? "Driver=PostgreSQL;Server=h"
                                                             : "Driver=PostgreSQL;" + std::string(key) + "=" + value);
    EXPECT_EQ(r.fault_kind, "") << r.fault;
  }
  for (const char* key : {"CommLog", "B3", "Debug", "B2"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(driver.find(std::string(key) + '\0'), std::string::npos);
    EXPECT_EQ(store_reading("Driver=PostgreSQL;Server=h;" + std::string(key) + "=0").fault_kind, "");
  }
  OdbcIni ini(
      "[pg_refcur]\nDriver=PostgreSQL\nServername=h\nFetchRefcursors=1\nD6=-1\nLie=0\n"
      "[pg_ksqo]\nDriver=PostgreSQL\nServername=h\nKsqo=1\n"
      "[pg_xaopt]\nDriver=PostgreSQL\nServername=h\nXaOpt=1\n"
      "[pg_disallow]\nDriver=PostgreSQL\nServername=h\nDisallowPremature=1\n");
  EXPECT_EQ(store_reading("pg_refcur").fault_kind, "") << store_reading("pg_refcur").fault;
  EXPECT_EQ(store_reading("Driver=PostgreSQL;Server=h;DA=1").fault_kind, "");
  EXPECT_EQ(store_reading("Driver=PostgreSQL;Server=h;DX=brevant").fault_kind, "");
  EXPECT_EQ(odbc_attribute(data_internal::connection_string(SQL_NULL_HENV, data_internal::StoreSettings{.dsn = "Driver=PostgreSQL;DX=tienda"}, false), "Database"), "tienda");
  for (const char* key : k_keys_gone) {
    SCOPED_TRACE(key);
    EXPECT_EQ(driver.find(std::string(key) + '\0'), std::string::npos);
    const auto r = store_reading("Driver=PostgreSQL;Server=h;" + std::string(key) + "=1");
    EXPECT_EQ(r.fault_kind, "UNKNOWN");
    EXPECT_EQ(r.fault.rfind(key, 0), 0u) << r.fault;
  }
  for (const char* dsn : {"pg_ksqo", "pg_xaopt", "pg_disallow"}) {
    SCOPED_TRACE(dsn);
    const auto r = store_reading(dsn);
    EXPECT_EQ(r.fault_kind, "UNKNOWN");
    EXPECT_NE(r.fault.find(dsn), std::string::npos) << r.fault;
    EXPECT_EQ(r.fault.find('('), std::string::npos) << r.fault;  // no words nested in words
  }
}

// The driver's logs (CommLog and Debug, under either name, and CX, which
// abbreviates them among other options) would write the connection string
// and its password into the shared temporary folder: asked for in a string
// or a data source they are refused, off is taken, and the programs give
// both off themselves where neither names them.
TEST(ConnectionString, TheDriversLogsAreRefused) {
  OdbcIni ini(
      "[pg_commlog]\nDriver=PostgreSQL\nServername=h\nCommLog=1\n"
      "[pg_debug]\nDriver=PostgreSQL\nServername=h\nDebug=2\n"
      "[pg_logs_off]\nDriver=PostgreSQL\nServername=h\nCommLog=0\nDebug=0\n"
      "[pg_sslmode_caps]\nDriver=PostgreSQL\nServername=h\nSSLmode=REQUIRE\n"
      "[pg_logs_empty]\nDriver=PostgreSQL\nServername=h\nCommLog=\nDebug=\n");
  struct Case {
    std::string given;
    const char* kind;
  } cases[] = {
      {"Driver=PostgreSQL;Server=h;PWD=Zq9mark;CommLog=1", "TRACE"},
      {"Driver=PostgreSQL;Server=h;PWD=Zq9mark;B3=1", "TRACE"},
      {"Driver=PostgreSQL;Server=h;PWD=Zq9mark;Debug=1", "TRACE"},
      {"Driver=PostgreSQL;Server=h;PWD=Zq9mark;B2=yes", "TRACE"},
      {"Driver=PostgreSQL;Server=h;PWD=Zq9mark;CX=2ffff", "TRACE"},
      {"pg_commlog", "TRACE"},
      {"pg_debug", "TRACE"},
      {"Driver=PostgreSQL;Server=h;PWD=Zq9mark;CommLog=0;Debug=00", ""},
      {"pg_logs_off", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const auto r = store_reading(c.given);
    EXPECT_EQ(r.fault_kind, c.kind) << r.fault;
    EXPECT_EQ(r.fault.find("Zq9mark"), std::string::npos) << r.fault;
  }
  // A data source's key is said as it stands there, the data source named
  // after it once.
  for (const auto& [dsn, said] : {std::pair<const char*, const char*>{"pg_commlog", "CommLog=1 enciende el registro"},
                                  {"pg_sslmode_caps", "SSLmode=REQUIRE no es un modo"}}) {
    const std::string fault = store_reading(dsn).fault;
    EXPECT_EQ(fault.rfind(said, 0), 0u) << fault;
    EXPECT_NE(fault.find(", en el origen de datos " + std::string(dsn) + " de odbc.ini"), std::string::npos) << fault;
    EXPECT_EQ(fault.find("en odbc.ini="), std::string::npos) << fault;
  }
  data_internal::StoreSettings st;
  st.dsn = "pg_logs_off";
  EXPECT_FALSE(data_internal::odbc_gives(data_internal::connection_string(SQL_NULL_HENV, st, false), "CommLog"));
  st.dsn = "Driver=PostgreSQL;Server=h";
  const std::string built = data_internal::connection_string(SQL_NULL_HENV, st, false);
  EXPECT_EQ(odbc_attribute(built, "CommLog"), "0");
  EXPECT_EQ(odbc_attribute(built, "Debug"), "0");
  // A data source's empty value is none given to the driver (its
  // odbcinst.ini default would stand): the logs are given off.
  st.dsn = "pg_logs_empty";
  const std::string from_empty = data_internal::connection_string(SQL_NULL_HENV, st, false);
  EXPECT_EQ(odbc_attribute(from_empty, "CommLog"), "0") << from_empty;
  EXPECT_EQ(odbc_attribute(from_empty, "Debug"), "0") << from_empty;
}

// No piece of a password in any line: a misspelt password key in pqopt or
// in the string is masked as a password, and a part after a password
// written without braces (a password holding ";") is never named: the
// string is refused as one whose parts can't be told apart.
TEST(ConnectionString, NoPieceOfAPasswordIsShown) {
  const char* keys[] = {"passwd", "pwd", "pasword", "pass", "Passwort", "pw", "pswd", "PassWrd", "password1",
                        "sslpasword"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const std::string in_pqopt = "Driver=PostgreSQL;Server=h;pqopt={sslrootcert=/r.crt " + std::string(key) + "=Zq9mark}";
    auto r = store_reading(in_pqopt);
    EXPECT_NE(r.fault_kind, "");
    for (const std::string& shown : {odbc_masked(in_pqopt), r.fault}) EXPECT_EQ(shown.find("Zq9mark"), std::string::npos) << shown;
    EXPECT_NE(odbc_masked(in_pqopt).find("sslrootcert=/r.crt"), std::string::npos) << odbc_masked(in_pqopt);
    const std::string in_string = "Driver=PostgreSQL;Server=h;" + std::string(key) + "=Zq9mark;UID=u";
    r = store_reading(in_string);
    for (const std::string& shown : {odbc_masked(in_string), r.fault}) EXPECT_EQ(shown.find("Zq9mark"), std::string::npos) << shown;
  }
  for (const std::string cs : {"Driver=PostgreSQL;Server=h;PWD=x;Zq9mark=y", "Driver=PostgreSQL;Server=h;PWD=x;Zq9mark={a;b};UID=u",
                               "Driver=PostgreSQL;Server=h;Pasword=x;Zq9mark=y;UID=u",
                               "Driver=PostgreSQL;Server=h;PWD=Caja#7;{x}=y;Zq9mark=1"}) {
    SCOPED_TRACE(cs);
    const auto r = store_reading(cs);
    EXPECT_NE(r.fault_kind, "");
    for (const std::string& shown : {odbc_masked(cs), r.fault}) EXPECT_EQ(shown.find("Zq9mark"), std::string::npos) << shown;
  }
  // A braced password ends where its brace does: the key after it is a key.
  const auto braced = store_reading("Driver=PostgreSQL;Server=h;PWD={x};Databse=y");
  EXPECT_EQ(braced.fault_kind, "UNKNOWN");
  EXPECT_NE(braced.fault.find("Databse"), std::string::npos) << braced.fault;
}

// A message shows a value of pqopt only under an option known to be
// harmless: a password's under any spelling, and any option not known, is
// masked. A value holding a URL with a password libpq reads (its login, or
// a query key however it is escaped) is masked wherever it stands; a URL
// without one is shown as it is.
TEST(ConnectionString, OnlyHarmlessValuesAreShown) {
  struct Case {
    std::string cs;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"Driver=PostgreSQL;Server=h;pqopt={sslmode=require psswd=Zq9a paswd=Zq9b xyz=Zq9c clave='Zq9 d' "
       "secreto=Zq9e application_name=caja};UID=u",
       {"pqopt={sslmode=require psswd=*** paswd=*** xyz=*** clave=*** secreto=*** application_name=caja}", "UID=u"}},
      {"Driver=PostgreSQL;pqopt={dbname=postgresql://u:Zq9f@db/x connect_timeout=5}",
       {"dbname=***", "connect_timeout=5"}},
      {"Driver=PostgreSQL;Database=postgresql://db/x?%70assword=Zq9g;UID=u", {"Database=***", "UID=u"}},
      {"Driver=PostgreSQL;Database=postgresql://db/x?user=u&passw%6Frd=Zq9h;UID=u", {"Database=***"}},
      {"Driver=PostgreSQL;Database=postgresql://db?%70%61%73%73%77%6F%72%64=Zq9i;UID=u", {"Database=***"}},
      {"Driver=PostgreSQL;Database=postgresql://db/x?sslpassw%6Frd=Zq9j;UID=u", {"Database=***"}},
      {"Driver=PostgreSQL;Server=postgresql://u:Zq9k@db;UID=u", {"Server=***"}},
      {"Driver=PostgreSQL;Database=postgresql://db/x?sslmode=require;UID=u",
       {"Database=postgresql://db/x?sslmode=require;UID=u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cs);
    const std::string masked = odbc_masked(c.cs);
    EXPECT_EQ(masked.find("Zq9"), std::string::npos) << masked;
    for (const std::string& shown : c.shown) EXPECT_NE(masked.find(shown), std::string::npos) << masked;
    EXPECT_EQ(store_reading(c.cs).fault.find("Zq9"), std::string::npos);
  }
}

// FetchRefcursors, a key the installed driver reads, connects and is acted
// on from a string and from a data source: a function's refcursor comes
// back as the rows it points to.
TEST(ConnectionString, FetchRefcursorsIsActedOn) {
  const char* pg = std::getenv("BREVANT_TEST_PG");
  if (!pg || !*pg) {
    if (brevant::testing::in_ci()) FAIL() << "no PostgreSQL server";
    GTEST_SKIP() << "no PostgreSQL server";
  }
  OdbcIni ini("[brevant_refcur]\nDriver=PostgreSQL\nServername=127.0.0.1\nPort=" + test_port() +
              "\nDatabase=brevant\nUsername=postgres\nFetchRefcursors=1\n");
  set_fatal_handler([](const std::string& m) { throw brevant::testing::FatalStop(m); });
  struct Case {
    const char* connect;  // BREVANT_CONNECT, "" the data source
    std::string dsn;
    const char* answer;
  } cases[] = {
      {"FetchRefcursors=1", "qor", "42"},
      {"DA=1", "qor", "42"},
      {"", "brevant_refcur", "42"},
      {"FetchRefcursors=0", "qor", "brevant_c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.connect) + " " + c.dsn);
    if (*c.connect) setenv("BREVANT_CONNECT", (std::string(pg) + ";" + c.connect).c_str(), 1);
    else unsetenv("BREVANT_CONNECT");
    setenv("BREVANT_DSN", c.dsn.c_str(), 1);
    qvconnected = false;
    ASSERT_NO_THROW(qv_csc01()) << QV_DB_LastConnectError();
    ASSERT_EQ(QV_DB_ExecDirect(hconn_default,
                               "CREATE FUNCTION pg_temp.brevant_refcur() RETURNS refcursor LANGUAGE plpgsql AS "
                               "'DECLARE c refcursor := ''brevant_c''; BEGIN OPEN c FOR SELECT 42; RETURN c; END'"),
              0);
    // The driver fetches a refcursor where the statement is a call.
    static const StatementDef call = {"TREFC1", "{call pg_temp.brevant_refcur()}", {b_char(20)}, {}};
    Statement s(call, "TEST");
    ASSERT_EQ(s.fetch_first(), 0);
    EXPECT_EQ(qv_trim(s.s(1), " "), c.answer);
    s.closable();
    qv_csend();
  }
  unsetenv("BREVANT_CONNECT");
  unsetenv("BREVANT_DSN");
  set_fatal_handler(nullptr);
}

// Of DSN and of Driver or FILEDSN the first given wins and the later is
// dropped, as the driver manager reads them, in a string and in a file
// data source: the driver checked and the file read are the ones it uses.
// A DSN after a Driver in the string stays: the driver reads its data
// source for what the string lacks.
TEST(ConnectionString, TheFirstOfDsnAndDriverOrFiledsnWins) {
  const std::filesystem::path file = scratch("primero") += ".dsn";
  std::ofstream(file) << "[ODBC]\nDriver=PostgreSQL\nDatabase=brevant\n";
  const std::filesystem::path dsn_first = scratch("dsn_primero") += ".dsn";
  std::ofstream(dsn_first) << "[ODBC]\nDSN=tienda\nDriver=SQLite3\n";
  struct Case {
    std::string connect, dsn, driver, database;
  } cases[] = {
      {"DSN=tienda;FILEDSN=" + file.string(), "tienda", "", ""},
      {"FILEDSN=" + file.string() + ";DSN=tienda", "", "PostgreSQL", "brevant"},
      {"DSN=tienda;Driver=SQLite3", "tienda", "", ""},
      {"Driver=SQLite3;DSN=tienda;Database=x.db", "tienda", "SQLite3", "x.db"},
      {"Driver=PostgreSQL;FILEDSN=" + file.string(), "", "PostgreSQL", "brevant"},
      {"FILEDSN=" + dsn_first.string(), "tienda", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    std::string fault;
    const std::string text = odbc_connection_text(c.connect, "", "", fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(data_internal::odbc_given(text, "DSN"), c.dsn) << text;
    EXPECT_EQ(data_internal::odbc_given(text, "Driver"), c.driver) << text;
    EXPECT_EQ(data_internal::odbc_given(text, "Database"), c.database) << text;
    EXPECT_EQ(data_internal::odbc_given(text, "FILEDSN"), "") << text;
  }
  std::filesystem::remove(file);
  std::filesystem::remove(dsn_first);
}

// A file data source's keys are the connection's, the string's own
// winning, and FILEDSN itself is never handed on: one naming PostgreSQL
// gets every attribute a PostgreSQL string gets (the driver's logs off,
// the keepalives, the rollback level), and its keys meet the checks a
// string's meet, said with the file.
TEST(ConnectionString, AFileDataSourcesKeysAreTheConnections) {
  const std::filesystem::path file = scratch("tienda") += ".dsn";
  std::ofstream(file) << "[ODBC]\nDriver=PostgreSQL\nServer=db.tienda\nDatabase=brevant\nPort=5433\n";
  std::string fault;
  const std::string text = odbc_connection_text("FILEDSN=" + file.string() + ";Database=otra", "u", "p", fault);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(odbc_attribute(text, "FILEDSN"), "") << text;
  EXPECT_EQ(odbc_attribute(text, "Driver"), "PostgreSQL") << text;
  EXPECT_EQ(odbc_attribute(text, "Server"), "db.tienda") << text;
  EXPECT_EQ(odbc_attribute(text, "Port"), "5433") << text;
  EXPECT_EQ(odbc_attribute(text, "Database"), "otra") << text;
  EXPECT_EQ(odbc_attribute(text, "CommLog"), "0") << text;
  EXPECT_EQ(odbc_attribute(text, "Protocol"), "7.4-0") << text;
  EXPECT_NE(odbc_attribute(text, "pqopt").find("keepalives=1"), std::string::npos) << text;
  EXPECT_EQ(odbc_repeated_key(text), "") << text;
  struct Case {
    const char* keys;
    const char* fault;
  } cases[] = {
      {"Driver=PostgreSQL\nSSLMode=REQUIRE\n", "SSLMode=REQUIRE no es un modo"},
      {"Driver=PostgreSQL\nCommLog=1\n", "CommLog=1 enciende el registro del controlador"},
      {"Driver=PostgreSQL\nServer=a\nServername=b\n", "Server y Servername"},
      {"Driver=PostgreSQL\npqopt=sslmode=require\n", "no admite sslmode dentro de pqopt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::ofstream(file) << "[ODBC]\n" << c.keys;
    fault.clear();
    EXPECT_EQ(odbc_connection_text("FILEDSN=" + file.string(), "", "", fault), "");
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
  std::filesystem::remove(file);
}

// A file data source's lines are read as the driver manager reads them: it
// joins them into one string, takes every value out of its braces (a "}}"
// inside is one "}"), whatever the key, and hands the driver each
// KEY=value again without them. A braced value is then the file's, unbraced
// (Database={…/C.db} opens C.db); one the driver would read otherwise than
// it stands is refused naming the file and its key, never its value: a
// ";" inside braces (the driver reads it cut there: a password so written
// can only be BREVANT_PWD), text after the closing brace (dropped), a
// brace never closed, a value ending in a blank before a ";" (the blank
// stays in it). In the string itself braces stay the driver's.
TEST(ConnectionString, AFileDataSourcesValuesLoseTheirBracesAsTheDriverManagerReadsThem) {
  const std::filesystem::path file = scratch("llaves") += ".dsn";
  struct Case {
    const char* keys;
    const char* key;
    const char* value;  // as the driver gets it, when it is taken
    const char* fault;  // a piece of the refusal, when it is refused
  } cases[] = {
      {"Driver=SQLite3\nDatabase={/srv/tienda/C.db}\n", "Database", "/srv/tienda/C.db", ""},
      {"Driver=SQLite3\nDatabase={/srv/a}}b.db}\n", "Database", "/srv/a}b.db", ""},
      {"Driver={SQLite3}\nDatabase=/srv/c.db\n", "Driver", "SQLite3", ""},
      {"Driver=SQLite3\nDatabase=/srv/c.db;Timeout=5\n", "Timeout", "5", ""},
      {"Driver=SQLite3\nDatabase=/srv/c.db\nPWD={Qz7;Wx9}\n", "", "",
       "el valor de PWD lleva entre llaves \";\" o una llave"},
      {"Driver=PostgreSQL\nDatabase=brevant\nPWD={Qz7;Wx9}\n", "", "", "dé la contraseña en BREVANT_PWD"},
      {"Driver=SQLite3\nDatabase={/srv/c.db}Rq5\n", "", "", "el valor de Database sigue tras la llave que lo cierra"},
      {"Driver=SQLite3\nDatabase={/srv/c.db\n", "", "", "la llave que abre el valor de Database no se cierra"},
      {"Driver=SQLite3\nDatabase=/srv/c.db ;Rq5\n", "", "",
       "el valor de Database acaba en un blanco ante el \";\" que lo corta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::ofstream(file) << "[ODBC]\n" << c.keys;
    std::string fault;
    const std::string text = odbc_connection_text("FILEDSN=" + file.string(), "", "", fault);
    if (*c.fault) {
      EXPECT_EQ(text, "");
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
      EXPECT_NE(fault.find("en el archivo de origen de datos " + file.string()), std::string::npos) << fault;
      for (const char* piece : {"Qz7", "Wx9", "Rq5"}) EXPECT_EQ(fault.find(piece), std::string::npos) << fault;
    } else {
      EXPECT_EQ(fault, "");
      EXPECT_EQ(odbc_attribute(text, c.key), c.value) << text;
    }
  }
  // The string's own braces are the driver's, as before.
  std::string fault;
  EXPECT_EQ(odbc_connection_text("Driver=SQLite3;Database={/srv/c.db}", "", "", fault), "");
  EXPECT_NE(fault.find("el valor de Database va entre llaves"), std::string::npos) << fault;
  std::filesystem::remove(file);
}

// A refusal names where the key to mend came from: the data source of
// odbc.ini a whole string names (DSN=) when the string gives that key
// neither itself nor through a file, as BREVANT_DSN's own data source is
// named; the string where it gives the key. A file data source that names
// no driver, one holding only a FILEDSN of another file (never followed),
// is named as the file to mend, and a password a file can't carry is a
// setting to mend, refused before the driver opens anything.
TEST(ConnectionRefusal, EachFaultNamesWhereItsValueCameFrom) {
  const std::filesystem::path dir = scratch("de_donde");
  std::filesystem::create_directories(dir);
  const std::string nothere = (dir / "nohay.db").string(), elsewhere = (dir / "otro.db").string();
  OdbcIni ini("[lite2]\nDriver=SQLite3\nDatabase=" + nothere + "\n[sindriver]\nDriver=NoHayTalDriver\nDatabase=x\n"
              "[vacio]\nDriver=SQLite3\nDatabase=\n");
  const std::string only_filedsn = (dir / "solo.dsn").string(), braced_pwd = (dir / "clave.dsn").string();
  std::ofstream(only_filedsn) << "[ODBC]\nFILEDSN=" << (dir / "otro.dsn").string() << "\n";
  std::ofstream(braced_pwd) << "[ODBC]\nDriver=SQLite3\nDatabase=" << nothere << "\nPWD={ab;cd}\n";
  const std::string names_lite2 = (dir / "lite2.dsn").string();
  std::ofstream(names_lite2) << "[ODBC]\nDSN=lite2\n";
  struct Case {
    const char* setting;
    std::string value, said, not_said;
  } cases[] = {
      {"BREVANT_CONNECT", "DSN=lite2",
       "No existe el archivo SQLite " + nothere + " que nombra el origen de datos lite2 (DSN de BREVANT_CONNECT) en "
       "odbc.ini: revise Database en ese origen de datos de odbc.ini",
       "revise Database en BREVANT_CONNECT"},
      {"BREVANT_DSN", "DSN=lite2", "que nombra el origen de datos lite2 (DSN de BREVANT_DSN) en odbc.ini",
       "revise Database en BREVANT_DSN"},
      {"BREVANT_DSN", "lite2", "que nombra el origen de datos lite2 (BREVANT_DSN) en odbc.ini", "DSN de"},
      {"BREVANT_CONNECT", "DSN=lite2;Database=" + elsewhere, "revise Database en BREVANT_CONNECT", "DSN de"},
      {"BREVANT_CONNECT", "DSN=sindriver",
       "que nombra Driver en el origen de datos sindriver (DSN de BREVANT_CONNECT) en odbc.ini no está registrado",
       "revise Driver en BREVANT_CONNECT"},
      {"BREVANT_CONNECT", "DSN=nohay_tal", "No existe el origen de datos nohay_tal que nombra DSN en BREVANT_CONNECT",
       "DSN de"},
      {"BREVANT_CONNECT", "FILEDSN=" + only_filedsn,
       "nombra el archivo de origen de datos " + only_filedsn + ", que no da el controlador (Driver)",
       "no está registrado"},
      {"BREVANT_CONNECT", "FILEDSN=" + braced_pwd, "dé la contraseña en BREVANT_PWD", "SQLite no pudo abrir"},
      {"BREVANT_CONNECT", "FILEDSN=" + names_lite2,
       "que nombra el origen de datos lite2 (DSN del archivo de origen de datos " + names_lite2 +
           ", FILEDSN de BREVANT_CONNECT) en odbc.ini",
       "(DSN de BREVANT_CONNECT)"},
      {"BREVANT_CONNECT", "Driver=SQLite3;DSN=vacio",
       "La conexión del origen de datos vacio (DSN de BREVANT_CONNECT) en odbc.ini tiene un ajuste que no puede "
       "usarse: Database está vacío",
       "corríjalo en BREVANT_CONNECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
    setenv(c.setting, c.value.c_str(), 1);
    QV_DB_Init(0);
    ASSERT_EQ(QV_DB_Declare_Conn("Origen", 1), 0);
    QV_DB_ConnSetDSName("Origen", c.value);
    int handle = -1;
    EXPECT_NE(QV_DB_Connect("Origen", handle), 0);
    EXPECT_NE(QV_DB_LastConnectRefusal(), "") << QV_DB_LastConnectError();  // a setting to mend: 8
    const std::string text = connect_refusal_text(QV_DB_LastConnectRefusal(), QV_DB_LastConnectRefusalDetail(),
                                                  QV_DB_LastConnectRefusalFile(), QV_DB_LastConnectRefusalDataSource());
    QV_DB_End();
    unsetenv(c.setting);
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    EXPECT_EQ(text.find(c.not_said), std::string::npos) << text;
    EXPECT_EQ(text.find("ab;cd"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(nothere));
  }
  std::filesystem::remove_all(dir);
}

namespace {

// The user and database of the first login a server received from
// `from` on: "" for each when none came.
struct Login {
  std::string user, database;
  bool came = false;
};
Login first_login(const std::string& received, size_t from) {
  Login l;
  const std::string part = received.substr(std::min(from, received.size()));
  auto value = [&](const char* key) {
    const std::string k = std::string(key) + '\0';
    const size_t at = part.find(k);
    if (at == std::string::npos) return std::string();
    const size_t v = at + k.size();
    return part.substr(v, part.find('\0', v) - v);
  };
  l.came = part.find(std::string("user") + '\0') != std::string::npos;
  l.user = value("user");
  l.database = value("database");
  return l;
}

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// The login isql -k sends the server for `cs`, as the driver manager and
// the driver read the string: the reference the programs keep to.
Login isql_login(const FakePgServer& server, const std::string& cs) {
  const size_t before = server.received().size();
  const std::string command = "isql -k " + shell_quoted(cs) + " -b </dev/null >/dev/null 2>&1";
  EXPECT_NE(std::system(command.c_str()), -1);
  return first_login(server.received(), before);
}

// The login the programs' connect sends for `cs` (BREVANT_CONNECT), and the
// refusal it ends in.
Login programs_login(const FakePgServer& server, const std::string& cs, std::string& refusal, std::string& said) {
  const size_t before = server.received().size();
  setenv("BREVANT_CONNECT", cs.c_str(), 1);
  QV_DB_Init(0);
  EXPECT_EQ(QV_DB_Declare_Conn("Igual", 1), 0);
  QV_DB_ConnSetDSName("Igual", cs);
  int handle = -1;
  EXPECT_NE(QV_DB_Connect("Igual", handle), 0);
  refusal = QV_DB_LastConnectRefusal();
  said = connect_refusal_text(refusal, QV_DB_LastConnectRefusalDetail(), QV_DB_LastConnectRefusalFile(),
                              QV_DB_LastConnectRefusalDataSource());
  QV_DB_End();
  unsetenv("BREVANT_CONNECT");
  return first_login(server.received(), before);
}

}  // namespace

// The programs send the login the driver manager and the driver make of a
// string (isql -k is their reading): a DSN after a Driver fills from its
// data source what the string lacks, in either order and in any case of
// its key; a file data source's keys are the connection's, the string's
// of the same name winning; a DSN after a FILEDSN is dropped; a file
// naming a data source reaches it. Where the two would differ the
// programs refuse, naming the places: UID in the string and Username in
// the file with two values (the driver takes the file's), and DSN={…},
// whose braces the driver reads as part of the name.
TEST(ConnectionString, TheProgramsLogInAsTheDriverDoes) {
  FakePgServer server(FakePgServer::RefusesAtOnce);
  ASSERT_NE(server.port(), 0);
  const std::string port = std::to_string(server.port());
  const std::string at = "Servername=127.0.0.1\nPort=" + port + "\n";
  OdbcIni ini("[igual]\nDriver=PostgreSQL\n" + at + "Database=ref\nUsername=refuser\n");
  const std::filesystem::path dir = scratch("igual");
  std::filesystem::create_directories(dir);
  auto file = [&](const std::string& name, const std::string& keys) {
    const std::string path = (dir / (name + ".dsn")).string();
    std::ofstream(path) << "[ODBC]\n" << keys;
    return path;
  };
  const std::string whole = file("whole", "Driver=PostgreSQL\n" + at + "Database=ref\nUsername=refuser\n");
  const std::string no_db = file("no_db", "Driver=PostgreSQL\n" + at + "Username=refuser\n");
  const std::string names_dsn = file("names_dsn", "DSN=igual\n");
  const std::string cases[] = {
      "Driver=PostgreSQL;DSN=igual;PWD=x",
      "DSN=igual;Driver=PostgreSQL;PWD=x",
      "Driver=PostgreSQL;dsn=igual;PWD=x",
      "Driver=PostgreSQL;DSN=igual;Database=otra;UID=yo;PWD=x",
      "FILEDSN=" + whole + ";PWD=x",
      "FILEDSN=" + whole + ";Database=otra;PWD=x",
      "FILEDSN=" + whole + ";UID=refuser;PWD=x",
      "FILEDSN=" + no_db + ";DSN=igual;PWD=x",
      "FILEDSN=" + names_dsn + ";PWD=x",
  };
  for (const std::string& cs : cases) {
    SCOPED_TRACE(cs);
    const Login reference = isql_login(server, cs);
    ASSERT_TRUE(reference.came);
    std::string refusal, said;
    const Login programs = programs_login(server, cs, refusal, said);
    EXPECT_TRUE(programs.came) << said;
    EXPECT_EQ(programs.user, reference.user);
    EXPECT_EQ(programs.database, reference.database);
  }
  struct Refused {
    std::string cs;
    bool driver_reaches;  // whether isql's login reaches the server
    const char* said;
  } refused[] = {
      {"FILEDSN=" + whole + ";UID=nadie;PWD=x", true,
       "dos valores a una misma clave del controlador: UID en la cadena y Username en el archivo de origen de datos"},
      {"DSN={igual};PWD=x", false, "el valor de DSN va entre llaves, que el controlador lee como parte del nombre"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.cs);
    const Login reference = isql_login(server, r.cs);
    EXPECT_EQ(reference.came, r.driver_reaches);
    if (r.driver_reaches) {
      EXPECT_EQ(reference.user, "refuser");  // the file's, not the string's
    }
    std::string refusal, said;
    const Login programs = programs_login(server, r.cs, refusal, said);
    EXPECT_FALSE(programs.came);  // refused before the driver is given anything
    EXPECT_NE(said.find(r.said), std::string::npos) << said;
  }
  std::filesystem::remove_all(dir);
}

// A DSN after an SQLite Driver is the file the driver opens, its data
// source's Database, never a string without one.
TEST(ConnectionString, ADataSourceAfterTheDriverNamesTheSqliteFile) {
  const std::filesystem::path dir = scratch("lite_dsn");
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "tienda.db").string();
  std::ofstream{file};  // an empty file is an SQLite database
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  OdbcIni ini("[lite_dsn]\nDriver=SQLite3\nDatabase=" + file + "\n");
  QV_DB_Init(0);
  ASSERT_EQ(QV_DB_Declare_Conn("Lite", 1), 0);
  QV_DB_ConnSetDSName("Lite", "Driver=SQLite3;DSN=lite_dsn");
  int handle = -1;
  EXPECT_EQ(QV_DB_Connect("Lite", handle), 0) << QV_DB_LastConnectError();
  EXPECT_EQ(QV_DB_LastConnectRefusal(), "") << QV_DB_LastConnectRefusalDetail();
  EXPECT_GE(handle, 0);
  QV_DB_End();
  std::filesystem::remove_all(dir);
}

// A refused login names where each of its keys came from: the string's
// UID or PWD, the file data source's, the data source's Username or
// Password in odbc.ini (a data source the string or its file names), both
// at once where they are one.
TEST(ConnectionRefusal, ALoginRefusalNamesWhereEachKeyCameFrom) {
  FakePgServer server(FakePgServer::RefusesAtOnce);
  ASSERT_NE(server.port(), 0);
  const std::string port = std::to_string(server.port());
  const std::string at = "Servername=127.0.0.1\nPort=" + port + "\nDatabase=brevant\n";
  OdbcIni ini("[con_usuario]\nDriver=PostgreSQL\n" + at + "Username=u1\n[con_clave]\nDriver=PostgreSQL\n" + at +
              "Username=u2\nPassword=p2\n");
  const std::filesystem::path dir = scratch("lugares");
  std::filesystem::create_directories(dir);
  const std::string user_file = (dir / "usuario.dsn").string(), dsn_file = (dir / "origen.dsn").string();
  std::ofstream(user_file) << "[ODBC]\nDriver=PostgreSQL\n" << at << "Username=u3\n";
  std::ofstream(dsn_file) << "[ODBC]\nDSN=con_usuario\n";
  struct Case {
    std::string cs, said, not_said;
  } cases[] = {
      {"DSN=con_usuario;PWD=x", "(o Username del origen de datos con_usuario en odbc.ini y PWD en BREVANT_CONNECT)",
       "UID en BREVANT_CONNECT"},
      {"DSN=con_clave", "(o Username y Password del origen de datos con_clave en odbc.ini)", "en BREVANT_CONNECT"},
      {"FILEDSN=" + user_file + ";PWD=x",
       "(o UID en el archivo de origen de datos " + user_file + " (FILEDSN de BREVANT_CONNECT) y PWD en BREVANT_CONNECT)",
       "UID y PWD en"},
      {"FILEDSN=" + dsn_file + ";PWD=x",
       "(o Username del origen de datos con_usuario (DSN del archivo de origen de datos " + dsn_file +
           ", FILEDSN de BREVANT_CONNECT) en odbc.ini y PWD en BREVANT_CONNECT)",
       "con_usuario en odbc.ini"},
      {"Driver=PostgreSQL;Server=127.0.0.1;Port=" + port + ";Database=brevant;UID=u;PWD=x",
       "(o UID y PWD en BREVANT_CONNECT)", "odbc.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cs);
    std::string refusal, said;
    programs_login(server, c.cs, refusal, said);
    EXPECT_EQ(refusal, "28P01") << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find(c.not_said), std::string::npos) << said;
  }
  std::filesystem::remove_all(dir);
}

// A value in braces in a file data source with a blank at an edge: the
// driver manager hands it on without the braces and the driver keeps the
// blank; said so, never as blanks around "=".
TEST(ConnectionString, ABlankInsideAFilesBracesIsSaidAsItIs) {
  const std::filesystem::path file = scratch("blanco") += ".dsn";
  std::ofstream(file) << "[ODBC]\nDriver=PostgreSQL\nServer=127.0.0.1\nDatabase={ tienda }\n";
  std::string fault;
  EXPECT_EQ(odbc_connection_text("FILEDSN=" + file.string(), "u", "p", fault), "");
  EXPECT_NE(fault.find("el valor de Database tiene un blanco en un extremo dentro de sus llaves"), std::string::npos)
      << fault;
  EXPECT_EQ(fault.find("junto al"), std::string::npos) << fault;
  std::filesystem::remove(file);
}
