// The programs' first minutes, as a new user meets them on a terminal: each
// answers --help with its usage, the desktop program without a display says
// so instead of aborting, the daemon on the console says how to stop it, and
// the sample command on a database without the system's tables stops with
// one clear line, and the suite program shows a module's statements.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The exit codes a help lists after its heading at `from`: each a line of
// its own, the code two blanks in and a blank after it.
std::vector<int> listed_codes(const std::string& help, size_t from) {
  std::vector<int> listed;
  for (size_t at = help.find("\n  ", from); at != std::string::npos; at = help.find("\n  ", at + 1)) {
    size_t end = at + 3;
    while (end < help.size() && help[end] >= '0' && help[end] <= '9') ++end;
    if (end > at + 3 && end < help.size() && help[end] == ' ') listed.push_back(std::stoi(help.substr(at + 3, end - at - 3)));
  }
  return listed;
}

// Each in its one language, with every exit code it ends with, one a line.
TEST(FirstMinutes, EveryProgramAnswersHelpWithItsUsageAndExitCodes) {
  struct Case {
    const char* program;
    const char* usage;  // how the help begins
    const char* codes;  // the heading of its exit codes
    std::vector<int> listed;
  };
  const Case cases[] = {
      {BREVANT_UDEMONIO, "uso: udemonio", "Códigos de salida:", {0, 1, 2, 3, 4, 5, 7, 8, 9, 127}},
      {BREVANT_REFUND, "uso: brevant-refund", "Códigos de salida:", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {BREVANT_PROGRAM, "uso: brevant", "Códigos de salida:", {0, 1, 2, 3, 5, 8, 9}},
      {BREVANT_DB, "usage: brevant-db", "Exit codes:", {0, 1, 2, 3, 5, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Outcome r = run("", c.program, "--help");
    EXPECT_EQ(r.code, 0) << r.all;
    EXPECT_EQ(r.out.rfind(c.usage, 0), 0u) << r.all;
    const size_t heading = r.out.find(std::string("\n") + c.codes + "\n");
    ASSERT_NE(heading, std::string::npos) << r.out;
    EXPECT_EQ(listed_codes(r.out, heading), c.listed) << r.out;
    EXPECT_EQ(r.out.find("lock file"), std::string::npos) << r.out;
  }
  // The usage a wrong call gets is the same text, on standard error.
  Outcome wrong = run("", BREVANT_UDEMONIO, "--no-such-switch");
  EXPECT_EQ(wrong.code, 2) << wrong.all;
  EXPECT_EQ(wrong.all.rfind("uso: udemonio", 0), 0u) << wrong.all;
}

// The daemon's codes a person must mend are the ones the README's service
// unit does not restart on, and the ones its help and the README's sentence
// on the codes name: every code but 0 and the two that end by themselves
// (1, 5); a missing program beside the starter (127) among them, or a
// broken installation is started again for ever.
TEST(FirstMinutes, TheUnitRestartsTheDaemonOnlyOnTheCodesThatEndByThemselves) {
  Outcome help = run("", BREVANT_UDEMONIO, "--help");
  const size_t heading = help.out.find("\nCódigos de salida:\n");
  ASSERT_NE(heading, std::string::npos) << help.out;
  std::vector<int> person;
  for (int code : listed_codes(help.out, heading))
    if (code != 0 && code != 1 && code != 5) person.push_back(code);
  ASSERT_FALSE(person.empty());
  std::string said;
  for (int code : person) said += (said.empty() ? "" : ", ") + std::to_string(code);
  const size_t last = said.rfind(", ");
  const std::string listed = said.substr(0, last) + " y " + said.substr(last + 2);
  std::string flat = help.out;
  for (char& ch : flat)
    if (ch == '\n') ch = ' ';
  EXPECT_NE(flat.find("en " + listed + " no"), std::string::npos) << help.out;

  std::ifstream readme(BREVANT_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << BREVANT_SOURCE_DIR;
  std::string unit_codes, text;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("RestartPreventExitStatus=", 0) == 0) unit_codes = line.substr(25);
    text += line + ' ';
  }
  std::string wanted;
  for (int code : person) wanted += (wanted.empty() ? "" : " ") + std::to_string(code);
  EXPECT_EQ(unit_codes, wanted);
  const std::string sentence = "A supervisor must not start the daemon again on " +
                               said.substr(0, last) + " and " + said.substr(last + 2) + ":";
  EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
}

// A settings mistake is said in the program's own language, by each of the
// programs that speak Spanish, before anything else (no database, no
// display is needed to hear it).
TEST(FirstMinutes, SettingsMistakesAreSaidInSpanish) {
  char folder_template[] = "/tmp/brevant-settings.XXXXXX";
  ASSERT_NE(::mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template, file = folder + "/brevant.conf";
  struct Case {
    const char* what;
    std::string env;   // settings in the environment
    const char* text;  // the settings file's, when one is used
    int mode;
    int code;
    std::string said;
  };
  const std::string no_file = "BREVANT_SETTINGS=/dev/null ";
  const Case cases[] = {
      {"a number that is none", no_file + "BREVANT_LOCK_WAIT_SECONDS=abc", nullptr, 0, 2,
       "el ajuste BREVANT_LOCK_WAIT_SECONDS no es un número entero: \"abc\""},
      {"a number given empty", no_file + "BREVANT_LOCK_WAIT_SECONDS=", nullptr, 0, 2,
       "el ajuste BREVANT_LOCK_WAIT_SECONDS está dado sin valor: dé un número entero (su rango va de 0 a 2147483)"},
      {"a number past its range", no_file + "BREVANT_LOCK_TRY_SECONDS=61", nullptr, 0, 2,
       "el ajuste BREVANT_LOCK_TRY_SECONDS es 61, mayor que su valor máximo 60 (su rango va de 0 a 60)"},
      {"a long workstation", no_file + "BREVANT_WORKSTATION=CAJA-PRINCIPAL-01", nullptr, 0, 2,
       "el ajuste BREVANT_WORKSTATION tiene 17 caracteres, más que los 10 de su columna (LOGIN.LogiWkSt)"},
      {"a workstation given empty", no_file + "BREVANT_WORKSTATION=", nullptr, 0, 2,
       "el ajuste BREVANT_WORKSTATION está dado sin valor: dé el nombre de este puesto"},
      {"a file named from the working folder", "BREVANT_SETTINGS=brevant.conf", nullptr, 0, 2,
       "el ajuste BREVANT_SETTINGS nombra \"brevant.conf\", que no es una ruta desde /"},
      {"a folder for the file", "BREVANT_SETTINGS=/tmp", nullptr, 0, 2,
       "no puede leer el archivo de ajustes /tmp que nombra BREVANT_SETTINGS: es una carpeta, no un archivo"},
      {"a file that is not there", "BREVANT_SETTINGS=" + folder + "/otro.conf", nullptr, 0, 2,
       "otro.conf: no existe: escríbalo, o corrija BREVANT_SETTINGS"},
      {"a line without =", "BREVANT_SETTINGS=" + file, "BREVANT_UID = u\nBREVANT_RECONNECT_SECONDS 20\n", 0600, 2,
       "línea 2, no es un ajuste: no tiene \"=\""},
      {"a name twice", "BREVANT_SETTINGS=" + file, "BREVANT_UID = u\nBREVANT_UID = v\n", 0600, 2,
       "da BREVANT_UID dos veces, en las líneas 1 y 2: deje una de ellas"},
      {"a misspelt name", "BREVANT_SETTINGS=" + file, "BREVANT_RECONECT_SECONDS = 20\nBREVANT_LOCK_WAIT_SECONDS = x\n",
       0600, 2,
       "aviso: el archivo de ajustes " + file + ", línea 1, nombra BREVANT_RECONECT_SECONDS, que no es un ajuste de "
       "los programas: se pasa por alto"},
      {"a file others can write", "BREVANT_SETTINGS=" + file, "BREVANT_UID = u\n", 0666, 9,
       "puede ser escrito por su grupo o por otros: chmod go-w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.text) {
      FILE* f = std::fopen(file.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(c.text, f);
      std::fclose(f);
      ::chmod(file.c_str(), static_cast<mode_t>(c.mode));
    }
    const std::string env = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DAEMON=FUGAZ " + c.env;
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_REFUND, "FC 1"}, {BREVANT_PROGRAM, ""}}) {
      SCOPED_TRACE(program);
      const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
      Outcome r = run(env, program, args);
      EXPECT_EQ(r.code, c.code) << r.all;
      EXPECT_EQ(r.all.rfind(name + ": ", 0), 0u) << r.all;
      EXPECT_NE(r.all.find(c.said), std::string::npos) << r.all;
      for (const char* english : {"the setting", "settings file", "warning", " is not ", "nothing of it"})
        EXPECT_EQ(r.all.find(english), std::string::npos) << english << ": " << r.all;
    }
    std::remove(file.c_str());
  }
  ::rmdir(folder.c_str());
}

TEST(FirstMinutes, DesktopProgramWithoutADisplaySaysSo) {
  Outcome r = run("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", BREVANT_PROGRAM, "");
  EXPECT_EQ(r.code, 1) << r.all;
  EXPECT_NE(r.all.find("brevant: no hay pantalla donde abrir su ventana"), std::string::npos) << r.all;
  // With the setting that opens it without a display.
  EXPECT_NE(r.all.find("QT_QPA_PLATFORM=offscreen la abre sin pantalla"), std::string::npos) << r.all;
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
  EXPECT_NE(none.all.find("no existe el módulo nosuchmodule"), std::string::npos) << none.all;
  Outcome dialog = run(nowhere, BREVANT_PROGRAM, "--statements wwalimpu");
  EXPECT_EQ(dialog.code, 1) << dialog.all;
  EXPECT_EQ(dialog.out, "");
}

}  // namespace

// "ninja udemonio" builds the starter the installation puts in bin/, with
// the daemon's program it starts, never that program alone (whose file
// bears the same name).
TEST(FirstMinutes, TheStartersTargetBuildsTheStarter) {
  const std::string build = BREVANT_BUILD_DIR;
  if (!std::ifstream(build + "/build.ninja")) GTEST_SKIP() << "not a Ninja build";
  const Outcome q = run("", "ninja", "-C '" + build + "' -t query udemonio");
  ASSERT_EQ(q.code, 0) << q.all;
  const size_t input = q.out.find("input:"), outputs = q.out.find("outputs:");
  ASSERT_NE(input, std::string::npos) << q.out;
  const std::string inputs = q.out.substr(input, outputs == std::string::npos ? std::string::npos : outputs - input);
  EXPECT_NE(inputs.find("bin/udemonio"), std::string::npos) << q.out;
  EXPECT_EQ(inputs.find("libexec"), std::string::npos) << q.out;
}
