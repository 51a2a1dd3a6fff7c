// The catalogue folder's registry: every screen and list runs under its
// name and opens its own form, and every statement of every screen, made
// from its column table or written by hand, runs on either server.
#include "screens/catalogue/modules.h"

#include "testing/screens/list_test.h"
#include "runtime/data/statement.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {
namespace {

using lists_testing::ListTest;

class CatalogueModules : public ListTest {
 protected:
  void TearDown() override;
};

// A parameter's zero: 0 for a number, blanks for a text, a date for a date.
void set_zero(Statement& s, int parm, const Bind& b) {
  switch (b.type) {
    case BindType::Char:
    case BindType::LongChar: s.set(parm, std::string(b.digits, ' ')); break;
    case BindType::Date: s.set(parm, Date(2024, 1, 1)); break;
    case BindType::DateTime: s.set(parm, DateTime(Date(2024, 1, 1), 0, 0, 0)); break;
    default: s.set(parm, Decimal(0));
  }
}

// The folder's modules, with the title the menu shows.
struct Case {
  const char* name;
  const char* title;
  const char* form;  // the caption of the form it opens
};
const Case k_cases[] = {
    {"tprodgr", "Grupos", "Grupos"},
    {"torigen", "Origenes", "Origenes"},
    {"ttalles", "Talles", "Talles"},
    {"tvarian", "Variantes", "Variantes"},
    {"tcolor", "Color", "Color"},
    {"tmedida", "Medidas", "Medidas"},
    {"telabor", "Elaboración", "Elaboración"},
    {"tempaqu", "Empaque", "Empaque"},
    {"tmapa", "Mapa", "Mapa"},
    {"wselgrup", "Seleccionar Grupos", "Seleccionar Grupos"},
    {"wselorig", "Selección de Orígenes", "Selección de Orígenes"},
    {"wseltalle", "Selección de Talles", "Selección de Talles"},
    {"wselvari", "Selección de Variantes", "Selección de Variantes"},
    {"wselcolr", "Selección de Colores", "Selección de Colores"},
    {"wselfami", "Seleccionar Familias", "Seleccionar Familias"},
    {"wselsfam", "Seleccionar SubFamilia", "Seleccionar SubFamilia"},
    {"wselmedi", "Selección de Medidas", "Seleccionar Medidas"},
    {"wselelab", "Selección de Elaboración", "Seleccionar Elaboración"},
    {"wselempa", "Selección de Empaque", "Seleccionar Empaque"},
    {"wselmapa", "Selección de Mapas", "SelMapa"},
};

void CatalogueModules::TearDown() {
  for (const Case& c : k_cases) qv_register_screen(c.name, nullptr);
  ListTest::TearDown();
}

TEST_P(CatalogueModules, EachRunsUnderItsNameAndOpensItsOwnForm) {
  register_catalogue_modules();
  for (const Case& c : k_cases) {
    SCOPED_TRACE(c.name);
    const QVModule* m = qv_find_module(c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, c.title);
    // The transaction screens, and only they, build a screen of their own.
    EXPECT_EQ(static_cast<bool>(m->screen), c.name[0] == 't');
    std::vector<std::string> opened;
    set_modal_runner([&](QVForm& form) { opened.push_back(form.Caption); });
    EXPECT_TRUE(qv_run_screen(c.name, Decimal(0)));
    set_modal_runner(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{c.form});
  }
}

// Each statement runs with zero parameters on the empty schema; a text
// that names a wrong column or table, or binds the wrong count, fails.
TEST_P(CatalogueModules, EveryScreenStatementRuns) {
  register_catalogue_modules();
  int screens = 0;
  for (const Case& c : k_cases) {
    const QVModule* m = qv_find_module(c.name);
    if (!m || !m->screen) continue;
    std::unique_ptr<QVTransaction> screen = m->screen();
    ++screens;
    for (const auto& [role, def] : screen->definition().statements()) {
      SCOPED_TRACE(std::string(c.name) + " " + role + ": " + def->sql);
      EXPECT_EQ(qv_sql_markers(def->sql), static_cast<int>(def->params.size()));
      Statement s(*def, screen->definition().module, 0);
      for (size_t i = 0; i < def->params.size(); ++i) set_zero(s, static_cast<int>(i + 1), def->params[i]);
      bool query = std::string(def->sql).rfind("SELECT", 0) == 0;
      int r = query ? s.fetch_first() : s.execute();
      if (query) s.closable();
      EXPECT_TRUE(r == k_qv_ok || r == k_qv_no_data || r == k_qv_not_found) << r << " " << qv_dbt;
    }
  }
  EXPECT_EQ(screens, 9);
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueModules, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
