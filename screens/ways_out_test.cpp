// The ways out of a screen (Salir, the window's close box, Esc) over what
// the clerk typed, driven headless over a real database on each driver: a
// commit the database refuses keeps the screen with every line as typed and
// asks at the next way out; a line typed over and not written is asked
// about at every way out; a clerk who typed nothing leaves at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "screens/catalogue/tfamili.h"
#include "screens/catalogue/tmapa.h"
#include "screens/policies/tpoliti.h"
#include "screens/terms/tkplazo.h"
#include "runtime/support/qvmsg.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "testing/screens/stored_rows.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;

enum class Way { salir, close_box, esc };

const char* way_name(Way w) { return w == Way::salir ? "Salir" : w == Way::close_box ? "the close box" : "Esc"; }

class WaysOut : public lists_testing::ScreenTest {
 public:
  bool sqlite() const { return GetParam() == Backend::SQLite; }
  // Payment mode 2 and profile 7 "SIETE" with its lines 0/30, 30/30, 60/40.
  void store_profile_seven() {
    for (const char* sql : screens_testing::k_profile_seven_rows) db_->exec(sql);
  }
  // Policy 5 with its key 1/3/10 and that key's profile 2, nothing
  // suggested, no discount.
  void store_policy_five() {
    for (const char* sql :
         {"INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (1, 'PESOS')",
          "INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (3, 'BEBIDAS')",
          "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc) VALUES (3, 10, 'GASEOSAS')",
          "INSERT INTO PERFIL (PlazCod, PlazTip, PlazDesc) VALUES (2, 'C', 'TREINTA DIAS')",
          "INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (5, 'ABC MINORISTA', 0)",
          "INSERT INTO POLMSF (PoliCod, PoliMoneda, Cod_famili, SFamCod) VALUES (5, 1, 3, 10)",
          "INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazSug, PlazRecF, PlazDesF, SFamVPct, "
          "SFamCPct, PlazCod) VALUES (5, 1, 3, 10, 'N', 0, 0, 0, 0, 2)"})
      db_->exec(sql);
  }
  // Family 5 "FERRETERIA" with its subfamily 1 "TORNILLOS".
  void store_family_five() {
    for (const char* sql : {"INSERT INTO MEDIDA VALUES (1, 'UNIDAD')", "INSERT INTO EMPAQU VALUES (0, 'SIN EMPAQUE')",
                            "INSERT INTO IVAS VALUES (0, 'EXENTO')",
                            "INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (5, 'FERRETERIA')",
                            "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamAbrv, SFamDesc, Cod_medida, EmpaCod) "
                            "VALUES (5, 1, 'TOR', 'TORNILLOS', 1, 0)"})
      db_->exec(sql);
  }
  // The database refuses every update of `table` at the commit, with its
  // own words: on PostgreSQL a deferred constraint trigger (made before
  // the screen opens, as the table is then free); on SQLite, where a
  // screen's writes reach the database only at its commit, a trigger made
  // once the lines are written.
  void refuse_at_commit(const std::string& table, bool before_screen) {
    if (sqlite() == before_screen) return;
    if (sqlite()) {
      other_->exec("CREATE TRIGGER REFUSED BEFORE UPDATE ON " + table + " BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
      return;
    }
    db_->exec("CREATE FUNCTION refused() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "RAISE EXCEPTION 'bloqueado'; END $$");
    db_->exec("CREATE CONSTRAINT TRIGGER refused AFTER UPDATE ON " + table +
              " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refused()");
  }
  // Map 10 "ADULTOS" with its size line 1 → 2 at 50 %.
  void store_map_ten() {
    for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                            "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                            "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
                            "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                            "VALUES (10, 1, 2, 50, 0)"})
      db_->exec(sql);
  }
  // Leaves by `way`, a question answered `answer`.
  static void leave(FormDriver& d, QVTransaction& screen, Way way, Answer answer) {
    d.answer(answer);
    if (way == Way::salir) d.click(screen.close_button->Name);
    if (way == Way::close_box) screen.QueryUnload();
    if (way == Way::esc) d.esc();
    d.recorder().answers.clear();
  }
  std::string lines_of(int code) {
    std::string out;
    for (int days : {0, 30, 60}) {
      std::string p = seen("SELECT CAST(PlazPorcen AS INTEGER) FROM PLAZOS WHERE PlazCod = " + std::to_string(code) +
                           " AND PlazDias = " + std::to_string(days));
      out += (out.empty() ? "" : " ") + std::to_string(days) + ":" + p;
    }
    return out;
  }
  static std::string profile_lines(CQvSubTrn& g) {
    std::string out;
    const int fd = g.table->field_index("a2089plazd");
    const int fp = g.table->field_index("a2088plazp");
    for (int p = 1; p < g.live_rows(); ++p)
      out += (p > 1 ? " " : "") + std::get<Decimal>(g.table->cell(p, fd)).to_string(0) + ":" +
             std::get<Decimal>(g.table->cell(p, fp)).to_string(0);
    return out;
  }
  static std::string policy_row(CQvSubTrn& g) {
    return qv_rtrim(qv_text(g.table->cell(1, g.table->field_index("a1276plazs")))) + ":" +
           std::get<Decimal>(g.table->cell(1, g.table->field_index("a2555plazd"))).to_string(0);
  }
  std::string policy_stored() {
    return seen("SELECT RTRIM(PlazSug) FROM POLITE WHERE PoliCod = 5 AND PlazCod = 2") + ":" +
           seen("SELECT CAST(PlazDesF AS INTEGER) FROM POLITE WHERE PoliCod = 5 AND PlazCod = 2");
  }
  static std::string first(const FormDriver& d) { return d.boxes().empty() ? "" : d.boxes().front(); }
};

// A grid screen (the due-date profiles: lines 0 and 60 of profile 7 typed
// to 20 and 50 %, each written) and a screen of single-record levels (the
// policies: policy 5's key 1/3/10, its profile 2 typed to suggested with a
// discount of 5, written). The database then refuses the unit's updates by
// a rule of its own at the commit the way out makes. Each way out: the
// refusal said once, in the database's words; the screen stays with every
// line as typed and nothing stored. The next way out asks once: No keeps
// the screen as typed, Sí closes it with nothing stored.
TEST_P(WaysOut, ACommitTheDatabaseRefusesKeepsTheScreenAsTyped) {
  struct Screen {
    const char* what;
    const char* table;
    std::function<std::unique_ptr<QVTransaction>()> make;
    std::function<void(WaysOut&)> store;
    // Opens the record and types the lines, each written.
    std::function<void(FormDriver&)> type;
    std::function<std::string(QVTransaction&)> shown;
    std::function<std::string(WaysOut&)> stored;
    const char* typed;
    const char* before;
  };
  const std::vector<Screen> screens = {
      {"the profiles", "PLAZOS", [] { return std::make_unique<CT284>(0); },
       [](WaysOut& t) { t.store_profile_seven(); },
       [](FormDriver& d) {
         d.run("type 7; tab");
         d.click("cCT284B3");
         d.run("tab; type 20; tab; tab; tab; tab; type 50; tab");
       },
       [](QVTransaction& s) { return profile_lines(*s.grids.front()); },
       [](WaysOut& t) { return t.lines_of(7); }, "0:20 30:30 60:50", "0:30 30:30 60:40"},
      {"the policies", "POLITE", [] { return std::make_unique<CT396>(0); },
       [](WaysOut& t) { t.store_policy_five(); },
       [](FormDriver& d) {
         d.run("type 5; tab; tab; tab; type 1; tab; type 3; tab; type 10; tab");
         d.run("tab; type s; tab; type 5; tab; tab; tab; tab");
       },
       [](QVTransaction& s) { return policy_row(*s.grids.front()); },
       [](WaysOut& t) { return t.policy_stored(); }, "S:5", "N:0"},
  };
  for (const Screen& sc : screens) {
    for (Way way : {Way::salir, Way::close_box, Way::esc}) {
      SCOPED_TRACE(std::string(sc.what) + ", " + way_name(way));
      TearDown();
      SetUp();
      if (HasFatalFailure() || IsSkipped()) return;
      sc.store(*this);
      refuse_at_commit(sc.table, true);
      std::unique_ptr<QVTransaction> screen = sc.make();
      FormDriver d(*screen);
      d.open();
      sc.type(d);
      ASSERT_TRUE(d.boxes().empty()) << first(d);
      ASSERT_EQ(sc.shown(*screen), sc.typed);
      refuse_at_commit(sc.table, false);
      // Esc goes back level by level to the header, whose arrival commits.
      leave(d, *screen, way, Answer::Yes);
      if (way == Way::esc && sc.table == std::string("POLITE")) leave(d, *screen, way, Answer::Yes);
      ASSERT_EQ(d.boxes().size(), 1u) << first(d);
      EXPECT_NE(d.boxes().front().find("bloqueado"), std::string::npos) << d.boxes().front();
      ASSERT_FALSE(screen->released);
      EXPECT_EQ(sc.shown(*screen), sc.typed);
      EXPECT_EQ(sc.stored(*this), sc.before);
      leave(d, *screen, way, Answer::No);
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{d.boxes().front(), k_trn_discard_text}));
      ASSERT_FALSE(screen->released);
      EXPECT_EQ(sc.shown(*screen), sc.typed);
      leave(d, *screen, way, Answer::Yes);
      EXPECT_EQ(d.boxes().size(), 3u) << d.boxes().back();
      EXPECT_TRUE(screen->released);
      if (!screen->released) screen->ReleaseAll();
      EXPECT_EQ(sc.stored(*this), sc.before);
    }
  }
}

// The screens whose way out commits their lines, on SQLite with another
// program holding the database's write lock (BEGIN IMMEDIATE) past the lock
// wait (1 s here) as the clerk leaves: the profiles' lines 0 and 60 typed
// to 20 and 50 %, the policies' profile 2 typed to suggested with 5, the
// maps' size line typed to 25 %, each written, and family 5's subfamily 1
// deleted, its delete waiting for the commit. Each way out (and a click on
// the profiles' Obs, which commits the lines): while it waits the status
// line says so, then "Registro reservado por otro" once; the screen stays
// with what was typed and nothing is stored; the status line says again
// what it said before. The lock let go, the next way out asks once, No
// keeping the screen; Sí closes it with nothing stored.
TEST_P(WaysOut, ADatabaseBusyAtTheCommitIsARefusalLikeTheOthers) {
  if (!sqlite()) GTEST_SKIP() << "only SQLite's database is held whole";
  enum class Out { salir, close_box, esc, header };
  struct Screen {
    const char* what;
    std::function<std::unique_ptr<QVTransaction>()> make;
    std::function<void(WaysOut&)> store;
    const char* steps;
    std::function<std::string(QVTransaction&)> shown;
    const char* stored_sql;
    const char* typed;
    const char* before;
    std::vector<Out> outs;
  };
  auto cell = [](const char* var) {
    return [var](QVTransaction& s) {
      CQvSubTrn& g = *s.grids.front();
      return std::get<Decimal>(g.table->cell(1, g.table->field_index(var))).to_string(0);
    };
  };
  const std::vector<Screen> screens = {
      {"the profiles", [] { return std::make_unique<CT284>(0); }, [](WaysOut& t) { t.store_profile_seven(); },
       "type 7; tab; click cCT284B3; tab; type 20; tab; tab; tab; tab; type 50; tab",
       [](QVTransaction& s) { return profile_lines(*s.grids.front()); },
       "SELECT CAST(SUM(PlazPorcen * PlazDias) AS INTEGER) FROM PLAZOS WHERE PlazCod = 7", "0:20 30:30 60:50",
       "3300", {Out::salir, Out::close_box, Out::esc, Out::header}},
      {"the policies", [] { return std::make_unique<CT396>(0); }, [](WaysOut& t) { t.store_policy_five(); },
       "type 5; tab; tab; tab; type 1; tab; type 3; tab; type 10; tab; tab; type s; tab; type 5; tab; tab; tab; tab",
       [](QVTransaction& s) { return policy_row(*s.grids.front()); },
       "SELECT RTRIM(PlazSug) FROM POLITE WHERE PoliCod = 5 AND PlazCod = 2", "S:5", "N",
       {Out::salir, Out::close_box, Out::esc}},
      {"the maps", [] { return std::make_unique<CT311>(); },
       [](WaysOut& t) { t.store_map_ten(); },
       "type 10; tab; click cCT311S33; tab; tab; type 25; tab", cell("A2287Talle"),
       "SELECT CAST(TallePct AS INTEGER) FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 1", "25", "50",
       {Out::salir, Out::close_box}},
      {"the families", [] { return std::make_unique<CT215>(0); }, [](WaysOut& t) { t.store_family_five(); },
       "type 5; tab; click cCT215B3; type 1; tab; answer yes; click cCT215B5",
       [this](QVTransaction& s) { return qv_rtrim(value(s, "CT215A989")); },
       "SELECT COUNT(*) FROM SUBFAM WHERE Cod_famili = 5", "FERRETERIA", "1", {Out::salir, Out::close_box, Out::esc}},
  };
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  for (const Screen& sc : screens) {
    for (Out out : sc.outs) {
      SCOPED_TRACE(std::string(sc.what) + " " + std::to_string(static_cast<int>(out)));
      TearDown();
      SetUp();
      if (HasFatalFailure() || IsSkipped()) break;
      sc.store(*this);
      {
        std::unique_ptr<QVTransaction> screen = sc.make();
        FormDriver d(*screen);
        d.open();
        d.run(sc.steps);
        // The subfamily's delete asks first.
        ASSERT_TRUE(d.boxes().empty() || d.boxes() == std::vector<std::string>{k_trn_delete_question}) << first(d);
        ASSERT_EQ(sc.shown(*screen), sc.typed);
        qv_msgw("escrito");
        d.recorder().shown.clear();
        RawConnection holder(db_->connect_string(), db_->session_setup(), true);
        ASSERT_TRUE(holder.exec("BEGIN IMMEDIATE")) << holder.last_error();
        d.answer(Answer::Yes);
        if (out == Out::salir) d.click(screen->close_button->Name);
        if (out == Out::close_box) screen->QueryUnload();
        if (out == Out::esc) d.esc();
        // Esc goes back level by level to the header, whose arrival commits.
        if (out == Out::esc && sc.what != std::string("the profiles") && d.boxes().empty()) d.esc();
        if (out == Out::header) d.click("CT284A2076");
        EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_locked_text});
        std::vector<std::string> statuses;
        for (const Shown& s : d.recorder().shown)
          if (s.kind == "status") statuses.push_back(s.text);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.front(), qv_trn_waiting_text(0, 1));
        EXPECT_EQ(statuses.back(), "escrito");
        ASSERT_FALSE(screen->released);
        EXPECT_EQ(sc.shown(*screen), sc.typed);
        EXPECT_EQ(seen(sc.stored_sql), sc.before);
        ASSERT_TRUE(holder.exec("ROLLBACK")) << holder.last_error();
        d.recorder().answers.clear();
        leave(d, *screen, Way::salir, Answer::No);
        EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text, k_trn_discard_text}));
        ASSERT_FALSE(screen->released);
        EXPECT_EQ(sc.shown(*screen), sc.typed);
        leave(d, *screen, Way::salir, Answer::Yes);
        EXPECT_TRUE(screen->released);
        if (!screen->released) screen->ReleaseAll();
      }
      EXPECT_EQ(seen(sc.stored_sql), sc.before);
    }
  }
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
}

// A stored line typed over and not written (no Tab): on the due-date
// profiles line 0's percentage typed as 20, on the maps size line 1's as
// 25. Salir, the close box and Esc each ask once; No keeps the screen with
// the value as typed; Sí at Salir then closes it with nothing stored.
TEST_P(WaysOut, ALineTypedOverAndNotWrittenIsAskedAboutAtEveryWayOut) {
  struct Screen {
    const char* what;
    std::function<std::unique_ptr<QVTransaction>()> make;
    std::vector<const char*> setup;
    std::function<void(FormDriver&)> type;
    const char* typed;
    const char* stored_sql;
    const char* stored;
  };
  const std::vector<Screen> screens = {
      {"the profiles", [] { return std::make_unique<CT284>(0); }, {},
       [](FormDriver& d) {
         d.run("type 7; tab");
         d.click("cCT284B3");
         d.run("tab; type 20");
       },
       "20.0000", "SELECT CAST(PlazPorcen AS INTEGER) FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 0", "30"},
      {"the maps", [] { return std::make_unique<CT311>(); },
       {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
        "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
        "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
        "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 1, 2, 50, 0)"},
       [](FormDriver& d) {
         d.run("type 10; tab");
         d.click("cCT311S33");
         d.run("tab; tab; type 25");
       },
       "25.00", "SELECT CAST(TallePct AS INTEGER) FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 1", "50"},
  };
  for (const Screen& sc : screens) {
    for (Way way : {Way::salir, Way::close_box, Way::esc}) {
      SCOPED_TRACE(std::string(sc.what) + ", " + way_name(way));
      TearDown();
      SetUp();
      if (HasFatalFailure() || IsSkipped()) return;
      store_profile_seven();
      for (const char* sql : sc.setup) db_->exec(sql);
      {
        std::unique_ptr<QVTransaction> screen = sc.make();
        FormDriver d(*screen);
        d.open();
        sc.type(d);
        ASSERT_TRUE(d.boxes().empty()) << first(d);
        CQvSubTrn& grid = *screen->grids.front();
        ASSERT_EQ(qv_trim(grid.text()), sc.typed);
        leave(d, *screen, way, Answer::No);
        EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_discard_text});
        ASSERT_FALSE(screen->released);
        EXPECT_EQ(screen->current_grid(), &grid);
        EXPECT_EQ(qv_trim(grid.text()), sc.typed);
        leave(d, *screen, Way::salir, Answer::Yes);
        EXPECT_EQ(d.boxes(), std::vector<std::string>(2, k_trn_discard_text));
        EXPECT_TRUE(screen->released);
        if (!screen->released) screen->ReleaseAll();
      }
      EXPECT_EQ(seen(sc.stored_sql), sc.stored);
    }
  }
}

// A new profile 9 typed with its lines 0/50 and 30/50, each written; on
// SQLite, where its insert reaches the database only at the commit,
// another station stores profile 9 meanwhile. Each way out: "Ya existe el
// registro" once, the screen kept as typed (the key, the description, the
// lines); the next way out asks once, No keeping it; Sí closes with the
// other station's profile alone stored.
TEST_P(WaysOut, ANewRecordWhoseKeyWasTakenAtTheCommitIsKeptAsTyped) {
  if (!sqlite()) GTEST_SKIP() << "another station waits for the key there";
  for (Way way : {Way::salir, Way::close_box, Way::esc}) {
    SCOPED_TRACE(way_name(way));
    TearDown();
    SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    store_profile_seven();
    {
      CT284 screen(0);
      FormDriver d(screen);
      d.open();
      d.run("type 9; tab; type nueve; tab; tab; type 2; tab");
      d.click("cCT284B3");
      ASSERT_EQ(d.focused(), "CT284S39") << first(d);
      d.run("type 0; tab; type 50; tab; type 30; tab; type 50; tab");
      ASSERT_TRUE(d.boxes().empty()) << first(d);
      ASSERT_TRUE(other_->exec("INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc, MPagCuot) "
                               "VALUES (9, 'F', 2, 'DE OTRO', 1)"));
      leave(d, screen, way, Answer::Yes);
      EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_exists_text});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(value(screen, "CT284A122"), "9");
      EXPECT_EQ(qv_rtrim(value(screen, "CT284A150")), "nueve");
      EXPECT_EQ(profile_lines(*screen.grids.front()), "0:50 30:50");
      leave(d, screen, way, Answer::No);
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_exists_text, k_trn_discard_text}));
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(profile_lines(*screen.grids.front()), "0:50 30:50");
      leave(d, screen, way, Answer::Yes);
      EXPECT_EQ(d.boxes().size(), 3u) << d.boxes().back();
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(seen("SELECT RTRIM(PlazDesc) FROM PERFIL WHERE PlazCod = 9"), "DE OTRO");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 9"), "0");
  }
}

// Nothing typed: policy 5 opened, its key 1/3/10 passed as read; family 5
// opened and its subfamily 1 read. Another station (on SQLite, where
// nothing the screen read is held) renames the policy, changes its profile
// line, deletes it all, or renames the subfamily. Salir closes at once,
// asking and saying nothing.
TEST_P(WaysOut, AClerkWhoTypedNothingLeavesAtOnce) {
  if (!sqlite()) GTEST_SKIP() << "what the screen read is held there";
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QVTransaction>()> make;
    std::function<void(WaysOut&)> store;
    const char* steps;
    const char* focused;  // where the steps leave the focus
    std::vector<std::string> change;
  };
  auto policies = [] { return std::make_unique<CT396>(0); };
  auto policy = [](WaysOut& t) { t.store_policy_five(); };
  auto families = [] { return std::make_unique<CT215>(0); };
  auto family = [](WaysOut& t) { t.store_family_five(); };
  const char* to_profiles = "type 5; tab; tab; tab; type 1; tab; type 3; tab; type 10; tab";
  const std::vector<Case> cases = {
      {"the policy renamed", policies, policy, to_profiles, "CT396S38",
       {"UPDATE POLITI SET PoliDes = 'DE OTRO' WHERE PoliCod = 5"}},
      {"its profile line changed", policies, policy, to_profiles, "CT396S38",
       {"UPDATE POLITE SET PlazSug = 'S' WHERE PoliCod = 5 AND PlazCod = 2"}},
      {"the policy deleted", policies, policy, to_profiles, "CT396S38",
       {"DELETE FROM POLITE WHERE PoliCod = 5", "DELETE FROM POLMSF WHERE PoliCod = 5",
        "DELETE FROM POLITI WHERE PoliCod = 5"}},
      {"the subfamily renamed", families, family, "type 5; tab; click cCT215B3; type 1; tab", "",
       {"UPDATE SUBFAM SET SFamDesc = 'DE OTRO' WHERE Cod_famili = 5 AND SFamCod = 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    c.store(*this);
    std::unique_ptr<QVTransaction> screen = c.make();
    FormDriver d(*screen);
    d.open();
    d.run(c.steps);
    ASSERT_TRUE(d.boxes().empty()) << first(d);
    if (*c.focused) {
      ASSERT_EQ(d.focused(), c.focused);
    }
    for (const std::string& sql : c.change) ASSERT_TRUE(other_->exec(sql)) << sql;
    leave(d, *screen, Way::salir, Answer::No);
    EXPECT_EQ(d.boxes(), std::vector<std::string>{});
    EXPECT_TRUE(screen->released);
    if (!screen->released) screen->ReleaseAll();
  }
}

// A sub-level's record the screen showed, deleted by another station, its
// key then typed again: policy 5's key 1/3/10, family 5's subfamily 1.
// "No se encontró el registro" once; Salir, the close box and Esc then ask
// once, No keeping the screen; Sí at Salir closes it with nothing made.
TEST_P(WaysOut, ASubLevelRecordGoneIsSaidOnceAndAskedAbout) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QVTransaction>()> make;
    std::function<void(WaysOut&)> store;
    const char* to_key;  // the record shown, the focus on its level's key
    std::vector<std::string> remove;
    const char* typed;
    const char* left_sql;  // nothing made again
    bool read_for_update;  // the record was read with its lock: held on PostgreSQL
  };
  const std::vector<Case> cases = {
      {"the policies", [] { return std::make_unique<CT396>(0); }, [](WaysOut& t) { t.store_policy_five(); },
       "type 5; tab; tab; tab",
       {"DELETE FROM POLITE WHERE PoliCod = 5", "DELETE FROM POLMSF WHERE PoliCod = 5"},
       "type 1; tab; type 3; tab; type 10; tab", "SELECT COUNT(*) FROM POLMSF WHERE PoliCod = 5", false},
      {"the families", [] { return std::make_unique<CT215>(0); }, [](WaysOut& t) { t.store_family_five(); },
       "type 5; tab; click cCT215B3; type 1; tab",
       {"DELETE FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 1"}, "click CT215A253; type 1; tab",
       "SELECT COUNT(*) FROM SUBFAM WHERE Cod_famili = 5", true},
  };
  for (const Case& c : cases) {
    if (c.read_for_update && !sqlite()) continue;
    for (Way way : {Way::salir, Way::close_box, Way::esc}) {
      SCOPED_TRACE(std::string(c.what) + ", " + way_name(way));
      TearDown();
      SetUp();
      if (HasFatalFailure() || IsSkipped()) return;
      c.store(*this);
      {
        std::unique_ptr<QVTransaction> screen = c.make();
        FormDriver d(*screen);
        d.open();
        d.run(c.to_key);
        ASSERT_TRUE(d.boxes().empty()) << first(d);
        for (const std::string& sql : c.remove) ASSERT_TRUE(other_->exec(sql)) << sql;
        d.run(c.typed);
        EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_not_found_text});
        leave(d, *screen, way, Answer::No);
        EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_not_found_text, k_trn_discard_text}));
        ASSERT_FALSE(screen->released);
        leave(d, *screen, Way::salir, Answer::Yes);
        EXPECT_EQ(d.boxes().size(), 3u) << d.boxes().back();
        EXPECT_TRUE(screen->released);
        if (!screen->released) screen->ReleaseAll();
      }
      EXPECT_EQ(seen(c.left_sql), "0");
    }
  }
}

// Profile 7 deleted with Eliminar, Sí, and the database refusing the
// delete at its commit (on PostgreSQL, a deferred constraint trigger; on
// SQLite a delete meets its rule at its own write): the refusal said in the
// database's words, and the profile stays on screen in Modificar, stored
// with its lines as before.
TEST_P(WaysOut, ADeleteRefusedAtItsCommitKeepsTheRecordOnScreen) {
  if (sqlite()) GTEST_SKIP() << "a delete meets the database's rule at its own write there";
  store_profile_seven();
  db_->exec("CREATE FUNCTION refused() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'bloqueado'; END $$");
  db_->exec("CREATE CONSTRAINT TRIGGER refused AFTER DELETE ON PERFIL DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW EXECUTE FUNCTION refused()");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 7; tab");
  ASSERT_EQ(screen.qv_mode, "UPD") << first(d);
  d.answer(Answer::Yes);
  d.click("cCT284B5");
  ASSERT_EQ(d.boxes().size(), 2u) << first(d);
  EXPECT_NE(d.boxes().back().find("bloqueado"), std::string::npos) << d.boxes().back();
  EXPECT_FALSE(screen.released);
  EXPECT_EQ(value(screen, "CT284A122"), "7");
  EXPECT_EQ(qv_rtrim(value(screen, "CT284A150")), "SIETE");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PERFIL WHERE PlazCod = 7"), "1");
  EXPECT_EQ(lines_of(7), "0:30 30:30 60:40");
  screen.ReleaseAll();
}

INSTANTIATE_TEST_SUITE_P(Backends, WaysOut, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
