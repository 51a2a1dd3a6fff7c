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

TEST(Settings, NumbersAreCheckedNotDefaulted) {
  EXPECT_TRUE(settings_problems().empty());
  EXPECT_EQ(setting_number("BREVANT_LOCK_WAIT_SECONDS", 300), 300);
  struct Case {
    const char* value;
    const char* said;  // "" when the value is good
  } cases[] = {{"45", ""}, {" 7 ", ""}, {"", ""}, {"abc", "is not a whole number: \"abc\""},
               {"12s", "is not a whole number"}, {"-1", "is -1, below its least value 0"},
               {"99999999999999999999", "is not a whole number"}};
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
    const std::string range = "its range is " + std::to_string(c.least) + " to " + std::to_string(c.most);
    for (long good : {c.least, c.most}) {
      Env env(c.name, std::to_string(good).c_str());
      EXPECT_TRUE(settings_problems().empty());
      EXPECT_EQ(setting_number(c.name, 7), good);
    }
    struct Past {
      long value;
      const char* said;
    } past[] = {{c.least - 1, "below its least value"}, {c.most + 1, "above its greatest value"}};
    for (const Past& p : past) {
      Env env(c.name, std::to_string(p.value).c_str());
      const auto problems = settings_problems();
      EXPECT_TRUE(mentions(problems, std::string(c.name) + " is " + std::to_string(p.value) + ", " + p.said));
      EXPECT_TRUE(mentions(problems, range));
      EXPECT_THROW(setting_number(c.name, 7), SettingError);
    }
  }
}

// The workstation's name keys rows and is shown: a text the database takes,
// letters of any length, no control characters.
TEST(Settings, TheWorkstationNameIsPlainText) {
  struct Case {
    const char* value;
    bool good;
  } cases[] = {{"SUCURSAL-Ñ1", true}, {"CAJA7", true}, {"CAJA\x1b[2J", false}, {"CAJA\xD1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Env env("BREVANT_WORKSTATION", c.value);
    EXPECT_EQ(settings_problems().empty(), c.good);
    if (!c.good) {
      EXPECT_TRUE(mentions(settings_problems(), "BREVANT_WORKSTATION"));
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
      EXPECT_TRUE(mentions(problems, std::string("the setting BREVANT_OFFICE_TRUSTED_DIRS lists ") + c.refused));
    } else {
      EXPECT_TRUE(problems.empty()) << problems.front();
    }
  }
}

TEST(Settings, TheNamedFileMustBeReadable) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("brevant_settings_" +
                                                                               brevant::testing::unique_suffix());
  {
    Env env("BREVANT_SETTINGS", file.c_str());
    EXPECT_TRUE(mentions(settings_problems(), "settings file " + file.string() + " named by BREVANT_SETTINGS"));
  }
  std::ofstream(file) << "# the installation's settings\nBREVANT_RECONNECT_SECONDS = soon\n";
  {
    Env env("BREVANT_SETTINGS", file.c_str());
    const auto problems = settings_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(mentions(problems, "BREVANT_RECONNECT_SECONDS is not a whole number: \"soon\""));
  }
  std::filesystem::remove(file);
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
      {"BREVANT_PWD = x\nBREVANT_UID = u\n", 0644, false, "(mode 0644, owner uid", "", "", "BREVANT_UID", ""},
      {"BREVANT_CONNECT = Driver=SQLite3;Database=x\n", 0604, false, "others can read it: chmod o-r", "", "",
       "BREVANT_CONNECT", ""},
      {"BREVANT_MAIL_VENTAS_PASSWORD = x\n", 0604, false, "holds a secret", "", "", "BREVANT_MAIL_VENTAS_PASSWORD", ""},
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0664, false, "can be written by its group or by others: chmod go-w", "",
       "", "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0602, false, "(mode 0602", "", "", "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_RECONNECT_SECONDS = 20\n", 0600, true, "belongs neither to the user running the program", "", "",
       "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_RECONECT_SECONDS = 20\n", 0600, false, "", "", "line 1, names BREVANT_RECONECT_SECONDS, which is no setting",
       "BREVANT_RECONNECT_SECONDS", ""},
      {"BREVANT_MAIL_VENTAS_SERVER = smtp.example\nBREVANT_DGI_HOST = dgi\n", 0600, false, "", "", "",
       "BREVANT_MAIL_VENTAS_SERVER", "smtp.example"},
      // Names the programs read whatever list they are kept in: a numeric one, a list of folders.
      {"BREVANT_MAIL_ATTACH_GROUP_READ = 1\nBREVANT_OFFICE_TRUSTED_DIRS = /srv/plantillas\n", 0600, false, "", "", "",
       "BREVANT_OFFICE_TRUSTED_DIRS", "/srv/plantillas"},
      {"# the shop's settings\nBREVANT_UID = u\nBREVANT_RECONNECT_SECONDS 20\n", 0600, false, "",
       "line 3, is no setting: it has no \"=\"", "", "BREVANT_UID", "u"},
      {"  # indented comment\nBREVANT_PWD = a#b # c\n", 0600, false, "", "", "", "BREVANT_PWD", "a#b # c"},
      {"BREVANT_RECONNECT_SECONDS = 20 # twenty\n", 0600, false, "",
       "not a whole number: \"20 # twenty\" (a comment is a line of its own", "", "", ""},
  };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("brevant_settings_" + brevant::testing::unique_suffix());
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
  std::filesystem::remove(file);
}

}  // namespace

namespace {

// The settings file's folders as ssh checks them: one that others can write
// (who could move the file away and put another, or a link, in its place)
// or that is another user's refuses the file, naming the folder and the
// command to mend it; so does one a link leads through. A file that is no
// setting's in a file others can read is refused too (a misspelt secret).
TEST(SettingsFile, EveryFolderUpToTheRootIsChecked) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brevant_conf_" + brevant::testing::unique_suffix());
  const std::filesystem::path other = dir.string() + "_other";
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(other);
  const std::filesystem::path file = dir / "brevant.conf", elsewhere = other / "brevant.conf";
  std::ofstream(file) << "BREVANT_RECONNECT_SECONDS = 20\n";
  std::ofstream(elsewhere) << "BREVANT_RECONNECT_SECONDS = 30\n";
  ::chmod(file.c_str(), 0600);
  ::chmod(elsewhere.c_str(), 0600);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string refused;  // "" when the file is used
  };
  const std::string folder_said = "the folder " + dir.string() + " of the settings file";
  const Case cases[] = {
      {"a safe folder", [&] { ::chmod(dir.c_str(), 0755); }, ""},
      {"a folder anyone can write", [&] { ::chmod(dir.c_str(), 0777); },
       folder_said + " " + file.string() + " (mode 0777"},
      {"a folder its group can write", [&] { ::chmod(dir.c_str(), 0775); }, "chmod go-w " + dir.string()},
      {"a link swapped in where anyone can write",
       [&] {
         ::chmod(dir.c_str(), 0777);
         std::filesystem::remove(file);
         std::filesystem::create_symlink(elsewhere, file);
       },
       folder_said},
      {"a link out of a safe folder into an unsafe one",
       [&] {
         ::chmod(dir.c_str(), 0755);
         ::chmod(other.c_str(), 0777);
       },
       "the folder " + other.string() + " of the settings file " + elsewhere.string()},
      {"a misspelt secret others can read",
       [&] {
         ::chmod(other.c_str(), 0755);
         std::filesystem::remove(file);
         std::ofstream(file) << "BREVANT_PASWORD = secreto\n";
         ::chmod(file.c_str(), 0644);
       },
       "names BREVANT_PASWORD, which is no setting of the programs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    Env env("BREVANT_SETTINGS", file.c_str());
    const std::string refused = settings_file_refused();
    if (c.refused.empty()) {
      EXPECT_EQ(refused, "");
      EXPECT_EQ(setting("BREVANT_RECONNECT_SECONDS", ""), "20");
    } else {
      EXPECT_NE(refused.find(c.refused), std::string::npos) << refused;
      EXPECT_EQ(setting("BREVANT_RECONNECT_SECONDS", ""), "");
    }
  }
  ::chmod(dir.c_str(), 0755);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(other);
}

// A value's blanks around it are cut alike from the file and from the
// environment.
TEST(Settings, BlanksAroundAValueAreCutFromBothSources) {
  Env env("BREVANT_WORKSTATION", "  CAJA7 \t");
  EXPECT_EQ(setting("BREVANT_WORKSTATION", ""), "CAJA7");
}

// The default settings file (/etc/brevant/brevant.conf) that is there but
// that the user can't read stops the program (exit 9) naming it; it is never
// skipped. Run in a mount namespace of its own, with an /etc of its own.
TEST(SettingsFile, AnUnreadableDefaultFileIsRefused) {
  if (::geteuid() != 0) {
    if (brevant::testing::in_ci()) ADD_FAILURE() << "a private /etc needs root (CI runs the tests as root)";
    else std::fprintf(stderr, "skipped: a private /etc needs root\n");
    return;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/etc", "tmpfs", 0, "mode=0755") != 0)
      std::_Exit(3);
    ::mkdir("/etc/brevant", 0755);
    std::ofstream("/etc/brevant/brevant.conf") << "BREVANT_RECONNECT_SECONDS = 20\n";
    ::chmod("/etc/brevant/brevant.conf", 0600);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(4);
    unsetenv("BREVANT_SETTINGS");
    reload_settings();
    const std::string refused = settings_file_refused();
    const bool said = refused.find("the settings file /etc/brevant/brevant.conf can't be read by the user running "
                                   "the program (uid 65534)") != std::string::npos;
    std::_Exit(said && settings_check("test") == k_exit_settings_file ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
