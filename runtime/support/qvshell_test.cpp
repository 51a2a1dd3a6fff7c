// Programs started with an argument list: blanks, quotes and shell
// characters in an argument reach the program unchanged and run nothing.
#include "runtime/support/qvshell.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "testing/common/unique_name.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : dir_(fs::temp_directory_path() / ("brevant-shell-" + brevant::testing::unique_suffix())) {
    fs::create_directories(dir_);
  }
  ~ShellTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ShellTest, ArgumentsReachTheProgramUnchanged) {
  const std::string names[] = {
      "a file with blanks.txt",
      "it's \"quoted\".txt",
      "x; touch INJECTED; $(touch INJECTED2) `touch INJECTED3`.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::path source = dir_ / name;
    fs::path target = dir_ / ("copy of " + name);
    std::ofstream(source) << "contents of " << name;
    EXPECT_EQ(QVShellModal({"cp", source.string(), target.string()}), 0);
    EXPECT_EQ(slurp(target), "contents of " + name);
  }
  for (const char* n : {"INJECTED", "INJECTED2", "INJECTED3"}) EXPECT_FALSE(fs::exists(n));
}

TEST_F(ShellTest, ExitStatusAndPrograms) {
  EXPECT_EQ(QVShellModal({"false"}), 1);
  EXPECT_EQ(QVShellModal({"true"}), 0);
  EXPECT_EQ(QVShellModal({"no-such-program-brevant"}), -1);
  EXPECT_EQ(QVShellModal({}), -1);
  // Shell: a missing file gives 1; modal 1 runs and waits, giving 0.
  EXPECT_EQ(Shell((dir_ / "missing.txt").string()), 1);
  fs::path marker = dir_ / "ran";
  EXPECT_EQ(Shell("true", 1), 0);
  EXPECT_EQ(QVShellModal({"touch", marker.string()}), 0);
  EXPECT_TRUE(fs::exists(marker));
}

TEST_F(ShellTest, CopyReportsFailure) {
  int status = -5;
  std::ofstream(dir_ / "src") << "abc";
  EXPECT_EQ(QVCOPYFILE((dir_ / "src").string(), (dir_ / "dst").string(), status), 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(slurp(dir_ / "dst"), "abc");
  EXPECT_EQ(QVCOPYFI((dir_ / "none").string(), (dir_ / "dst2").string(), status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QVCOPYFILE((dir_ / "src").string(), (dir_ / "no/such/dir/x").string(), status), 0);
}

// Every way of starting a program hands it the environment without the
// system's secrets; the other settings and the rest of the environment go
// through. Fake programs early in PATH write down what they were given.
TEST_F(ShellTest, StartedProgramsGetNoSecrets) {
  fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  for (const char* name : {"xdg-open", "lp", "fake-program"}) {
    std::ofstream(bin / name) << "#!/bin/sh\nenv > \"" << (dir_ / name).string() << ".tmp\"\nmv \""
                              << (dir_ / name).string() << ".tmp\" \"" << (dir_ / name).string() << ".env\"\n";
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  const std::pair<const char*, const char*> secrets[] = {
      {"BREVANT_PWD", "clave-db"},
      {"BREVANT_CONNECT", "Driver=PostgreSQL;PWD={a;b}"},
      {"BREVANT_MAIL_PASSWORD", "clave-correo"},
      {"BREVANT_MAIL_VENTAS_PASSWORD", "clave-ventas"},
      {"BREVANT_CFE_TDES_KEY", "0123456789ABCDEFFEDCBA987654321089ABCDEF01234567"},
      {"BREVANT_CFE_TDES_IV", "1234567890ABCDEF"},
      {"BREVANT_ENC_SERVER_KEY", "clave-servidor"},
      {"BREVANT_ENC_APP_KEY", "clave-aplicacion"},
      {"PGPASSWORD", "clave-postgres"},
      {"PGPASSFILE", "/home/ventas/.pgpass-secreto"},
      {"DEPLOY_TOKEN", "token-despliegue"},
      {"AWS_SECRET", "secreto-nube"},
      {"STRIPE_API_KEY", "clave-pagos"},
      {"SMTP_PASSWORD", "clave-smtp"},
      {"ODBC_PWD", "clave-odbc"},
      {"github_token", "token-minusculas"},
  };
  for (const auto& [name, value] : secrets) setenv(name, value, 1);
  setenv("BREVANT_UID", "ventas", 1);
  setenv("BREVANT_MAIL_SERVER", "smtp.example.com", 1);
  std::ofstream(dir_ / "doc.pdf") << "%PDF";

  struct Starter {
    const char* what;
    const char* program;  // the fake that the way starts
    std::function<void()> start;
  };
  const std::string doc = (dir_ / "doc.pdf").string();
  const Starter starters[] = {
      {"waited for", "fake-program", [] { QVShellModal({"fake-program"}); }},
      {"in a group of its own", "fake-program",
       [] {
         int pid = 0;
         if (qv_spawn({"fake-program"}, pid)) waitpid(pid, nullptr, 0);
       }},
      {"piped, as the office's worker", "fake-program",
       [] {
         int pid = 0, to = -1, from = -1;
         if (!qv_spawn_piped({"fake-program"}, pid, to, from, true)) return;
         close(to);
         close(from);
         waitpid(pid, nullptr, 0);
       }},
      {"detached", "fake-program", [] { qv_spawn_detached({"fake-program"}); }},
      {"document opened", "xdg-open", [&] { OpenDocument(doc); }},
      {"shell open", "xdg-open", [&] { Shell(doc); }},
      {"folder explored", "xdg-open", [&] { ExploreFolder(dir_.string()); }},
      {"document printed", "lp", [&] { PrintDocument(doc); }},
  };
  for (const Starter& s : starters) {
    SCOPED_TRACE(s.what);
    fs::path out = dir_ / (std::string(s.program) + ".env");
    fs::remove(out);
    s.start();
    // A detached program writes when it gets to it: a bounded wait.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string env = slurp(out);
    ASSERT_FALSE(env.empty());
    for (const auto& [name, value] : secrets) {
      EXPECT_EQ(env.find(std::string(name) + "="), std::string::npos) << name;
      EXPECT_EQ(env.find(value), std::string::npos) << name;
    }
    EXPECT_NE(env.find("\nBREVANT_UID=ventas\n"), std::string::npos);
    EXPECT_NE(env.find("\nBREVANT_MAIL_SERVER=smtp.example.com\n"), std::string::npos);
    EXPECT_NE(env.find("PATH=" + bin.string()), std::string::npos);
  }
  for (const auto& [name, value] : secrets) unsetenv(name);
  unsetenv("BREVANT_UID");
  unsetenv("BREVANT_MAIL_SERVER");
  setenv("PATH", path.c_str(), 1);
}

// What a started program is handed, variable by variable: every secret the
// programs know, every name that says it holds one and every URL with a
// password in it are left out; a proxy keeps its server and login name
// without the password; the rest goes through unchanged.
TEST_F(ShellTest, AChildGetsTheEnvironmentWithoutEverySecret) {
  const fs::path bin = dir_ / "bin", out = dir_ / "env.txt";
  fs::create_directories(bin);
  std::ofstream(bin / "fake-program") << "#!/bin/sh\nenv > \"" << out.string() << ".tmp\"\nmv \"" << out.string()
                                      << ".tmp\" \"" << out.string() << "\"\n";
  fs::permissions(bin / "fake-program", fs::perms::owner_all);
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  const std::string cwd = fs::current_path().string();
  struct Case {
    const char* name;
    std::string value;
    std::optional<std::string> handed;  // nullopt: left out
  };
  const Case cases[] = {
      {"BREVANT_DSN", "Driver=PostgreSQL ANSI;Server=db;UID=ventas;PWD=clave-dsn", std::nullopt},
      {"BREVANT_PWD", "clave-db", std::nullopt},
      {"BREVANT_CONNECT", "Driver=SQLite3;Database=/srv/x.db", std::nullopt},
      {"PGPASSWORD", "clave-postgres", std::nullopt},
      {"MYSQL_PWD", "clave-mysql", std::nullopt},
      {"AWS_SECRET_ACCESS_KEY", "clave-nube", std::nullopt},
      {"PASSPHRASE", "frase-gpg", std::nullopt},
      {"GPG_PASSPHRASE", "frase-gpg-2", std::nullopt},
      {"API_CREDENTIALS", "usuario:clave-api", std::nullopt},
      {"ldap_passwd", "clave-ldap", std::nullopt},
      {"Vault_Secrets_File", "/run/secretos", std::nullopt},
      {"npm_config__authToken", "token-npm", std::nullopt},
      {"SIGNING_KEY", "clave-firma", std::nullopt},
      {"DATABASE_URL", "postgres://ventas:clave-url@db.example:5432/brevant", std::nullopt},
      {"CACHE_URL", "redis://:clave-cache@cache.example:6379/0", std::nullopt},
      {"MIRRORS", "https://a.example/x https://ventas:clave-espejo@b.example/y", std::nullopt},
      {"http_proxy", "http://ventas:clave-proxy@proxy.example:3128", "http://ventas@proxy.example:3128"},
      {"HTTPS_PROXY", "http://ventas:cl@ve%2F1@proxy.example:3128/", "http://ventas@proxy.example:3128/"},
      {"HTTP_PROXY", "http://proxy:3128/p@x", "http://proxy:3128/p@x"},
      {"FTP_PROXY", "http://u:pw@proxy:3128/a@b", "http://u@proxy:3128/a@b"},
      {"all_proxy", "ventas:clave-socks@proxy.example:1080", "ventas@proxy.example:1080"},
      {"ftp_proxy", "http://ventas@proxy.example:3128", "http://ventas@proxy.example:3128"},
      {"no_proxy", "localhost,127.0.0.1,.example", "localhost,127.0.0.1,.example"},
      {"BREVANT_HELP_URL", "https://ayuda.example:8443/brevant?tema=ventas", "https://ayuda.example:8443/brevant?tema=ventas"},
      {"GIT_REMOTE", "ssh://git@git.example:22/tienda.git", "ssh://git@git.example:22/tienda.git"},
      // Every URL form whose password libpq or curl reads: a "#" or "?" in
      // the login's password, a password among the query's parameters.
      {"PG_HASH", "postgresql://ventas:Caja#7clave@db/brevant", std::nullopt},
      {"PG_QMARK", "postgresql://ventas:a?clave-q@db/brevant", std::nullopt},
      {"PG_QUERY", "postgresql://db/brevant?user=ventas&password=clave-s1", std::nullopt},
      {"PG_QUERY_FIRST", "postgresql://db?password=clave-p1", std::nullopt},
      {"PG_SSLPASSWORD", "postgresql://db/x?sslmode=require&sslpassword=clave-ssl", std::nullopt},
      {"PG_HOSTS", "postgresql://ventas:clave-h@h1:5432,h2:5432/brevant", std::nullopt},
      {"HOOK_URL", "https://hooks.example/x?token=clave-tok", std::nullopt},
      {"https_proxy", "http://ventas:Caja#7clave@proxy.example:3128", "http://ventas@proxy.example:3128"},
      {"ALL_PROXY", "socks5://ventas:a?clave@proxy.example:1080", "socks5://ventas@proxy.example:1080"},
      {"RSYNC_PROXY", "http://proxy.example:3128/?password=clave-rp", std::nullopt},
      {"DOCS_URL", "https://docs.example/a@b?x=1#frag", "https://docs.example/a@b?x=1#frag"},
      {"PG_PLAIN", "postgresql://ventas@db/brevant?sslmode=require", "postgresql://ventas@db/brevant?sslmode=require"},
      // A query key with escapes, which libpq decodes before it reads it.
      {"PG_ESCAPED_FIRST", "postgresql://db/brevant?%70assword=clave-e1", std::nullopt},
      {"PG_ESCAPED_INSIDE", "postgresql://db/brevant?user=ventas&passw%6Frd=clave-e2", std::nullopt},
      {"PG_ESCAPED_WHOLE", "postgresql://db?%70%61%73%73%77%6f%72%64=clave-e3", std::nullopt},
      {"PG_ESCAPED_SSL", "postgresql://db/x?sslmode=require&sslpassw%6Frd=clave-e4", std::nullopt},
      // libpq's options with a line break before a password's "=".
      {"PG_BROKEN_LINE", "host=db password\n=clave-e5", std::nullopt},
      {"PG_BROKEN_RETURN", "host=db sslpassword\r\n= clave-e6", std::nullopt},
      {"PG_ESCAPED_PLAIN", "postgresql://ventas@db/brevant?application_name=caj%61%201",
       "postgresql://ventas@db/brevant?application_name=caj%61%201"},
      // A connection string with a password, in any variable.
      {"ODBC_CONNECTION", "Driver=PostgreSQL;Server=db;UID=ventas;PWD=clave2", std::nullopt},
      {"QOR_CONN", "DSN=qor;UID=ventas;Password=clave3", std::nullopt},
      {"LIBPQ_CONNINFO", "host=db user=ventas password=clave4", std::nullopt},
      {"OTHER_STRING", "Driver=SQLite3;Database=/srv/x.db;pwd = {clave;5}", std::nullopt},
      {"PG_OPTIONS", "Driver=PostgreSQL;pqopt={sslpassword=clave6}", std::nullopt},
      {"REPORT_CONN", "Driver=SQLite3;Database=/srv/informes.db", "Driver=SQLite3;Database=/srv/informes.db"},
      {"BREVANT_UID", "ventas", "ventas"},
      {"PATH", path, path},
      {"LANG", "es_UY.UTF-8", "es_UY.UTF-8"},
      {"HOME", dir_.string(), dir_.string()},
      {"DISPLAY", ":0", ":0"},
      {"PWD", cwd, cwd},
      {"OLDPWD", "/srv", "/srv"},
  };
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  for (const Case& c : cases) {
    const char* was = std::getenv(c.name);
    before.emplace_back(c.name, was ? std::optional<std::string>(was) : std::nullopt);
    setenv(c.name, c.value.c_str(), 1);
  }
  int pid = 0;
  ASSERT_TRUE(qv_spawn({"fake-program"}, pid));
  waitpid(pid, nullptr, 0);
  std::map<std::string, std::string> handed;
  std::istringstream lines(slurp(out));
  for (std::string line; std::getline(lines, line);)
    if (size_t eq = line.find('='); eq != std::string::npos) handed[line.substr(0, eq)] = line.substr(eq + 1);
  ASSERT_FALSE(handed.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto it = handed.find(c.name);
    if (!c.handed) {
      EXPECT_EQ(it, handed.end());
    } else {
      ASSERT_NE(it, handed.end());
      EXPECT_EQ(it->second, *c.handed);
    }
  }
  const std::string all = slurp(out);
  for (const char* secret : {"clave", "frase", "token-npm", "secretos"}) EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  for (const auto& [name, value] : before)
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
}

// The desktop of the Open With tests: private data and configuration
// folders (nothing of the machine's is read or written), application entries
// in them, a fake xdg-open that has no program for ".zzq" (3, no method) and
// ".zzg" (4, its opener failed) and opens the rest, and a fake viewer that
// writes down what it was given.
class OpenWithTest : public ShellTest {
 protected:
  void SetUp() override {
    for (const char* name : {"PATH", "HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME"}) {
      const char* was = std::getenv(name);
      saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    }
    bin_ = dir_ / "bin";
    fs::create_directories(bin_);
    script("xdg-open", "case \"$1\" in *.zzq) exit 3;; *.zzg) exit 4;; *.lento) sleep 6; exit 3;; esac\nprintf '%s\\n' \"$1\" >> \"" +
                           (dir_ / "desktop.log").string() + "\"\n");
    script("visor-falso", "printf '%s|' \"$@\" >> \"" + (dir_ / "visor.log").string() + "\"\necho >> \"" +
                              (dir_ / "visor.log").string() + "\"\n");
    setenv("PATH", (bin_.string() + ":" + saved_[0].second.value_or("/usr/bin:/bin")).c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data-home").c_str(), 1);
    setenv("XDG_DATA_DIRS", ((dir_ / "data-a").string() + ":" + (dir_ / "data-b").string()).c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    entry("data-home", "visor.desktop", "Name=Visor falso\nName[es]=Visor de prueba\nExec=visor-falso --ver %f\n");
    entry("data-a", "visor.desktop", "Name=Otro visor\nExec=otro\n");
    entry("data-a", "oculto.desktop", "Name=Oculto\nExec=visor-falso\nNoDisplay=true\n");
    entry("data-home", "borrado.desktop", "Name=Borrado\nExec=visor-falso\nHidden=true\n");
    entry("data-b", "borrado.desktop", "Name=Borrado abajo\nExec=visor-falso\n");
    entry("data-b", "enlace.desktop", "Name=Enlace\nType=Link\nURL=https://example.com\n", false);
    entry("data-b", "sin-programa.desktop", "Name=Sin programa\nExec=no-existe-brevant\nTryExec=no-existe-brevant\n");
    entry("data-b", "kde/okular.desktop", "Name=Anotador\nExec=visor-falso --anotar %U\nTryExec=visor-falso\n");
    set_open_with_dialog([this](const std::string& file, const std::vector<DesktopProgram>& programs) {
      asked_.push_back(file);
      shown_ = programs;
      return answer_;
    });
  }
  void TearDown() override {
    set_open_with_dialog(nullptr);
    for (const auto& [name, value] : saved_)
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
  }
  void script(const std::string& name, const std::string& body) {
    std::ofstream(bin_ / name) << "#!/bin/sh\n" << body;
    fs::permissions(bin_ / name, fs::perms::owner_all);
  }
  void entry(const std::string& folder, const std::string& name, const std::string& keys, bool application = true) {
    const fs::path file = dir_ / folder / "applications" / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "# prueba\n[Desktop Entry]\n" << (application ? "Type=Application\n" : "") << keys
                        << "\n[Desktop Action Nueva]\nName=Nueva ventana\nExec=visor-falso --nueva\n";
  }
  // The lines a detached program has written once it has `count` of them (a
  // bounded wait).
  std::vector<std::string> lines(const std::string& log, size_t count) {
    std::vector<std::string> out;
    for (int i = 0; i < 500; ++i) {
      out.clear();
      std::istringstream in(slurp(dir_ / log));
      for (std::string line; std::getline(in, line);) out.push_back(line);
      if (out.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out;
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  fs::path bin_;
  std::optional<std::string> answer_;
  std::vector<std::string> asked_;
  std::vector<DesktopProgram> shown_;
};

TEST_F(OpenWithTest, TheDesktopsProgramsByName) {
  const std::vector<DesktopProgram> programs = desktop_programs();
  std::vector<std::string> seen;
  for (const DesktopProgram& p : programs) seen.push_back(p.id + "=" + p.name + "=" + p.exec);
  // The user's entry over the system's of the same id; the hidden one hides
  // the later folder's too; not shown, no application, a missing TryExec
  // left out; an entry in a subfolder known as "kde-okular.desktop".
  EXPECT_EQ(seen, (std::vector<std::string>{"kde-okular.desktop=Anotador=visor-falso --anotar %U",
                                            "visor.desktop=Visor de prueba=visor-falso --ver %f"}));
}

TEST(CommandForFile, ArgumentsAndFieldCodes) {
  const std::string file = "/tmp/un informe; $(touch X).zzq";
  struct Case {
    const char* exec;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"visor --ver %f", {"visor", "--ver", file}},
      {"visor %U --fin", {"visor", file, "--fin"}},
      {"visor --archivo=%u", {"visor", "--archivo=" + file}},
      {"visor", {"visor", file}},
      {"visor --clase %c %i %k", {"visor", "--clase", file}},
      {"visor 100%% %F", {"visor", "100%", file}},
      {"\"/opt/mi visor/bin\" \"con \\\"comillas\\\" y \\\\\" %f", {"/opt/mi visor/bin", "con \"comillas\" y \\", file}},
      {"  visor\t-a   -b  ", {"visor", "-a", "-b", file}},
      {"\"%f\" visor", {"%f", "visor", file}},
      {"visor \"sin cerrar", {}},
      {"", {}},
      {"%i %c", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(command_for_file(c.exec, file), c.argv) << c.exec;
}

// A file no program opens offers the choice: a program of the list or a
// command typed opens it, a cancel runs nothing; a file the desktop opens
// offers nothing.
TEST_F(OpenWithTest, ShellDocOffersTheChoiceOnlyWhenNothingOpensTheFile) {
  struct Case {
    const char* what;
    const char* name;                 // the file's name
    std::optional<std::string> answer;  // the dialog's
    bool offered;
    const char* viewer;  // the viewer's arguments, "" for none
  };
  const Case cases[] = {
      {"nothing opens it, a program chosen", "nota.zzq", "visor-falso --ver %f", true, "--ver|%|"},
      {"the opener failed, a command typed", "otra nota.zzg", "visor-falso --propio", true, "--propio|%|"},
      {"a cancel runs nothing", "tercera.zzq", std::nullopt, true, ""},
      {"a command with an open quote runs nothing", "cuarta.zzq", "visor-falso \"--mal", true, ""},
      {"the desktop opens it", "informe.txt", "visor-falso", false, ""},
  };
  size_t viewer_runs = 0, desktop_opens = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = (dir_ / c.name).string();
    std::ofstream(file) << "texto";
    asked_.clear();
    shown_.clear();
    answer_ = c.answer;
    ShellDoc(file);
    if (c.offered) {
      EXPECT_EQ(asked_, std::vector<std::string>{file});
      ASSERT_EQ(shown_.size(), 2u);
      EXPECT_EQ(shown_[1].name, "Visor de prueba");
    } else {
      EXPECT_TRUE(asked_.empty());
      EXPECT_EQ(lines("desktop.log", ++desktop_opens).back(), file);
    }
    if (*c.viewer) {
      std::string expected = c.viewer;
      expected.replace(expected.find('%'), 1, file);
      EXPECT_EQ(lines("visor.log", ++viewer_runs).back(), expected);
    }
  }
  // Nothing ran but what was chosen: the viewer once per choice, the
  // desktop's opener only for the file it has a program for.
  answer_ = "visor-falso --ultima";
  ShellDoc((dir_ / "ultima.zzq").string());
  EXPECT_EQ(lines("visor.log", viewer_runs + 1).size(), viewer_runs + 1);
  EXPECT_EQ(lines("desktop.log", desktop_opens).size(), desktop_opens);
}

// An opener still at work when its answer is due runs the file's program in
// the foreground: the file is open, and nothing is offered.
TEST_F(OpenWithTest, AnOpenerStillAtWorkHasOpenedTheFile) {
  ShellDoc((dir_ / "informe.lento").string());
  EXPECT_TRUE(asked_.empty());
}

// A relative name beginning with "-" reaches the opener and the program
// chosen as a name, never as an option of theirs.
TEST_F(OpenWithTest, ANameBeginningWithADashIsNoOption) {
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  std::ofstream("-x.zzq") << "texto";
  std::ofstream("--y.txt") << "texto";
  answer_ = "visor-falso --ver %f";
  ShellDoc("-x.zzq");
  ShellDoc("--y.txt");
  fs::current_path(was);
  EXPECT_EQ(asked_, std::vector<std::string>{"-x.zzq"});
  EXPECT_EQ(lines("visor.log", 1), std::vector<std::string>{"--ver|./-x.zzq|"});
  EXPECT_EQ(lines("desktop.log", 1), std::vector<std::string>{"./--y.txt"});
}

// Without a dialog (no window to show it) nothing is chosen and nothing runs.
TEST_F(OpenWithTest, WithoutADialogNothingRuns) {
  set_open_with_dialog(nullptr);
  ShellDoc((dir_ / "nota.zzq").string());
  answer_ = "visor-falso --despues";
  set_open_with_dialog([this](const std::string&, const std::vector<DesktopProgram>&) { return answer_; });
  ShellDoc((dir_ / "nota.zzq").string());
  EXPECT_EQ(lines("visor.log", 1), std::vector<std::string>{"--despues|" + (dir_ / "nota.zzq").string() + "|"});
}

TEST(SecretSettings, AreKnownByName) {
  struct Case {
    const char* name;
    bool secret;
  };
  const Case cases[] = {
      {"BREVANT_PWD", true},           {"BREVANT_CONNECT", true},       {"BREVANT_MAIL_PASSWORD", true},
      {"BREVANT_MAIL_X_PASSWORD", true}, {"BREVANT_CFE_TDES_KEY", true}, {"BREVANT_CFE_TDES_IV", true},
      {"BREVANT_ENC_APP_KEY", true},   {"BREVANT_UID", false},          {"BREVANT_DSN", false},
      {"BREVANT_MAIL_USER", false},    {"BREVANT_CONNECTION", false},
      {"PWD", false},                  {"HOME", false},                 {"BREVANT_KEEP_TEST_PKI", false},
      {"PGPASSWORD", true},            {"PGPASSFILE", true},            {"PGUSER", false},
      {"CI_JOB_TOKEN", true},          {"Api_Token", true},             {"CLIENT_SECRET", true},
      {"SSH_KEY", true},               {"DB_PASSWORD", true},           {"ODBC_PWD", true},
      {"OLDPWD", false},               {"KEYBOARD", false},             {"TOKEN_URL", true},
      {"OTHER_IV", false},             {"XDG_RUNTIME_DIR", false},
      // A secret's word anywhere in the name, whole or as its ending.
      {"PASSWORD", true},              {"PASSWD", true},                {"DB_PASS", true},
      {"SECRET", true},                {"TOKEN", true},                 {"APIKEY", true},
      {"db_passwd_file", true},        {"MY-SECRET.TXT", true},         {"BREVANT_PASSWORD_TABLE", true},
      {"PASSPORT_NO", false},          {"KEYS_DIR", false},             {"SSH_AUTH_SOCK", false},
      {"BREVANT_PASWORD", false},      {"LS_COLORS", false},
      // A secret's word anywhere inside the name.
      {"GPG_PASSPHRASE", true},        {"API_CREDENTIALS", true},       {"SECRETS_DIR", true},
      {"MYTOKENS", true},              {"PASSWORDLESS", true},          {"AWS_SECRET_ACCESS_KEY", true},
      {"MYSQL_PWD", true},             {"PASSPORT", false},             {"CREDIT_LIMIT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_secret_setting(c.name), c.secret) << c.name;
}

TEST(LongBytes, FourBytesLeastSignificantFirst) {
  struct Case { long n; std::string bytes; };
  const Case cases[] = {
      {68, std::string("D\0\0\0", 4)},
      {0, std::string(4, '\0')},
      {0x01020304, std::string("\x04\x03\x02\x01", 4)},
      {-1, std::string(4, '\xFF')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(long2str(c.n), c.bytes) << c.n;
    EXPECT_EQ(str2long(c.bytes), c.n) << c.n;
  }
}

}  // namespace
}  // namespace brevant
