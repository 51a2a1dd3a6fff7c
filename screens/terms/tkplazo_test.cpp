// The due-date profiles screen driven headless over a real database: what a
// new profile stores, a profile and its lines committed together when the
// focus comes back to the header, the lines' rules and their sum of 100, the
// instalment count under each payment modality, the payment-mode lookup, the
// deletes with their checks and a screen held on one profile.
#include "screens/terms/tkplazo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "screens/terms/modules.h"
#include "screens/terms/wselmpag.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::TestDatabase;

const char* k_cols = "PlazCod, PlazTip, PlazDesc, MPagCuot, PlazDesFvs, PlazObs, PlazBoniPc, PlazMoraPc, PlazMoraDo, "
                     "PlazGracia, PlazLunes, PlazMartes, PlazMierco, PlazJJueve, PlazVierne, PlazSabado, PlazDoming, "
                     "MPagCod";

class Tkplazo : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    db_->exec("INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
              "VALUES (1, 'CUENTA CORRIENTE', 'A', 'C', 'S', 'N')");
    db_->exec("INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
              "VALUES (7, 'CHEQUES DE TERCEROS', 'T', 'H', 'N', 'S')");
    show_user_panel();
    set_profile_commit_step([this](int& code, int zero, const std::string& kind) {
      committed_.push_back(code);
      EXPECT_EQ(zero, 0);
      EXPECT_EQ(kind, "V");
      code = -5;  // the screen keeps its own key whatever comes back
    });
  }
  void TearDown() override {
    set_profile_commit_step(nullptr);
    ScreenTest::TearDown();
  }
  void profile(int code, const std::string& desc, int mode, int count = 0) {
    db_->exec(std::string("INSERT INTO PERFIL (") + k_cols + ") VALUES (" + std::to_string(code) + ", 'F', '" + desc +
              "', " + std::to_string(count) + ", 'S', 'NOTA', 1.5, 2.25, 3, 10, 'S', ' ', ' ', ' ', 'S', 'N', 'S', " +
              std::to_string(mode) + ")");
  }
  void line(int code, int days, const std::string& pct) {
    db_->exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (" + std::to_string(code) + ", " +
              std::to_string(days) + ", " + pct + ")");
  }
  // A profile's lines as another workstation sees them: "30:40.0000 60:60.0000".
  std::string lines_of(int code) {
    std::string out;
    for (int d = 0; d <= 400; ++d) {
      std::string p = other_->query("SELECT PlazPorcen FROM PLAZOS WHERE PlazCod = " + std::to_string(code) +
                                    " AND PlazDias = " + std::to_string(d));
      if (p.empty()) continue;
      auto n = Decimal::parse(p);
      out += (out.empty() ? "" : " ") + std::to_string(d) + ":" + (n ? n->to_string(4) : p);
    }
    return out;
  }
  std::string stored(int code, const std::string& column) {
    return other_->query("SELECT " + column + " FROM PERFIL WHERE PlazCod = " + std::to_string(code));
  }
  static std::string shown_lines(CQvSubTrn& g) {
    std::string out;
    int fd = g.table->field_index("a2089plazd");
    int fp = g.table->field_index("a2088plazp");
    for (int p = 1; p <= g.live_rows(); ++p)
      out += (p > 1 ? " " : "") + std::get<Decimal>(g.table->cell(p, fd)).to_string(0) + ":" +
             std::get<Decimal>(g.table->cell(p, fp)).to_string(4);
    return out;
  }
  // Types a new profile's code, description and payment mode, then confirms
  // the header, which writes it and leads into its lines.
  void new_profile(FormDriver& d, CT284& screen, const std::string& code, const std::string& mode) {
    d.run("type " + code + "; tab; type PLAN NUEVO; tab; tab; type " + mode + "; tab");
    d.click("cCT284B3");
    ASSERT_EQ(d.focused(), "CT284S39") << (d.boxes().empty() ? "" : d.boxes().front());
    EXPECT_EQ(screen.qv_curr_level, 226);
  }
  std::vector<int> committed_;
};

TEST_P(Tkplazo, OpensOnTheLowestProfileOrOnANewOne) {
  {
    CT284 screen(0);
    FormDriver d(screen);
    d.open();
    // No profile at all: a new one with the defaults.
    EXPECT_EQ(screen.qv_mode, "INS");
    EXPECT_EQ(value(screen, "CT284A122"), "0");
    EXPECT_EQ(screen.text("a1279plazt"), "F");
    EXPECT_EQ(screen.text("a2058mpagt"), "A");
    EXPECT_EQ(screen.text("a2075plazd"), "S");
    EXPECT_TRUE(screen.control("CT284A2074")->qv_noacc_cond);  // the count is not typed
    EXPECT_EQ(value(screen, "CT284V20"), "ANA");
    EXPECT_EQ(value(screen, "CT284V15"), "BREVANT DEMOSTRACION S.A.");
  }
  profile(12, "DOCE", 7, 3);
  profile(4, "CUATRO", 1);
  line(4, 30, "100");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT284A122"), "4");
  EXPECT_EQ(value(screen, "CT284A150"), "CUATRO");
  // The payment mode shows what KMPAG holds now.
  EXPECT_EQ(value(screen, "CT284A2057"), "CUENTA CORRIENTE");
  EXPECT_EQ(screen.text("a2062mpagv"), "N");
  EXPECT_EQ(shown_lines(*screen.grids.front()), "30:100.0000 0:0.0000");
  d.click("cCT284B11");
  EXPECT_EQ(value(screen, "CT284A122"), "12");
  EXPECT_EQ(screen.text("a2058mpagt"), "T");
  EXPECT_FALSE(screen.control("CT284A2074")->qv_noacc_cond);
  EXPECT_EQ(shown_lines(*screen.grids.front()), "0:0.0000");
}

TEST_P(Tkplazo, ANewProfileAndItsLinesAreCommittedTogether) {
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  new_profile(d, screen, "5", "1");
  EXPECT_EQ(stored(5, "PlazDesc"), "");  // written, not yet committed
  d.run("type 30; tab; type 40; tab; type 60; tab; type 60; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(shown_lines(*screen.grids.front()), "30:40.0000 60:60.0000 0:0.0000");
  EXPECT_TRUE(committed_.empty());
  d.esc();  // back to the header: the commit point
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(lines_of(5), "30:40.0000 60:60.0000");
  EXPECT_EQ(stored(5, "PlazDesc"), "PLAN NUEVO");
  // A new profile's values, and the count of its lines.
  EXPECT_EQ(stored(5, "MPagCuot"), "2");
  EXPECT_EQ(stored(5, "PlazTip"), "F");
  EXPECT_EQ(stored(5, "PlazDesFvs"), "S");
  EXPECT_EQ(stored(5, "MPagCod"), "1");
  // The days without a field and the days not ticked are stored blank.
  for (const char* day : {"PlazSabado", "PlazDoming", "PlazLunes", "PlazVierne"})
    EXPECT_EQ(stored(5, std::string("CASE WHEN TRIM(") + day + ") = '' THEN 'blank' ELSE 'other' END"), "blank") << day;
  EXPECT_EQ(committed_, std::vector<int>{5});
  EXPECT_EQ(screen.qv_mode, "INS");  // a new empty profile follows
  EXPECT_EQ(value(screen, "CT284A122"), "0");
}

// A line's row is a new or a stored one as the grid's existence read finds
// it now: one another station removed or stored again while the grid is
// open, came back to.
TEST_P(Tkplazo, TheLinesModeFollowsWhatIsStored) {
  profile(7, "SIETE", 1, 2);
  line(7, 30, "50");
  line(7, 60, "50");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 7; tab");
  d.click("CT284S39");
  ASSERT_EQ(d.focused(), "CT284S39");
  expect_row_modes_follow_the_store(screen, *screen.grids.front(),
                                    "DELETE FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 30",
                                    "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 30, 50)");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  screen.ReleaseAll();
}

// "Confirmar" in the middle of a new line finishes it as Tab from its last
// column does: the line is written once, so the lines add up to 100 when
// the grid is left; after Tab wrote it, Confirmar writes nothing more.
TEST_P(Tkplazo, ConfirmarFinishesTheLineBeingTyped) {
  for (const char* typed : {"type 90; tab; type 20", "type 90; tab; type 20; tab"}) {
    SCOPED_TRACE(typed);
    db_->exec("DELETE FROM PLAZOS");
    db_->exec("DELETE FROM PERFIL");
    profile(7, "SIETE", 1, 1);
    line(7, 30, "80");
    {
      CT284 screen(0);
      FormDriver d(screen);
      d.open();
      d.run("type 7; tab");
      d.click("CT284S39");
      ASSERT_EQ(d.focused(), "CT284S39");
      CQvSubTrn& lines = *screen.grids.front();
      lines.DoLast();
      d.run(typed);
      d.click("cCT284B3");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_EQ(shown_lines(lines), "30:80.0000 90:20.0000 0:0.0000");
      d.esc();  // back to the header: the sum holds, the commit point
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    }
    EXPECT_EQ(lines_of(7), "30:80.0000 90:20.0000");
  }
}

TEST_P(Tkplazo, TheLinesMustAddUpToAHundredBeforeTheGridIsLeft) {
  profile(3, "TRES", 1);
  line(3, 30, "50");
  line(3, 60, "50");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.click("cCT284B3");
  ASSERT_EQ(d.focused(), "CT284S39");
  CQvSubTrn& g = *screen.grids.front();
  // 30 days down to 20 %: 70 in all.
  d.run("tab; type 20; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
  EXPECT_EQ(d.focused(), "CT284S39");
  EXPECT_EQ(screen.qv_curr_level, 226);
  d.recorder().shown.clear();
  d.click("cCT284B4");  // closing is refused the same way
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
  EXPECT_FALSE(screen.released);
  EXPECT_EQ(lines_of(3), "30:50.0000 60:50.0000");  // nothing committed
  // A third line of 30 % makes it whole; closing commits everything.
  d.recorder().shown.clear();
  g.KeyPress(qvkey::k_down);
  g.KeyPress(qvkey::k_down);
  d.run("type 90; tab; type 30; tab");
  d.click("cCT284B4");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(lines_of(3), "30:20.0000 60:50.0000 90:30.0000");
  EXPECT_EQ(stored(3, "MPagCuot"), "3");
  // The update writes back what it read, the days without a field included.
  EXPECT_EQ(stored(3, "PlazSabado"), "N");
  EXPECT_EQ(stored(3, "PlazDoming"), "S");
  EXPECT_EQ(stored(3, "PlazObs"), "NOTA");
  EXPECT_EQ(stored(3, "PlazGracia"), "10");
  EXPECT_EQ(committed_, std::vector<int>{3});
}

TEST_P(Tkplazo, ADeletedLineLeavesTheSumToTheOthers) {
  profile(3, "TRES", 1, 2);
  line(3, 30, "50");
  line(3, 60, "50");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.click("cCT284B3");
  ASSERT_EQ(d.focused(), "CT284S39");
  CQvSubTrn& g = *screen.grids.front();
  // The insert row can't be deleted.
  g.KeyPress(qvkey::k_down);
  g.KeyPress(qvkey::k_down);
  d.click("cCT284B5");
  EXPECT_TRUE(d.boxes().empty());
  g.KeyPress(qvkey::k_up);
  d.answer(Answer::Yes);
  d.click("cCT284B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(shown_lines(g), "30:50.0000 0:0.0000");
  d.recorder().shown.clear();
  d.esc();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
  // The remaining line takes the whole amount; the count follows the lines.
  d.recorder().shown.clear();
  g.KeyPress(qvkey::k_up);
  g.ActiveColumn = 1;
  d.run("tab; type 100; tab");
  d.esc();
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(lines_of(3), "30:100.0000");
  EXPECT_EQ(stored(3, "MPagCuot"), "1");
  // The line's delete and the count went in one commit: the profile is handed on once.
  EXPECT_EQ(committed_, std::vector<int>{3});
}

// Profile 7's line 60 deleted (Eliminar, Sí), the rest 60 %: every way out
// (Salir, the close box, Esc, a click into the header) says the sum and
// asks to drop the change. No keeps the clerk in the lines, line 60 off the
// screen; Sí leaves with the profile as stored, its three lines and count,
// and nothing is left to ask about.
TEST_P(Tkplazo, AClerkHeldByTheSumMayDropTheChangeAndLeave) {
  profile(7, "SIETE", 1, 3);
  line(7, 0, "30");
  line(7, 30, "30");
  line(7, 60, "40");
  for (const std::string way : {"Salir", "the close box", "Esc", "a click into the header"}) {
    SCOPED_TRACE(way);
    CT284 screen(0);
    FormDriver d(screen);
    d.open();
    d.click("cCT284B3");
    ASSERT_EQ(d.focused(), "CT284S39");
    CQvSubTrn& g = *screen.grids.front();
    g.KeyPress(qvkey::k_down);
    g.KeyPress(qvkey::k_down);
    d.answer(Answer::Yes);
    d.click("cCT284B5");
    ASSERT_EQ(shown_lines(g), "0:30.0000 30:30.0000 0:0.0000");
    auto leave = [&](Answer a) {
      d.recorder().shown.clear();
      d.answer(Answer::Ok);  // the sum's words
      d.answer(a);
      if (way == "Salir") d.click("cCT284B4");
      if (way == "the close box") screen.QueryUnload();
      if (way == "Esc") d.esc();
      if (way == "a click into the header") d.click("CT284A150");
      d.recorder().answers.clear();
    };
    leave(Answer::No);
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
    ASSERT_FALSE(screen.released);
    EXPECT_EQ(d.focused(), "CT284S39");
    EXPECT_EQ(shown_lines(g), "0:30.0000 30:30.0000 0:0.0000");
    leave(Answer::Yes);
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
    EXPECT_EQ(lines_of(7), "0:30.0000 30:30.0000 60:40.0000");
    EXPECT_EQ(stored(7, "MPagCuot"), "3");
    const bool closes = way == "Salir" || way == "the close box";
    EXPECT_EQ(screen.released, closes);
    if (!closes) {
      EXPECT_NE(screen.qv_curr_level, 226);
      EXPECT_EQ(shown_lines(g), "0:30.0000 30:30.0000 60:40.0000 0:0.0000");
      EXPECT_EQ(value(screen, "CT284A2074"), "3");
      d.recorder().shown.clear();
      d.click("cCT284B4");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_TRUE(screen.released);
    }
    if (!screen.released) screen.ReleaseAll();
  }
  EXPECT_TRUE(committed_.empty());
}

TEST_P(Tkplazo, LineDaysAndPercentagesStayInTheirRanges) {
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  new_profile(d, screen, "8", "1");
  struct Case {
    const char* days;
    const char* pct;
    const char* message;  // "" taken
  };
  const Case cases[] = {
      {"-1", "10", "Campo Días de Plazo fuera de rango"},
      {"10", "0", "Campo Porcentaje de Importe a Vencer fuera de rango"},
      {"10", "100.0001", "Campo Porcentaje de Importe a Vencer fuera de rango"},
      {"0", "1", ""},
      {"45", "33.3333", ""},
      {"9999", "65.6667", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.days) + " " + c.pct);
    d.recorder().shown.clear();
    CQvSubTrn& g = *screen.grids.front();
    while (!g.on_insert_row()) g.KeyPress(qvkey::k_down);
    g.ActiveColumn = 1;
    d.run(std::string("type ") + c.days + "; tab");
    if (d.boxes().empty()) d.run(std::string("type ") + c.pct + "; tab");
    if (*c.message) {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      // The refused line is left unwritten.
      g.AfterLevel();
    } else {
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    }
  }
  d.esc();
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(lines_of(8), "0:1.0000 45:33.3333");
  EXPECT_EQ(other_->query("SELECT PlazPorcen FROM PLAZOS WHERE PlazCod = 8 AND PlazDias = 9999"), "65.6667");
}

TEST_P(Tkplazo, AnExistingLinesDaysMoveToItsRow) {
  profile(3, "TRES", 1);
  line(3, 30, "50");
  line(3, 60, "50");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.click("cCT284B3");
  CQvSubTrn& g = *screen.grids.front();
  g.KeyPress(qvkey::k_down);
  g.KeyPress(qvkey::k_down);
  d.run("type 60; tab");
  EXPECT_EQ(g.ActiveRow(), 2);
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(shown_lines(g), "30:50.0000 60:50.0000 0:0.0000");
}

TEST_P(Tkplazo, ThirdPartyDocumentsTakeTheCountAsTypedAndFallDueAtOnce) {
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 9; tab; type TERCEROS; tab; tab; type 7; tab");
  EXPECT_EQ(screen.text("a2058mpagt"), "T");
  EXPECT_EQ(value(screen, "CT284A2057"), "CHEQUES DE TERCEROS");
  EXPECT_FALSE(screen.control("CT284A2074")->qv_noacc_cond);
  screen.attr("a2074mpagc") = Decimal(6);
  screen.ShowField("CT284A2074");
  d.click("cCT284B3");
  ASSERT_EQ(d.focused(), "CT284S39");
  // Every line gets 0 days: the second one is the same line.
  d.run("type 30; tab; type 100; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.run("type 60; tab; type 50; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Ya existe el registro"}));
  d.answer(Answer::Yes);  // the line refused is dropped
  screen.grids.front()->AfterLevel();
  d.recorder().shown.clear();
  d.esc();
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(lines_of(9), "0:100.0000");
  EXPECT_EQ(stored(9, "MPagCuot"), "6");
}

// F4 on the payment mode opens the payment-mode list: a confirmed mode goes
// into the field and is looked up as the field is left; a list closed
// without a choice leaves the field as it was. F4 elsewhere opens nothing.
TEST_P(Tkplazo, F4OnThePaymentModeChoosesFromTheList) {
  std::string steps;
  int opened = 0;
  QVModalRunner previous = set_modal_runner([&](QVForm& form) {
    ++opened;
    auto& list = dynamic_cast<CW1396&>(form);
    FormDriver d(list);
    d.open();
    lists_testing::run_steps(d, list, steps);
  });
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 9; tab; type NUEVO; tab; tab; type 1");
  ASSERT_EQ(d.focused(), "CT284A2063");
  steps = "down; enter";
  d.fkey(4);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(value(screen, "CT284A2063"), "7");
  steps = "esc";
  d.fkey(4);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(value(screen, "CT284A2063"), "7");
  d.tab();
  EXPECT_EQ(value(screen, "CT284A2057"), "CHEQUES DE TERCEROS");
  EXPECT_EQ(screen.text("a2058mpagt"), "T");
  d.click("CT284A2076");
  d.fkey(4);
  EXPECT_EQ(opened, 2);
  set_modal_runner(previous);
  // The rates' row carries its own caption, with no field of its own.
  auto* caption = dynamic_cast<CQVLabel*>(screen.find("lblCT284TEA"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Caption, "Aplica Intereses (TEA)");
  screen.ReleaseAll();
}

TEST_P(Tkplazo, HeaderRulesKeepTheFocus) {
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab; tab; tab; type 44; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"kMPag\".."}));
  EXPECT_EQ(d.focused(), "CT284A2063");
  EXPECT_EQ(screen.text("a2058mpagt"), "A");  // the mode's values stay
  d.recorder().shown.clear();
  d.answer(Answer::Yes);  // the typed payment mode is dropped
  d.run("click CT284A122; type -1; tab");
  d.recorder().shown.erase(d.recorder().shown.begin());
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Perfil de Vencimientos fuera de rango"}));
  EXPECT_EQ(d.focused(), "CT284A122");
  EXPECT_TRUE(committed_.empty());
}

TEST_P(Tkplazo, AStoredPlanTypeTheListLacksIsRefusedUntilOneIsChosen) {
  profile(3, "TRES", 1);
  line(3, 0, "100");
  db_->exec("UPDATE PERFIL SET PlazTip = 'Z' WHERE PlazCod = 3");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_TRUE(d.boxes().empty());  // loading says nothing
  d.click("cCT284B3");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Tipo de Perfil Vencimientos fuera de rango"}));
  EXPECT_EQ(d.focused(), "CT284A1279");
  dynamic_cast<CQvComboBox*>(screen.control("CT284A1279"))->pick(2);
  d.recorder().shown.clear();
  d.click("cCT284B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.click("cCT284B4");
  EXPECT_EQ(stored(3, "PlazTip"), "C");
}

TEST_P(Tkplazo, AProfileThatOtherTablesNameIsNotDeleted) {
  struct Case {
    const char* setup;    // a row naming profile 3
    const char* cleanup;  // run after the case; "" keeps the row for the next one
    const char* text;
  };
  const Case cases[] = {
      {"INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, VencPlazCo) "
       "VALUES ('FCR', 1, '2026-01-31', 'FCR', 1, 'CUO', 3)",
       "", " Vencim "},
      // Named by a due date and by a customer: the due dates are checked first.
      {"INSERT INTO DEUDOR (Nro_deudor, PlazCod) VALUES (1, 3)", "DELETE FROM VENCIM", " Vencim "},
      {"INSERT INTO CVENCI (CDocuTip, CDocuNro, Nro_acreed, CDocuFchVt, CDocuAsoTi, CDocuAsoNr, CVencTipo, "
       "CVencPlazC) VALUES ('FCC', 1, 2, '2026-01-31', 'FCC', 1, 'CUO', 3)",
       "DELETE FROM CVENCI", " Vencimiento de Compra "},
      {"", "DELETE FROM DEUDOR", " Deudor "},
      {"INSERT INTO CDOCUM (CDocuTip, CDocuNro, Nro_acreed, cOrdPerfil) VALUES ('OC', 1, 2, 3)",
       "DELETE FROM CDOCUM", " Comprobante de Compra "},
      {"INSERT INTO FOLDER (CarpTipo, CarpNro, CarpPlaCPr) VALUES ('IMP', 1, 3)", "DELETE FROM FOLDER", " Carpeta "},
      {"INSERT INTO FOLDER (CarpTipo, CarpNro, CarpPlaCAc) VALUES ('IMP', 2, 3)", "DELETE FROM FOLDER", " Carpeta "},
      {"INSERT INTO ACREED (Nro_acreed, PlazCod) VALUES (1, 3)", "DELETE FROM ACREED", " Acreedor "},
      {"INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazCod) VALUES (1, 1, 1, 1, 3)",
       "DELETE FROM POLITE", " Items de Política "},
  };
  profile(3, "TRES", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (*c.setup) db_->exec(c.setup);
    QVApplication::get().reset();
    CT284 screen(0);
    FormDriver d(screen);
    d.open();
    d.click("cCT284B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{std::string("Eliminación no válida, hay información en %1") + c.text}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.click("cCT284B4");
    EXPECT_EQ(stored(3, "PlazDesc"), "TRES");
    if (*c.cleanup) db_->exec(c.cleanup);
  }
  EXPECT_TRUE(committed_.empty());
}

TEST_P(Tkplazo, AProfileGoesWithItsLinesAndTheNextIsShown) {
  profile(3, "TRES", 1);
  profile(6, "SEIS", 1);
  line(3, 30, "50");
  line(3, 60, "50");
  line(6, 0, "100");
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  d.answer(Answer::No);
  d.click("cCT284B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Perfil de Vencimientos ?"}));
  EXPECT_EQ(stored(3, "PlazDesc"), "TRES");
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.answer(Answer::Yes);
  d.click("cCT284B5");
  EXPECT_EQ(stored(3, "PlazDesc"), "");
  EXPECT_EQ(lines_of(3), "");
  EXPECT_EQ(lines_of(6), "0:100.0000");
  EXPECT_EQ(committed_, std::vector<int>{3});
  EXPECT_EQ(value(screen, "CT284A122"), "6");
  EXPECT_EQ(screen.qv_mode, "UPD");
}

TEST_P(Tkplazo, HeldOnAProfileTheKeyIsNeverTyped) {
  profile(7, "SIETE", 1);
  profile(9, "NUEVE", 1);
  register_terms_modules();
  // Opened by its caller, and by the module registry as the menu and the
  // profile list open it.
  const std::function<void()> openings[] = {[] {
                                              int code = 7;
                                              tkplazo(code);
                                              EXPECT_EQ(code, 7);
                                            },
                                            [] { EXPECT_TRUE(qv_run_screen("tkplazo", Decimal(7))); }};
  for (const auto& open : openings) {
    int shown = 0;
    set_modal_runner([&shown](QVForm& f) {
      FormDriver d(f);
      d.open();
      EXPECT_EQ(d.focused(), "CT284A150");  // the key is passed over
      EXPECT_EQ(f.find("CT284A122")->text(), "7");
      ++shown;
      d.esc();
    });
    open();
    set_modal_runner(nullptr);
    EXPECT_EQ(shown, 1);
  }
}

TEST_P(Tkplazo, SumAndCountCountTheStoredLines) {
  profile(3, "TRES", 1);
  line(3, 30, "33.3333");
  line(3, 60, "33.3333");
  line(3, 90, "33.3334");
  struct Case {
    int code;
    const char* sum;
    int count;
  };
  for (const Case& c : {Case{3, "100.0000", 3}, Case{4, "0.0000", 0}}) {
    Decimal sum(55);
    int count = 9;
    psumapor(c.code, sum, count);
    EXPECT_EQ(sum.to_string(4), c.sum);
    EXPECT_EQ(count, c.count);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Tkplazo, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Lines another workstation holds (PostgreSQL answers a held row at once).
class TkplazoLocks : public Tkplazo {};

// The profile's delete takes its lines one by one, each read with its lock:
// a held line is waited for, and the delete goes on once it is let go, or
// is given up whole.
TEST_P(TkplazoLocks, AHeldLineIsWaitedForOrTheDeleteGivenUpWhole) {
  profile(3, "TRES", 1);
  profile(6, "SEIS", 1);
  line(3, 30, "40");
  line(3, 60, "60");
  testing::RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT PlazPorcen FROM PLAZOS WHERE PlazCod = 3 AND PlazDias = 60 FOR UPDATE"));
  CT284 screen(0);
  FormDriver d(screen);
  d.open();
  ASSERT_EQ(value(screen, "CT284A122"), "3");
  // Given up: nothing goes.
  d.answer(Answer::Yes);
  d.answer(Answer::Cancel);
  d.click("cCT284B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Perfil de Vencimientos ?",
                                                 "PLAZOS   reservado por otro"}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(stored(3, "PlazDesc"), "TRES");
  EXPECT_EQ(lines_of(3), "30:40.0000 60:60.0000");
  EXPECT_TRUE(committed_.empty());
  // Waited for: the other workstation lets the line go while the second
  // box is up, and the delete goes on.
  d.recorder().shown.clear();
  auto transcript = d.recorder().on_shown;
  int held_boxes = 0;
  d.recorder().on_shown = [&](const Shown& s) {
    if (transcript) transcript(s);
    if (s.text == "PLAZOS   reservado por otro" && ++held_boxes == 2) {
      ASSERT_TRUE(holder.commit());
    }
  };
  d.answer(Answer::Yes);
  d.answer(Answer::Retry);
  d.answer(Answer::Retry);
  d.click("cCT284B5");
  d.recorder().on_shown = transcript;
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Perfil de Vencimientos ?",
                                                 "PLAZOS   reservado por otro", "PLAZOS   reservado por otro"}));
  EXPECT_EQ(stored(3, "PlazDesc"), "");
  EXPECT_EQ(lines_of(3), "");
  EXPECT_EQ(committed_, std::vector<int>{3});
  EXPECT_EQ(value(screen, "CT284A122"), "6");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, TkplazoLocks, ::testing::Values(brevant::testing::Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
