// What the clerk typed survives a commit the database refused whatever he
// does next, through the real widgets under the offscreen platform on each
// driver: after the refusal any move (a click on a line, Down, a click and
// Tab, a header click, typing) and any way out (Salir, the close box, Esc,
// a header click) either stores what is on screen or asks before it goes;
// and No to a way out's question keeps the clerk in the cell he was in.
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "screens/accounts/tivas.h"
#include "screens/catalogue/tfamili.h"
#include "screens/catalogue/tmapa.h"
#include "screens/models/tmodelo.h"
#include "screens/policies/tpoliti.h"
#include "screens/products/prices/tprecpa.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/qt/qt_stored_fixture.h"
#include "testing/qt/qt_test_environment.h"

namespace brevant {
namespace {

enum class Way { salir, close_box, esc, header };
const char* way_name(Way w) {
  switch (w) {
    case Way::salir: return "Salir";
    case Way::close_box: return "the close box";
    case Way::esc: return "Esc";
    case Way::header: return "a header click";
  }
  return "";
}

enum class Move { line, down, line_tab, header, typing };
const char* move_name(Move m) {
  switch (m) {
    case Move::line: return "a click on line 0";
    case Move::down: return "Down";
    case Move::line_tab: return "a click on line 0 and Tab";
    case Move::header: return "a header click";
    case Move::typing: return "typing";
  }
  return "";
}

class QtRefusals : public QtRefusedWrite {
 protected:
  // A screen of the pattern with a grid of stored lines.
  struct Screen {
    const char* what;
    std::vector<const char*> setup;
    const char* table;         // the lines' table
    const char* other_change;  // another station's change of the record
    const char* header;        // a header field to click
    std::function<std::unique_ptr<QVTransaction>()> make;
    // Opens the record and types its lines over, each written: the grid, or
    // null when it did not take the focus.
    std::function<QtGridView*(QtFormView&)> type;
    // The typed-over line: its row, and the column of the value typed.
    int row, column;
    const char* retyped;  // that value typed again
    std::function<std::string(QtGridView&)> shown;
    const char* typed;       // shown
    const char* stored_sql;  // the lines as the database keeps them
    const char* before;      // stored before
    const char* after;       // stored once the database takes the lines
  };
  // How the database refuses the commit of a way out.
  struct Refusal {
    const char* what;
    bool sqlite_only;
    const char* said;  // in the refusal's message
    // Before the screen opens.
    std::function<void(QtRefusals&, const Screen&)> before;
    // Runs the way out while the database refuses it, then lets it take the
    // lines again.
    std::function<void(QtRefusals&, const Screen&, const std::function<void()>&)> refuse;
  };
  ScriptedOperator& scripted() { return static_cast<ScriptedOperator&>(*operator_); }
  void other(const std::string& sql) {
    testing::RawConnection station(db_->connect_string(), db_->session_setup(), true);
    ASSERT_TRUE(station.exec(sql)) << station.last_error() << " " << sql;
  }
  // The database refuses every insert and update of `table` at the commit while
  // MONEDA holds the code 99: on PostgreSQL a deferred constraint trigger,
  // on SQLite (where a screen's writes reach the database at its commit) a
  // trigger of its own.
  void rule_on(const std::string& table) {
    if (sqlite()) {
      for (const char* event : {"INSERT", "UPDATE"})
        db_->exec(std::string("CREATE TRIGGER REFUSED_") + event + " BEFORE " + event + " ON " + table +
                  " WHEN EXISTS (SELECT 1 FROM MONEDA WHERE Cod_moneda = 99) "
                  "BEGIN SELECT RAISE(ABORT, 'rechazado'); END");
      return;
    }
    db_->exec("CREATE FUNCTION refused() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "IF EXISTS (SELECT 1 FROM MONEDA WHERE Cod_moneda = 99) THEN RAISE EXCEPTION 'rechazado'; END IF; "
              "RETURN NULL; END $$");
    db_->exec("CREATE CONSTRAINT TRIGGER refused AFTER INSERT OR UPDATE ON " + table +
              " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refused()");
  }
  // `step` run on a full disk: a file-size limit of one byte on this process.
  static void on_full_disk(const std::function<void()>& step) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    rlimit full = was;
    full.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &full);
    step();
    setrlimit(RLIMIT_FSIZE, &was);
  }
  static bool in_grid() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
      if (dynamic_cast<QtGridView*>(w)) return true;
    return false;
  }
  static std::string cell(QtGridView& g, int row, int column) {
    return g.model()->index(row, column).data().toString().trimmed().toStdString();
  }
  // One more refusal is one more row.
  std::vector<Refusal> refusals() {
    return {
        {"a full disk", true, "disk I/O error", nullptr,
         [](QtRefusals&, const Screen&, const std::function<void()>& way) { on_full_disk(way); }},
        {"a rule of the database", false, "rechazado", [](QtRefusals& t, const Screen& s) { t.rule_on(s.table); },
         [](QtRefusals& t, const Screen&, const std::function<void()>& way) {
           t.other("INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (99, 'NO')");
           way();
           t.other("DELETE FROM MONEDA WHERE Cod_moneda = 99");
         }},
        // A row the screen read for update is held on PostgreSQL: another
        // station's change waits there.
        {"another station's change", true, k_trn_locked_text, nullptr,
         [](QtRefusals& t, const Screen& s, const std::function<void()>& way) {
           t.other(s.other_change);
           way();
         }},
        // Another program holds the whole database past the lock wait (one
        // second here): SQLite's busy database at the commit.
        {"a busy database", true, k_trn_locked_text, nullptr,
         [](QtRefusals& t, const Screen&, const std::function<void()>& way) {
           testing::RawConnection holder(t.db_->connect_string(), t.db_->session_setup(), true);
           ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE")) << holder.last_error();
           setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
           way();
           unsetenv("BREVANT_LOCK_WAIT_SECONDS");
           ASSERT_TRUE(holder.exec("ROLLBACK")) << holder.last_error();
         }},
    };
  }
  std::vector<Screen> screens() {
    return {
        {"the profiles (tkplazo)",
         {std::begin(screens_testing::k_profile_seven_rows), std::end(screens_testing::k_profile_seven_rows)},
         "PLAZOS",
         "UPDATE PERFIL SET PlazObs = 'obs de otro' WHERE PlazCod = 7",
         "CT284A2076",
         [] { return std::make_unique<CT284>(7); },
         [](QtFormView& view) -> QtGridView* {
           QtGridView* lines = to_lines(view);
           if (!lines) return nullptr;
           cells(click_cell(*lines, 0, 1), {"20"});
           cells(click_cell(*lines, 2, 1), {"50"});
           return lines;
         },
         0, 1, "20",
         [](QtGridView& g) { return grid_lines(g); }, "0/20,30/30,60/50",
         "SELECT (SELECT CAST(CAST(PlazPorcen AS INTEGER) AS VARCHAR(5)) FROM PLAZOS WHERE PlazCod = 7 AND "
         "PlazDias = 0) || ',' || (SELECT CAST(CAST(PlazPorcen AS INTEGER) AS VARCHAR(5)) FROM PLAZOS WHERE "
         "PlazCod = 7 AND PlazDias = 60)",
         "30,40", "20,50"},
        {"the maps (tmapa)",
         {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
          "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
          "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 1, 2, 50, 0)",
          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 2, 1, 40, 1)"},
         "MAPTAL",
         "UPDATE MAPA SET MapaDes = 'DE OTRO' WHERE MapaCod = 10",
         "CT311A859",
         [] { return std::make_unique<CT311>(); },
         [](QtFormView& view) -> QtGridView* {
           field(view, "CT311A857", "10");
           click(view, "cCT311B3");
           auto* sizes = view.findChild<QtGridView*>("cCT311S33");
           if (!sizes || QApplication::focusWidget() != sizes->editor()) return nullptr;
           cells(click_cell(*sizes, 0, 4), {"25"});
           cells(click_cell(*sizes, 1, 4), {"35"});
           return sizes;
         },
         0, 4, "25",
         [](QtGridView& g) { return cell(g, 0, 4).substr(0, 2) + "," + cell(g, 1, 4).substr(0, 2); }, "25,35",
         "SELECT (SELECT CAST(CAST(TallePct AS INTEGER) AS VARCHAR(5)) FROM MAPTAL WHERE MapaCod = 10 AND "
         "TalleNro1 = 1) || ',' || (SELECT CAST(CAST(TallePct AS INTEGER) AS VARCHAR(5)) FROM MAPTAL WHERE "
         "MapaCod = 10 AND TalleNro1 = 2)",
         "50,40", "25,35"},
        {"the models (tmodelo)",
         {"INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('FORD', 'FORD MOTOR')",
          "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('FIESTA', 'FIESTA 1.6', 'FORD')",
          "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2015)"},
         "ANIOS",
         "UPDATE COMODE SET Des_modelo = 'FIESTA DE OTRO' WHERE Cod_modelo = 'FIESTA'",
         "CT330A533",
         [] { return std::make_unique<CT330>(" "); },
         [](QtFormView& view) -> QtGridView* {
           field(view, "CT330A532", "FIESTA");
           click(view, "cCT330B3");
           auto* years = view.findChild<QtGridView*>("CT330S32");
           if (!years) return nullptr;
           cells(click_cell(*years, 1, 0), {"2016"});
           return years;
         },
         0, 0, "2015",
         [](QtGridView& g) { return cell(g, 0, 0) + "," + cell(g, 1, 0); }, "2015,2016",
         "SELECT CAST(COUNT(*) AS VARCHAR(5)) || '/' || CAST(MAX(ModeAnio) AS VARCHAR(5)) FROM ANIOS", "1/2015",
         "2/2016"},
        {"the tax codes (tivas)",
         {"INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211010001, 'IVA VENTAS')",
          "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211010002, 'IVA COMPRAS')",
          "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2102, 211010001)",
          "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2103, 211010002)",
          "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'MINIMO')",
          "INSERT INTO IVAS2 (Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa) "
          "VALUES (2, 'IV', 2, '  ', '      ', 2102)"},
         "IVAS2",
         "UPDATE IVAS SET Des_res_iv = 'DE OTRO' WHERE Cod_iva = 2",
         "CT268A2014",
         [] { return std::make_unique<CT268>(0); },
         [](QtFormView& view) -> QtGridView* {
           QTest::keyClick(view.widget("CT268A2020"), Qt::Key_Tab);
           QTest::keyClick(view.widget("CT268A2014"), Qt::Key_Tab);
           auto* lines = view.findChild<QtGridView*>("CT268S29");
           if (!lines || QApplication::focusWidget() != lines->editor()) return nullptr;
           cells(click_cell(*lines, 0, 1), {"2103"});
           QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // over the indicator: the write
           QTest::qWait(10);
           return lines;
         },
         0, 1, "2103",
         [](QtGridView& g) { return cell(g, 0, 1).substr(0, 4); }, "2103",
         "SELECT CAST(CAST(Cod_imputa AS INTEGER) AS VARCHAR(9)) FROM IVAS2 WHERE Cod_iva = 2", "2102", "2103"},
        {"the policies (tpoliti)",
         {"INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (1, 'PESOS')",
          "INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (3, 'BEBIDAS')",
          "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc) VALUES (3, 10, 'GASEOSAS')",
          "INSERT INTO PERFIL (PlazCod, PlazTip, PlazDesc) VALUES (2, 'C', 'TREINTA DIAS')",
          "INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (5, 'ABC MINORISTA', 0)",
          "INSERT INTO POLMSF (PoliCod, PoliMoneda, Cod_famili, SFamCod) VALUES (5, 1, 3, 10)",
          "INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazSug, PlazRecF, PlazDesF, SFamVPct, "
          "SFamCPct, PlazCod) VALUES (5, 1, 3, 10, 'N', 0, 0, 0, 0, 2)"},
         "POLITE",
         "UPDATE POLITI SET PoliDes = 'DE OTRO' WHERE PoliCod = 5",
         "CT396A151",
         [] { return std::make_unique<CT396>(0); },
         [](QtFormView& view) -> QtGridView* {
           field(view, "CT396A126", "5");
           QTest::keyClick(view.widget("CT396A151"), Qt::Key_Tab);
           QTest::keyClick(view.widget("CT396A1274"), Qt::Key_Tab);
           QTest::qWait(20);
           for (const auto& [key, value] : {std::pair{"CT396A1278", "1"}, {"CT396A236", "3"}, {"CT396A253", "10"}})
             field(view, key, value);
           auto* profiles = view.findChild<QtGridView*>("CT396S38");
           if (!profiles || QApplication::focusWidget() != profiles->editor()) return nullptr;
           cells(click_cell(*profiles, 0, 3), {"s", "5", "0", "0", "0"});
           return profiles;
         },
         0, 4, "5",
         [](QtGridView& g) { return cell(g, 0, 3) + ":" + cell(g, 0, 4).substr(0, cell(g, 0, 4).find('.')); }, "S:5",
         "SELECT RTRIM(PlazSug) || ':' || CAST(CAST(PlazDesF AS INTEGER) AS VARCHAR(5)) FROM POLITE WHERE "
         "PoliCod = 5 AND PlazCod = 2",
         "N:0", "S:5"},
    };
  }
  // The lines typed over as another station reads them.
  std::string stored_lines(const Screen& s) {
    return stored(s.stored_sql);
  }
  void leave(QtMainWindow& window, QtFormView& view, const Screen& s, QVTransaction& screen, Way way) {
    switch (way) {
      case Way::salir: click(view, screen.close_button->Name.c_str()); break;
      case Way::close_box: {
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
        break;
      }
      case Way::esc: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
      case Way::header: click(view, s.header); break;
    }
    QTest::qWait(10);
  }
  void move(QtFormView& view, QtGridView& grid, const Screen& s, Move m) {
    switch (m) {
      case Move::line: click_cell(grid, s.row, s.column); break;
      case Move::down: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); break;
      case Move::line_tab: QTest::keyClick(click_cell(grid, s.row, s.column), Qt::Key_Tab); break;
      case Move::header: click(view, s.header); break;
      case Move::typing: {
        QLineEdit* editor = click_cell(grid, s.row, s.column);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, s.retyped);
        break;
      }
    }
    QTest::qWait(10);
  }
  // One case: the lines typed, the way out refused, the move, the way out
  // again, every question answered No; then it is closed with Sí.
  void run_case(const Screen& s, const Refusal& r, Move m, Way way) {
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : s.setup) db_->exec(sql);
    if (r.before) r.before(*this, s);
    std::unique_ptr<QVTransaction> screen = s.make();
    {
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* grid = s.type(*view);
      ASSERT_NE(grid, nullptr) << first_box();
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      ASSERT_EQ(s.shown(*grid), s.typed);
      r.refuse(*this, s, [&] { leave(window, *view, s, *screen, way); });
      ASSERT_EQ(boxes().size(), 1u) << first_box();
      EXPECT_NE(first_box().find(r.said), std::string::npos) << first_box();
      ASSERT_FALSE(screen->released);
      EXPECT_EQ(s.shown(*grid), s.typed);
      EXPECT_EQ(stored_lines(s), s.before);
      move(*view, *grid, s, m);
      if (!screen->released) leave(window, *view, s, *screen, way);
      // Stored as on screen, or kept with a question (a header click from
      // the header leaves nothing): never closed, nor the lines dropped,
      // unasked.
      const std::string left = stored_lines(s);
      if (left != s.after) {
        EXPECT_EQ(left, s.before);
        EXPECT_FALSE(screen->released) << "closed over lines the database never took";
        if (!screen->released) {
          EXPECT_EQ(s.shown(*grid), s.typed);
          if (way != Way::header) {
            EXPECT_EQ(boxes().back(), k_trn_discard_text);
          }
        }
      }
      if (!screen->released) {
        scripted().answer(Answer::Yes);
        scripted().answer(Answer::Yes);
        click(*view, screen->close_button->Name.c_str());
      }
      if (!screen->released) screen->ReleaseAll();
    }
  }
};

// Profile 7 (0/30, 30/30, 60/40): line 0 typed to 20 and line 60 to 50,
// each written; map 10's size lines typed to 25 and 35. The way out's
// commit refused (a full disk, a rule of the database, another station's
// change, on SQLite a database another program holds past the lock wait),
// the window kept with the lines as typed; once the database takes them
// again the clerk moves and takes the same way out: the lines are
// stored, or the window stays with them after "¿Descarta modificaciones?
// (S/N)". Every move and way out on the profiles; a slice on the maps.
TEST_P(QtRefusals, AfterARefusedCommitEveryMoveAndWayOutStoresOrAsks) {
  const std::vector<Screen> all = screens();
  for (const Refusal& r : refusals()) {
    if (r.sqlite_only && !sqlite()) continue;
    for (const Screen& s : all) {
      const bool whole = &s == &all.front();
      for (Move m : {Move::line, Move::down, Move::line_tab, Move::header, Move::typing}) {
        if (!whole && m != Move::line && m != Move::line_tab) continue;
        for (Way way : {Way::salir, Way::close_box, Way::esc, Way::header}) {
          if (!whole && way != Way::salir && way != Way::close_box) continue;
          SCOPED_TRACE(std::string(s.what) + ", " + r.what + ", " + move_name(m) + ", " + way_name(way));
          run_case(s, r, m, way);
          if (HasFatalFailure() || IsSkipped()) return;
        }
      }
    }
  }
}

// A value typed and not left: profile 7's line 0 at 20 (a grid cell), the
// subfamily 1 of family 5 described "tuercas" (a field), product 1001's
// price of 10/01/2026 at 95 (a grid cell). Salir or the close box asks
// "¿Descarta modificaciones? (S/N)"; No keeps the clerk in the cell or field
// with his caret: what he types next goes on after what he typed.
TEST_P(QtRefusals, NoAtAWayOutsQuestionKeepsTheClerkWhereHeWas) {
  struct Case {
    const char* what;
    std::vector<const char*> setup;
    std::function<std::unique_ptr<QVTransaction>()> make;
    // Brings the clerk to the cell or field and types there: the widget that
    // takes the keys, or null.
    std::function<QLineEdit*(QtFormView&)> type;
    const char* more;      // typed after No
    const char* expected;  // the widget's text then
  };
  const std::vector<Case> cases = {
      {"the profiles' line",
       {std::begin(screens_testing::k_profile_seven_rows), std::end(screens_testing::k_profile_seven_rows)},
       [] { return std::make_unique<CT284>(7); },
       [](QtFormView& view) -> QLineEdit* {
         QtGridView* lines = to_lines(view);
         if (!lines) return nullptr;
         QLineEdit* editor = click_cell(*lines, 0, 1);
         QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(editor, "20");
         return editor;
       },
       "5", "205"},
      {"the subfamily's description",
       {"INSERT INTO MEDIDA VALUES (1, 'UNIDAD')", "INSERT INTO EMPAQU VALUES (0, 'SIN EMPAQUE')",
        "INSERT INTO IVAS VALUES (0, 'EXENTO')", "INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (5, 'FERRETERIA')",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamAbrv, SFamDesc, Cod_medida, EmpaCod) "
        "VALUES (5, 1, 'TOR', 'TORNILLOS', 1, 0)"},
       [] { return std::make_unique<CT215>(0); },
       [](QtFormView& view) -> QLineEdit* {
         field(view, "CT215A236", "5");
         click(view, "cCT215B3");  // on to the subfamily
         field(view, "CT215A253", "1");
         auto* edit = static_cast<QLineEdit*>(view.widget("CT215A255"));
         QTest::mouseClick(edit, Qt::LeftButton);
         QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(edit, "tuercas");
         return edit;
       },
       "x", "TUERCASX"},
      {"the prices' line",
       {"INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1001, 'FILTRO DE ACEITE')",
        "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')",
        "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
        "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.101, 410100)",
        "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410100, 'VENTAS')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (1, 'GENERAL', 1, ' ')",
        "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Lista_impu, Pcod_iva, Precio_vig) "
        "VALUES (1, 1001, 1, 4.101, 2, 0)",
        "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-01-10', 90)"},
       [] { return std::make_unique<CT408>(Decimal(1001)); },
       [](QtFormView& view) -> QLineEdit* {
         QTest::keyClick(view.widget("CT408A543"), Qt::Key_Tab);
         auto* grid = view.findChild<QtGridView*>("CT408S36");
         if (!grid) return nullptr;
         QLineEdit* editor = click_cell(*grid, 0, 1);
         QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(editor, "95");
         return editor;
       },
       "5", "955"},
  };
  for (const Case& c : cases) {
    for (Way way : {Way::salir, Way::close_box}) {
      SCOPED_TRACE(std::string(c.what) + ", " + way_name(way));
      fresh();
      if (HasFatalFailure() || IsSkipped()) return;
      for (const char* sql : c.setup) db_->exec(sql);
      std::unique_ptr<QVTransaction> screen = c.make();
      {
        QtMainWindow window;
        QtFormView* view = show_screen(window, *screen, 900, 700);
        ASSERT_NE(view, nullptr);
        QLineEdit* edit = c.type(*view);
        ASSERT_NE(edit, nullptr) << first_box();
        ASSERT_EQ(QApplication::focusWidget(), edit) << first_box();
        ASSERT_EQ(boxes(), std::vector<std::string>{});
        scripted().answer(Answer::No);
        Screen none{};
        none.header = "";
        leave(window, *view, none, *screen, way);
        EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_discard_text});
        ASSERT_FALSE(screen->released);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(QApplication::focusWidget(), c.more);
        EXPECT_EQ(qv_upper(edit->text().trimmed().toStdString()), c.expected);
        scripted().answer(Answer::Yes);
        click(*view, screen->close_button->Name.c_str());
        EXPECT_TRUE(screen->released);
        if (!screen->released) screen->ReleaseAll();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, QtRefusals, ::testing::ValuesIn(testing::all_backends()),
                         [](const auto& info) { return std::string(testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
