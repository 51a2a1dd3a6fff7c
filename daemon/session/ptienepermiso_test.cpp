/*
 * Inserts LOGIN, OPCION and RIGHTS rows, calls ptienepermiso and checks the 0 or 1 left in its
 * reference parameter. The LOGIN rows count only while station_name() yields CAJA-NUMER, which is
 * exactly the 10-character key.
 */
#include "daemon/session/session.h"
#include "testing/session/session_fixture.h"

namespace brevant {
namespace {

using RightsCheck = SessionDb;

TEST_P(RightsCheck, GrantsAndListedPairs) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 12, 1)");
  exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (2150, 12)");
  exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (1120, 6)");
  exec("INSERT INTO RIGHTS (MenuCod, UsuaCod, MenuOpt) VALUES (2150, 12, 12)");
  // The same grant twice: one matching row is enough, so duplicates still answer 1.
  exec("INSERT INTO RIGHTS (MenuCod, UsuaCod, MenuOpt) VALUES (2150, 12, 12)");
  exec("INSERT INTO RIGHTS (MenuCod, UsuaCod, MenuOpt) VALUES (1120, 99, 6)");
  exec("INSERT INTO RIGHTS (MenuCod, UsuaCod, MenuOpt) VALUES (960, 12, 87)");
  const struct {
    int menu, option, passed, expected;
    const char* why;
  } cases[] = {
      {2150, 12, 0, 1, "granted and listed"},
      {1120, 6, 1, 0, "listed, granted to another user only"},
      {960, 87, 0, 1, "granted, not listed"},
      {115, 3, 0, 1, "neither granted nor listed"},
      {2150, 6, 0, 1, "option of a listed menu that is not listed itself"},
  };
  for (const auto& c : cases) {
    // Starts at the opposite of the expected answer, so a call that wrote nothing would fail.
    int permitted = c.passed;
    ptienepermiso(c.menu, c.option, permitted);
    EXPECT_EQ(permitted, c.expected) << c.why;
  }
}

TEST_P(RightsCheck, WorkstationWithoutLoginIsUserZero) {
  exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (115, 3)");
  exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (960, 87)");
  // With no LOGIN row the user stays 0, so this grant is the one found.
  exec("INSERT INTO RIGHTS (MenuCod, UsuaCod, MenuOpt) VALUES (115, 0, 3)");
  int permitted = 0;
  ptienepermiso(115, 3, permitted);
  EXPECT_EQ(permitted, 1);
  // permitted still holds 1 from the call above; the listed pair without a grant must reset it.
  ptienepermiso(960, 87, permitted);
  EXPECT_EQ(permitted, 0);
}

TEST_P(RightsCheck, MissingRightsTableIsNoRight) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 12, 1)");
  // LOGIN still reads well, so the failure falls on the second read. OPCION has no row for 115/3,
  // so going on past the error would grant.
  exec("DROP TABLE RIGHTS");
  // The data layer reports the missing table; the answer must not be a grant.
  int permitted = 1;
  ptienepermiso(115, 3, permitted);
  EXPECT_EQ(permitted, 0);
  EXPECT_EQ(op_->boxes().size(), 1u);
}

BREVANT_ALL_BACKENDS(RightsCheck);

}  // namespace
}  // namespace brevant
