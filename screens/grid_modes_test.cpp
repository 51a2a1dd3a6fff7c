// Each grid level's mode as the grid is entered comes from its existence
// read, never from the row's place: every listed grid declares that read
// with its own text, and a row another station removed while the grid was
// open is entered as a new one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "screens/modules.h"

namespace brevant {
namespace {

// A text as a statement compares: without the blanks after its end.
std::string trimmed(const std::string& sql) { return sql.substr(0, sql.find_last_not_of(' ') + 1); }

TEST(GridModes, EveryGridDeclaresItsExistenceRead) {
  struct Case {
    const char* module;
    const char* table;  // the grid's
    const char* id;
    const char* sql;
  };
  const Case cases[] = {
      {"tivas", "IVAHIS", "T026828",
       "SELECT Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2 FROM IVAHIS WHERE Cod_iva = ? AND IvaFchVig = ? "},
      {"tivas", "IVAS2", "T026829",
       "SELECT Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa FROM IVAS2 WHERE Cod_iva = ? AND ItemIVA = ? "},
      {"tacreed", "ACRSTT", "T000532",
       "SELECT Nro_acreed, ProvFeStat, CueSCod FROM ACRSTT WHERE Nro_acreed = ? AND ProvFeStat = ? "},
      {"tpoliti", "POLITE", "T039624",
       "SELECT PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazSug, PlazRecF, PlazDesF, SFamVPct, SFamCPct, PlazCod "
       "FROM POLITE WHERE PoliCod = ? AND PoliMoneda = ? AND Cod_famili = ? AND SFamCod = ? AND PlazCod = ? "},
      {"tmodelo", "ANIOS", "T033016", "SELECT Cod_modelo, ModeAnio FROM ANIOS WHERE Cod_modelo = ? AND ModeAnio = ? "},
      {"tmapa", "MAPTAL", "T031137",
       "SELECT MapaCod, TallePct, TalleNro1, TalleNro2 FROM MAPTAL WHERE MapaCod = ? AND TalleNro1 = ? "},
      {"tmapa", "MAPVAR", "T031136",
       "SELECT MapaCod, VariPct, VariNro1, VariNro2 FROM MAPVAR WHERE MapaCod = ? AND VariNro1 = ? "},
      {"tmapa", "MAPCOL", "T031135",
       "SELECT MapaCod, ColrCod1, ColrCod2 FROM MAPCOL WHERE MapaCod = ? AND ColrCod1 = ? "},
      {"tkplazo", "PLAZOS", "T028423",
       "SELECT PlazCod, PlazDias, PlazPorcen FROM PLAZOS WHERE PlazCod = ? AND PlazDias = ? "},
  };
  register_suite_modules();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + c.table);
    QVApplication::get().reset();
    const QVModule* m = qv_find_module(c.module);
    ASSERT_TRUE(m && m->screen);
    std::unique_ptr<QVTransaction> screen = m->screen();
    const StatementDef* existence = nullptr;
    for (const auto& [role, def] : screen->definition().statements())
      if (role == std::string(c.table) + " existence") existence = def;
    ASSERT_NE(existence, nullptr);
    EXPECT_EQ(std::string(existence->id), c.id);
    EXPECT_EQ(trimmed(existence->sql), trimmed(c.sql));
    screen->ReleaseAll();
  }
  QVApplication::get().reset();
}

}  // namespace
}  // namespace brevant
