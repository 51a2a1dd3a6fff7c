// The transaction pattern's behaviours over every registered screen: each
// declared statement has as many parameter markers as bindings and selects
// as many columns as it binds; confirming a new record writes it; a record
// another table names is not deleted; a record held elsewhere is refused.
// Each screen names below a key it accepts, the rows it needs first, what
// is typed to confirm a new record and a row that refers to it; a screen
// registered without one fails. Each case runs on a database of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "daemon/sample/sample_data.h"
#include "pricing/screen/tnewpri.h"
#include "testing/forms/mode_codes.h"
#include "testing/products/zero_code_rows.h"
#include "screens/products/models/tprdold.h"
#include "screens/products/prices/tprecpa.h"
#include "screens/products/tprdnew.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/model/qvsubfile.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/picture.h"
#include "screens/catalogue/tcolor.h"
#include "screens/creditors/support_screens.h"
#include "screens/catalogue/tfamipa.h"
#include "screens/models/tcarpti.h"
#include "screens/modules.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

struct ScreenCase {
  const char* module;
  // A new record's key: typed into the key field, or given to a screen
  // that works on its caller's key.
  const char* key;
  std::vector<const char*> setup;  // rows the screen needs before it writes
  const char* fill = "";           // typed after the key, before Confirm
  // Typed at the grid level Confirm goes on to: what the grid needs before
  // the record may be committed.
  const char* finish = "";
  const char* reference;           // a row that names the record
  const char* display;             // the refusal names this table
  // A screen that works in its caller's mode on its caller's key: the
  // screen opened in the mode a run needs ("INS", "UPD", "DLT") on the key.
  std::function<std::unique_ptr<QVTransaction>(const std::string& key, const std::string& mode)> in_mode;
  // A screen that refuses every delete: the whole text of its refusal.
  const char* refusal = nullptr;
  // Typed instead of `fill` on the sample shop, where its records ask for
  // other values (a subfamily that keeps stock, the sample's accounts).
  const char* sample_fill = nullptr;
};

const std::vector<ScreenCase> k_cases = {
    {.module = "tpmoned",
     .key = "5",
     .reference = "INSERT INTO COTIZA (Cod_moneda, Fecha_coti) VALUES (5, '2026-01-02')",
     .display = " Cotizacion "},
    {.module = "tivas",
     .key = "5",
     .reference = "INSERT INTO DOCUME (DocuTip, DocuNro, DocuCodIva) VALUES ('FACTURA', 1, 5)",
     .display = " Docume "},
    {.module = "tplanct",
     .key = "110501001",
     .setup = {"INSERT INTO MONEDA (Cod_moneda, Nom_moneda, MoneCotiza) VALUES (1, 'PESOS', 'C')",
               "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (100000000, 'ACTIVO')",
               "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (110000000, 'ACTIVO CORRIENTE')",
               "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (110500000, 'DISPONIBLE')",
               "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (110501000, 'CAJAS')"},
     .fill = "type caja chica; tab; type 1",
     .reference = "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 110501001)",
     .display = " Imputacion "},
    {.module = "tmarcas",
     .key = "FIAT",
     .fill = "type Fiat Italia",
     .reference = "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('PALIO', 'PALIO 1.4', 'FIAT')",
     .display = " Modelo "},
    // Confirm goes on to the years grid, which may stay empty.
    {.module = "tmodelo",
     .key = "FIESTA",
     .setup = {"INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('FORD', 'FORD MOTOR CO')"},
     .fill = "type fiesta kinetic; tab; type ford",
     .reference = "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2021)",
     .display = " Años de Modelo "},
    {.module = "tcarpti",
     .key = "NUEV",
     .fill = "type nuevos; tab; type 12.5",
     .reference = "INSERT INTO GETIP (GeVPTipo, GeVPCod) VALUES ('NUEV', 1)",
     .display = " Tipo de Gestoria ",
     .in_mode = [](const std::string& key, const std::string& mode) { return std::make_unique<CT91>(key, mode); }},
    {.module = "tprodgr",
     .key = "5",
     .fill = "type ropa de nino",
     .reference = "INSERT INTO FAMPRO (ProdGrupCo, Nro_acreed) VALUES (5, 123456)",
     .display = " Familia de Proveedores "},
    {.module = "torigen",
     .key = "5",
     .fill = "type uy; tab; type uruguay",
     .reference = "INSERT INTO MASORI (MastCod, OrigNro) VALUES (200, 5)",
     .display = " Origen en Maestro "},
    {.module = "ttalles",
     .key = "5",
     .fill = "type xl; tab; type extra grande",
     .reference = "INSERT INTO MASTAL (MastCod, TalleNro) VALUES (200, 5)",
     .display = " Talle en Maestro "},
    {.module = "tvarian",
     .key = "5",
     .fill = "type lis; tab; type Lisa",
     .reference = "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2) VALUES (1, 9, 5)",
     .display = " Variante en Mapa "},
    {.module = "tcolor",
     .key = "5",
     .fill = "type celeste; tab; type cel; tab; type 10; tab; type 20; tab; type 30",
     .reference = "INSERT INTO MASCOL (MastCod, ColrCod) VALUES (7, 5)",
     .display = " Color en Maestro ",
     .in_mode = [](const std::string& key, const std::string& mode) {
       return std::make_unique<CT135>(std::stol(key), mode);
     }},
    {.module = "tmedida",
     .key = "5",
     .fill = "type kilo",
     .reference = "INSERT INTO SUBFAM (Cod_famili, SFamCod, Cod_medida) VALUES (1, 1, 5)",
     .display = " SubFamilia "},
    // An elaboration is a section: its code alone is written.
    {.module = "telabor",
     .key = "4",
     .setup = {"INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (4, 'PANADERIA')"},
     .reference = "INSERT INTO SUBFAM (Cod_famili, SFamCod, ElabCod) VALUES (1, 1, 4)",
     .display = " SubFamilia "},
    {.module = "tempaqu",
     .key = "5",
     .fill = "type bolsa",
     .reference = "INSERT INTO SUBFAM (Cod_famili, SFamCod, EmpaCod) VALUES (1, 1, 5)",
     .display = " SubFamilia "},
    // A simple map: its correspondence grids take no entry.
    {.module = "tmapa",
     .key = "30",
     .fill = "type juveniles",
     .reference = "INSERT INTO PRODPR (Cod_lista, Cod_prod, PrecioMapa) VALUES (1, 100, 30)",
     .display = " Producto en Lista "},
    // The header is committed once its lines add up to 100.
    {.module = "tkplazo",
     .key = "5",
     .setup = {"INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
               "VALUES (1, 'CUENTA CORRIENTE', 'A', 'C', 'S', 'N')"},
     .fill = "type plan nuevo; tab; tab; type 1",
     .finish = "type 30; tab; type 100; tab",
     .reference = "INSERT INTO DEUDOR (Nro_deudor, PlazCod) VALUES (1, 5)",
     .display = " Deudor "},
    {.module = "tramos",
     .key = "5",
     .fill = "type ferreteria",
     .reference = "INSERT INTO ACREED (Nro_acreed, Cod_ramo) VALUES (20, 5)",
     .display = " Acreedor "},
    {.module = "tprdnew",
     .key = "5",
     // A family and subfamily with what the subfamily names: the product
     // is refused without them.
     .setup = product_testing::with_zero_code_rows(
         {"INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (1, 'BEBIDAS')",
          "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua) VALUES (1, 1, 'AGUAS', 'N')"}),
     .fill = "tab; type AGUA; tab; tab; type 1; tab; type 1",
     .reference = "INSERT INTO PRODUC (Cod_prod, ProdMult) VALUES (6, 5)",
     .display = "",
     .refusal = k_prd_no_delete_text,
     // The sample's subfamily keeps stock: a maximum above the minimum.
     .sample_fill = "tab; type AGUA; tab; tab; type 1; tab; type 1; tab; click CT403A1118; type 10"},
    // Opened on its caller's list: the description is all it takes.
    {.module = "tnewpri",
     .key = "5",
     .reference = "INSERT INTO DEUDOR (Nro_deudor, Cod_lista) VALUES (1, 5)",
     .display = " Deudor ",
     .in_mode = [](const std::string& key, const std::string&) {
       return std::make_unique<CT344>(std::stol(key), Decimal(0), Date(2026, 3, 15), -1, Decimal(0));
     }},
    {.module = "tpoliti",
     .key = "5",
     .fill = "type mayorista",
     .reference = "INSERT INTO DEUDOR (Nro_deudor, PoliCod) VALUES (1, 5)",
     .display = " Deudor "},
    // Every code of a new creditor names its row; the imputation is typed.
    {.module = "tacreed",
     .key = "5",
     .setup = {"INSERT INTO PAISES (Cod_pais, Des_pais) VALUES (1, 'URUGUAY')",
               "INSERT INTO DEPART (Cod_dep, Des_dep) VALUES (0, 'SIN DEPARTAMENTO')",
               "INSERT INTO LOCALI (Cod_loc, Des_loc) VALUES (0, 'SIN LOCALIDAD')",
               "INSERT INTO ZONAS (ZonaCod, ZonaDesc) VALUES ('    ', 'SIN ZONA')",
               "INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (0, 'VARIOS')",
               "INSERT INTO PERFIL (PlazCod, PlazDesc) VALUES (0, 'CONTADO')",
               "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211101, 'PROVEEDORES')",
               "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1, 211101)"},
     .fill = "type proveedor; tab; type razon; tab; type 211234560019; tab; tab; tab; type 1; click CT5A119; type 1",
     .reference = "INSERT INTO PIEZAS (PiezCod, PiezAcr) VALUES ('P1', 5)",
     .display = " Pieza ",
     // On the sample its purchases go to the purchases account, on the
     // cash terms.
     .sample_fill = "type proveedor; tab; type razon; tab; type 211234560019; tab; tab; tab; type 1; "
                    "click CT5A119; type 5101; tab; type 1"},
    // The creditor support screens: insert by default, any mode their caller gives.
    {.module = "tzonas",
     .key = "NOR",
     .fill = "type norte",
     .reference = "INSERT INTO ACREED (Nro_acreed, ZonaCod) VALUES (20, 'NOR')",
     .display = " Acreedor ",
     .in_mode = [](const std::string& key, const std::string& mode) {
       return support_screen("tzonas", std::string(key), mode);
     }},
    {.module = "tploc",
     .key = "5",
     .fill = "type pando; tab; type 1",
     .reference = "INSERT INTO ACREED (Nro_acreed, Cod_loc) VALUES (20, 5)",
     .display = " Acreedor ",
     .in_mode = [](const std::string& key, const std::string& mode) {
       return support_screen("tploc", Decimal(std::stol(key)), mode);
     }},
    {.module = "tpdep",
     .key = "5",
     .fill = "type canelones; tab; type 3",
     .reference = "INSERT INTO ACREED (Nro_acreed, Cod_dep) VALUES (20, 5)",
     .display = " Acreedor ",
     .in_mode = [](const std::string& key, const std::string& mode) {
       return support_screen("tpdep", Decimal(std::stol(key)), mode);
     }},
    {.module = "tppais",
     .key = "5",
     .fill = "type uruguay; tab; type 1",
     .reference = "INSERT INTO ACREED (Nro_acreed, Cod_pais) VALUES (20, 5)",
     .display = " Acreedor ",
     .in_mode = [](const std::string& key, const std::string& mode) {
       return support_screen("tppais", Decimal(std::stol(key)), mode);
     }},
    {.module = "tcuestt",
     .key = "5",
     .fill = "type suspendido",
     .reference = "INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (20, '2026-01-02 10:00:00', 5)",
     .display = " Status de Acreedor ",
     .in_mode = [](const std::string& key, const std::string& mode) {
       return support_screen("tcuestt", Decimal(std::stol(key)), mode);
     }},
    {.module = "tfamili",
     .key = "5",
     .fill = "type ferreteria",
     .reference = "INSERT INTO MASTER (MastCod, Cod_famili) VALUES (1, 5)",
     .display = " Maestro "},
    {.module = "tfamipa",
     .key = "5",
     .fill = "type 5",
     .reference = "INSERT INTO MASTER (MastCod, Cod_famili) VALUES (1, 5)",
     .display = " Maestro ",
     .in_mode = [](const std::string& key, const std::string&) { return std::make_unique<CT216>(std::stol(key)); }},
};

// Every folder's screens, as the suite program registers them.
void register_all() { register_suite_modules(); }

const ScreenCase* case_of(const std::string& module) {
  for (const ScreenCase& c : k_cases)
    if (module == c.module) return &c;
  return nullptr;
}

std::vector<const QVModule*> screens() {
  register_all();
  std::vector<const QVModule*> out;
  for (const QVModule& m : qv_modules())
    if (m.screen) out.push_back(&m);
  return out;
}

// The columns a SELECT names before its FROM, counted at the top level.
int selected_columns(const std::string& sql) {
  size_t from = sql.find(" FROM ");
  if (sql.rfind("SELECT ", 0) != 0 || from == std::string::npos) return -1;
  int n = 1, depth = 0;
  for (size_t i = 7; i < from; ++i) {
    if (sql[i] == '(') ++depth;
    if (sql[i] == ')') --depth;
    if (sql[i] == ',' && depth == 0) ++n;
  }
  return n;
}

TEST(ScreenStatements, MarkersAndColumnsMatchTheirBindings) {
  for (const QVModule* m : screens()) {
    SCOPED_TRACE(m->name);
    QVApplication::get().reset();
    std::unique_ptr<QVTransaction> screen = m->screen();
    auto statements = screen->definition().statements();
    EXPECT_FALSE(statements.empty());
    for (const auto& [role, def] : statements) {
      SCOPED_TRACE(role + " " + def->id);
      EXPECT_EQ(qv_sql_markers(def->sql), static_cast<int>(def->params.size())) << def->sql;
      if (!def->columns.empty()) {
        EXPECT_EQ(selected_columns(def->sql), static_cast<int>(def->columns.size())) << def->sql;
      }
    }
    screen->ReleaseAll();
  }
}

// Every registered screen has its case, a screen in its caller's mode one
// that opens it in each mode, and every case names a registered screen.
TEST(ScreenStatements, EveryScreenHasItsCase) {
  for (const QVModule* m : screens()) {
    const ScreenCase* c = case_of(m->name);
    EXPECT_NE(c, nullptr) << m->name << " has no case";
    QVApplication::get().reset();
    std::unique_ptr<QVTransaction> screen = m->screen();
    if (c && screen->fixed_mode()) {
      EXPECT_TRUE(c->in_mode) << m->name << " works in its caller's mode";
    }
    screen->ReleaseAll();
  }
  for (const ScreenCase& c : k_cases) {
    const QVModule* m = qv_find_module(c.module);
    EXPECT_TRUE(m && m->screen) << c.module << " is no registered screen";
  }
}

// One case on one backend.
using CaseParam = std::tuple<Backend, size_t>;

std::string case_name(const ::testing::TestParamInfo<CaseParam>& info) {
  return std::string(brevant::testing::backend_name(std::get<0>(info.param))) + "_" +
         k_cases[std::get<1>(info.param)].module;
}

class ScreenPattern : public ::testing::TestWithParam<CaseParam> {
 protected:
  void SetUp() override { open_case(false); }
  // A database of the case's own, the sample's masters in it or the rows
  // the case needs.
  void open_case(bool sample) {
    QVApplication::get().reset();
    qvtb_release();
    db_ = std::make_unique<TestDatabase>(std::get<0>(GetParam()), Tables::All);
    if (!db_->available()) GTEST_SKIP();
    if (sample) load_sample_masters(clock().now());
    register_all();
    module_ = qv_find_module(c().module);
    ASSERT_TRUE(module_ && module_->screen) << c().module << " is no registered screen";
    if (!sample)
      for (const char* sql : c().setup) db_->exec(sql);
  }
  void TearDown() override { QVApplication::get().reset(); }

  const ScreenCase& c() const { return k_cases[std::get<1>(GetParam())]; }

  // The screen opened for a run in `mode`: the registered one, or for a
  // screen in its caller's mode, the case's in that mode on the key.
  std::unique_ptr<QVTransaction> make(const std::string& mode) const {
    return c().in_mode ? c().in_mode(c().key, mode) : module_->screen();
  }

  // The key as a literal of its column.
  std::string key_literal(const QVTransaction& screen) const {
    return screen.definition().attrs.front().type == 'N' ? std::string(c().key) : "'" + std::string(c().key) + "'";
  }

  // How many rows of the screen's table another workstation sees under the key.
  std::string stored(const QVTransaction& screen) {
    const QVTrnDefinition& d = screen.definition();
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    return other.query("SELECT COUNT(*) FROM " + d.table + " WHERE " + d.attrs.front().column + " = " +
                       key_literal(screen));
  }

  // The key typed, unless the screen is held on it.
  static void enter_key(QVTransaction& screen, FormDriver& d, const char* key) {
    if (!screen.definition().held_key) d.run(std::string("type ") + key + "; tab");
  }

  // A new record of the case's key, confirmed with the values the case types.
  void confirm_new(QVTransaction& screen, FormDriver& d, bool on_sample = false) {
    const char* fill = on_sample && c().sample_fill ? c().sample_fill : c().fill;
    if (*fill) {
      enter_key(screen, d, c().key);
      ASSERT_EQ(screen.qv_mode, "INS") << (d.boxes().empty() ? "" : d.boxes().front());
      d.run(fill);
    } else if (on_sample && !screen.definition().held_key) {
      // Opened on a stored record: the new key is read first.
      enter_key(screen, d, c().key);
      ASSERT_EQ(screen.qv_mode, "INS") << (d.boxes().empty() ? "" : d.boxes().front());
    } else if (!screen.definition().held_key) {
      // Nothing else to type: confirmed straight from the key.
      ASSERT_EQ(screen.qv_mode, "INS");
      d.run(std::string("type ") + c().key);
    }
    d.click(screen.confirm->Name);
    // Confirm may go on to a grid level or a sub-level: what it needs is
    // typed there, and the write is committed as the focus comes back to
    // the key.
    if (!screen.released && (screen.current_grid() || screen.current_sublevel())) {
      if (*c().finish) d.run(c().finish);
      screen.key_field->SetFocus();
    }
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    if (!screen.released) {
      EXPECT_EQ(d.focused(), screen.key_field->Name);
    }
  }

  // Closes what is still open.
  static void close(QVTransaction& screen, FormDriver& d) {
    if (!screen.released) d.esc();
    if (!screen.released) screen.ReleaseAll();
  }

  std::unique_ptr<TestDatabase> db_;
  const QVModule* module_ = nullptr;
};

TEST_P(ScreenPattern, ConfirmWritesAndAReferencedRecordStays) {
  std::unique_ptr<QVTransaction> screen = make("INS");
  auto d = std::make_unique<FormDriver>(*screen);
  d->open();
  ASSERT_NO_FATAL_FAILURE(confirm_new(*screen, *d));
  EXPECT_EQ(stored(*screen), "1");

  db_->exec(c().reference);
  if (screen->fixed_mode()) {
    // Deleting is a mode of its own: the screen deletes as it opens.
    close(*screen, *d);
    d.reset();
    screen = make("DLT");
    d = std::make_unique<FormDriver>(*screen);
    d->answer(Answer::Yes);
    d->open();
    EXPECT_TRUE(screen->released);
  } else {
    d->recorder().shown.clear();
    enter_key(*screen, *d, c().key);
    EXPECT_EQ(screen->qv_mode, "UPD");
    d->answer(Answer::Yes);
    screen->DoDelete();
  }
  EXPECT_EQ(d->boxes(), (std::vector<std::string>{c().refusal ? std::string(c().refusal)
                                                               : std::string(k_trn_refused_text) + c().display}));
  // A refused delete leaves the record in update; a screen that refuses
  // every delete keeps its own mode until the key is left.
  if (!c().refusal) {
    EXPECT_EQ(screen->qv_mode, "UPD");
  }
  EXPECT_EQ(stored(*screen), "1");
  close(*screen, *d);
  d.reset();
}

// Every screen's main path on the sample shop alone, none of the case's
// own rows added: a new record of the case's key is typed and confirmed
// (a screen in its caller's mode opened for a new one), then the screen is
// opened again and that stored record reached (its key typed, or the
// screen opened in its caller's update mode on it) and confirmed as it is.
// The sample holds whatever each screen needs for both.
class SampleShop : public ScreenPattern {
 protected:
  void SetUp() override { open_case(true); }
};

TEST_P(SampleShop, ANewRecordAndAStoredOneAreConfirmed) {
  {
    std::unique_ptr<QVTransaction> screen = make("INS");
    FormDriver d(*screen);
    d.open();
    // A screen opened on a stored record: the new one's key is typed over it.
    if (!screen->released && !screen->definition().held_key) screen->key_field->SetFocus();
    ASSERT_NO_FATAL_FAILURE(confirm_new(*screen, d, true));
    EXPECT_EQ(stored(*screen), "1");
    close(*screen, d);
  }
  std::unique_ptr<QVTransaction> screen = make("UPD");
  FormDriver d(*screen);
  d.open();
  if (!c().in_mode && !screen->released) {
    screen->key_field->SetFocus();
    enter_key(*screen, d, c().key);
  }
  EXPECT_EQ(screen->qv_mode, "UPD") << (d.boxes().empty() ? "" : d.boxes().front());
  d.click(screen->confirm->Name);
  // Confirm may go on to a level below; the write is committed as the
  // focus comes back to the key.
  if (!screen->released && (screen->current_grid() || screen->current_sublevel())) screen->key_field->SetFocus();
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  if (!screen->released) {
    EXPECT_EQ(screen->qv_after_trn, 0);
  }
  close(*screen, d);
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleShop,
                         ::testing::Combine(::testing::Values(Backend::SQLite),
                                            ::testing::Range(size_t{0}, k_cases.size())),
                         case_name);

INSTANTIATE_TEST_SUITE_P(Backends, ScreenPattern,
                         ::testing::Combine(::testing::ValuesIn(brevant::testing::all_backends()),
                                            ::testing::Range(size_t{0}, k_cases.size())),
                         case_name);

// Row locks between workstations are the server's.
class ScreenLocks : public ScreenPattern {};

// A record held elsewhere is not opened: a screen free to take another key
// keeps the focus on it, one held on that record closes.
TEST_P(ScreenLocks, ARecordHeldElsewhereIsRefused) {
  {
    std::unique_ptr<QVTransaction> screen = make("INS");
    FormDriver d(*screen);
    d.open();
    ASSERT_NO_FATAL_FAILURE(confirm_new(*screen, d));
    close(*screen, d);
  }
  std::unique_ptr<QVTransaction> screen = make("UPD");
  const QVTrnDefinition& def = screen->definition();
  const std::string& column = def.attrs.front().column;
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("SELECT " + column + " FROM " + def.table + " WHERE " + column + " = " +
                         key_literal(*screen) + " FOR UPDATE"))
      << other.last_error();
  {
    FormDriver d(*screen);
    d.open();
    enter_key(*screen, d, c().key);
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
    if (def.held_key) {
      EXPECT_TRUE(screen->released);
    } else {
      EXPECT_EQ(d.focused(), screen->key_field->Name);
    }
    close(*screen, d);
  }
  other.commit();
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreenLocks,
                         ::testing::Combine(::testing::Values(Backend::PostgreSQL),
                                            ::testing::Range(size_t{0}, k_cases.size())),
                         case_name);


// The lists over the tables the sample fills show its rows, a row whose
// name (or other filtered column) is NULL among them, shown blank.
TEST(SampleLists, ShowTheSampleRowsAndRowsWithNullNames) {
  struct Case {
    const char* module;
    const char* null_row;  // a row whose filtered columns are NULL
    int rows;              // the sample's rows and that one
  };
  const Case cases[] = {
      {"wselmone", "INSERT INTO MONEDA (Cod_moneda) VALUES (9)", 4},
      {"wselfami", "INSERT INTO FAMILI (Cod_famili) VALUES (2)", 2},
      // A product without a name and not withdrawn; its alternative code
      // and withdrawal flag are blank, as the product screen stores them (a
      // product without the flag is listed by none of the lists).
      {"wselprd2", "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, ProdCodAlt, DSTK_BAJA_) "
                   "VALUES (1009, 1, 1, ' ', ' ')", 4},
      {"wselprd3", "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, ProdCodAlt, DSTK_BAJA_) "
                   "VALUES (1009, 1, 1, ' ', ' ')", 4},
      {"wselplaz", "INSERT INTO PERFIL (PlazCod) VALUES (9)", 3},
      {"wselrubro", "INSERT INTO RUBROS (Cod_rubro) VALUES (9101)", 13},
  };
  register_all();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    QVApplication::get().reset();
    TestDatabase db(Backend::SQLite, Tables::All);
    ASSERT_TRUE(db.available());
    load_sample_masters(clock().now());
    db.exec(c.null_row);
    const QVModule* m = qv_find_module(c.module);
    ASSERT_NE(m, nullptr);
    int rows = -1;
    QVModalRunner previous = set_modal_runner([&](QVForm& form) {
      QVApplication::get().open(form);
      QVApplication::get().activate(form);
      if (auto* list = dynamic_cast<QVWorkPanel*>(&form)) {
        list->DoLast();
        rows = list->grid->live_rows();
      }
      form.ReleaseAll();
    });
    m->run(QVValue(Decimal(0)));
    set_modal_runner(previous);
    EXPECT_EQ(rows, c.rows);
  }
  QVApplication::get().reset();
}

// A database of the sample's masters for the screens, on a fresh application.
std::unique_ptr<TestDatabase> sample_shop() {
  register_all();
  QVApplication::get().reset();
  qvtb_release();
  auto db = std::make_unique<TestDatabase>(Backend::SQLite, Tables::All);
  if (db->available()) load_sample_masters(clock().now());
  return db;
}

// The product screen on the sample's first product can be paged through
// field by field without a refusal: the sample holds every row its
// subfamily names. A new product of that subfamily is stored.
TEST(SampleScreens, TheProductScreenPagesThroughTheSampleAndAddsToIt) {
  std::unique_ptr<TestDatabase> db = sample_shop();
  ASSERT_TRUE(db->available());
  {
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    ASSERT_EQ(screen.qv_mode, "UPD");
    EXPECT_EQ(qv_number(screen.key()), Decimal(1001));
    std::set<int> pages;
    d.tab();
    for (int i = 0; i < 120 && d.focused() != screen.key_field->Name && !screen.released; ++i) {
      pages.insert(screen.frame->ActivePage);
      ASSERT_TRUE(d.boxes().empty()) << d.focused() << ": " << d.boxes().front();
      d.tab();
    }
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(d.focused(), screen.key_field->Name);
    EXPECT_GE(pages.size(), 4u);
    // A new product of the sample's subfamily, with the stock maximum it
    // asks for.
    d.recorder().shown.clear();
    d.run("type 2001; tab; tab; type te verde; tab; tab; type 1; tab; type 1; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    screen.control("CT403A1118")->SetFocus();
    d.run("type 100; tab");
    d.click(screen.confirm->Name);
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    screen.ReleaseAll();
  }
  RawConnection other(db->connect_string(), db->session_setup(), true);
  EXPECT_EQ(other.query("SELECT Des_prod FROM PRODUC WHERE Cod_prod = 2001"), "TE VERDE");
  QVApplication::get().reset();
}

// What a user types into a filter or a key field is taken only as its
// column takes it: a value at its width and range passes and reaches the
// server; one past it is refused with the field's range message (a number)
// or cut at the width, never inside a character (a text). No case ends the
// program. Every registered list and screen, on each backend.
struct Boundary {
  std::string at, past;
  bool number = false;
};

// A number of `digits` digits before the point and `places` after: the
// largest, and the first past it; a text of `width` characters ending in a
// letter of two bytes, and one of such letters past the width.
Boundary number_boundary(int digits, int places) {
  std::string at(static_cast<size_t>(std::max(digits, 1)), '9');
  if (places > 0) at += "." + std::string(static_cast<size_t>(places), '9');
  return {at, "1" + std::string(static_cast<size_t>(std::max(digits, 1)), '0'), true};
}
Boundary text_boundary(int width) {
  std::string at(static_cast<size_t>(std::max(width - 1, 0)), 'A');
  std::string past;
  for (int i = 0; i <= width; ++i) past += "Ñ";
  return {at + "Ñ", past, false};
}

// The held or taken text of a field, in characters.
size_t shown_chars(const CQVTextBox& box) { return qv_char_count(qv_rtrim(box.text())); }

// Runs a module with the first form it opens driven by `drive`; any form it
// opens after that is released at once. True when a form opened.
bool run_module_once(const QVModule& m, const std::function<void(QVForm&, FormDriver&)>& drive) {
  bool opened = false;
  QVModalRunner previous = set_modal_runner([&](QVForm& form) {
    if (opened) {
      form.ReleaseAll();
      return;
    }
    opened = true;
    FormDriver d(form);
    d.open();
    drive(form, d);
    if (!form.released) form.ReleaseAll();
  });
  m.run(QVValue(Decimal(0)));
  set_modal_runner(previous);
  return opened;
}

class TypedBoundaries : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    if (!db_->available()) GTEST_SKIP();
    register_all();
  }
  void TearDown() override { QVApplication::get().reset(); }

  // A typed filter of a list: at its width the query runs with it, past it
  // a number is refused on leaving and a text is cut.
  void check_filter(QVWorkPanel& list, FormDriver& d, size_t index) {
    const QVListFilter& f = list.definition().filters[index];
    QVFilterBox* box = list.filter_box(index);
    if (!box || !box->Enabled || !box->Visible) return;
    SCOPED_TRACE(box->Name + " " + f.label);
    bool number = std::holds_alternative<Decimal>(f.initial);
    Boundary b = number ? number_boundary(f.mask.empty() ? f.width : qv_picture_digits(f.mask), 0)
                        : text_boundary(f.width);
    for (bool past : {false, true}) {
      SCOPED_TRACE(past ? "past" : "at");
      d.recorder().shown.clear();
      d.click(box->Name);
      ASSERT_EQ(d.focused(), box->Name) << (d.boxes().empty() ? "" : d.boxes().front());
      d.type(past ? b.past : b.at);
      if (number && past) {
        d.tab();
        EXPECT_EQ(d.boxes(), (std::vector<std::string>{qv_range_text(qv_range_name(f.label))}));
        EXPECT_EQ(d.focused(), box->Name);
        // Renovar runs the query with the value the field last took.
        list.DoRefresh();
        if (list.released) return;
        box->SetFocus();
        d.type("0");
        d.tab();
      } else {
        // The query runs with what the field holds, as Renovar does.
        list.DoRefresh();
        if (list.released) return;
        EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
        if (!number) {
          EXPECT_EQ(shown_chars(*box), static_cast<size_t>(f.width));
          EXPECT_TRUE(qv_valid_utf8(qv_text(box->Value)));
        }
        d.type(number ? "0" : "");
      }
      list.DoRefresh();
      if (list.released) return;
    }
  }

  // The key field of a screen free to take a key.
  void check_key(QVTransaction& screen, FormDriver& d) {
    auto* key = dynamic_cast<QVTrnText*>(screen.key_field);
    if (!key || !key->Enabled || key->ReadOnly || screen.released) return;
    const QVTrnAttr& at = screen.definition().attrs.front();
    const QVTrnField& field = screen.definition().fields.front();
    SCOPED_TRACE(key->Name);
    bool number = at.type == 'N';
    if (!number && at.type != 'C') return;
    Boundary b = number ? number_boundary(key->int_digits >= 0 ? key->int_digits : at.width - at.decimals,
                                          std::max(key->decimals, 0))
                        : text_boundary(at.width);
    // A key whose range is narrower than its digits: its highest value.
    if (number && field.range.max && *field.range.max < *Decimal::parse(b.at)) b.at = field.range.max->to_string(-1);
    // Past it first, while the screen stands on its new record.
    d.recorder().shown.clear();
    QVValue before = key->Value;
    key->SetFocus();
    ASSERT_EQ(d.focused(), key->Name);
    d.type(b.past);
    d.tab();
    if (number) {
      // The field's input mask takes no digit past its own.
      EXPECT_TRUE(qv_equal_exact(key->Value, before));
    } else {
      EXPECT_EQ(shown_chars(*key), static_cast<size_t>(at.width));
    }
    if (screen.released) return;
    d.recorder().shown.clear();
    key->SetFocus();
    d.type(b.at);
    // Taken as typed; the screen's own rules may then refuse the key.
    if (number) {
      EXPECT_TRUE(qv_equal_exact(key->Value, QVValue(*Decimal::parse(b.at))));
    }
    d.tab();
    for (const std::string& shown : d.boxes()) EXPECT_NE(shown, k_qv_not_a_number_text);
    if (!number) {
      EXPECT_EQ(shown_chars(*key), static_cast<size_t>(at.width));
    }
  }

  std::unique_ptr<TestDatabase> db_;
};

TEST_P(TypedBoundaries, FiltersAndKeysTakeOnlyWhatTheirColumnsTake) {
  for (const QVModule& m : qv_modules()) {
    SCOPED_TRACE(m.name);
    QVApplication::get().reset();
    try {
      if (m.screen) {
        std::unique_ptr<QVTransaction> screen = m.screen();
        FormDriver d(*screen);
        d.open();
        check_key(*screen, d);
        if (!screen->released) screen->ReleaseAll();
        continue;
      }
      run_module_once(m, [&](QVForm& form, FormDriver& d) {
        if (auto* list = dynamic_cast<QVWorkPanel*>(&form)) {
          for (size_t i = 0; i < list->definition().filters.size() && !list->released; ++i) check_filter(*list, d, i);
        } else if (auto* screen = dynamic_cast<QVTransaction*>(&form)) {
          check_key(*screen, d);
        }
      });
    } catch (const brevant::testing::FatalStop& stop) {
      ADD_FAILURE() << "the program ended: " << stop.what();
      db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, TypedBoundaries, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(brevant::testing::backend_name(info.param));
                         });

// A key given as the program's argument ("brevant tpmoned 5") is taken as
// its module's key column takes it; anything else is refused with the
// field's message before the module opens.
TEST(ModuleKeys, AnArgumentIsTakenOnlyAsTheKeyColumnTakesIt) {
  register_all();
  for (const QVModule& m : qv_modules()) {
    SCOPED_TRACE(m.name);
    QVApplication::get().reset();
    char type = m.key_type;
    int width = m.key_width, places = m.key_decimals;
    std::string name = m.key_name;
    if (m.screen) {
      std::unique_ptr<QVTransaction> screen = m.screen();
      const QVTrnAttr& at = screen->definition().attrs.front();
      const QVTrnField& f = screen->definition().fields.front();
      type = at.type;
      width = at.width;
      places = at.decimals;
      name = f.range.name.empty() ? qv_trim(f.label) : f.range.name;
      screen->ReleaseAll();
    }
    if (type != 'N' && type != 'C') continue;
    Boundary b = type == 'N' ? number_boundary(width - places, places) : text_boundary(width);
    QVValue key;
    EXPECT_EQ(qv_module_key(m, b.at, key), "");
    if (type == 'N') {
      EXPECT_TRUE(qv_equal_exact(key, QVValue(*Decimal::parse(b.at))));
      EXPECT_EQ(qv_module_key(m, "-" + b.at, key), "");
    } else {
      EXPECT_EQ(qv_text(key), b.at);
    }
    QVValue untouched = std::string("kept");
    EXPECT_EQ(qv_module_key(m, b.past, untouched), qv_range_text(name));
    EXPECT_EQ(qv_module_key(m, type == 'N' ? "x'--" : "\xff\xfe", untouched),
              type == 'N' ? std::string(k_qv_not_a_number_text) : qv_range_text(name));
    EXPECT_EQ(qv_text(untouched), "kept");
  }
  QVApplication::get().reset();
}

// What the main menu offers opens on no key without a refusal: a screen
// that works only on its caller's record is left to that caller, and the
// products of a master are offered too.
TEST(MainMenu, WhatItOffersOpensWithoutACallersKey) {
  register_all();
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  load_sample_masters(clock().now());
  std::set<std::string> offered;
  for (const QVModule& m : qv_modules()) {
    if (!m.in_menu) continue;
    offered.insert(m.name);
    SCOPED_TRACE(m.name);
    QVApplication::get().reset();
    std::vector<std::string> boxes;
    EXPECT_TRUE(run_module_once(m, [&](QVForm&, FormDriver& d) { boxes = d.boxes(); }));
    for (const std::string& b : boxes) EXPECT_EQ(b.find("no puede ser Nulo"), std::string::npos) << b;
  }
  EXPECT_EQ(offered.count("tprdold"), 0u);
  EXPECT_EQ(offered.count("tprecpa"), 0u);
  EXPECT_EQ(offered.count("wselprdmast"), 1u);
  QVApplication::get().reset();
}

// What a control's state refuses, the model refuses on every screen and
// list as it opens: a control disabled, hidden or read-only takes no click
// (the focus stays, its click does not run), and such a grid no click or
// double click on a row.
TEST(ControlStates, NoControlTakesAClickItsStateRefuses) {
  register_all();
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  load_sample_masters(clock().now());
  int refused = 0;
  for (const QVModule& m : qv_modules()) {
    SCOPED_TRACE(m.name);
    QVApplication::get().reset();
    const bool opened = run_module_once(m, [&](QVForm& form, FormDriver& d) {
      for (QVControl* c : form.all_controls()) {
        if (form.released) break;
        if (c->Enabled && c->Visible && !(c->has_readonly && c->ReadOnly)) continue;
        SCOPED_TRACE(c->Name);
        ++refused;
        const std::string before = d.focused();
        bool clicked = false;
        std::function<void()> click = c->rules.click;
        c->rules.click = [&clicked] { clicked = true; };
        form.ClickControl(*c);
        c->rules.click = click;
        EXPECT_FALSE(clicked);
        EXPECT_EQ(d.focused(), before);
        if (auto* grid = dynamic_cast<CQvSubFile*>(c)) {
          grid->ClickRow(1);
          grid->DblClickRow(1);
          EXPECT_EQ(d.focused(), before);
        }
      }
    });
    EXPECT_TRUE(opened);
  }
  // The lists' disabled "Agregar" and title at least.
  EXPECT_GT(refused, 0);
  QVApplication::get().reset();
}

// Every screen and list is one window at a time: run again while its form
// is open (a list it opened asks for it), no second form of its module is
// shown; once it is closed, the module opens again.
TEST(ModuleWindows, ASecondOpenOfAnOpenModuleIsRefused) {
  register_all();
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  for (const QVModule& m : qv_modules()) {
    SCOPED_TRACE(m.name);
    QVApplication::get().reset();
    std::string module;
    int shown = 0;
    QVModalRunner previous = set_modal_runner([&](QVForm& form) {
      if (module.empty()) module = form.module_name();
      if (form.module_name() == module && ++shown == 1) m.run(QVValue(Decimal(0)));
      form.ReleaseAll();
    });
    m.run(QVValue(Decimal(0)));
    EXPECT_FALSE(module.empty()) << "opened no form of its module";
    EXPECT_EQ(shown, 1);
    m.run(QVValue(Decimal(0)));
    EXPECT_EQ(shown, 2);
    set_modal_runner(previous);
  }
  QVApplication::get().reset();
}

// Every screen and list opens on its help topic: a screen's object number,
// a list's or panel's 4 x 65536 + its object number.
TEST(ModuleHelp, EveryModuleHasItsHelpTopic) {
  register_all();
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  auto object_of = [](const std::string& name) { return std::stoi(name.substr(2)); };
  for (const QVModule& m : qv_modules()) {
    SCOPED_TRACE(m.name);
    QVApplication::get().reset();
    if (m.screen) {
      std::unique_ptr<QVTransaction> screen = m.screen();
      EXPECT_EQ(screen->qvhelpcontextid, object_of(screen->Name));
      screen->ReleaseAll();
      continue;
    }
    std::string name;
    int topic = -1;
    QVModalRunner previous = set_modal_runner([&](QVForm& form) {
      if (name.empty()) {
        name = form.Name;
        topic = form.qvhelpcontextid;
      }
      form.ReleaseAll();
    });
    m.run(QVValue(Decimal(0)));
    set_modal_runner(previous);
    ASSERT_FALSE(name.empty()) << "opened no form";
    EXPECT_EQ(topic, name.rfind("CW", 0) == 0 ? 4 * 65536 + object_of(name) : object_of(name)) << name;
  }
  QVApplication::get().reset();
}

// Every screen's main path on the sample shop: opened as the menu opens
// it on a table the sample fills, the record it shows is paged through
// field by field back to its key without a refusal.
TEST(SampleScreens, EveryScreenPagesThroughTheSample) {
  std::set<std::string> shown;
  for (const QVModule* m : screens()) {
    // The sample's chart keeps short account codes; the chart screen takes
    // nine-digit ones only.
    if (std::string(m->name) == "tplanct") continue;
    SCOPED_TRACE(m->name);
    std::unique_ptr<TestDatabase> db = sample_shop();
    ASSERT_TRUE(db->available());
    std::unique_ptr<QVTransaction> screen = m->screen();
    {
      FormDriver d(*screen);
      d.open();
      // A screen in its caller's mode is opened by its caller on a key.
      const bool paged = screen->qv_mode == "UPD" && !screen->fixed_mode();
      if (paged) shown.insert(m->name);
      for (int i = 0; i < 150 && paged && !screen->released && d.boxes().empty(); ++i) {
        d.tab();
        if (d.focused() == screen->key_field->Name) break;
      }
      EXPECT_TRUE(d.boxes().empty()) << d.focused() << ": " << d.boxes().front();
      if (!screen->released) d.esc();
    }
    if (!screen->released) screen->ReleaseAll();
  }
  // The screens over the sample's tables show its records.
  for (const char* m : {"tpmoned", "tivas", "tkplazo", "tprdnew"})
    EXPECT_EQ(shown.count(m), 1u) << m;
  QVApplication::get().reset();
}

// The sample's products can be priced on its list (IMESI 0 is there), and
// the dated-price grid is reached; its subfamily confirms on the family
// screen (its flags are in range).
TEST(SampleScreens, ThePriceListAndTheSubfamilyOnTheSample) {
  std::unique_ptr<TestDatabase> db = sample_shop();
  ASSERT_TRUE(db->available());
  {
    CT344 screen(1, Decimal(0), clock().now().date, -1, Decimal(0));
    FormDriver d(screen);
    d.open();
    d.run("tab; type 1001; tab");
    EXPECT_EQ(screen.qv_mode, "UPD");
    for (int i = 0; i < 20 && d.focused() != "CT344S45" && d.boxes().empty(); ++i) d.tab();
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(d.focused(), "CT344S45");
    if (!screen.released) d.esc();
    if (!screen.released) screen.ReleaseAll();
  }
  {
    CT216 screen(1);
    FormDriver d(screen);
    d.open();
    d.run("type 1; tab");
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.click(screen.confirm->Name);
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    if (!screen.released) d.esc();
    if (!screen.released) screen.ReleaseAll();
  }
  QVApplication::get().reset();
}

// A screen held on its caller's record never shows another's: a key read
// that reaches a record of another family is refused and ends the input.
TEST(HeldScreens, ARecordOfAnotherCallerIsRefused) {
  std::unique_ptr<TestDatabase> db = sample_shop();
  ASSERT_TRUE(db->available());
  db->exec("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (2, 'LIMPIEZA')");
  CT216 screen(1);
  FormDriver d(screen);
  d.open();
  d.recorder().shown.clear();
  const std::string& name = screen.definition().attrs.at(1).var;
  const QVValue shown = screen.attr(name);
  // What a stray value would leave in the held key before its read.
  screen.key() = Decimal(2);
  EXPECT_FALSE(screen.ValidKey());
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_no_access_text}));
  EXPECT_TRUE(screen.qv_usercancel);
  EXPECT_EQ(qv_text(screen.attr(name)), qv_text(shown));  // nothing of family 2 taken
  if (!screen.released) screen.ReleaseAll();
  QVApplication::get().reset();
}

// Every level a held key reaches keeps to its caller's record: the header
// held on a list, a product or a family, the product under the held list,
// the subfamily under the held family and the dated prices under the held
// product. A stray value in a held key before the level's read (what the
// user could never type) reaches another caller's row, which is refused and
// ends the input; nothing of that row is taken.
TEST(HeldScreens, EveryLevelARecordOfAnotherCallerReachesIsRefused) {
  struct Case {
    const char* name;
    std::vector<const char*> rows;  // the other caller's records, beside the sample
    std::function<std::unique_ptr<QVTransaction>()> make;
    // Brings the focus to the level, then puts the stray value in the held key.
    std::function<void(QVTransaction&, FormDriver&)> reach;
    // The level's read of the other caller's row.
    std::function<void(QVTransaction&, FormDriver&)> read;
    const char* kept;  // an attribute the other row would change
  };
  const Case cases[] = {
      {"the list's level",
       {"INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda) VALUES (2, 'OTRA', 1)"},
       [] { return std::make_unique<CT344>(1, Decimal(0), clock().now().date, -1, Decimal(0)); },
       [](QVTransaction& s, FormDriver&) { s.key() = Decimal(2); },
       [](QVTransaction& s, FormDriver&) { EXPECT_FALSE(s.ValidKey()); }, "a535des_li"},
      {"the product under the list",
       {"INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda) VALUES (2, 'OTRA', 1)",
        "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu) VALUES (2, 1001, 7, 1, 5101)"},
       [] { return std::make_unique<CT344>(1, Decimal(0), clock().now().date, -1, Decimal(0)); },
       [](QVTransaction& s, FormDriver& d) {
         d.run("tab");
         ASSERT_EQ(d.focused(), "CT344A333");
         s.key() = Decimal(2);
       },
       [](QVTransaction&, FormDriver& d) { d.run("type 1001; tab"); }, "a2375lista"},
      {"the product of the models screen",
       {"UPDATE PRODUC SET Des_prod = 'OTRO' WHERE Cod_prod = 1002"},
       [] { return std::make_unique<CT404>(Decimal(1001), false); },
       [](QVTransaction& s, FormDriver&) { s.key() = Decimal(1002); },
       [](QVTransaction& s, FormDriver&) { EXPECT_FALSE(s.ValidKey()); }, "a347des_pr"},
      {"the dated prices under the product",
       {"INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis, VigHFMai) "
        "VALUES (1, 1002, '2026-03-01', 55, '0001-01-01')"},
       [] { return std::make_unique<CT408>(Decimal(1001)); },
       [](QVTransaction& s, FormDriver& d) {
         d.run("tab");
         ASSERT_EQ(d.focused(), "CT408S36");
         s.attr(s.definition().attrs.front().var) = Decimal(1002);  // the held product, before the list
       },
       [](QVTransaction&, FormDriver& d) { d.run("type 01/03/2026; tab"); }, "a2280preci"},
      {"the subfamily under the family",
       {"INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (2, 'LIMPIEZA')",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc) VALUES (2, 7, 'OTRA')"},
       [] { return std::make_unique<CT216>(1); },
       [](QVTransaction& s, FormDriver& d) {
         d.run("type 1; tab");
         ASSERT_EQ(d.focused(), "CT216A253");
         s.key() = Decimal(2);
       },
       [](QVTransaction&, FormDriver& d) { d.run("type 7; tab"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TestDatabase> db = sample_shop();
    ASSERT_TRUE(db->available());
    for (const char* row : c.rows) db->exec(row);
    std::unique_ptr<QVTransaction> screen = c.make();
    {
      FormDriver d(*screen);
      d.open();
      c.reach(*screen, d);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      d.recorder().shown.clear();
      std::string kept = c.kept ? c.kept : "";
      if (!c.kept)
        for (const QVTrnAttr& at : screen->definition().sublevels.front().attrs)
          if (at.column == "SFamDesc") kept = at.var;
      CQvSubTrn* grid = screen->current_grid();
      const QVValue before = grid ? grid->attr(kept) : screen->attr(kept);
      c.read(*screen, d);
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_no_access_text}));
      EXPECT_TRUE(screen->qv_usercancel);
      EXPECT_EQ(qv_text(grid ? grid->attr(kept) : screen->attr(kept)), qv_text(before));
    }
    if (!screen->released) screen->ReleaseAll();
  }
  QVApplication::get().reset();
}

}  // namespace
}  // namespace brevant
