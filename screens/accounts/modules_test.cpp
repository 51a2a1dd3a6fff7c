// The accounts folder's registry: every screen, list and dialog is found by
// name with its menu title, the screens a list's "Agregar" opens are among
// them, and every statement a screen declares has as many markers as
// bindings.
#include "screens/accounts/modules.h"

#include <gtest/gtest.h>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {
namespace {

TEST(AccountsModules, EveryModuleIsRegisteredWithItsTitle) {
  register_accounts_modules();
  struct Case {
    const char* name;
    const char* title;
    bool screen;
  };
  const Case cases[] = {
      {"tivas", "Impuestos y Retenciones", true},
      {"tplanct", "Plan de cuentas", true},
      {"wseliva", "Selección de Ivas", false},
      {"wselrubro", "Selección de un Rubro", false},
      {"wverpadr", "Seleccionar Rubros Padres", false},
      {"wsrubzrn", "Seleccionar Rubro ZRN", false},
      {"wselimpu", "Seleccionar Imputación", false},
      {"wrplan", "Seleccionar por Rubros", false},
      {"wiplan", "Selección por Imputación", false},
      {"wwalimpu", "Alta Imputación desde Rubros", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QVModule* m = qv_find_module(c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, c.title);
    EXPECT_TRUE(static_cast<bool>(m->run));
    EXPECT_EQ(static_cast<bool>(m->screen), c.screen);
  }
}

TEST(AccountsModules, DeclaredStatementsBindEveryMarker) {
  register_accounts_modules();
  for (const char* name : {"tivas", "tplanct"}) {
    SCOPED_TRACE(name);
    QVApplication::get().reset();
    std::unique_ptr<QVTransaction> screen = qv_find_module(name)->screen();
    for (const auto& [role, s] : screen->definition().statements()) {
      SCOPED_TRACE(role);
      EXPECT_EQ(qv_sql_markers(s->sql), static_cast<int>(s->params.size())) << s->sql;
    }
  }
  QVApplication::get().reset();
}

}  // namespace
}  // namespace brevant
