#include "daemon/session/session.h"
#include "testing/session/session_fixture.h"

namespace brevant {
namespace {

using Lookups = SessionDb;

// A screen on the daemon's registered workstation is told so, on any other
// (or once the daemon gave it back) it acts as the user registered there.
TEST_P(Lookups, ScreensRefuseTheDaemonsWorkstation) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('DEMONIO', 666, 1)");
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA1', 5, 1)");
  struct Case {
    const char* station;
    bool refused;
  } cases[] = {{"DEMONIO", true}, {"CAJA1", false}, {"NUEVO", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    station(c.station);
    const std::string said = daemon_workstation_refusal();
    EXPECT_EQ(!said.empty(), c.refused);
    EXPECT_EQ(said.find("El puesto DEMONIO está registrado por el Demonio") != std::string::npos, c.refused) << said;
  }
  exec("UPDATE LOGIN SET WkstUsua = 0 WHERE LogiWkSt = 'DEMONIO'");
  station("DEMONIO");
  EXPECT_EQ(daemon_workstation_refusal(), "");
}

TEST_P(Lookups, UserAndBranchOfTheWorkstation) {
  exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (0, 'NADIE')");
  exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (5, 'ANA')");
  exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (8, 'LUIS')");

  // No LOGIN row: the code given in stays and names the user.
  int user = 5, branch = 3;
  std::string name(10, ' ');
  pgetusua(user, name);
  pgetsucu(branch);
  EXPECT_EQ(user, 5);
  EXPECT_EQ(name, fit_width("ANA", 10));
  EXPECT_EQ(branch, 3);

  // The row of the first 10 characters of the name; user 0 has a name too.
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 0, 2)");
  station("CAJA-NUMERO-99");
  user = 8;
  pgetusua(user, name);
  pgetsucu(branch);
  EXPECT_EQ(user, 0);
  EXPECT_EQ(name, fit_width("NADIE", 10));
  EXPECT_EQ(branch, 2);

  // A user without a USUARI row keeps the name passed.
  exec("UPDATE LOGIN SET WkstUsua = 77");
  name = "PREVIO    ";
  pgetusua(user, name);
  EXPECT_EQ(user, 77);
  EXPECT_EQ(name, "PREVIO    ");
}

TEST_P(Lookups, HeaderNames) {
  int user = 0, branch = 0;
  std::string user_name(10, ' '), workstation(10, ' '), branch_name(15, ' '), company(40, ' ');
  // Nothing anywhere: only the workstation comes back.
  puspusu(user, user_name, workstation, branch, branch_name, company);
  pgetnemp(company);
  EXPECT_EQ(workstation, "CAJA-NUMER");
  EXPECT_EQ(user, 0);
  EXPECT_EQ(user_name, std::string(10, ' '));
  EXPECT_EQ(branch_name, std::string(15, ' '));
  EXPECT_EQ(company, std::string(40, ' '));

  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 5, 2)");
  exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (5, 'ANA')");
  exec("INSERT INTO SUCU (SucuCod, SucuNom) VALUES (2, 'SUCURSAL CENTRO MONTEVIDE')");
  exec("INSERT INTO EMPRES (Cod_empres, Des_empres) VALUES (2, 'SEGUNDA')");
  exec("INSERT INTO EMPRES (Cod_empres, Des_empres) VALUES (1, 'PRIMERA')");
  puspusu(user, user_name, workstation, branch, branch_name, company);
  EXPECT_EQ(user, 5);
  EXPECT_EQ(user_name, fit_width("ANA", 10));
  EXPECT_EQ(branch, 2);
  EXPECT_EQ(branch_name, "SUCURSAL CENTRO MONTEVIDE");
  EXPECT_EQ(company, fit_width("PRIMERA", 40));

  // Only company 0 names the company for pgetnemp.
  std::string title(40, ' ');
  pgetnemp(title);
  EXPECT_EQ(title, std::string(40, ' '));
  exec("INSERT INTO EMPRES (Cod_empres, Des_empres) VALUES (0, 'CERO')");
  pgetnemp(title);
  EXPECT_EQ(title, fit_width("CERO", 40));
}

BREVANT_ALL_BACKENDS(Lookups);

}  // namespace
}  // namespace brevant
