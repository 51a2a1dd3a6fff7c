// The models and factory codes screen driven headless over a real
// database: a stored product's models and factory codes added, found by key
// and changed, the year's rules, the model and year lists, row deletes
// answered No and Yes, everything committed only as the screen closes; an
// unknown product, a code of 0, a product its caller has not stored yet;
// and rows another workstation holds.
#include "screens/products/models/tprdold.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "screens/models/wselanio.h"
#include "screens/models/wselmode.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;

class Tprdold : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    show_user_panel();
    const char* rows[] = {
        "INSERT INTO PRODUC (Cod_prod, Des_prod, ProdCodAlt, Cod_famili, ProdFactor) "
        "VALUES (1001, 'FILTRO DE ACEITE', 'FA-10', 3, 2.5)",
        "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('CIVIC', 'CIVIC SEDAN', 'HONDA')",
        "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('FIESTA', 'FIESTA KINETIC', 'FORD')",
        "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('CIVIC', 2019)",
        "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('CIVIC', 2020)",
        "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 1899)",
        "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2021)",
        "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2100)",
        "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2101)",
        "INSERT INTO PROMOD (Cod_prod, Cod_modelo, ModeAnio) VALUES (1001, 'CIVIC', 2019)",
        "INSERT INTO CODFAB (Cod_prod, Cod_fabric, Des_fabric, Fecha_fabr) "
        "VALUES (1001, 'Mann-W7', 'MANN FILTER', '2024-05-02')",
    };
    for (const char* r : rows) db_->exec(r);
  }
  // A grid's rows on screen, columns joined with "|", the insert row "_".
  static std::string shown(CQvSubTrn& g) {
    std::string out;
    const auto& cols = g.definition().columns;
    for (int p = 1; p <= g.live_rows(); ++p) {
      if (!out.empty()) out += ", ";
      std::string row;
      for (size_t c = 0; c < cols.size(); ++c) {
        const QVValue& v = g.table->cell(p, g.table->field_index(cols[c].var));
        std::string cell;
        if (const auto* d = std::get_if<Decimal>(&v)) cell = *d == Decimal(0) ? "" : d->to_string(0);
        if (const auto* s = std::get_if<std::string>(&v)) cell = qv_rtrim(*s);
        if (std::holds_alternative<Date>(v)) cell = g.cell_text(p, static_cast<int>(c) + 1);
        row += (c ? "|" : "") + cell;
      }
      out += row.find_first_not_of('|') == std::string::npos && p == g.live_rows() ? "_" : row;
    }
    return out;
  }
  // The rows another workstation sees: "CIVIC 2019, FIESTA 2021".
  std::string stored_models(int code = 1001) {
    std::string out;
    for (const char* m : {"CIVIC", "FIESTA"}) {
      std::string y = seen("SELECT ModeAnio FROM PROMOD WHERE Cod_prod = " + std::to_string(code) +
                           " AND Cod_modelo = '" + m + "'");
      if (y.empty()) continue;
      out += (out.empty() ? "" : ", ") + std::string(m) + " " + y;
    }
    return out;
  }
  std::string stored_codes() { return seen("SELECT COUNT(*) FROM CODFAB WHERE Cod_prod = 1001"); }
};

// Each grid's row is a new or a stored one as its existence read finds it
// now: a model or a factory code another station removed or stored again
// while the grids are open, came back to or entered on from the other grid.
TEST_P(Tprdold, EachGridsRowModeFollowsWhatIsStored) {
  db_->exec("INSERT INTO PROMOD (Cod_prod, Cod_modelo, ModeAnio) VALUES (1001, 'FIESTA', 2021)");
  db_->exec("INSERT INTO CODFAB (Cod_prod, Cod_fabric, Des_fabric, Fecha_fabr) VALUES (1001, 'Z-1', 'ZETA', "
            "'2024-06-01')");
  struct Case {
    const char* grid;
    const char* other;  // the grid entered in between
    const char* remove;  // the grid's first row
    const char* restore;
  };
  const Case cases[] = {
      {"CT404S30", "CT404S35", "DELETE FROM PROMOD WHERE Cod_prod = 1001 AND Cod_modelo = 'CIVIC'",
       "INSERT INTO PROMOD (Cod_prod, Cod_modelo, ModeAnio) VALUES (1001, 'CIVIC', 2019)"},
      {"CT404S35", "CT404S30", "DELETE FROM CODFAB WHERE Cod_prod = 1001 AND Cod_fabric = 'Mann-W7'",
       "INSERT INTO CODFAB (Cod_prod, Cod_fabric, Des_fabric, Fecha_fabr) "
       "VALUES (1001, 'Mann-W7', 'MANN FILTER', '2024-05-02')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    CT404 screen(Decimal(1001), true);
    FormDriver d(screen);
    d.open();
    d.click(c.grid);
    ASSERT_EQ(d.focused(), c.grid) << (d.boxes().empty() ? "" : d.boxes().front());
    CQvSubTrn& grid = std::string(c.grid) == "CT404S30" ? *screen.models : *screen.factory_codes;
    expect_row_modes_follow_the_store(screen, grid, c.remove, c.restore, [&] {
      d.click(c.other);
      d.click(c.grid);
    });
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    // Closed as a clerk closes it, so that the next case finds the record free.
    d.click(screen.close_button->Name);
    EXPECT_TRUE(screen.released);
  }
}

TEST_P(Tprdold, ModelsAndFactoryCodesAreKeptInOneTransactionUntilTheClose) {
  CT404 screen(Decimal(1001), true);
  FormDriver d(screen);
  d.open();
  // The product is read under lock and shown; the focus is in the models.
  ASSERT_EQ(d.focused(), "CT404S30") << (d.boxes().empty() ? "" : d.boxes().front());
  EXPECT_EQ(screen.qv_curr_level, 60);
  EXPECT_EQ(value(screen, "CT404A347"), "FILTRO DE ACEITE");
  EXPECT_EQ(value(screen, "CT404A526"), "FA-10");
  EXPECT_EQ(value(screen, "CT404V16"), "ANA");
  EXPECT_EQ(shown(*screen.models), "CIVIC|CIVIC SEDAN|HONDA|2019, _");
  EXPECT_EQ(shown(*screen.factory_codes), "Mann-W7|MANN FILTER|02/05/2024, _");

  // A new model with its name and brand, written after the question.
  screen.KeyPress(qvkey::k_down);
  d.run("type fiesta; tab");
  EXPECT_EQ(screen.models->ActiveColumn, 4);  // name and brand are passed over
  d.run("answer yes; type 2021; tab");
  EXPECT_TRUE(d.boxes() == std::vector<std::string>{k_models_correct_question}) << d.boxes().back();
  EXPECT_EQ(shown(*screen.models), "CIVIC|CIVIC SEDAN|HONDA|2019, FIESTA|FIESTA KINETIC|FORD|2021, _");
  // A stored model typed on the insert row goes to its row; its year changes.
  d.run("type civic; tab");
  EXPECT_EQ(screen.models->ActiveRow(), 1);
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("answer yes; type 2020; tab");
  EXPECT_EQ(shown(*screen.models), "CIVIC|CIVIC SEDAN|HONDA|2020, FIESTA|FIESTA KINETIC|FORD|2021, _");

  // Esc goes on to the factory codes: nothing is committed on the way.
  d.esc();
  EXPECT_EQ(d.focused(), "CT404S35");
  EXPECT_FALSE(screen.released);
  EXPECT_EQ(stored_models(), "CIVIC 2019");
  // A code in its letter case, an upper-case description and an empty date.
  screen.KeyPress(qvkey::k_down);
  d.run("type Mann-w7; tab; type otro filtro; tab; answer yes; tab");
  EXPECT_EQ(shown(*screen.factory_codes), "Mann-W7|MANN FILTER|02/05/2024, Mann-w7|OTRO FILTRO|, _");
  // The stored one found by its exact code; its date changes.
  d.run("type Mann-W7; tab; tab; type 3/6/2025; answer yes; tab");
  EXPECT_EQ(shown(*screen.factory_codes), "Mann-W7|MANN FILTER|03/06/2025, Mann-w7|OTRO FILTRO|, _");
  EXPECT_EQ(stored_codes(), "1");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PROMOD WHERE Cod_prod = 1001"), "1");

  // Esc in the factory codes commits and closes.
  d.esc();
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(stored_models(), "CIVIC 2020, FIESTA 2021");
  EXPECT_EQ(stored_codes(), "2");
  EXPECT_EQ(seen("SELECT Fecha_fabr FROM CODFAB WHERE Cod_prod = 1001 AND Cod_fabric = 'Mann-W7'"), "2025-06-03");
  EXPECT_EQ(seen("SELECT Des_fabric FROM CODFAB WHERE Cod_prod = 1001 AND Cod_fabric = 'Mann-w7'"), "OTRO FILTRO");
  EXPECT_EQ(seen("SELECT Fecha_fabr FROM CODFAB WHERE Cod_prod = 1001 AND Cod_fabric = 'Mann-w7'"), "0001-01-01");
  // The product is written back as it was read.
  EXPECT_EQ(seen("SELECT Des_prod FROM PRODUC WHERE Cod_prod = 1001"), "FILTRO DE ACEITE");
  EXPECT_EQ(seen("SELECT ProdCodAlt FROM PRODUC WHERE Cod_prod = 1001"), "FA-10");
  EXPECT_EQ(seen("SELECT Cod_famili FROM PRODUC WHERE Cod_prod = 1001"), "3");
}

TEST_P(Tprdold, TheYearsRulesAndTheQuestionKeepTheFocus) {
  struct Case {
    const char* year;
    const char* message;  // nullptr: written
  };
  const Case cases[] = {
      {"2020", "No existe \"Años de Modelo\".."},  // a year of another model
      {"1899", "Campo Año de Variante del Modelo fuera de rango"},
      {"2101", "Campo Año de Variante del Modelo fuera de rango"},
      // More than the column holds: refused before any read.
      {"70000", "Campo Año de Variante del Modelo fuera de rango"},
      {"-99999", "Campo Año de Variante del Modelo fuera de rango"},
      {"2100", nullptr},
  };
  CT404 screen(Decimal(1001), true);
  FormDriver d(screen);
  d.open();
  screen.KeyPress(qvkey::k_down);
  d.run("type fiesta; tab");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    d.recorder().shown.clear();
    if (!c.message) d.answer(Answer::Yes);
    d.run(std::string("type ") + c.year + "; tab");
    if (c.message) {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      EXPECT_EQ(screen.models->ActiveColumn, 4);
    } else {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_models_correct_question}));
    }
  }
  // An unknown model is refused with its lookup's message; No to the
  // question writes nothing and keeps the focus on the year.
  d.recorder().shown.clear();
  d.run("type nada; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"Modelo\".."}));
  EXPECT_EQ(screen.models->ActiveColumn, 1);
  d.run("type civic; tab; answer no; type 2020; tab");
  EXPECT_EQ(screen.models->ActiveColumn, 4);
  d.answer(Answer::Yes);  // the row typed and not written is asked about
  d.click("cCT404B4");
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(stored_models(), "CIVIC 2019, FIESTA 2100");
}

TEST_P(Tprdold, TheModelAndYearListsHandTheirChoiceToTheRow) {
  // Each list, opened modal, confirms its last row.
  QVModalRunner previous = set_modal_runner([](QVForm& form) {
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    if (auto* list = dynamic_cast<QVWorkPanel*>(&form)) {
      list->DoLast();
      list->KeyPress(qvkey::k_enter);
    }
    if (!form.released) form.ReleaseAll();
  });
  {
    CT404 screen(Decimal(1001), true);
    FormDriver d(screen);
    d.open();
    screen.KeyPress(qvkey::k_down);
    d.run("key F4");
    EXPECT_EQ(screen.models->text("a532cod_mo"), "FIESTA");
    d.run("tab; key F4");
    EXPECT_EQ(screen.models->number("a529modean"), Decimal(2101));
    d.recorder().shown.clear();
    d.run("tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Año de Variante del Modelo fuera de rango"}));
    d.click("cCT404B4");
  }
  set_modal_runner(previous);
  EXPECT_EQ(stored_models(), "CIVIC 2019");
}

TEST_P(Tprdold, RowDeletesAreAskedAndCommittedAtTheClose) {
  db_->exec("INSERT INTO PROMOD (Cod_prod, Cod_modelo, ModeAnio) VALUES (1001, 'FIESTA', 2021)");
  CT404 screen(Decimal(1001), true);
  FormDriver d(screen);
  d.open();
  // The blank row deletes nothing; No keeps the row.
  screen.KeyPress(qvkey::k_down);
  screen.KeyPress(qvkey::k_down);
  d.click("cCT404B5");
  EXPECT_TRUE(d.boxes().empty());
  screen.KeyPress(qvkey::k_up);
  d.run("answer no");
  d.click("cCT404B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(d.recorder().shown.back().answer, Answer::No);
  EXPECT_EQ(shown(*screen.models), "CIVIC|CIVIC SEDAN|HONDA|2019, FIESTA|FIESTA KINETIC|FORD|2021, _");
  EXPECT_EQ(screen.qv_mode, "UPD");
  // Yes: the last stored row goes, the row before it becomes current.
  d.run("answer yes");
  d.click("cCT404B5");
  EXPECT_EQ(shown(*screen.models), "CIVIC|CIVIC SEDAN|HONDA|2019, _");
  EXPECT_EQ(screen.models->ActiveRow(), 1);
  EXPECT_EQ(stored_models(), "CIVIC 2019, FIESTA 2021");
  // The factory code goes the same way; the product is never deleted.
  d.esc();
  d.run("answer yes");
  d.click("cCT404B5");
  EXPECT_EQ(shown(*screen.factory_codes), "_");
  d.click("cCT404B4");
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(stored_models(), "CIVIC 2019");
  EXPECT_EQ(stored_codes(), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODUC WHERE Cod_prod = 1001"), "1");
}

TEST_P(Tprdold, AProductNotStoredAndACodeOfZero) {
  // Opened on its own for a code PRODUC lacks: a bare product row, written
  // as the models grid takes the focus and committed at the close.
  {
    CT404 screen(Decimal(2002), true);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(d.focused(), "CT404S30");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODUC WHERE Cod_prod = 2002"), "0");
    d.esc();
    d.esc();
    EXPECT_TRUE(screen.released);
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  }
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODUC WHERE Cod_prod = 2002 AND Des_prod = '' AND ProdFactor = 0 AND "
                 "Cod_famili = 0 AND Prod_fecha = '0001-01-01' AND DSTK_FECUL = '0001-01-01' AND ProdDetAbr = ''"),
            "1");
  EXPECT_EQ(seen("SELECT LENGTH(ProdComent) FROM PRODUC WHERE Cod_prod = 2002"), "1000");

  // For a product its caller is still entering: nothing for the product,
  // the models it fits all the same.
  {
    Decimal code(3003);
    CT404 screen(code, false);
    FormDriver d(screen);
    d.open();
    d.run("type civic; tab; answer yes; type 2019; tab");
    d.click("cCT404B4");
    EXPECT_TRUE(d.boxes() == std::vector<std::string>{k_models_correct_question});
  }
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODUC WHERE Cod_prod = 3003"), "0");
  EXPECT_EQ(stored_models(3003), "CIVIC 2019");

  // A code of 0: the message, and the screen closes with nothing written.
  {
    CT404 screen(Decimal(0), true);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_models_null_code_text}));
    EXPECT_TRUE(screen.released);
  }
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODUC WHERE Cod_prod = 0"), "0");

  // The caller gets its code back.
  Decimal code(1001);
  QVModalRunner previous = set_modal_runner([](QVForm& form) {
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    if (!form.released) form.KeyPress(qvkey::k_esc);
    if (!form.released) form.KeyPress(qvkey::k_esc);
  });
  tprdold(code);
  set_modal_runner(previous);
  EXPECT_EQ(code, Decimal(1001));
}

INSTANTIATE_TEST_SUITE_P(Backends, Tprdold, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Rows another workstation holds are reported at once.
class TprdoldLocks : public Tprdold {};

TEST_P(TprdoldLocks, HeldProductAndHeldRows) {
  {
    RawConnection holder(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(holder.exec("SELECT Des_prod FROM PRODUC WHERE Cod_prod = 1001 FOR UPDATE")) << holder.last_error();
    CT404 screen(Decimal(1001), true);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    EXPECT_TRUE(screen.released);
    holder.commit();
  }
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT ModeAnio FROM PROMOD WHERE Cod_prod = 1001 FOR UPDATE")) << holder.last_error();
  ASSERT_TRUE(holder.exec("SELECT Des_fabric FROM CODFAB WHERE Cod_prod = 1001 FOR UPDATE")) << holder.last_error();
  CT404 screen(Decimal(1001), true);
  FormDriver d(screen);
  d.open();
  d.run("type civic; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  EXPECT_EQ(screen.models->ActiveColumn, 1);
  d.recorder().shown.clear();
  d.esc();
  d.click("cCT404B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  d.click("cCT404B4");
  EXPECT_TRUE(screen.released);
  holder.commit();
  EXPECT_EQ(stored_codes(), "1");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, TprdoldLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
