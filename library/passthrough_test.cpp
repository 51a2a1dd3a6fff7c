// The SQL pass-through on the real drivers: rows of every type into the
// result cursor, statements without rows, failures, units of work and the
// table browse.
#include "library/passthrough.h"
#include "library/dbf.h"
#include "library/export.h"
#include "library/files.h"
#include "library/letterfmt.h"
#include "library/resultdef.h"
#include "library/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "runtime/data/qvlib.h"
#include "runtime/data/statement.h"
#include "testing/common/unique_name.h"
#include "testing/db/test_db.h"

namespace brevant::xkernel {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;

// Drives the SQL pass-through against a real database on each backend and checks what arrives in
// micursor. Each fixture test starts from its own three-row PTPROD, created through TestDatabase,
// while the statements under test run on the process-wide xhandler connection. Effects are read
// back in two ways: through micursor, and through a separate connection that shows whether work
// was really committed. As xhandler and micursor outlive a single test, setup and teardown have to
// bracket each one. The last test needs no database and covers the calls made without a
// connection.
const char* const k_ddl[] = {
    "CREATE TABLE PTPROD (codigo INTEGER NOT NULL, nombre CHAR(8), precio DECIMAL(12,2), alta DATE, "
    "visto TIMESTAMP, PRIMARY KEY (codigo))",
    "INSERT INTO PTPROD VALUES (1, 'LAPIZ', 10.25, '2024-02-29', '2024-05-01 10:20:30')",
    "INSERT INTO PTPROD VALUES (2, NULL, NULL, NULL, NULL)",
    "INSERT INTO PTPROD VALUES (3, 'GOMA', 98765.43, '0001-01-01', '1999-12-31 23:59:59')",
};

// Counted on the program's own connection, which sees committed rows only.
const StatementDef k_count = {"P09971", "SELECT COUNT(*) FROM PTPROD", {b_long(9)}, {}};

// Holds one test's database and the xhandler connection to it. GetParam() names the backend, and
// tests of features that only PostgreSQL has skip themselves through pg().
class PassThrough : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    // A skip here keeps the test body from running, but TearDown still runs, so it must cope with
    // xhandler not having been opened.
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    for (const char* sql : k_ddl) db_->exec(sql);
    ASSERT_TRUE(xconnect(db_->connect_string()));
    ASSERT_FALSE(isdbf());
    // Where the database needs a session setup, xhandler has to run it too, or the bare name
    // PTPROD would not be found there. The setup yields no result set, which execSQL reports as 1.
    if (!db_->session_setup().empty()) {
      ASSERT_EQ(execSQL(db_->session_setup()), 1);
    }
  }
  void TearDown() override {
    // The connection ends before db_ is destroyed, so that xhandler is not left on a database
    // being removed.
    xdisconnect();
    xuse("");
    db_.reset();
  }
  bool pg() const { return GetParam() == Backend::PostgreSQL; }
  // CHAR(n) as each server gives it back: PostgreSQL pads, SQLite keeps what
  // was stored.
  std::string chars(const std::string& s, size_t width) const {
    // s must not be longer than width, since the subtraction is unsigned and would wrap. LAPIZ at
    // width 8 gets three blanks on PostgreSQL and none on SQLite.
    return pg() ? s + std::string(width - s.size(), ' ') : s;
  }
  // Counts PTPROD without using xhandler, so rows in a unit of work still open there are left out.
  // The commit at the end keeps this read from staying open while the test goes on.
  long committed_rows() {
    qv_commit();  // a fresh snapshot on the program's connection
    Statement s(k_count, "TEST");
    s.fetch_first();
    long n = s.i(1);
    s.closable();
    qv_commit();
    return n;
  }
  // The table's name as seen from a connection that has no search path.
  std::string qualified(const std::string& table) const {
    const std::string& setup = db_->session_setup();
    // The schema is taken as the last word of the setup text, so a setup ending in " abc" turns
    // PTPROD into abc.PTPROD. A backend with an empty setup uses the plain name.
    size_t to = setup.rfind(' ');
    return setup.empty() ? table : setup.substr(to + 1) + "." + table;
  }
  std::unique_ptr<TestDatabase> db_;
};

// One expected row. precio is kept as text so that Decimal::parse reads 98765.43 exactly, without
// passing through a binary double.
struct Row {
  long codigo;
  std::string nombre;
  const char* precio;
  Date alta;
  DateTime visto;
};

TEST_P(PassThrough, PreparedQueryDeliversEveryTypeIntoMicursor) {
  ASSERT_GT(prepareSQL("select codigo, nombre, precio, alta, visto from PTPROD order by codigo"), 0);
  EXPECT_EQ(micursor(), nullptr) << "preparing runs nothing yet";
  ASSERT_EQ(execSQL(""), 1);

  // The third row stores alta as 0001-01-01, the database's empty date, so it must read as Date()
  // just as the NULL in the second row does.
  const Row expected[] = {
      {1, chars("LAPIZ", 8), "10.25", Date(2024, 2, 29), DateTime(Date(2024, 5, 1), 10, 20, 30)},
      {2, "", "0", Date(), DateTime()},  // NULLs read as the empty value of their type
      {3, chars("GOMA", 8), "98765.43", Date(), DateTime(Date(1999, 12, 31), 23, 59, 59)},
  };
  size_t n = 0;
  for (xgoTop(); !xeof(); xskip(), ++n) {
    // Stops before expected is read past its end if too many rows come; the count after the loop
    // catches too few.
    ASSERT_LT(n, std::size(expected));
    const Row& r = expected[n];
    // The names are given in differing capitals on purpose: a column is found whatever the case.
    EXPECT_EQ(xvalue("CODIGO"), Value(r.codigo)) << n;
    EXPECT_EQ(xvalue("Nombre"), Value(r.nombre)) << n;
    EXPECT_EQ(xvalue("precio"), Value(*Decimal::parse(r.precio))) << n;
    EXPECT_EQ(xvalue("alta"), Value(r.alta)) << n;
    EXPECT_EQ(xvalue("visto"), Value(r.visto)) << n;
  }
  EXPECT_EQ(n, std::size(expected));

  struct Col {
    const char* name;
    char type;
  } cols[] = {{"codigo", 'N'}, {"nombre", 'C'}, {"precio", 'N'}, {"alta", 'D'}, {"visto", 'T'}};
  for (const Col& c : cols) EXPECT_TRUE(assertAtt(c.name, std::string(1, c.type))) << c.name;
  if (pg()) {
    EXPECT_EQ(micursor()->columns()[2].decimals, 2) << "SQLite does not describe the scale";
  }

  // The prepared statement runs again and sees the new row.
  ASSERT_EQ(execSQL("insert into PTPROD (codigo) values (4)"), 1);
  // The insert ran on a statement handle of its own, so the prepared select is still there to run
  // again.
  ASSERT_EQ(execSQL(""), 1);
  EXPECT_EQ(micursor()->row_count(), 4u);
}

// A column whose driver tells no scale (SQLite's DECIMAL and NUMERIC, any
// REAL) is described with the decimals its values have, so that the text
// and table exports, which write numbers at their column's decimals, give
// back every value as the query read it.
TEST_P(PassThrough, ExportsKeepTheDecimalsOfEveryNumberColumn) {
  db_->exec("CREATE TABLE PTSCALE (n INTEGER, a DECIMAL(12,2), b NUMERIC, c REAL)");
  db_->exec("INSERT INTO PTSCALE VALUES (1, 12.25, 12.345, 1.5)");
  db_->exec("INSERT INTO PTSCALE VALUES (2, 3, -0.5, -2.75)");
  ASSERT_EQ(execSQL("select a, b, c from PTSCALE order by n"), 1);
  const char* const expected[][3] = {{"12.25", "12.345", "1.5"}, {"3", "-0.5", "-2.75"}};
  // The value with the most decimals decides each column: 12.25 needs 2, 12.345 needs 3 and -2.75
  // needs 2. These are lower bounds, because a driver may describe a larger scale.
  const int least_decimals[] = {2, 3, 2};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(micursor()->columns()[k].type, 'N') << k;
    EXPECT_GE(micursor()->columns()[k].decimals, least_decimals[k]) << micursor()->columns()[k].name;
  }
  if (pg()) {
    EXPECT_EQ(micursor()->columns()[0].decimals, 2) << "the declared scale";
  }

  const std::filesystem::path dir = brevant::testing::scratch_path("passthrough-scale");
  std::filesystem::create_directories(dir);
  const std::string txt = (dir / "r.txt").string(), dbf = (dir / "r.dbf").string();
  ASSERT_TRUE(xexport(txt, "TXT"));
  ASSERT_TRUE(xexport(dbf, "DBF"));
  std::vector<std::vector<std::string>> text_rows;
  for (const std::string& line : trimmed_lines(ReadStringfromFile(txt))) {
    if (line.empty()) continue;
    text_rows.emplace_back();
    // Splits the line at tabs. The last field is pushed before the break, and substr cuts the
    // overlong length npos - from back to the rest of the line.
    for (size_t from = 0, tab;; from = tab + 1) {
      tab = line.find('\t', from);
      text_rows.back().push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
    }
  }
  std::optional<ResultCursor> table = read_dbf(dbf);
  ASSERT_TRUE(table);
  ASSERT_EQ(text_rows.size(), 2u);
  ASSERT_EQ(table->row_count(), 2u);
  for (size_t r = 0; r < 2; ++r) {
    for (size_t k = 0; k < 3; ++k) {
      // Compared as numbers and not as text, since a column with two decimals may write 3 as 3.00.
      const Decimal want = *Decimal::parse(expected[r][k]);
      ASSERT_EQ(text_rows[r].size(), 3u);
      EXPECT_EQ(Decimal::parse(text_rows[r][k]), want) << "TXT row " << r << " column " << k << ": " << text_rows[r][k];
      EXPECT_EQ(table->row(r)[k], Value(want)) << "DBF row " << r << " column " << k;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_P(PassThrough, StatementsWithoutRowsSucceedAndLeaveMicursorAlone) {
  ASSERT_EQ(execSQL("select codigo from PTPROD order by codigo"), 1);
  // Moves to the second row, so that a cursor that was replaced or rewound would show up as codigo
  // 1.
  xskip();
  const char* statements[] = {
      "update PTPROD set precio = precio + 1 where codigo = 1",
      "update PTPROD set precio = 0 where codigo = 999",  // touches no row
      "delete from PTPROD where codigo = 2",
  };
  for (const char* sql : statements) {
    // An update that touches no row may come back from the driver as SQL_NO_DATA, which counts as
    // success and also gives 1. Deleting codigo 2 does not disturb micursor, which holds its own
    // copy of the rows.
    EXPECT_EQ(execSQL(sql), 1) << sql;
    ASSERT_NE(micursor(), nullptr);
    EXPECT_EQ(micursor()->row_count(), 3u) << sql;
    EXPECT_EQ(xvalue("codigo"), Value(2)) << "still on the row it was: " << sql;
  }
  ASSERT_EQ(execSQL("select codigo, precio from PTPROD order by codigo"), 1);
  EXPECT_EQ(micursor()->row_count(), 2u);
  // The new result stands on its first row, codigo 1, whose 10.25 was raised by 1.
  EXPECT_EQ(xvalue("precio"), Value(*Decimal::parse("11.25")));
  EXPECT_EQ(committed_rows(), 2) << "autocommit on: each statement is final";
}

TEST_P(PassThrough, RefusedStatementsGiveMinusOneAndKeepTheLastResult) {
  ASSERT_EQ(execSQL(""), k_sql_connection_failure) << "nothing prepared yet";
  ASSERT_EQ(execSQL("select codigo from PTPROD order by codigo"), 1);
  xskip();
  const char* bad[] = {
      "select * from PTNADA",
      "selec codigo from PTPROD",
      "insert into PTPROD (codigo) values (1)",  // duplicate key
  };
  for (const char* sql : bad) {
    EXPECT_EQ(execSQL(sql), k_sql_connection_failure) << sql;
    ASSERT_NE(micursor(), nullptr);
    EXPECT_EQ(micursor()->row_count(), 3u) << sql;
    EXPECT_EQ(xvalue("codigo"), Value(2)) << sql;
  }
  // A bad prepared text fails at one of the two steps (some drivers only
  // look at it when it runs), and nothing stays prepared.
  int prepared = prepareSQL("select * from PTNADA");
  int ran = execSQL("");
  EXPECT_TRUE(prepared == k_sql_connection_failure || ran == k_sql_connection_failure) << prepared << " " << ran;
  // A blank text is refused only after the earlier prepared statement has been dropped, so the
  // execSQL that follows finds nothing to run.
  EXPECT_EQ(prepareSQL("   "), k_sql_connection_failure);
  EXPECT_EQ(execSQL(""), k_sql_connection_failure);
  EXPECT_EQ(micursor()->row_count(), 3u);
  // The connection is still good after the failures.
  EXPECT_EQ(execSQL("select count(*) as n from PTPROD"), 1);
  EXPECT_EQ(xvalue("n"), Value(3));
}

TEST_P(PassThrough, EveryResultSetIsCountedAndTheFirstIsKept) {
  if (!pg()) GTEST_SKIP() << "SQLite runs one statement per text";
  // Three statements but two result sets: the update has no columns and is not counted.
  ASSERT_EQ(execSQL("select 1 as a; update PTPROD set precio = 1 where codigo = 3; select 2 as b, 3 as c"), 2);
  EXPECT_EQ(xvalue("a"), Value(1));
  EXPECT_EQ(findAtt("b"), "");
}

TEST_P(PassThrough, PostgreSQLBooleansReadAsLogicals) {
  if (!pg()) GTEST_SKIP() << "SQLite has no boolean type";
  // The driver may describe booleans as text; the server's type name then makes the column
  // logical. A NULL becomes the empty logical, false.
  ASSERT_EQ(execSQL("select true as si, false as no, cast(null as boolean) as nulo"), 1);
  EXPECT_TRUE(assertAtt("si", "L"));
  EXPECT_EQ(xvalue("si"), Value(true));
  EXPECT_EQ(xvalue("no"), Value(false));
  EXPECT_EQ(xvalue("nulo"), Value(false));
}

TEST_P(PassThrough, CommitWorkMakesTheUnitOfWorkVisible) {
  // The flag 1 is not empty, so this asks for read committed.
  beginWork(1);
  ASSERT_EQ(execSQL("insert into PTPROD (codigo) values (10)"), 1);
  ASSERT_EQ(execSQL("insert into PTPROD (codigo) values (11)"), 1);
  // Nothing is final before the commit, on either server.
  EXPECT_EQ(committed_rows(), 3);
  commitWork();
  EXPECT_EQ(committed_rows(), 5);
  ASSERT_EQ(execSQL("select count(*) as n from PTPROD"), 1);
  EXPECT_EQ(xvalue("n"), Value(5));
}

TEST_P(PassThrough, TheFlagChoosesTheIsolationLevel) {
  if (!pg()) GTEST_SKIP() << "SQLite has no isolation levels to ask for";
  // Another default, so that "read committed" is seen to be asked for.
  ASSERT_EQ(execSQL("set default_transaction_isolation to 'serializable'"), 1);
  // Empty, false, 0 and the empty text all count as an empty flag; 1, true and "S" do not.
  struct Case {
    Value flag;
    const char* level;
  } cases[] = {
      {Value(), "read uncommitted"},  {Value(false), "read uncommitted"}, {Value(0), "read uncommitted"},
      {Value(""), "read uncommitted"}, {Value(1), "read committed"},      {Value(true), "read committed"},
      {Value("S"), "read committed"},
  };
  for (const Case& c : cases) {
    beginWork(c.flag);
    ASSERT_EQ(execSQL("show transaction_isolation"), 1);
    EXPECT_EQ(xvalue("transaction_isolation"), Value(c.level)) << c.flag;
    // Each case must end its unit of work, because PostgreSQL takes a new isolation level only
    // before the first query of a transaction.
    commitWork();
  }
  // Outside a unit of work the session default shows again; one left open would still report the
  // last case's read committed.
  ASSERT_EQ(execSQL("show transaction_isolation"), 1);
  EXPECT_EQ(xvalue("transaction_isolation"), Value("serializable")) << "no unit of work left open";
}

// Records what the browse window is asked to show, for as long as the object lives, then puts the
// previous window back. The installed function holds this, so the object must stay where it was
// built.
class Browses {
 public:
  Browses() {
    previous_ = set_browse_window([this](const std::string& title, const ResultCursor& rows) {
      titles.push_back(title);
      rows_shown.push_back(rows.row_count());
      first_columns.push_back(rows.columns().empty() ? "" : rows.columns()[0].name);
    });
  }
  ~Browses() { set_browse_window(std::move(previous_)); }
  std::vector<std::string> titles, first_columns;
  std::vector<size_t> rows_shown;

 private:
  BrowseWindow previous_;
};

TEST_P(PassThrough, BrowseShowsTheWholeTableAndLeavesMicursorAlone) {
  ASSERT_EQ(execSQL("select 7 as siete"), 1);
  Browses shown;
  // The blanks around the name are trimmed both for the lookup and for the title.
  xbrowse("  PTPROD ");
  ASSERT_EQ(shown.titles, std::vector<std::string>{"PTPROD"});
  EXPECT_EQ(shown.rows_shown[0], 3u);
  EXPECT_EQ(shown.first_columns[0], "codigo");
  EXPECT_EQ(xvalue("siete"), Value(7));
  xbrowse("PTNADA");  // cannot be read: nothing shown
  EXPECT_EQ(shown.titles.size(), 1u);
}

TEST_P(PassThrough, BrowseWithoutXhandlerReadsTheLocalTables) {
  xdisconnect();
  Browses shown;
  // The local connection is a new one that has not run the session setup, so the name must carry
  // its schema where there is one.
  std::string name = qualified("PTPROD");
  xbrowse(name);
  ASSERT_EQ(shown.titles, std::vector<std::string>{name});
  EXPECT_EQ(shown.rows_shown[0], 3u);
}

TEST_P(PassThrough, BrowseShowsNothingForANameThatIsNotATableName) {
  Browses shown;
  // A name may have one dot at most: a.b.PTPROD splits at the first, and the remaining b.PTPROD is
  // no identifier. In .PTPROD the schema part is empty.
  const char* names[] = {
      "",
      "PTPROD; delete from PTPROD",
      "PTPROD where codigo = 1",
      "PTPROD--",
      "\"PTPROD\"",
      "1PTPROD",
      "a.b.PTPROD",
      ".PTPROD",
      "PT-PROD",
      "(select 1)",
  };
  for (const char* n : names) xbrowse(n);
  // The same names again without xhandler, to show that the local path refuses them too.
  xdisconnect();
  for (const char* n : names) xbrowse(n);
  EXPECT_TRUE(shown.titles.empty());
  EXPECT_EQ(committed_rows(), 3);
}

TEST_P(PassThrough, TheLetterFormatEditorGetsTheItemTableInCodeOrder) {
  std::vector<std::string> seen;
  auto old = set_letter_format_editor([&](const std::string& file, const ResultCursor& items) {
    seen.push_back(file);
    for (size_t r = 0; r < items.row_count(); ++r) seen.push_back(plain_text(items.row(r)[0]));
  });
  EXPECT_TRUE(xEditFmt(" carta ", "ptprod"));
  EXPECT_FALSE(xEditFmt("carta", "ptprod order by 1; delete from ptprod"));
  // Done before the checks, since the editor refers to the local vector seen and must not outlast
  // it.
  set_letter_format_editor(old);
  EXPECT_EQ(seen, (std::vector<std::string>{"carta.fmt", "1", "2", "3"}));
  EXPECT_EQ(committed_rows(), 3);
}

// A pass-through connection reads its string as the library's own does: a
// key given twice under any of its names, or a value the driver would read
// otherwise, never reaches the driver (a working string would connect).
TEST_P(PassThrough, AStringTheDriverWouldReadOtherwiseIsRefused) {
  const std::string good = db_->connect_string();
  xdisconnect();
  for (const std::string& bad : {good + ";Database=other", good + ";Protocol = 7.4-1", good + ";Port={1}"}) {
    // The message prints the masked string, because a connection string may hold a password.
    EXPECT_FALSE(xconnect(bad)) << odbc_masked(bad);
    EXPECT_TRUE(isdbf());
  }
  // Shows that the unchanged string works, so the refusals above come from what was added to it.
  EXPECT_TRUE(xconnect(good));
}

// Runs each TEST_P once per backend. The backend's name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, PassThrough, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A plain TEST without the fixture, so it runs even where no backend is available.
TEST(PassThroughMissing, WithoutXhandlerEverythingIsAnEnvironmentFailure) {
  xdisconnect();
  EXPECT_TRUE(isdbf());
  // A failed connect must leave xhandler empty, which the calls below then report as an
  // environment failure and not as a refused statement.
  EXPECT_FALSE(xconnect("Driver=BrevantNoSuchDriver;"));
  EXPECT_TRUE(isdbf());
  EXPECT_EQ(prepareSQL("select 1"), k_sql_environment_failure);
  EXPECT_EQ(execSQL("select 1"), k_sql_environment_failure);
  EXPECT_EQ(execSQL(""), k_sql_environment_failure);
  beginWork();  // nothing to send to
  commitWork();
  EXPECT_EQ(micursor(), nullptr);
}

}  // namespace
}  // namespace brevant::xkernel

