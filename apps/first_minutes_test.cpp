// The programs' first minutes, as a new user meets them on a terminal: each
// answers --help with its usage, the desktop program without a display says
// so instead of aborting, the daemon on the console says how to stop it, and
// the sample command on a database without the system's tables stops with
// one clear line, and the suite program shows a module's statements.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "testing/db/test_db.h"

namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;

struct Outcome {
  int code = -1;
  std::string out;  // standard output
  std::string all;  // standard output and error
};

// Runs `command` with standard input closed; `env` goes in front of it
// (assignments and `env -u` removals).
Outcome run(const std::string& env, const std::string& program, const std::string& args) {
  Outcome r;
  for (bool both : {false, true}) {
    std::string cmd = "env " + env + " '" + program + "' " + args + " </dev/null" + (both ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) text += buf;
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    (both ? r.all : r.out) = text;
  }
  return r;
}

TEST(FirstMinutes, EveryProgramAnswersHelpWithItsUsage) {
  for (const char* program : {BREVANT_PROGRAM, BREVANT_UDEMONIO, BREVANT_DB, BREVANT_REFUND}) {
    SCOPED_TRACE(program);
    Outcome r = run("", program, "--help");
    EXPECT_EQ(r.code, 0) << r.all;
    EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << r.all;
  }
}

TEST(FirstMinutes, DesktopProgramWithoutADisplaySaysSo) {
  Outcome r = run("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", BREVANT_PROGRAM, "");
  EXPECT_EQ(r.code, 1) << r.all;
  EXPECT_NE(r.all.find("no display"), std::string::npos) << r.all;
}

// On a terminal (a pseudo-terminal here) it says how to stop it from
// the keyboard; without one, as under a service, it does not.
TEST(FirstMinutes, DaemonOnTheConsoleSaysHowToStopIt) {
  TestDatabase db(Backend::SQLite);
  ASSERT_TRUE(db.available());
  const std::string env = "'BREVANT_CONNECT=" + db.connect_string() + "'";
  const std::string hint = "Para detener el Demonio: 6 tres veces seguidas, o Ctrl+C";
  std::string tty;
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("BREVANT_CONNECT", db.connect_string().c_str(), 1);
    ::execl(BREVANT_UDEMONIO, BREVANT_UDEMONIO, "--console", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  // Its first lines, up to the hint or the end of its output.
  char buf[512];
  for (pollfd p{terminal, POLLIN, 0}; tty.find(hint) == std::string::npos && ::poll(&p, 1, 30000) > 0;) {
    const ssize_t n = ::read(terminal, buf, sizeof buf);
    if (n <= 0) break;
    tty.append(buf, static_cast<size_t>(n));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(terminal);
  EXPECT_NE(tty.find(hint), std::string::npos) << tty;
  Outcome service = run(env, BREVANT_UDEMONIO, "--console");
  EXPECT_NE(service.all.find("no tiene las tablas del sistema"), std::string::npos) << service.all;  // it ran
  EXPECT_EQ(service.all.find(hint), std::string::npos) << service.all;
}

// A connection that fails names what was tried, and never a password.
TEST(FirstMinutes, AFailedConnectionNamesWhatWasTried) {
  struct Case {
    std::string env;
    const char* named;
  };
  const Case cases[] = {
      {"-u BREVANT_CONNECT BREVANT_DSN=nosuchdsn", "origen de datos nosuchdsn (BREVANT_DSN)"},
      {"'BREVANT_CONNECT=Driver=NoSuchDriver;Database=x;PWD=secreto'",
       "BREVANT_CONNECT=Driver=NoSuchDriver;Database=x;PWD=***"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.env, BREVANT_DB, "sample");
    EXPECT_NE(r.code, 0) << r.all;
    EXPECT_NE(r.all.find(c.named), std::string::npos) << r.all;
    EXPECT_EQ(r.all.find("secreto"), std::string::npos) << r.all;
  }
}

TEST(FirstMinutes, SampleOnADatabaseWithoutTheTablesStopsWithOneLine) {
  TestDatabase db(Backend::SQLite);
  ASSERT_TRUE(db.available());
  Outcome r = run("'BREVANT_CONNECT=" + db.connect_string() + "'", BREVANT_DB, "sample");
  EXPECT_EQ(r.code, 1) << r.all;
  EXPECT_EQ(r.all.find('\n'), r.all.size() - 1) << r.all;
  EXPECT_NE(r.all.find("run brevant-db create first"), std::string::npos) << r.all;
}

// What a screen (its header, its delete checks, a grid) and a list send, as
// written, with no display and no data source to reach.
TEST(FirstMinutes, SuiteProgramPrintsAModulesStatements) {
  struct Case {
    const char* module;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"tpmoned",
       {"T03955\tupdate\tUPDATE MONEDA SET Nom_moneda = ?, Simbolo_mo = ?, MonEquDGI = ?, Redondeo_m = ?, "
        "ListaPreRe = ?, Diferencia = ?, MoneCotiza = ?, YMoneCod = ? WHERE Cod_moneda = ?",
        "T03956\tdelete\tDELETE FROM MONEDA WHERE Cod_moneda = ?",
        "T039513\tcheck Funcionario\tSELECT Cod_per FROM PERSON WHERE PCMoneda = ?"}},
      {"tmodelo",
       {"T03307\tupdate\tUPDATE COMODE SET Des_modelo = ?, MarkCod = ? WHERE Cod_modelo = ?",
        "T03309\tANIOS insert\tINSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES (?, ?)"}},
      {"wselmone",
       {"W13862\tquery\tSELECT Nom_moneda, Cod_moneda FROM MONEDA WHERE (Cod_moneda >= ?) AND "
        "(NVL(Nom_moneda, ' ') like ?) ORDER BY Cod_moneda"}},
  };
  const std::string nowhere =
      "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u BREVANT_CONNECT BREVANT_DSN=nosuchdsn";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    Outcome r = run(nowhere, BREVANT_PROGRAM, std::string("--statements ") + c.module);
    EXPECT_EQ(r.code, 0) << r.all;
    EXPECT_EQ(r.out, r.all) << "nothing on standard error";
    const std::string lines = "\n" + r.out;
    for (const std::string& line : c.lines) EXPECT_NE(lines.find("\n" + line + "\n"), std::string::npos) << line;
  }
  // No such module; a dialog of its own, with no statement of the pattern.
  Outcome none = run(nowhere, BREVANT_PROGRAM, "--statements nosuchmodule");
  EXPECT_EQ(none.code, 2) << none.all;
  EXPECT_NE(none.all.find("no module nosuchmodule"), std::string::npos) << none.all;
  Outcome dialog = run(nowhere, BREVANT_PROGRAM, "--statements wwalimpu");
  EXPECT_EQ(dialog.code, 1) << dialog.all;
  EXPECT_EQ(dialog.out, "");
}

}  // namespace
