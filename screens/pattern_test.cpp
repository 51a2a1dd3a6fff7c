// The transaction pattern's behaviours over every registered screen: each
// declared statement has as many parameter markers as bindings and selects
// as many columns as it binds; confirming a new record writes it; a record
// another table names is not deleted; a record held elsewhere is refused.
// Each screen names below a key it accepts, the rows it needs first and a
// row that refers to its record; a screen registered without one fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "currency/screen/tpmoned.h"
#include "screens/accounts/modules.h"
#include "screens/products/modules.h"
#include "screens/products/tprdnew.h"
#include "runtime/data/schema.h"
#include "runtime/data/test_db.h"
#include "runtime/forms/qvapp.h"
#include "runtime/forms/qvmodules.h"
#include "runtime/forms/qvtoolbar.h"
#include "runtime/forms/qvtransaction.h"
#include "runtime/forms/testing/formdriver.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

struct ScreenCase {
  const char* module;
  const char* key;                 // typed into the key field of a new record
  std::vector<const char*> setup;  // rows the screen needs before it writes
  const char* fill = "";           // typed after the key, before Confirm
  const char* reference;           // a row that names the record
  const char* display;             // the refusal names this table
  // A screen that refuses every delete: the whole text of its refusal.
  const char* refusal = nullptr;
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
    {.module = "tprdnew",
     .key = "5",
     .fill = "type AGUA",
     .reference = "INSERT INTO PRODUC (Cod_prod, ProdMult) VALUES (6, 5)",
     .display = "",
     .refusal = k_prd_no_delete_text},
};

void register_all() {
  register_tpmoned();
  register_accounts_modules();
  register_products_modules();
}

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

TEST(ScreenStatements, EveryScreenHasItsCase) {
  for (const QVModule* m : screens()) EXPECT_NE(case_of(m->name), nullptr) << m->name << " has no case";
}

class ScreenPattern : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP();
    create_schema(schema_files());
  }
  void TearDown() override { QVApplication::get().reset(); }

  // How many rows of the screen's table another workstation sees under the key.
  std::string stored(const QVTransaction& screen, const ScreenCase& c) {
    const QVTrnDefinition& d = screen.definition();
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    const QVTrnAttr& key = d.attrs.front();
    std::string value = key.type == 'N' ? std::string(c.key) : "'" + std::string(c.key) + "'";
    return other.query("SELECT COUNT(*) FROM " + d.table + " WHERE " + key.column + " = " + value);
  }

  // A new record of the case's key, confirmed with its initial values.
  void confirm_new(QVTransaction& screen, FormDriver& d, const ScreenCase& c) {
    d.run(std::string("type ") + c.key + "; tab");
    ASSERT_EQ(screen.qv_mode, "INS");
    if (*c.fill) d.run(c.fill);
    EXPECT_TRUE(screen.ConfirmAll()) << (d.boxes().empty() ? "" : d.boxes().front());
    // Confirm may go on to a grid level: the write is committed as the
    // focus comes back to the key.
    if (screen.current_grid()) screen.key_field->SetFocus();
    EXPECT_EQ(d.focused(), screen.key_field->Name) << (d.boxes().empty() ? "" : d.boxes().back());
  }

  std::unique_ptr<TestDatabase> db_;
};

TEST_P(ScreenPattern, ConfirmWritesAndAReferencedRecordStays) {
  for (const QVModule* m : screens()) {
    const ScreenCase* c = case_of(m->name);
    if (!c) continue;
    SCOPED_TRACE(m->name);
    for (const char* sql : c->setup) db_->exec(sql);
    std::unique_ptr<QVTransaction> screen = m->screen();
    FormDriver d(*screen);
    d.open();
    confirm_new(*screen, d, *c);
    EXPECT_EQ(stored(*screen, *c), "1");

    db_->exec(c->reference);
    d.recorder().shown.clear();
    d.run(std::string("type ") + c->key + "; tab");
    EXPECT_EQ(screen->qv_mode, "UPD");
    d.answer(Answer::Yes);
    screen->DoDelete();
    ASSERT_FALSE(d.boxes().empty());
    EXPECT_EQ(d.boxes().back(), c->refusal ? std::string(c->refusal) : std::string(k_trn_refused_text) + c->display);
    EXPECT_EQ(stored(*screen, *c), "1");
    d.esc();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreenPattern, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Row locks between workstations are the server's.
class ScreenLocks : public ScreenPattern {};

TEST_P(ScreenLocks, ARecordHeldElsewhereIsRefused) {
  for (const QVModule* m : screens()) {
    const ScreenCase* c = case_of(m->name);
    if (!c) continue;
    SCOPED_TRACE(m->name);
    for (const char* sql : c->setup) db_->exec(sql);
    {
      std::unique_ptr<QVTransaction> screen = m->screen();
      FormDriver d(*screen);
      d.open();
      confirm_new(*screen, d, *c);
      d.esc();
    }
    std::unique_ptr<QVTransaction> screen = m->screen();
    const QVTrnDefinition& def = screen->definition();
    const QVTrnAttr& key = def.attrs.front();
    std::string value = key.type == 'N' ? std::string(c->key) : "'" + std::string(c->key) + "'";
    RawConnection other(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(other.exec("SELECT " + key.column + " FROM " + def.table + " WHERE " + key.column + " = " + value +
                           " FOR UPDATE"))
        << other.last_error();
    FormDriver d(*screen);
    d.open();
    d.run(std::string("type ") + c->key + "; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
    d.esc();
    other.commit();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreenLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
