// A small screen with a grid level for the tests of grid levels and of
// their Qt view: a header of a code and a name, and its lines of a number,
// a text in capitals and a quantity above 0, with a table referring to lines.
#include "testing/trn/linesscreen.h"

#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {

// Describes a header screen (level 256) and its grid of lines (level 257) as data: statements,
// fields, columns and small rules gathered in one definition. The definition keeps pointers to the
// statements, which have static storage and so outlive the call that returns it.
// create_lines_tables must have made the tables before any of these statements runs.
const StatementDef k_lock = {"T09982", "SELECT Code, Name FROM QVT_HDR WHERE Code = ? FOR UPDATE OF Name",
                             {b_short(2), b_char(20)}, {b_short(2)}};
// The same read as k_lock without FOR UPDATE, so looking for a header does not ask for a lock.
const StatementDef k_exists = {"T09988", "SELECT Code, Name FROM QVT_HDR WHERE Code = ?",
                               {b_short(2), b_char(20)}, {b_short(2)}};
// Starts at the given code and goes upward: with headers 1 and 2 stored, 2 finds header 2 and 3
// finds nothing.
const StatementDef k_nav = {"T09983", "SELECT Code, Name FROM QVT_HDR WHERE Code >= ? ORDER BY Code",
                            {b_short(2), b_char(20)}, {b_short(2)}, 10};
const StatementDef k_ins = {"T09984", "INSERT INTO QVT_HDR (Code, Name) VALUES (?, ?)", {}, {b_short(2), b_char(20)}};
// Bindings follow the order of the question marks, so the name comes before the key here, unlike
// in the insert.
const StatementDef k_upd = {"T09985", "UPDATE QVT_HDR SET Name = ? WHERE Code = ?", {}, {b_char(20), b_short(2)}};
const StatementDef k_del = {"T09986", "DELETE FROM QVT_HDR WHERE Code = ?", {}, {b_short(2)}};

// The lines: the header's key, the line number, a text and a quantity.
const StatementDef k_lines = {
    "T098810",
    "SELECT Code, Line, Descr, Qty FROM QVT_LIN WHERE Code = ? AND Code = ? ORDER BY Code, Line",
    {b_short(2), b_short(3), b_char(10), b_dec(8, 2)}, {b_short(2), b_short(2)}, 5};
const StatementDef k_line_lock = {
    "T098811", "SELECT Code, Line, Descr, Qty FROM QVT_LIN WHERE Code = ? AND Line = ? FOR UPDATE OF Descr, Qty",
    {b_short(2), b_short(3), b_char(10), b_dec(8, 2)}, {b_short(2), b_short(3)}};
const StatementDef k_line_ins = {"T098812", "INSERT INTO QVT_LIN (Code, Line, Descr, Qty) VALUES (?, ?, ?, ?)", {},
                                 {b_short(2), b_short(3), b_char(10), b_dec(8, 2)}};
// Here too the new values are bound first and the two key columns last.
const StatementDef k_line_upd = {"T098813", "UPDATE QVT_LIN SET Descr = ?, Qty = ? WHERE Code = ? AND Line = ?", {},
                                 {b_char(10), b_dec(8, 2), b_short(2), b_short(3)}};
const StatementDef k_line_del = {"T098814", "DELETE FROM QVT_LIN WHERE Code = ? AND Line = ?", {},
                                 {b_short(2), b_short(3)}};
// Takes the header's code alone and so removes all its lines; the grid uses it as remove_all.
const StatementDef k_line_all = {"T098815", "DELETE FROM QVT_LIN WHERE Code = ?", {}, {b_short(2)}};
// A row found means the line is referred to: (1, 20) finds one in the rows stored below, (1, 10)
// none.
const StatementDef k_line_ref = {"T098816", "SELECT Code FROM QVT_REF WHERE Code = ? AND Line = ?", {b_short(2)},
                                 {b_short(2), b_short(3)}};

}  // namespace

QVTrnDefinition lines_screen() {
  QVTrnDefinition d;
  d.object = 998;
  d.module = "TLINEAS";
  d.program_name = "TLineas";
  d.caption = "Lineas";
  d.level = 256;
  d.table = "QVT_HDR";
  d.attrs = {{"A1Code", {}, 'N', 2, 0, Decimal(0)}, {"A2Name", {}, 'C', 20, 0, std::string()}};
  d.title_control = "CT998V1";
  d.program_control = "CT998V2";
  // `var` ties a control to the attribute of that name above, so the two must be spelled alike.
  d.fields = {{.control = "CT998A1", .var = "A1Code", .label = "Código", .left = 120, .top = 50, .width = 40},
              {.control = "CT998A2", .var = "A2Name", .label = "Nombre", .left = 120, .top = 80, .width = 160, .upper = true}};
  d.lock_read = &k_lock;
  d.navigation = &k_nav;
  d.existence = &k_exists;
  d.insert = &k_ins;
  d.update = &k_upd;
  d.remove = &k_del;

  QVTrnGridDefinition g;
  g.control = "cCT998S9";
  g.level = 257;
  g.table = "QVT_LIN";
  // In the order of the columns that k_lines and k_line_lock read. The header's key comes first,
  // under the name it has in the header.
  g.attrs = {{"A1Code", {}, 'N', 2, 0, Decimal(0)},
             {"A3Line", {}, 'N', 3, 0, Decimal(0)},
             {"A4Descr", {}, 'C', 10, 0, std::string()},
             {"A5Qty", {}, 'N', 8, 2, Decimal(0)}};
  // Counts only the line number, the grid's own part of the key; the table's key is Code and Line
  // together.
  g.key_columns = 1;
  QVTrnGridColumn line;
  line.var = "A3Line";
  line.caption = "Línea";
  line.width = 50;
  // Shows the message and returns false for 0 or less.
  line.rule = [](CQvSubTrn& grid) {
    if (grid.number("A3Line") > Decimal(0)) return true;
    qv_errmw("Campo Línea fuera de rango");
    return false;
  };
  QVTrnGridColumn descr;
  descr.var = "A4Descr";
  descr.caption = "Descripción";
  descr.width = 100;
  descr.upper = true;
  QVTrnGridColumn qty;
  qty.var = "A5Qty";
  qty.caption = "Cantidad";
  qty.width = 80;
  // Strictly above 0, so with two decimals 0.01 is the smallest quantity accepted.
  qty.rule = [](CQvSubTrn& grid) {
    if (grid.number("A5Qty") > Decimal(0)) return true;
    qv_errmw("Campo Cantidad fuera de rango");
    return false;
  };
  // The columns are copied here, so anything set on them later would not reach the grid.
  g.columns = {line, descr, qty};
  g.query = &k_lines;
  g.lock_read = &k_line_lock;
  g.insert = &k_line_ins;
  g.update = &k_line_upd;
  g.remove = &k_line_del;
  g.remove_all = &k_line_all;
  g.checks = {{.display = " Referencias ", .statement = &k_line_ref}};
  // The attribute starts at 0, which the quantity rule refuses; with 1 a new line passes it unless
  // the clerk changes it.
  g.defaults = [](CQvSubTrn& grid) { grid.attr("A5Qty") = Decimal(1); };
  // Copies the grid, so it must be complete by now.
  d.grids.push_back(g);
  return d;
}

void create_lines_tables(testing::TestDatabase& db) {
  db.exec("CREATE TABLE QVT_HDR (Code SMALLINT NOT NULL, Name CHAR(20), PRIMARY KEY (Code))");
  db.exec(
      "CREATE TABLE QVT_LIN (Code SMALLINT NOT NULL, Line SMALLINT NOT NULL, Descr CHAR(10), "
      "Qty DECIMAL(8,2), PRIMARY KEY (Code, Line))");
  // No foreign key ties this table to the lines, so the database itself lets a referenced line go;
  // only the grid's check looks here.
  db.exec("CREATE TABLE QVT_REF (Code SMALLINT NOT NULL, Line SMALLINT NOT NULL)");
  db.exec("INSERT INTO QVT_HDR VALUES (1, 'UNO')");
  // Has no lines, for the case of an empty grid.
  db.exec("INSERT INTO QVT_HDR VALUES (2, 'SIN LINEAS')");
  db.exec("INSERT INTO QVT_LIN VALUES (1, 10, 'DIEZ', 1.50)");
  db.exec("INSERT INTO QVT_LIN VALUES (1, 20, 'VEINTE', 2.00)");
  db.exec("INSERT INTO QVT_REF VALUES (1, 20)");
}

}  // namespace brevant
