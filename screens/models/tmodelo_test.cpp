// The models screen driven headless over a real database: a model loaded
// with its brand's name and years, a new model written with its years and
// committed as the focus comes back to the header, the brand and year
// rules, the deletes with their checks, a screen held on one model, and a
// model that another workstation holds.
#include "screens/models/tmodelo.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

class Tmodelo : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    db_->exec("INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('HONDA', 'HONDA MOTOR')");
    db_->exec("INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('FORD', 'FORD MOTOR CO')");
    db_->exec("INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('CIVIC', 'CIVIC SEDAN', 'HONDA')");
    db_->exec("INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('FIT', 'FIT', 'HONDA')");
    db_->exec("INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('CIVIC', 2019)");
    db_->exec("INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('CIVIC', 2020)");
    show_user_panel();
  }
  void TearDown() override {
    ScreenTest::TearDown();
  }
  // The years of a model as another workstation sees them, "2019 2020".
  std::string years_of(const std::string& model) {
    std::string out;
    for (int y = 1900; y <= 2100; ++y) {
      if (other_->query("SELECT ModeAnio FROM ANIOS WHERE Cod_modelo = '" + model + "' AND ModeAnio = " +
                        std::to_string(y))
              .empty())
        continue;
      out += (out.empty() ? "" : " ") + std::to_string(y);
    }
    return out;
  }
  static std::string shown_years(CQvSubTrn& g) {
    std::string out;
    int f = g.table->field_index("A529ModeAn");
    for (int p = 1; p <= g.live_rows(); ++p)
      out += (p > 1 ? " " : "") + std::get<Decimal>(g.table->cell(p, f)).to_string(0);
    return out;
  }
};

TEST_P(Tmodelo, OpensOnTheLowestModelWithItsBrandAndYears) {
  CT330 screen(" ");
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT330A532"), "CIVIC");
  EXPECT_EQ(value(screen, "CT330A704"), "HONDA MOTOR");
  EXPECT_FALSE(screen.control("CT330A704")->Enabled);
  EXPECT_EQ(value(screen, "CT330V19"), "ANA");
  EXPECT_EQ(value(screen, "CT330V16"), "BREVANT DEMOSTRACION S.A.");
  EXPECT_EQ(shown_years(*screen.grids.front()), "2019 2020 0");
  // The next model has no years: only the insert row.
  d.run("click cCT330B11");
  EXPECT_EQ(value(screen, "CT330A532"), "FIT");
  EXPECT_EQ(shown_years(*screen.grids.front()), "0");
}

TEST_P(Tmodelo, ANewModelAndItsYearsAreCommittedTogether) {
  CT330 screen(" ");
  FormDriver d(screen);
  d.open();
  d.run("type fiesta; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(shown_years(*screen.grids.front()), "0");
  d.run("type fiesta kinetic; tab; type ford; tab");
  EXPECT_EQ(value(screen, "CT330A704"), "FORD MOTOR CO");
  ASSERT_EQ(d.focused(), "CT330S32");  // entering the grid wrote the model
  d.run("type 2021; tab; type 2022; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(shown_years(*screen.grids.front()), "2021 2022 0");
  EXPECT_EQ(other_->query("SELECT MarkCod FROM COMODE WHERE Cod_modelo = 'FIESTA'"), "");  // not yet
  d.esc();  // back to the model: the commit point
  EXPECT_EQ(other_->query("SELECT Des_modelo FROM COMODE WHERE Cod_modelo = 'FIESTA'"), "FIESTA KINETIC");
  EXPECT_EQ(years_of("FIESTA"), "2021 2022");
  EXPECT_EQ(screen.qv_mode, "INS");  // a new empty model follows
  EXPECT_EQ(value(screen, "CT330A532"), "");
}

// A year's row is a new or a stored one as the grid's existence read finds
// it now: one another station removed or stored again while the grid is
// open, came back to.
TEST_P(Tmodelo, TheYearsModeFollowsWhatIsStored) {
  CT330 screen(" ");
  FormDriver d(screen);
  d.open();
  d.run("type civic; tab");
  d.click("CT330S32");
  ASSERT_EQ(d.focused(), "CT330S32");
  expect_row_modes_follow_the_store(screen, *screen.grids.front(),
                                    "DELETE FROM ANIOS WHERE Cod_modelo = 'CIVIC' AND ModeAnio = 2019",
                                    "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('CIVIC', 2019)");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  screen.ReleaseAll();
}

TEST_P(Tmodelo, TheBrandMustExistAndYearsStayInTheirRange) {
  CT330 screen(" ");
  FormDriver d(screen);
  d.open();
  d.run("tab; tab; type nada; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"Marca\".."}));
  EXPECT_EQ(d.focused(), "CT330A534");
  d.run("type honda; tab");
  ASSERT_EQ(d.focused(), "CT330S32");
  screen.KeyPress(qvkey::k_down);
  screen.KeyPress(qvkey::k_down);
  struct Case {
    const char* year;
    bool taken;
  };
  const Case cases[] = {{"1899", false}, {"2101", false}, {"0", false}, {"1900", true}, {"2100", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    d.recorder().shown.clear();
    d.run(std::string("type ") + c.year + "; tab");
    if (c.taken) {
      EXPECT_TRUE(d.boxes().empty());
    } else {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Año de Variante del Modelo fuera de rango"}));
    }
  }
  d.esc();
  EXPECT_EQ(years_of("CIVIC"), "1900 2019 2020 2100");
}

TEST_P(Tmodelo, AYearTheModelHasMovesToItsRow) {
  CT330 screen(" ");
  FormDriver d(screen);
  d.open();
  d.run("tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT330S32");
  CQvSubTrn& g = *screen.grids.front();
  screen.KeyPress(qvkey::k_down);
  screen.KeyPress(qvkey::k_down);
  d.run("type 2019; tab");
  EXPECT_EQ(g.ActiveRow(), 1);
  EXPECT_EQ(shown_years(g), "2019 2020 0");
  EXPECT_EQ(screen.qv_mode, "UPD");
}

TEST_P(Tmodelo, DeletesAreCheckedAndAYearsDeleteIsCommittedOnClosing) {
  db_->exec("INSERT INTO BIEVEH (FichaCod, VehPadron, Cod_modelo, ModeAnio) VALUES ('F1', 'SBA1234', 'CIVIC', 2019)");
  db_->exec("INSERT INTO PROMOD (Cod_prod, Cod_modelo, ModeAnio) VALUES (100, 'CIVIC', 2019)");
  CT330 screen(" ");
  FormDriver d(screen);
  d.open();
  // A model with years stays.
  d.run("click cCT330B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminación no válida, hay información en %1 Años de Modelo "}));
  EXPECT_EQ(screen.qv_mode, "UPD");

  d.recorder().shown.clear();
  d.run("tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT330S32");
  // A year that a vehicle and a product name: the vehicles are named first.
  d.run("click cCT330B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminación no válida, hay información en %1 Vehiculos "}));
  // A free year goes, and closing the screen commits its delete.
  d.recorder().shown.clear();
  screen.KeyPress(qvkey::k_down);
  d.answer(Answer::Yes);
  d.run("click cCT330B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(shown_years(*screen.grids.front()), "2019 0");
  d.run("click cCT330B4");
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(years_of("CIVIC"), "2019");
}

TEST_P(Tmodelo, AModelWithoutYearsIsDeletedAndTheNextShown) {
  db_->exec("INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('JAZZ', 'JAZZ', 'HONDA')");
  CT330 screen(" ");
  FormDriver d(screen);
  d.open();
  d.answer(Answer::Yes);
  d.run("type fit; tab; click cCT330B5");
  EXPECT_EQ(other_->query("SELECT Cod_modelo FROM COMODE WHERE Cod_modelo = 'FIT'"), "");
  EXPECT_EQ(value(screen, "CT330A532"), "JAZZ");
  EXPECT_EQ(screen.qv_mode, "UPD");
}

TEST_P(Tmodelo, HeldOnAModelTheKeyIsNeverTyped) {
  {
    std::string entry = "CIVIC";
    CT330 screen(entry);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(d.focused(), "CT330A533");  // the key is passed over
    EXPECT_EQ(value(screen, "CT330A532"), "CIVIC");
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.run("click cCT330B11");  // a move shows the next model's values, the key stays
    EXPECT_EQ(value(screen, "CT330A532"), "CIVIC");
    d.esc();
    EXPECT_EQ(screen.av15model, "CIVIC");
  }
  {
    CT330 screen("NUEVO");
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(screen.qv_mode, "INS");
    EXPECT_EQ(value(screen, "CT330A532"), "NUEVO");
    EXPECT_EQ(value(screen, "CT330A533"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Tmodelo, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

class TmodeloLocks : public Tmodelo {};

TEST_P(TmodeloLocks, AModelHeldElsewhereClosesTheScreenHeldOnIt) {
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Des_modelo FROM COMODE WHERE Cod_modelo = 'CIVIC' FOR UPDATE")) << holder.last_error();
  CT330 screen("CIVIC");
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  EXPECT_TRUE(screen.released);
  holder.commit();
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, TmodeloLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
