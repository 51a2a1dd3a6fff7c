// Lookups declared on a field and on a grid column, over tables the tests
// create, on either server: a chain (an imputation's account, then the
// account's name), the range checked after the lookup, a code of 0 that is
// no code, and what a refused lookup leaves shown beside its field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "testing/db/test_db.h"
#include "testing/forms/formdriver.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;

std::string missing(const char* name) { return std::string("No existe \"") + name + "\".."; }

// The imputation's account, then the account's name: both rows needed, 0
// included; the code's range after both.
QVTrnLookup imputation(const char* id, const char* then_id, const char* account, const char* name) {
  return {.id = id,
          .sql = "SELECT Acct FROM QVT_LKI WHERE Imp = ?",
          .shows = {account},
          .missing = missing("Imputacion"),
          .empty_too = true,
          .before_range = true,
          .then = {{.id = then_id,
                    .sql = "SELECT Name FROM QVT_LKA WHERE Acct = ?",
                    .shows = {name},
                    .keys = {account},
                    .missing = missing("Rubro"),
                    .empty_too = true}}};
}

QVTrnDefinition lookup_screen() {
  const std::vector<QVTrnAttr> header = {
      {.var = "A1Code", .column = "Code", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "A2Imp", .column = "Imp", .type = 'N', .width = 4, .initial = Decimal(0)},
      {.var = "A3Pol", .column = "Pol", .type = 'N', .width = 3, .initial = Decimal(0)},
  };
  QVTrnDefinition d{
      .object = 996,
      .module = "TLOOKUP",
      .program_name = "TLookup",
      .caption = "Lookups",
      .level = 320,
      .table = "QVT_LKH",
      .width = 640,
      .height = 420,
      .attrs = header,
      .ids = {.lock_read = "T99601", .navigation = "T99602", .existence = "T99603", .insert = "T99604",
              .update = "T99605", .remove = "T99606"},
      .looked_up = {{.var = "A4Acct", .type = 'N', .width = 9, .initial = Decimal(0)},
                    {.var = "A5Name", .width = 20, .initial = std::string()},
                    {.var = "A6PolName", .width = 20, .initial = std::string()}},
      .fields = {{.control = "CT996A1", .var = "A1Code", .label = "Código", .left = 100, .top = 40, .width = 40},
                 {.control = "CT996A2", .var = "A2Imp", .label = "Imputación", .left = 100, .top = 70, .width = 60,
                  .range = {.min = Decimal(1)},
                  .lookup = imputation("T99607", "T99608", "A4Acct", "A5Name")},
                 {.control = "CT996A5", .var = "A5Name", .left = 170, .top = 70, .width = 150, .output = true},
                 {.control = "CT996A3", .var = "A3Pol", .label = "Política", .left = 100, .top = 100, .width = 40,
                  .lookup = {.id = "T99609", .sql = "SELECT Name FROM QVT_LKP WHERE Pol = ?",
                             .shows = {"A6PolName"}, .missing = missing("Politica"), .empty_none = true}},
                 {.control = "CT996A6", .var = "A6PolName", .left = 170, .top = 100, .width = 150,
                  .output = true}},
      .title_control = "CT996V1",
      .program_control = "CT996V2",
  };
  d.grids.push_back({
      .control = "CT996S9",
      .level = 321,
      .table = "QVT_LKL",
      .attrs = {{.var = "A1Code", .column = "Code", .type = 'N', .width = 3, .initial = Decimal(0)},
                {.var = "A7Line", .column = "Line", .type = 'N', .width = 2, .initial = Decimal(0)},
                {.var = "A8Imp", .column = "Imp", .type = 'N', .width = 4, .initial = Decimal(0)}},
      .looked_up = {{.var = "A9Acct", .type = 'N', .width = 9, .initial = Decimal(0)},
                    {.var = "A10Name", .width = 20, .initial = std::string()}},
      .ids = {.query = "T99610", .lock_read = "T99611", .insert = "T99612", .update = "T99613",
              .remove = "T99614"},
      .columns = {{.var = "A7Line", .caption = " Línea ", .width = 40},
                  {.var = "A8Imp", .caption = " Imputación ", .width = 60, .range = {.min = Decimal(1)},
                   .lookup = imputation("T99615", "T99616", "A9Acct", "A10Name")},
                  {.var = "A10Name", .caption = " Nombre ", .width = 150, .output = true}},
      .left = 10,
      .top = 140,
      .width = 320,
      .height = 150,
  });
  return d;
}

class Lookups : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP();
    for (const char* sql : {
             "CREATE TABLE QVT_LKH (Code SMALLINT NOT NULL, Imp SMALLINT, Pol SMALLINT, PRIMARY KEY (Code))",
             "CREATE TABLE QVT_LKL (Code SMALLINT NOT NULL, Line SMALLINT NOT NULL, Imp SMALLINT, "
             "PRIMARY KEY (Code, Line))",
             "CREATE TABLE QVT_LKI (Imp SMALLINT NOT NULL, Acct INTEGER, PRIMARY KEY (Imp))",
             "CREATE TABLE QVT_LKA (Acct INTEGER NOT NULL, Name CHAR(20), PRIMARY KEY (Acct))",
             "CREATE TABLE QVT_LKP (Pol SMALLINT NOT NULL, Name CHAR(20), PRIMARY KEY (Pol))",
             // Imputation 10 and its account; 20's account has no row; -5
             // and 0 have both, out of the field's range.
             "INSERT INTO QVT_LKI VALUES (10, 1101)", "INSERT INTO QVT_LKI VALUES (20, 9999)",
             "INSERT INTO QVT_LKI VALUES (-5, 1102)", "INSERT INTO QVT_LKA VALUES (1101, 'PROVEEDORES')",
             "INSERT INTO QVT_LKA VALUES (1102, 'ACREEDORES')", "INSERT INTO QVT_LKP VALUES (3, 'MAYORISTA')",
             "INSERT INTO QVT_LKP VALUES (0, 'NINGUNA')", "INSERT INTO QVT_LKH VALUES (1, 10, 3)",
             "INSERT INTO QVT_LKH VALUES (2, 20, 7)", "INSERT INTO QVT_LKL VALUES (1, 1, 10)"})
      db_->exec(sql);
  }
  void TearDown() override {
    db_.reset();
    QVApplication::get().reset();
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_P(Lookups, AFieldsLookupChainRangeAndRefusalKeepTheirOrderAndText) {
  struct Case {
    const char* typed;
    std::string message;  // "" accepted
    const char* name;     // shown beside the field afterwards
    int account;
  };
  // Each typed over imputation 10, whose account's name is shown.
  const Case cases[] = {
      // A code without its row is refused and the old name stays.
      {"30", missing("Imputacion"), "PROVEEDORES", 1101},
      // 0 needs its row too: the lookup's message, never the range's.
      {"0", missing("Imputacion"), "PROVEEDORES", 1101},
      // The account found, its name missing: refused with the second
      // lookup's message; the account taken, the old name kept.
      {"20", missing("Rubro"), "PROVEEDORES", 9999},
      // Both rows found: the name is shown, then the range refuses.
      {"-5", "Campo Imputación fuera de rango", "ACREEDORES", 1102},
      {"10", "", "PROVEEDORES", 1101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QVTransaction screen(lookup_screen());
    FormDriver d(screen);
    d.open();
    ASSERT_EQ(screen.number("A1Code"), Decimal(1));
    ASSERT_EQ(screen.text("A5Name"), "PROVEEDORES");  // looked up as the record loaded
    d.run("tab; type " + std::string(c.typed) + "; tab");
    if (c.message.empty()) {
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_EQ(d.focused(), "CT996A3");
    } else {
      ASSERT_EQ(d.boxes().size(), 1u);
      EXPECT_EQ(d.boxes().front(), c.message);
      EXPECT_EQ(d.focused(), "CT996A2");
    }
    EXPECT_EQ(screen.text("A5Name"), c.name);
    EXPECT_EQ(screen.number("A4Acct"), Decimal(c.account));
    d.esc();
    d.esc();
  }
}

TEST_P(Lookups, ACodeOfZeroIsNoCodeAndALoadShowsBlankWhatHasNoRow) {
  QVTransaction screen(lookup_screen());
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.text("A6PolName"), "MAYORISTA");
  // 0 is no policy: not read (its row is not shown), the name blank.
  d.run("tab; tab; type 0; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(screen.text("A6PolName"), "");
  // Another code needs its row; the name stays while it is refused.
  d.run("backtab; type 4; tab");
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes().front(), missing("Politica"));
  EXPECT_EQ(d.focused(), "CT996A3");
  d.esc();
  d.esc();
  // A record whose codes have no rows loads quietly, their names blank.
  QVTransaction second(lookup_screen());
  FormDriver d2(second);
  d2.open();
  d2.run("type 2; tab");
  EXPECT_TRUE(d2.boxes().empty()) << d2.boxes().front();
  EXPECT_EQ(second.number("A4Acct"), Decimal(9999));
  EXPECT_EQ(second.text("A5Name"), "");
  EXPECT_EQ(second.text("A6PolName"), "");
  d2.esc();
  d2.esc();
}

TEST_P(Lookups, AGridColumnsChainRefusesWithTheOldNameStill) {
  QVTransaction screen(lookup_screen());
  FormDriver d(screen);
  d.open();
  d.run("tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT996S9") << (d.boxes().empty() ? "" : d.boxes().front());
  CQvSubTrn& g = *screen.grids.front();
  g.table->go_top();
  g.LoadVar();
  EXPECT_EQ(g.text("A10Name"), "PROVEEDORES");
  g.ActiveColumn = 2;
  const struct {
    const char* typed;
    std::string message;
    const char* name;
  } cases[] = {
      {"30", missing("Imputacion"), "PROVEEDORES"},
      {"20", missing("Rubro"), "PROVEEDORES"},
      {"-5", "Campo Imputación fuera de rango", "ACREEDORES"},
  };
  size_t shown = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    d.run(std::string("type ") + c.typed + "; tab");
    ASSERT_EQ(d.boxes().size(), ++shown);
    EXPECT_EQ(d.boxes().back(), c.message);
    EXPECT_EQ(g.text("A10Name"), c.name);
  }
  d.esc();
  d.esc();
}

INSTANTIATE_TEST_SUITE_P(Backends, Lookups, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
