// The tax-identifier check, the same-identifier lookup and the account name
// behind an imputation.
#include <gtest/gtest.h>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "screens/creditors/field_checks.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

// Runs the text check over a table of identifiers without a database, and the two lookups against
// rows inserted on each backend that all_backends lists. Output arguments start with a value that
// differs from the expected result wherever a call must write them, so a call that wrote nothing
// would fail. The lookup tests share a fixture that opens the database before the test body runs.
const char* k_digit = "En el Ruc el digito verificador tiene que ser ";

TEST(TaxIdentifierCheck, Rules) {
  struct Case {
    const char* ruc;
    std::string message;
  };
  // The expected text is that of the first rule broken, so these rows also fix the order of the
  // rules: "A11234560019" has a letter, yet gets the range message because the first two positions
  // are read before the digits are checked one by one.
  const Case cases[] = {
      {"              ", "El RUC no puede ser nulo"},
      {"", "El RUC no puede ser nulo"},
      {"2112345600193 ", "En el RUC no puede tener mas de 12 digitos"},
      {"211234560019 X", "En el RUC no puede tener mas de 12 digitos"},
      {"211234561019  ", "En el RUC las posiciones 9a. y 10a. deben ser 00"},
      {"001234560019  ", "En el RUC las dos primeras posiciones deben estar en el rango de 1 a 21"},
      {"221234560019  ", "En el RUC las dos primeras posiciones deben estar en el rango de 1 a 21"},
      {"A11234560019  ", "En el RUC las dos primeras posiciones deben estar en el rango de 1 a 21"},
      {" 91234560019  ", "En el Ruc todos los digitos tienen que ser numéricos"},
      {"210000000019  ", "En el Ruc de la 3a. a la 8va. posición debe ser distinto de 000000"},
      {"21123456001   ", "En el Ruc todos los digitos tienen que ser numéricos"},
      {"2112A456001   ", "En el Ruc todos los digitos tienen que ser numéricos"},
      {"211234560019  ", "OK"},
      {"211234560018  ", std::string(k_digit) + "9"},
      {"123456780012  ", "OK"},
      {"210000040010  ", "OK"},  // a sum divisible by 11: check digit 0
      {"210000040011  ", std::string(k_digit) + "0"},
      {"210000020010  ", std::string(k_digit) + "0"},  // remainder 1: no digit is valid
      {"210000020011  ", std::string(k_digit) + "0"},
  };
  for (const Case& c : cases) {
    // The brackets make trailing blanks visible in a failure message.
    SCOPED_TRACE(std::string("[") + c.ruc + "]");
    std::string message(80, ' ');
    pctrlruc(c.ruc, message);
    EXPECT_EQ(message, c.message);
  }
}

// GoogleTest builds a new fixture object for each test and backend, so rows inserted by one test's
// db_ object are not set up by another.
class CreditorLookups : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    // Skipping in SetUp also keeps the test body from running, so the tests can use db_ without
    // checking it again.
    if (!db_->available()) GTEST_SKIP();
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_P(CreditorLookups, SameTaxIdentifier) {
  db_->exec("INSERT INTO ACREED (Nro_acreed, Ruc_acreed) VALUES (1, '211234560019  ')");
  db_->exec("INSERT INTO ACREED (Nro_acreed, Ruc_acreed) VALUES (2, '123456780012  ')");
  db_->exec("INSERT INTO ACREED (Nro_acreed, Ruc_acreed) VALUES (3, '123456780012  ')");
  struct Case {
    long creditor;
    const char* ruc;
    long found;
  };
  // Creditor 1 meets only its own row, so 0; creditor 2 shares its identifier with 3, so 1; 9 is
  // not stored and meets creditor 1's row; the last identifier is held by nobody.
  const Case cases[] = {{1, "211234560019  ", 0}, {2, "123456780012  ", 1}, {9, "211234560019  ", 1},
                        {1, "999999999999  ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creditor);
    // 7 is neither possible answer, which shows that pcrucacr also writes the 0.
    long found = 7;
    pcrucacr(c.creditor, c.ruc, found);
    EXPECT_EQ(found, c.found);
  }
}

TEST_P(CreditorLookups, AccountNameOfImputation) {
  db_->exec("INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (1101, 'PROVEEDORES PLAZA')");
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2.1, 1101)");
  // Account 9999 is not in RUBROS, so this imputation exists without an account name.
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2.2, 9999)");
  std::string name(30, ' ');
  pgetder(*Decimal::parse("2.1"), name);
  // Only the 17 characters of the name are compared, leaving out any blanks that pad it.
  EXPECT_EQ(name.substr(0, 17), "PROVEEDORES PLAZA");
  // A name left from before must be replaced by blanks here, whereas the last case expects the
  // same text to survive.
  name = "ANTERIOR";
  pgetder(*Decimal::parse("2.2"), name);  // its account is missing
  // npos holds for an empty name as well as for one made of blanks.
  EXPECT_EQ(name.find_first_not_of(' '), std::string::npos);
  name = "ANTERIOR";
  pgetder(*Decimal::parse("7.5"), name);  // no such imputation
  EXPECT_EQ(name, "ANTERIOR");
}

// The generator puts the backend's name in the test name in place of an index, so a failure tells
// which one it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, CreditorLookups, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
