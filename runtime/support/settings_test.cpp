// Settings read as numbers: a value that is not one, or is below its least
// value, is an error naming the setting, never the default used silently;
// a settings file named but unreadable is an error too.
#include "runtime/support/settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "testing/common/ci.h"
#include "testing/common/unique_name.h"

using namespace brevant;

namespace {

struct Env {
  Env(const char* name, const char* value) : name_(name) { setenv(name, value, 1); reload_settings(); }
  ~Env() { unsetenv(name_); reload_settings(); }
  const char* name_;
};

bool mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const auto& p : problems)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

// Runs `body` in a child process with mount namespace of its own, where
// each folder of `mounts` is a fresh tmpfs of root's with the mode given:
// the tests' settings files then lie under folders whose owners and modes
// the test chose, wherever the checkout is. The child's failures are
// printed as they happen; the parent fails when there was any. Needs root.
void with_own_folders(const std::vector<std::pair<const char*, const char*>>& mounts,
                      const std::function<void()>& body) {
  if (::geteuid() != 0) {
    if (brevant::testing::in_ci()) ADD_FAILURE() << "folders of the test's own need root (CI runs the tests as root)";
    else std::fprintf(stderr, "skipped: folders of the test's own need root\n");
    return;
  }
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      std::_Exit(3);
    for (const auto& [where, mode] : mounts)
      if (::mount("tmpfs", where, "tmpfs", 0, (std::string("mode=") + mode).c_str()) != 0) std::_Exit(3);
    body();
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the failures above; 3: no namespace or tmpfs of its own";
}

// A folder of the test's own under its own /tmp (root's, 0755).
std::filesystem::path own_folder_for_settings() {
  const std::filesystem::path dir = "/tmp/brevant_conf";
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), 0755);
  return dir;
}

TEST(Settings, NumbersAreCheckedNotDefaulted) {
  EXPECT_TRUE(settings_problems().empty());
  EXPECT_EQ(setting_number("BREVANT_LOCK_WAIT_SECONDS", 300), 300);
  struct Case {
    const char* value;
    const char* said;  // "" when the value is good
  } cases[] = {{"45", ""}, {" 7 ", ""}, {"", "está dado sin valor: dé un número entero (su rango va de 0 a 2147483)"},
               {"  ", "está dado sin valor"}, {"abc", "no es un número entero: \"abc\""},
               {"12s", "no es un número entero"}, {"-1", "es -1, menor que su valor mínimo 0"},
               {"99999999999999999999", "no es un número entero"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Env env("BREVANT_LOCK_WAIT_SECONDS", c.value);
    const auto problems = settings_problems();
    if (*c.said == 0) {
      EXPECT_TRUE(problems.empty());
      continue;
    }
    EXPECT_TRUE(mentions(problems, std::string("BREVANT_LOCK_WAIT_SECONDS ") + c.said));
    EXPECT_THROW(setting_number("BREVANT_LOCK_WAIT_SECONDS", 300), SettingError);
  }
}

// Every number has the range of every use it is put to: at its bounds it
// is taken, one past them it is refused with the setting's name and range.
TEST(Settings, EveryNumberHasARange) {
  struct Case {
    const char* name;
    long least, most;
  } cases[] = {
      {"BREVANT_LOCK_WAIT_SECONDS", 0, 2147483},      // milliseconds of the server's lock_timeout
      {"BREVANT_LOCK_TRY_SECONDS", 0, 60},
      {"BREVANT_LOCK_TIMEOUT_MS", 1, 2147483647},
      {"BREVANT_QUERY_TIMEOUT_SECONDS", 0, 2147483},  // statement_timeout, tcp_user_timeout
      {"BREVANT_RECONNECT_SECONDS", 0, 2147483647},
      {"BREVANT_MASTER_ANSWER_SECONDS", 0, 2147483},
      {"BREVANT_SWITCH_BRULO", 0, 2147483647},
      {"BREVANT_SWITCH_TINEX", 0, 2147483647},
      {"BREVANT_SWITCH_VERDIX", 0, 2147483647},
      {"BREVANT_WS_TIMEOUT", 1, 2147483},             // curl's time-outs in milliseconds
      {"BREVANT_WS_CONNECT_TIMEOUT", 1, 2147483},
      {"BREVANT_TNEWPRI_RIGHT_MENU", 0, 2147483647},
      {"BREVANT_TNEWPRI_RIGHT_OPTION", 0, 2147483647},
      {"BREVANT_MAIL_ATTACH_GROUP_READ", 0, 1},
      {"BREVANT_MAIL_TIMEOUT", 1, 2147483},
      {"BREVANT_MAIL_VENTAS_TIMEOUT", 1, 2147483},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string range = "su rango va de " + std::to_string(c.least) + " a " + std::to_string(c.most);
    for (long good : {c.least, c.most}) {
      Env env(c.name, std::to_string(good).c_str());
      EXPECT_TRUE(settings_problems().empty());
      EXPECT_EQ(setting_number(c.name, 7), good);
    }
    struct Past {
      long value;
      const char* said;
    } past[] = {{c.least - 1, "menor que su valor mínimo"}, {c.most + 1, "mayor que su valor máximo"}};
    for (const Past& p : past) {
      Env env(c.name, std::to_string(p.value).c_str());
      const auto problems = settings_problems();
      EXPECT_TRUE(mentions(problems, std::string(c.name) + " es " + std::to_string(p.value) + ", " + p.said));
      EXPECT_TRUE(mentions(problems, range));
      EXPECT_THROW(setting_number(c.name, 7), SettingError);
    }
  }
}

// The workstation's name keys rows and is shown: a text the database takes,
// letters of any kind up to the 10 characters of its column (counted in
// characters, not bytes), no control characters; one given empty is
// refused, never taken for the host name (used only when it is not given).
TEST(Settings, TheWorkstationNameIsPlainText) {
  struct Case {
    const char* value;
    bool good;
    const char* said;  // of a refused one, beside the setting's name
  } cases[] = {{"SUCURSAL-Ñ", true, ""},
               {"CAJA7", true, ""},
               {"CAJA\x1b[2J", false, "no es texto simple"},
               {"CAJA\xD1", false, "no es texto simple"},
               {"SUCURSAL-Ñ1", false, "tiene 11 caracteres, más que los 10 de su columna (LOGIN.LogiWkSt)"},
               {"CAJA-PRINCIPAL-01", false, "tiene 17 caracteres, más que los 10 de su columna"},
               {"", false, "está dado sin valor: dé el nombre de este puesto (hasta 10 caracteres), o quítelo para "
                           "usar el nombre del equipo"},
               {" \t", false, "está dado sin valor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Env env("BREVANT_WORKSTATION", c.value);
    EXPECT_EQ(settings_problems().empty(), c.good);
    if (!c.good) {
      EXPECT_TRUE(mentions(settings_problems(), "BREVANT_WORKSTATION"));
      EXPECT_TRUE(mentions(settings_problems(), c.said))
          << (settings_problems().empty() ? "no problem said" : settings_problems().front());
      EXPECT_EQ(settings_check("test"), k_exit_bad_settings);
    }
  }
}

// A trusted folder is an absolute one without "..", and not the root: any
// other entry is refused at start, naming the setting and the entry.
TEST(Settings, TrustedFoldersAreAbsoluteFoldersBelowTheRoot) {
  struct Case {
    const char* value;
    const char* refused;  // the entry said, "" none
  } cases[] = {{"/srv/plantillas", ""},
               {"/srv/plantillas/:/home/ventas/macros", ""},
               {"", ""},
               {"/srv/a::/srv/b", ""},
               {"/", "\"/\""},
               {"//.", "\"//.\""},
               {"/srv/plantillas/..", "\"/srv/plantillas/..\""},
               {"/srv/a:/srv/a/../b", "\"/srv/a/../b\""},
               {"plantillas", "\"plantillas\""},
               {"/srv/a..b", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Env env("BREVANT_OFFICE_TRUSTED_DIRS", c.value);
    const auto problems = settings_problems();
    if (*c.refused) {
      ASSERT_EQ(trusted_folders_problems().size(), 1u);
      EXPECT_TRUE(mentions(problems, std::string("el ajuste BREVANT_OFFICE_TRUSTED_DIRS nombra ") + c.refused));
    } else {
      EXPECT_TRUE(problems.empty()) << problems.front();
    }
  }
}

TEST(Settings, TheNamedFileMustBeReadable) {
  with_own_folders({{"/tmp", "0755"}}, [] {
    const std::filesystem::path file = own_folder_for_settings() / "brevant.conf";
    {
      Env env("BREVANT_SETTINGS", file.c_str());
      EXPECT_TRUE(mentions(settings_problems(), "archivo de ajustes " + file.string() + " que nombra BREVANT_SETTINGS"));
    }
    {
      // A folder named is a file that can't be read, as a missing one: 2.
      Env env("BREVANT_SETTINGS", file.parent_path().c_str());
      EXPECT_TRUE(mentions(settings_problems(), "es una carpeta, no un archivo"));
      EXPECT_EQ(settings_file_refused(), "");
      EXPECT_EQ(settings_check("test"), k_exit_bad_settings);
    }
    std::ofstream(file) << "# the installation's settings\nBREVANT_RECONNECT_SECONDS = soon\n";
    {
      Env env("BREVANT_SETTINGS", file.c_str());
      const auto problems = settings_problems();
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_TRUE(mentions(problems, "BREVANT_RECONNECT_SECONDS no es un número entero: \"soon\""));
    }
    // A name that is no path from "/" is refused with nothing of it read,
    // even where the folder the program starts from holds such a file.
    std::ofstream(file) << "BREVANT_RECONNECT_SECONDS = 20\n";
    ASSERT_EQ(::chdir(file.parent_path().c_str()), 0);
    struct Relative {
      const char* named;
      const char* said;
    } relatives[] = {
        {"brevant.conf", "el ajuste BREVANT_SETTINGS nombra \"brevant.conf\", que no es una ruta desde /: el archivo "
                         "sería otro según la carpeta donde arranca el programa"},
        {"./brevant.conf", "nombra \"./brevant.conf\", que no es una ruta desde /"},
        {"", "el ajuste BREVANT_SETTINGS está dado sin valor: dé la ruta del archivo de ajustes desde /"},
    };
    for (const Relative& r : relatives) {
      SCOPED_TRACE(r.named);
      Env env("BREVANT_SETTINGS", r.named);
      EXPECT_TRUE(mentions(settings_problems(), r.said)) << settings_problems().size();
      EXPECT_EQ(setting("BREVANT_RECONNECT_SECONDS"), std::nullopt);
      EXPECT_EQ(settings_check("test"), k_exit_bad_settings);
    }
  });
}

// The settings file as ssh treats its files: nothing of it is used when its
// group or others can write it, when others can read it while it holds a
// secret, or when it is neither the user's own nor root's; a name that is no
// setting is warned about, a line without "=" is an error naming its line,
// and a comment is a line of its own ("#" after a value is part of it).
TEST(SettingsFile, ModesOwnersNamesAndLines) {
  struct Case {
    const char* text;
    mode_t mode;
    bool nobody_owns;    // chown to nobody (root only)
    const char* refused;  // "" when the file is used
    const char* problem;  // a problem expected, "" none
    const char* warning;  // a warning expected, "" none
    const char* name;     // a setting read back...
    const char* value;    // ...and its value ("" when it must not be read)
  } cases[] = {
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0644, false, "", "", "", "BREVANT_RECONNECT_SECONDS", "20"},
      {"BREVANT_PWD = x\nBREVANT_UID = u\n", 0640, false, "", "", "", "BREVANT_UID", "u"},
      {"BREVANT_PWD = x\nBREVANT_UID = u\n", 0644, false, "(modo 0644, dueño uid", "", "", "BREVANT_UID", ""},
      {"BREVANT_CONNECT = Driver=SQLite3;Database=x\n", 0604, false, "otros pueden leerlo: chmod o-r", "", "",
       "BREVANT_CONNECT", ""},
      {"BREVANT_MAIL_VENTAS_PASSWORD = x\n", 0604, false, "guarda un secreto", "", "", "BREVANT_MAIL_VENTAS_PASSWORD", ""},
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0664, false, "puede ser escrito por su grupo o por otros: chmod go-w", "",
       "", "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0602, false, "(modo 0602", "", "", "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0600, true, "no es ni del usuario que corre el programa", "", "",
       "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0600, true, "ni de root: chown root ", "", "", "", ""},
      // A byte-order mark an editor saved in front is no part of the first name.
      {"\xEF\xBB\xBF" "BREVANT_CONNECT = Driver=SQLite3;Database=x\n", 0600, false, "", "", "", "BREVANT_CONNECT",
       "Driver=SQLite3;Database=x"},
      // A name given twice is an error naming both lines, never the last one silently.
      {"BREVANT_UID = u\n# again\nBREVANT_UID = v\n", 0600, false, "",
       "da BREVANT_UID dos veces, en las líneas 1 y 3: deje una de ellas", "", "", ""},
      {"BREVANT_RECONECT_SECONDS = 20\n", 0600, false, "", "", "línea 1, nombra BREVANT_RECONECT_SECONDS, que no es un ajuste",
       "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_MAIL_VENTAS_SERVER = smtp.example\nBREVANT_DGI_HOST = dgi\n", 0600, false, "", "", "",
       "BREVANT_MAIL_VENTAS_SERVER", "smtp.example"},
      // Names the programs read whatever list they are kept in: a numeric one, a list of folders.
      {"BREVANT_MAIL_ATTACH_GROUP_READ = 1\nBREVANT_OFFICE_TRUSTED_DIRS = /srv/plantillas\n", 0600, false, "", "", "",
       "BREVANT_OFFICE_TRUSTED_DIRS", "/srv/plantillas"},
      {"# the shop's settings\nBREVANT_UID = u\nBREVANT_RECONNECT_SECONDS 20\n", 0600, false, "",
       "línea 3, no es un ajuste: no tiene \"=\"", "", "BREVANT_UID", "u"},
      {"  # indented comment\nBREVANT_PWD = a#b # c\n", 0600, false, "", "", "", "BREVANT_PWD", "a#b # c"},
      {"BREVANT_RECONNECT_SECONDS = 20 # twenty\n", 0600, false, "",
       "no es un número entero: \"20 # twenty\" (un comentario es una línea propia", "", "", ""},
  };
  with_own_folders({{"/tmp", "0755"}}, [&] {
    const std::filesystem::path file = own_folder_for_settings() / "brevant.conf";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
      std::filesystem::remove(file);
      std::ofstream(file) << c.text;
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
      if (c.nobody_owns) {
        if (::geteuid() != 0) {
          if (brevant::testing::in_ci()) ADD_FAILURE() << "a file of another user needs root (CI runs the tests as root)";
          else std::fprintf(stderr, "skipped: a file of another user needs root\n");
          continue;
        }
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);  // nobody
      }
      Env env("BREVANT_SETTINGS", file.c_str());
      const std::string refused = settings_file_refused();
      if (*c.refused) {
        EXPECT_NE(refused.find(c.refused), std::string::npos) << refused;
        EXPECT_NE(refused.find(file.string()), std::string::npos) << refused;
      } else {
        EXPECT_EQ(refused, "");
      }
      const auto problems = settings_problems();
      if (*c.problem) {
        EXPECT_TRUE(mentions(problems, c.problem)) << (problems.empty() ? "" : problems.front());
      } else {
        EXPECT_TRUE(problems.empty()) << problems.front();
      }
      const auto warnings = settings_warnings();
      if (*c.warning) {
        EXPECT_TRUE(mentions(warnings, c.warning));
      } else {
        EXPECT_TRUE(warnings.empty()) << warnings.front();
      }
      if (*c.name) {
        EXPECT_EQ(setting(c.name, ""), c.value);
      }
    }
  });
}

// A line right after a secret's that is no setting may be the secret's
// value gone on onto it (a wrapped line): it is named by its number only,
// and the file is a secret's. No warning, problem or refusal shows any
// piece of it; a line that follows no secret is named as before.
TEST(SettingsFile, ALineAfterASecretIsNamedByItsNumberOnly) {
  struct Case {
    const char* text;
    mode_t mode;
    int line;            // the line said by its number
    bool refused;        // others can read a secret's file
    const char* name;    // a setting still read...
    const char* value;   // ...and its value
  } cases[] = {
      {"BREVANT_UID = u\nBREVANT_PWD =\nCaja#7;{x}=y\n", 0600, 3, false, "BREVANT_UID", "u"},
      {"BREVANT_UID = u\nBREVANT_PWD =\nCaja#7;{x}=y\n", 0644, 3, true, "", ""},
      {"BREVANT_MAIL_PASSWORD = ab\ncd=Caja#7ef\nBREVANT_UID = u\n", 0640, 2, false, "BREVANT_UID", "u"},
      {"BREVANT_PWD = a\nCaja#7=1\nCaja#7b=2\n", 0600, 3, false, "BREVANT_PWD", "a"},
      {"BREVANT_CONNECT = Driver=X;PWD=a\nCaja#7=1\n", 0600, 2, false, "", ""},
      {"BREVANT_DGI_HOST = https://u:Caja#7@dgi.example\nmore=Caja#7\n", 0600, 2, false, "", ""},
      // A URL's password under a key with escapes, as libpq reads it.
      {"BREVANT_HELP_URL = postgresql://db?%70assword=ab\nCaja#7=1\n", 0600, 2, false, "", ""},
      {"BREVANT_HELP_URL = postgresql://db?sslpassw%6Frd=ab\nCaja#7=1\n", 0644, 2, true, "", ""},
  };
  with_own_folders({{"/tmp", "0755"}}, [&] {
    const std::filesystem::path file = own_folder_for_settings() / "brevant.conf";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      std::filesystem::remove(file);
      std::ofstream(file) << c.text;
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
      Env env("BREVANT_SETTINGS", file.c_str());
      const std::string refused = settings_file_refused();
      EXPECT_EQ(refused.empty(), !c.refused) << refused;
      std::vector<std::string> said = settings_warnings();
      for (const std::string& p : settings_problems()) said.push_back(p);
      said.push_back(refused);
      bool numbered = false;
      for (const std::string& line : said) {
        EXPECT_EQ(line.find("Caja"), std::string::npos) << line;
        EXPECT_EQ(line.find("{x}"), std::string::npos) << line;
        numbered = numbered || std::regex_search(line, std::regex("\\b" + std::to_string(c.line) + "\\b"));
      }
      EXPECT_TRUE(numbered);
      if (*c.name) {
        EXPECT_EQ(setting(c.name, ""), c.value);
      }
    }
    // Not after a secret: the name is said.
    std::filesystem::remove(file);
    std::ofstream(file) << "BREVANT_UID = u\nBREVANT_RECONECT_SECONDS = 1\n";
    ::chmod(file.c_str(), 0600);
    Env env("BREVANT_SETTINGS", file.c_str());
    EXPECT_TRUE(mentions(settings_warnings(), "BREVANT_RECONECT_SECONDS"));
  });
}

}  // namespace

namespace {

// The settings file's path as ssh checks it, walked name by name through
// every link: a folder that others can write (who could move the file away
// and put another, or a link, in its place) or that is another user's
// refuses the file, naming the folder and the command to mend it; so does
// one a link leads through, and a link of another user. A file that is no
// setting's in a file others can read is refused too (a misspelt secret).
TEST(SettingsFile, EveryFolderUpToTheRootIsChecked) {
  with_own_folders({{"/tmp", "0755"}}, [] {
    const std::filesystem::path dir = own_folder_for_settings() / "conf", other = "/tmp/brevant_conf/other",
                                foreign = "/tmp/brevant_conf/foreign";
    for (const auto& d : {dir, other, foreign}) std::filesystem::create_directories(d);
    const std::filesystem::path file = dir / "brevant.conf", elsewhere = other / "brevant.conf";
    std::ofstream(file) << "BREVANT_RECONNECT_SECONDS = 20\n";
    std::ofstream(elsewhere) << "BREVANT_RECONNECT_SECONDS = 30\n";
    ::chmod(file.c_str(), 0600);
    ::chmod(elsewhere.c_str(), 0600);
    struct Case {
      const char* what;
      std::function<void()> arrange;
      std::string refused;  // "" when the file is used
      const char* value;    // BREVANT_RECONNECT_SECONDS read when used
    };
    const std::string folder_said = "la carpeta " + dir.string() + " hacia el archivo de ajustes";
    const Case cases[] = {
        {"a safe folder", [&] { ::chmod(dir.c_str(), 0755); }, "", "20"},
        {"a folder anyone can write", [&] { ::chmod(dir.c_str(), 0777); },
         folder_said + " " + file.string() + " (modo 0777", ""},
        {"a folder its group can write", [&] { ::chmod(dir.c_str(), 0775); }, "chmod go-w " + dir.string(), ""},
        {"a folder of another user",
         [&] {
           ::chmod(dir.c_str(), 0755);
           ::chown(dir.c_str(), 65534, 65534);
         },
         folder_said + " " + file.string() + " (modo 0755, dueño uid 65534) no es ni", ""},
        {"a link swapped in where anyone can write",
         [&] {
           ::chown(dir.c_str(), 0, 0);
           ::chmod(dir.c_str(), 0777);
           std::filesystem::remove(file);
           std::filesystem::create_symlink(elsewhere, file);
         },
         folder_said, ""},
        {"a link to a safe folder's file", [&] { ::chmod(dir.c_str(), 0755); }, "", "30"},
        {"a link out of a safe folder into an unsafe one", [&] { ::chmod(other.c_str(), 0777); },
         "la carpeta " + other.string() + " hacia el archivo de ajustes " + elsewhere.string(), ""},
        // Only the last target's folders were checked once: the owner of a
        // folder a link passes through re-points it.
        {"a chain of links through another user's folder",
         [&] {
           ::chmod(other.c_str(), 0755);
           std::filesystem::remove(file);
           std::filesystem::create_symlink(foreign / "hop", file);
           std::filesystem::create_symlink(elsewhere, foreign / "hop");
           ::chown(foreign.c_str(), 65534, 65534);
         },
         "la carpeta " + foreign.string() + " hacia el archivo de ajustes " + (foreign / "hop").string(), ""},
        {"a link of another user",
         [&] {
           ::chown(foreign.c_str(), 0, 0);
           ::lchown((foreign / "hop").c_str(), 65534, 65534);
         },
         "el enlace " + (foreign / "hop").string() + " hacia el archivo de ajustes", ""},
        {"a relative link up and down", 
         [&] {
           std::filesystem::remove(file);
           std::filesystem::create_symlink("../other/./brevant.conf", file);
         },
         "", "30"},
        {"a misspelt secret others can read",
         [&] {
           std::filesystem::remove(file);
           std::ofstream(file) << "BREVANT_PASWORD = secreto\n";
           ::chmod(file.c_str(), 0644);
         },
         "nombra BREVANT_PASWORD, que no es un ajuste de los programas", ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.arrange();
      Env env("BREVANT_SETTINGS", file.c_str());
      const std::string refused = settings_file_refused();
      if (c.refused.empty()) {
        EXPECT_EQ(refused, "");
        EXPECT_EQ(setting("BREVANT_RECONNECT_SECONDS", ""), c.value);
      } else {
        EXPECT_NE(refused.find(c.refused), std::string::npos) << refused;
        EXPECT_EQ(setting("BREVANT_RECONNECT_SECONDS", ""), "");
        EXPECT_EQ(settings_check("test"), k_exit_settings_file);
      }
    }
  });
}

// A root's sticky folder that everyone writes in (as /tmp is) holds safely
// what is root's or the user's: nobody else can move those. What another
// user has there is refused, and the advice is to keep the file out of it,
// never to close the shared folder. A trusted office folder may lie in such
// a folder, but is never one: anyone could put a document there.
TEST(SettingsFile, ASharedStickyFolderHoldsTheUsersOwnEntries) {
  with_own_folders({{"/tmp", "1777"}}, [] {
    const std::filesystem::path mine = "/tmp/tienda", theirs = "/tmp/ajeno", open = "/tmp/abierta";
    for (const auto& d : {mine, theirs, open}) std::filesystem::create_directories(d);
    ::chmod(mine.c_str(), 0700);
    ::chmod(theirs.c_str(), 0755);
    ::chmod(open.c_str(), 0777);
    for (const auto& d : {mine, theirs, open, std::filesystem::path("/tmp")}) {
      std::ofstream(d / "shop.conf") << "BREVANT_RECONNECT_SECONDS = 20\n";
      ::chmod((d / "shop.conf").c_str(), 0600);
    }
    ::chown(theirs.c_str(), 65534, 65534);
    struct Case {
      const char* file;
      const char* refused;      // "" when the file is used
      const char* not_advised;  // a text the refusal must not hold
    } cases[] = {
        {"/tmp/tienda/shop.conf", "", ""},
        {"/tmp/shop.conf", "", ""},
        {"/tmp/ajeno/shop.conf", "su entrada /tmp/ajeno (dueño uid 65534)", "chmod go-w /tmp"},
        {"/tmp/ajeno/shop.conf", "deje el archivo de ajustes fuera de /tmp/ajeno", "chmod go-w /tmp"},
        {"/tmp/abierta/shop.conf", "chmod go-w /tmp/abierta", "chmod go-w /tmp "},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      Env env("BREVANT_SETTINGS", c.file);
      const std::string refused = settings_file_refused();
      if (*c.refused) {
        EXPECT_NE(refused.find(c.refused), std::string::npos) << refused;
        EXPECT_EQ(refused.find(c.not_advised), std::string::npos) << refused;
      } else {
        EXPECT_EQ(refused, "");
        EXPECT_EQ(setting("BREVANT_RECONNECT_SECONDS", ""), "20");
      }
    }
    // Trusted office folders: a shared one holding another user's entry
    // (/tmp holds /tmp/ajeno), a shared one that is not sticky, one made
    // sticky that holds only the user's, and a private one in /tmp.
    const std::filesystem::path shared_own = "/tmp/plantillas";
    std::filesystem::create_directories(shared_own / "macros");
    ::chmod(shared_own.c_str(), 01777);
    struct Trusted {
      const char* value;
      const char* refused;  // "" when trusted
    } trusted[] = {
        {"/tmp", "la carpeta /tmp (modo 1777, dueño uid 0) es compartida"},
        {"/tmp/abierta", "chmod go-w /tmp/abierta"},
        {"/tmp/plantillas", "la carpeta /tmp/plantillas (modo 1777, dueño uid 0) es compartida"},
        {"/tmp/tienda", ""},
    };
    for (const Trusted& t : trusted) {
      SCOPED_TRACE(t.value);
      Env env("BREVANT_OFFICE_TRUSTED_DIRS", t.value);
      const auto problems = trusted_folders_problems();
      if (*t.refused) {
        EXPECT_TRUE(mentions(problems, t.refused)) << (problems.empty() ? "" : problems.front());
        EXPECT_EQ(settings_check("test"), k_exit_bad_settings);
      } else {
        EXPECT_TRUE(problems.empty()) << problems.front();
      }
    }
  });
}

// A value's blanks around it are cut alike from the file and from the
// environment.
TEST(Settings, BlanksAroundAValueAreCutFromBothSources) {
  Env env("BREVANT_WORKSTATION", "  CAJA7 \t");
  EXPECT_EQ(setting("BREVANT_WORKSTATION", ""), "CAJA7");
}

// The default settings file (/etc/brevant/brevant.conf) that is there but
// that the user can't read, or that is a link to nothing, stops the program
// (exit 9) naming it; it is never skipped. Run with an /etc of its own.
TEST(SettingsFile, AnUnreadableOrDanglingDefaultFileIsRefused) {
  struct Case {
    const char* what;
    bool dangling;  // a link to a file that is not there, else a file nobody may read
    const char* said;
  } cases[] = {
      {"unreadable", false,
       "el usuario que corre el programa (uid 65534) no puede leer el archivo de ajustes /etc/brevant/brevant.conf"},
      {"dangling", true, "el archivo de ajustes /etc/brevant/brevant.conf es un enlace a /etc/brevant/gone.conf, que "
                         "no existe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    with_own_folders({{"/etc", "0755"}}, [&] {
      ::mkdir("/etc/brevant", 0755);
      if (c.dangling) {
        ::symlink("/etc/brevant/gone.conf", "/etc/brevant/brevant.conf");
      } else {
        std::ofstream("/etc/brevant/brevant.conf") << "BREVANT_RECONNECT_SECONDS = 20\n";
        ::chmod("/etc/brevant/brevant.conf", 0600);
        ASSERT_EQ(::setgid(65534), 0);
        ASSERT_EQ(::setuid(65534), 0);
      }
      unsetenv("BREVANT_SETTINGS");
      reload_settings();
      EXPECT_NE(settings_file_refused().find(c.said), std::string::npos) << settings_file_refused();
      EXPECT_EQ(settings_check("test"), k_exit_settings_file);
    });
  }
}

// A file BREVANT_SETTINGS names that can't be read says why, as the
// default file's refusal does: not there, a link to nothing, or not the
// user's to read (with the chgrp advice), or behind a folder closed to
// that user (with the folder's owner and mode). Run with an /etc of its own.
TEST(SettingsFile, ANamedFileThatCantBeReadSaysWhy) {
  struct Case {
    const char* what;
    const char* named;
    const char* said;
  } cases[] = {
      {"missing", "/etc/brevant/otro.conf",
       "el usuario que corre el programa (uid 0) no puede leer el archivo de ajustes /etc/brevant/otro.conf que "
       "nombra BREVANT_SETTINGS: /etc/brevant/otro.conf: no existe"},
      {"dangling", "/etc/brevant/enlace.conf", "es un enlace a /etc/brevant/gone.conf, que no existe"},
      {"unreadable", "/etc/brevant/ajeno.conf",
       "el usuario que corre el programa (uid 65534) no puede leer el archivo de ajustes /etc/brevant/ajeno.conf que "
       "nombra BREVANT_SETTINGS: permiso denegado; hágalo legible para el grupo de ese usuario (chgrp)"},
      // A folder on the way closed to the user is mended on the folder.
      {"closed folder", "/etc/brevant/cerrada/brevant.conf",
       "nombra BREVANT_SETTINGS: /etc/brevant/cerrada/brevant.conf: permiso denegado; la carpeta /etc/brevant/cerrada "
       "(modo 0700, dueño uid 0) no deja pasar a ese usuario: que sea de root y del grupo de ese usuario, abierta a "
       "ese grupo (chown root:tienda /etc/brevant/cerrada; chmod g+rx /etc/brevant/cerrada), o nombre otro en "
       "BREVANT_SETTINGS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    with_own_folders({{"/etc", "0755"}}, [&] {
      ::mkdir("/etc/brevant", 0755);
      ::symlink("/etc/brevant/gone.conf", "/etc/brevant/enlace.conf");
      std::ofstream("/etc/brevant/ajeno.conf") << "BREVANT_RECONNECT_SECONDS = 20\n";
      ::chmod("/etc/brevant/ajeno.conf", 0600);
      std::ofstream("/etc/group") << "root:x:0:\ntienda:x:65534:\n";  // the user's group, by its name
      ::mkdir("/etc/brevant/cerrada", 0700);
      std::ofstream("/etc/brevant/cerrada/brevant.conf") << "BREVANT_RECONNECT_SECONDS = 20\n";
      ::chmod("/etc/brevant/cerrada/brevant.conf", 0644);
      if (std::string(c.what) == "unreadable" || std::string(c.what) == "closed folder") {
        ASSERT_EQ(::setgid(65534), 0);
        ASSERT_EQ(::setuid(65534), 0);
      }
      setenv("BREVANT_SETTINGS", c.named, 1);
      reload_settings();
      EXPECT_TRUE(mentions(settings_problems(), c.said))
          << (settings_problems().empty() ? "" : settings_problems().front());
      EXPECT_EQ(settings_check("test"), k_exit_bad_settings);
      unsetenv("BREVANT_SETTINGS");
    });
  }
}

}  // namespace

namespace {

// A trusted office folder is trusted whole, and a document by what it is
// when it is opened. Built in folders of the test's own (root's /srv and a
// shared /tmp) with a second user (uid 4242) owning what an attacker would:
// each layout is refused at start or its document refused at open, and the
// sound one (root's /srv/brevant/plantillas, 0755, holding the user's
// documents) is accepted. Links are resolved before the folder is judged.
TEST(TrustedFolders, AreTrustedWholeAndTheirDocumentsWhenOpened) {
  with_own_folders({{"/srv", "0755"}, {"/tmp", "1777"}}, [] {
    namespace fs = std::filesystem;
    constexpr uid_t other = 4242;
    auto folder = [](const fs::path& d, mode_t mode, uid_t owner = 0) {
      fs::create_directories(d);
      ASSERT_EQ(::chmod(d.c_str(), mode), 0);
      ASSERT_EQ(::chown(d.c_str(), owner, owner), 0);
    };
    auto document = [](const fs::path& f, mode_t mode = 0644, uid_t owner = 0) {
      std::ofstream(f) << "documento";
      ASSERT_EQ(::chmod(f.c_str(), mode), 0);
      ASSERT_EQ(::chown(f.c_str(), owner, owner), 0);
    };
    const fs::path sound = "/srv/brevant/plantillas";
    folder("/srv/brevant", 0755);
    folder(sound, 0755);
    folder(sound / "ventas", 0750);
    document(sound / "informe.odt");
    document(sound / "ventas" / "cierre.ods", 0600);
    document(sound / "ajeno.odt", 0644, other);
    document(sound / "abierto.odt", 0666);
    folder("/srv/fuera", 0755);
    document("/srv/fuera/doc.odt");
    fs::create_symlink("/srv/fuera/doc.odt", sound / "enlace.odt");
    fs::create_symlink(sound / "informe.odt", "/srv/fuera/atajo.odt");
    ASSERT_EQ(::link("/srv/fuera/doc.odt", (sound / "duro.odt").c_str()), 0);
    folder("/srv/ajena", 0755, other);
    document("/srv/ajena/doc.odt");
    folder("/srv/td/ok/pub", 0755);
    ::chmod("/srv/td/ok/pub", 0777);
    document("/srv/td/ok/bien.odt");
    document("/srv/td/ok/pub/evil.odt", 0644, other);
    folder("/srv/td2/other", 0755, other);
    folder("/srv/td2/other/sub", 0755);
    document("/srv/td2/other/sub/doc.odt");
    folder("/tmp/mias", 0755);
    document("/tmp/mias/doc.odt");
    folder("/tmp/compartida", 01777);
    document("/tmp/compartida/doc.odt");
    struct Case {
      const char* what;
      const char* setting;
      const char* document;
      const char* at_start;  // what the refusal at start says, "" none
      const char* at_open;   // what the document's refusal says, "" when its macros run
    } cases[] = {
        {"the sound layout", "/srv/brevant/plantillas", "/srv/brevant/plantillas/informe.odt", "", ""},
        {"a private folder below it", "/srv/brevant/plantillas/", "/srv/brevant/plantillas/ventas/cierre.ods", "",
         ""},
        {"a link into it", "/srv/brevant/plantillas", "/srv/fuera/atajo.odt", "", ""},
        {"a shared root folder above it", "/tmp/mias", "/tmp/mias/doc.odt", "", ""},
        {"another user's folder", "/srv/ajena", "/srv/ajena/doc.odt",
         "la carpeta /srv/ajena (modo 0755, dueño uid 4242) no es ni",
         "la carpeta /srv/ajena hacia el documento /srv/ajena/doc.odt (modo 0755, dueño uid 4242) no es ni"},
        {"a subfolder others can write", "/srv/td", "/srv/td/ok/pub/evil.odt",
         "la carpeta /srv/td/ok/pub dentro de ella (modo 0777, dueño uid 0) puede ser escrita por su grupo o por otros",
         "la carpeta /srv/td/ok/pub hacia el documento /srv/td/ok/pub/evil.odt (modo 0777"},
        {"another user's parent", "/srv/td2/other/sub", "/srv/td2/other/sub/doc.odt",
         "la carpeta /srv/td2/other hacia la carpeta de confianza /srv/td2/other/sub (modo 0755, dueño uid 4242) no "
         "es ni",
         "la carpeta /srv/td2/other hacia el documento /srv/td2/other/sub/doc.odt (modo 0755, dueño uid 4242)"},
        {"a shared folder itself", "/tmp/compartida", "/tmp/compartida/doc.odt",
         "la carpeta /tmp/compartida (modo 1777, dueño uid 0) es compartida", "en ninguna carpeta de confianza"},
        {"a link out of the folder", "/srv/brevant/plantillas", "/srv/brevant/plantillas/enlace.odt", "",
         "está, resueltos los enlaces, en /srv/fuera/doc.odt, en ninguna carpeta de confianza de "
         "BREVANT_OFFICE_TRUSTED_DIRS"},
        {"a hard link to a document elsewhere", "/srv/brevant/plantillas", "/srv/brevant/plantillas/duro.odt", "",
         "tiene 2 nombres (enlaces duros)"},
        {"a document of another user", "/srv/brevant/plantillas", "/srv/brevant/plantillas/ajeno.odt", "",
         "el documento /srv/brevant/plantillas/ajeno.odt (modo 0644, dueño uid 4242) no es ni"},
        {"a document others can write", "/srv/brevant/plantillas", "/srv/brevant/plantillas/abierto.odt", "",
         "(modo 0666, dueño uid 0) puede ser escrito por su grupo o por otros"},
        {"a document outside", "/srv/brevant/plantillas", "/srv/fuera/doc.odt", "", "en ninguna carpeta de confianza"},
        {"a folder that is not there", "/srv/nada", "/srv/brevant/plantillas/informe.odt", "", "en ninguna carpeta de confianza"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Env env("BREVANT_OFFICE_TRUSTED_DIRS", c.setting);
      const auto problems = trusted_folders_problems();
      if (*c.at_start) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(std::string("nombra \"") + c.setting + "\": " + c.at_start), std::string::npos)
            << problems[0];
        EXPECT_EQ(settings_check("test"), k_exit_bad_settings);
      } else {
        EXPECT_TRUE(problems.empty()) << problems.front();
      }
      const TrustedDocument judged = trusted_document(c.document);
      if (*c.at_open) {
        EXPECT_EQ(judged.real, "");
        EXPECT_NE(judged.refused.find(c.at_open), std::string::npos) << judged.refused;
      } else {
        EXPECT_EQ(judged.refused, "");
        EXPECT_EQ(judged.real, fs::canonical(c.document).string());
      }
    }
    // Judged when opened: a folder made writable after the start, or a
    // document given to another user, is refused from then on.
    Env env("BREVANT_OFFICE_TRUSTED_DIRS", sound.c_str());
    ASSERT_EQ(trusted_document(sound / "ventas" / "cierre.ods").refused, "");
    ::chmod((sound / "ventas").c_str(), 0770);
    EXPECT_NE(trusted_document(sound / "ventas" / "cierre.ods").refused.find("chmod go-w " + (sound / "ventas").string()),
              std::string::npos);
    ::chown((sound / "informe.odt").c_str(), other, other);
    EXPECT_NE(trusted_document(sound / "informe.odt").refused.find("dueño uid 4242"), std::string::npos);
  });
}

}  // namespace
