// A small screen with a single-record sub-level and a grid under it.
#include "testing/trn/sublevelscreen.h"

#include "runtime/support/qvmsg.h"

namespace brevant {

// Describes a three-level screen as data: a group (level 300), one of its items at a time (301)
// and a grid of the item's rows (302). Unlike a definition with written statements, the levels
// give column names and statement ids, and only the reference check carries SQL. The grid is
// copied into the sub-level and the sub-level into the screen, so each must be complete before it
// is added. The tables and rows it works on come from create_sublevel_tables.
QVTrnDefinition sublevel_screen() {
  QVTrnDefinition d;
  d.object = 997;
  d.module = "TGRUPOS";
  d.program_name = "TGrupos";
  d.caption = "Grupos";
  d.level = 300;
  d.table = "QVS_GRP";
  d.width = 560;
  d.height = 460;
  d.attrs = {{"A1Code", "Code", 'N', 2, 0, Decimal(0)}, {"A2Name", "Name", 'C', 20, 0, std::string()}};
  d.ids = {.lock_read = "T09971", .navigation = "T09972", .existence = "T09973", .insert = "T09974",
           .update = "T09975", .remove = "T09976"};
  d.title_control = "CT997V1";
  d.program_control = "CT997V2";
  d.fields = {{.control = "CT997A1", .var = "A1Code", .label = "Código", .left = 120, .top = 50, .width = 40},
              {.control = "CT997A2", .var = "A2Name", .label = "Nombre", .left = 120, .top = 80, .width = 160,
               .upper = true}};

  QVTrnSubLevelDefinition s;
  s.level = 301;
  s.table = "QVS_ITM";
  // The group's key comes first, then the item's own key, then the data.
  s.attrs = {{"A1Code", "Code", 'N', 2, 0, Decimal(0)},
             {"A3Kind", "Kind", 'C', 1, 0, std::string()},
             {"A4Item", "Item", 'N', 3, 0, Decimal(0)},
             {"A5Descr", "Descr", 'C', 10, 0, std::string()},
             {"A6Flag", "Flag", 'C', 1, 0, std::string()}};
  // Kind and Item only: the group's code, though part of the table's key, is not counted.
  s.key_columns = 2;
  s.ids = {.lock_read = "T099710", .navigation = "T099711", .existence = "T099712", .insert = "T099713",
           .update = "T099714", .remove = "T099715", .remove_all = "T099716"};
  // The key fields name no page. Descr and Flag share the position 100, 20 without colliding
  // because they lie on pages 1 and 2. The prompt on Item opens no list and just hands back 20.
  s.fields = {{.control = "CT997A3", .var = "A3Kind", .label = "Tipo", .left = 120, .top = 120, .width = 30,
               .upper = true},
              {.control = "CT997A4", .var = "A4Item", .label = "Item", .left = 220, .top = 120, .width = 50,
               .range = {.min = Decimal(0), .name = "Item"},
               .prompt = [](QVValue& v) { v = Decimal(20); }},
              {.control = "CT997A5", .var = "A5Descr", .label = "Descripción", .left = 100, .top = 20,
               .width = 120, .upper = true, .page = 1},
              {.control = "CT997A6", .var = "A6Flag", .label = "Marca", .left = 100, .top = 20, .width = 30,
               .upper = true,
               .rule =
                   [](QVTransaction& t) {
                     // An empty mark is refused too; the default set below passes.
                     if (t.text("A6Flag") == "S" || t.text("A6Flag") == "N") return true;
                     qv_errmw("Marca S o N");
                     return false;
                   },
               .page = 2}};
  // Fields and labels refer to these by number from 1, so page 2 is "Otros".
  s.pages = {"Datos", "Otros"};
  s.labels = {{.name = "lblCT997Items", .caption = "Items:", .left = 8, .top = 100, .width = 60},
              {.name = "lblCT997Nota", .caption = "Nota", .left = 100, .top = 50, .width = 60, .page = 2}};
  s.frame_control = "CT997Tb7";
  s.frame_left = 8;
  s.frame_top = 150;
  s.frame_width = 400;
  s.frame_height = 90;
  s.write_control = "CT997V8";
  // The three parameters are the item's whole key, group first: 1, A, 20 finds a reference, 1, A,
  // 10 does not.
  s.checks = {{.id = "T099717", .sql = "SELECT Code FROM QVS_REF WHERE Code = ? AND Kind = ? AND Item = ?",
               .display = " Referencias "}};
  s.defaults = [](QVTransaction& t) { t.attr("A6Flag") = std::string("N"); };
  // The range of Item has 0 as its minimum, so this rule is what refuses 0 for a new item. In the
  // other modes it passes whatever the number.
  s.key_rule = [](QVTransaction& t) {
    if (t.qv_mode == Mode::insert && t.number("A4Item") <= Decimal(0)) {
      qv_errmw("El Código debe ser Mayor que Cero");
      return false;
    }
    return true;
  };
  // Fills in the item's own key in the order Kind, Item, without the group. B 5 is stored under
  // group 1 only.
  s.select = [](std::vector<QVValue>& key) { key = {std::string("B"), Decimal(5)}; };

  QVTrnGridDefinition g;
  g.control = "cCT997S9";
  g.level = 302;
  g.table = "QVS_ROW";
  // The keys of both upper levels come first, then the line and its quantity.
  g.attrs = {{"A1Code", "Code", 'N', 2, 0, Decimal(0)},
             {"A3Kind", "Kind", 'C', 1, 0, std::string()},
             {"A4Item", "Item", 'N', 3, 0, Decimal(0)},
             {"A7Line", "Line", 'N', 3, 0, Decimal(0)},
             {"A8Qty", "Qty", 'N', 8, 2, Decimal(0)}};
  // Line alone, as the three inherited columns are not counted.
  g.key_columns = 1;
  g.ids = {.query = "T099718", .lock_read = "T099719", .insert = "T099720", .update = "T099721",
           .remove = "T099722", .remove_all = "T099723"};
  g.columns = {{.var = "A7Line", .caption = "Línea", .width = 50}, {.var = "A8Qty", .caption = "Cantidad"}};
  g.left = 8;
  // The frame above ends at 150 + 90 = 240, which leaves 10 before the grid; the grid ends at 400,
  // within the screen's height of 460.
  g.top = 250;
  g.width = 300;
  g.height = 150;
  // Must come before the sub-level is added to the screen, which takes a copy.
  s.grids.push_back(g);
  d.sublevels.push_back(s);
  return d;
}

void create_sublevel_tables(testing::TestDatabase& db) {
  db.exec("CREATE TABLE QVS_GRP (Code SMALLINT NOT NULL, Name CHAR(20), PRIMARY KEY (Code))");
  db.exec(
      "CREATE TABLE QVS_ITM (Code SMALLINT NOT NULL, Kind CHAR(1) NOT NULL, Item SMALLINT NOT NULL, "
      "Descr CHAR(10), Flag CHAR(1), PRIMARY KEY (Code, Kind, Item))");
  db.exec(
      "CREATE TABLE QVS_ROW (Code SMALLINT NOT NULL, Kind CHAR(1) NOT NULL, Item SMALLINT NOT NULL, "
      "Line SMALLINT NOT NULL, Qty DECIMAL(8,2), PRIMARY KEY (Code, Kind, Item, Line))");
  // Has no foreign key, so a referenced item is held back by the screen's check and not by the
  // database.
  db.exec("CREATE TABLE QVS_REF (Code SMALLINT NOT NULL, Kind CHAR(1) NOT NULL, Item SMALLINT NOT NULL)");
  db.exec("INSERT INTO QVS_GRP VALUES (1, 'UNO')");
  // A group without items, for an empty sub-level.
  db.exec("INSERT INTO QVS_GRP VALUES (2, 'DOS')");
  // The three items differ in what hangs on them: A 10 has rows, A 20 a reference, B 5 neither.
  db.exec("INSERT INTO QVS_ITM VALUES (1, 'A', 10, 'DIEZ', 'S')");
  db.exec("INSERT INTO QVS_ITM VALUES (1, 'A', 20, 'VEINTE', 'N')");
  db.exec("INSERT INTO QVS_ITM VALUES (1, 'B', 5, 'CINCO', 'N')");
  db.exec("INSERT INTO QVS_ROW VALUES (1, 'A', 10, 1, 1.50)");
  db.exec("INSERT INTO QVS_ROW VALUES (1, 'A', 10, 2, 2.00)");
  db.exec("INSERT INTO QVS_REF VALUES (1, 'A', 20)");
}

}  // namespace brevant
