// Shell helpers over posix_spawn and the desktop's xdg-open and lp, and
// the desktop's application entries for the Open With choice.
#include "runtime/support/qvshell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "runtime/support/text.h"

extern char** environ;

namespace brevant {
namespace {

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A program's argument and environment vectors, made before any fork.
struct Launch {
  explicit Launch(const std::vector<std::string>& argv) : env(environment_without_secrets()) {
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> env;
  std::vector<char*> args, envp;
};

bool start(const Launch& l, pid_t& pid, const posix_spawn_file_actions_t* actions = nullptr,
           const posix_spawnattr_t* attributes = nullptr) {
  if (!l.args[0] || !*l.args[0]) return false;
  return posix_spawnp(&pid, l.args[0], actions, attributes, l.args.data(), l.envp.data()) == 0;
}

}  // namespace

// The secrets no started program inherits: these names; every name with a
// word (between "_" or other signs) that is or ends in one of
// k_secret_words ("DB_PASS", "APIKEY"); and every name holding one of
// k_secret_parts anywhere ("CI_JOB_TOKEN", "GPG_PASSPHRASE",
// "API_CREDENTIALS", "SECRETS_FILE"), in any case.
constexpr std::string_view k_secret_names[] = {"BREVANT_CONNECT", "PGPASSFILE"};
constexpr std::string_view k_secret_words[] = {"PASS", "KEY"};
constexpr std::string_view k_secret_parts[] = {"PASSWORD", "PASSWD", "SECRET", "TOKEN", "PASSPHRASE", "CREDENTIAL"};
// "PWD" only as a word after another ("ODBC_PWD"): alone, or as "OLDPWD",
// it is the shell's folder.
constexpr std::string_view k_pwd = "PWD";
// Only for the system's own settings: too short to judge other names by.
constexpr std::string_view k_setting_secret_endings[] = {"_IV"};
// Never handed to a child, whatever it holds: a whole connection string
// there carries the password (in the settings file it is a secret only then).
constexpr std::string_view k_child_secret_names[] = {"BREVANT_DSN"};

bool is_secret_setting(std::string_view name) {
  const std::string upper = qv_ascii_upper(std::string(name));
  for (std::string_view n : k_secret_names)
    if (upper == n) return true;
  for (std::string_view part : k_secret_parts)
    if (upper.find(part) != std::string::npos) return true;
  size_t at = 0;
  for (int word = 0; at <= upper.size(); ++word) {
    size_t end = at;
    while (end < upper.size() && ((upper[end] >= 'A' && upper[end] <= 'Z') || (upper[end] >= '0' && upper[end] <= '9')))
      ++end;
    const std::string_view w = std::string_view(upper).substr(at, end - at);
    for (std::string_view secret : k_secret_words)
      if (ends_with(w, secret)) return true;
    if (word > 0 && w == k_pwd) return true;
    at = end + 1;
  }
  if (upper.rfind("BREVANT_", 0) == 0)
    for (std::string_view end : k_setting_secret_endings)
      if (ends_with(upper, end)) return true;
  return false;
}

namespace {

bool is_proxy_variable(const std::string& upper_name) { return ends_with(upper_name, "_PROXY"); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// `value` with the password of every URL in it taken out ("scheme://user:pw@host"
// becomes "scheme://user@host"); `found` tells whether there was any. A URL
// is read as curl and libpq both read it: its authority runs from its "://"
// to the first "/" (or a blank, or the next URL), and its login to the last
// "@" in there, so a password holding "@", "?" or "#" (which curl takes for
// the authority's end and libpq for part of the password) is still found,
// and an "@" of the path is no login. With `bare`, the value may be a
// proxy's "user:pw@host:port" without a scheme.
std::string without_url_passwords(const std::string& value, bool bare, bool& found) {
  found = false;
  std::vector<size_t> starts;  // where each login may begin
  for (size_t at = value.find("://"); at != std::string::npos; at = value.find("://", at + 3)) starts.push_back(at + 3);
  if (starts.empty() && bare) starts.push_back(0);
  std::string out;
  size_t copied = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t from = starts[i];
    size_t to = i + 1 < starts.size() ? starts[i + 1] - 3 : value.size();
    for (size_t k = from; k < to; ++k)
      if (is_blank(value[k]) || value[k] == '/') {
        to = k;
        break;
      }
    const size_t at_sign = value.rfind('@', to == 0 ? 0 : to - 1);
    if (at_sign == std::string::npos || at_sign < from || at_sign >= to) continue;
    const size_t colon = value.find(':', from);
    if (colon == std::string::npos || colon >= at_sign) continue;
    found = true;
    out.append(value, copied, colon - copied);
    copied = at_sign;
  }
  out.append(value, copied, std::string::npos);
  return out;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the piece of a key at `i`: a letter, digit or "_", or an
// escape "%XX", which a URL's reader (libpq among them) decodes in a key
// before it reads it; 0 for anything else.
size_t key_piece(std::string_view value, size_t i) {
  if (word_char(value[i])) return 1;
  if (value[i] == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 && hex_digit(value[i + 2]) >= 0) return 3;
  return 0;
}

// Whether the value gives a secret under a key of its own: "KEY=value" (or
// "KEY = value") whose key is a secret's name by the same rule as a
// variable's, or PWD, the drivers' password key. It finds the password of
// a connection string ("Driver=...;UID=u;PWD=pw", "...;Password=pw"), of
// libpq's options ("host=db password=pw", a pqopt) and of a URL's query
// ("?user=u&password=pw"). The key is judged as it is read, its escapes
// decoded: "?%70assword=pw" and "?passw%6Frd=pw" are libpq's password.
bool gives_secret_key(std::string_view value) {
  for (size_t i = 0; i < value.size();) {
    if (key_piece(value, i) == 0) {
      ++i;
      continue;
    }
    std::string key;
    size_t end = i;
    for (size_t n; end < value.size() && (n = key_piece(value, end)) > 0; end += n)
      key += n == 1 ? value[end] : static_cast<char>(hex_digit(value[end + 1]) * 16 + hex_digit(value[end + 2]));
    size_t eq = end;
    // Any blank libpq passes over before the "=", a line break among them.
    while (eq < value.size() && is_blank(value[eq])) ++eq;
    if (eq < value.size() && value[eq] == '=' && (qv_ascii_upper(key) == k_pwd || is_secret_setting(key))) return true;
    i = end;
  }
  return false;
}

}  // namespace

bool holds_secret_value(std::string_view value) {
  bool found = false;
  without_url_passwords(std::string(value), false, found);
  return found || gives_secret_key(value);
}

bool holds_url_password(std::string_view value) {
  bool found = false;
  without_url_passwords(std::string(value), false, found);
  if (found) return true;
  const size_t scheme = value.find("://");
  const size_t query = scheme == std::string_view::npos ? scheme : value.find('?', scheme);
  return query != std::string_view::npos && gives_secret_key(value.substr(query));
}

std::vector<std::string> environment_without_secrets() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const size_t eq = std::min(entry.find('='), entry.size());
    const std::string name = entry.substr(0, eq), upper = qv_ascii_upper(name);
    if (is_secret_setting(name) ||
        std::find(std::begin(k_child_secret_names), std::end(k_child_secret_names), upper) != std::end(k_child_secret_names))
      continue;
    // A URL with a password in its login: a proxy is still reached, with its
    // login name only (its server asks for the rest); anything else with a
    // password in it is left out.
    const std::string value = entry.substr(std::min(eq + 1, entry.size()));
    if (gives_secret_key(value)) continue;
    bool found = false;
    const bool proxy = is_proxy_variable(upper);
    const std::string kept = without_url_passwords(value, proxy, found);
    if (!found) out.push_back(entry);
    else if (proxy) out.push_back(name + "=" + kept);
  }
  return out;
}

// Starts `argv` with the file actions given (which it then destroys), in a
// process group of its own when `own_group`.
bool start_with(const std::vector<std::string>& argv, pid_t& p, posix_spawn_file_actions_t& actions,
                bool own_group) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (own_group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  bool ok = start(Launch(argv), p, &actions, &attributes);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return ok;
}

bool qv_spawn(const std::vector<std::string>& argv, int& pid, bool quiet) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // A group of its own, so that the caller can end it with whatever it starts.
  pid_t p = 0;
  bool ok = start_with(argv, p, actions, true);
  pid = ok ? p : -1;
  return ok;
}

bool qv_spawn_piped(const std::vector<std::string>& argv, int& pid, int& to_child, int& from_child, bool own_group) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t p = 0;
  bool ok = start_with(argv, p, actions, own_group);
  close(in[0]);
  close(out[1]);
  if (!ok) {
    close(in[1]);
    close(out[0]);
    pid = -1;
    return false;
  }
  pid = p;
  to_child = in[1];
  from_child = out[0];
  return true;
}

int QVShellModal(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  if (argv.empty() || !start(Launch(argv), pid)) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool qv_spawn_detached(const std::vector<std::string>& argv) {
  // The child starts the program in a grandchild and ends at once, so no
  // zombie is left and the caller does not wait for the program.
  if (argv.empty()) return false;
  const Launch launch(argv);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    pid_t inner = 0;
    _exit(start(launch, inner) ? 0 : 1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string qv_file_argument(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

int Shell(const std::string& file, int modal) {
  std::error_code ec;
  if (modal == 1) {
    QVShellModal({file});
    return 0;
  }
  if (!std::filesystem::exists(file, ec)) return 1;
  qv_spawn_detached({"xdg-open", qv_file_argument(file)});
  return 0;
}

void OpenDocument(const std::string& file) { qv_spawn_detached({"xdg-open", qv_file_argument(file)}); }
void ExploreFolder(const std::string& folder) { qv_spawn_detached({"xdg-open", qv_file_argument(folder)}); }
void PrintDocument(const std::string& file) { qv_spawn_detached({"lp", "--", file}); }
namespace {

OpenWithDialog& open_with_dialog() {
  static OpenWithDialog dialog;
  return dialog;
}

enum class Answered { Status, NotStarted, Signalled, StillRunning };

// Starts `argv` and waits up to `seconds` for its exit status. Past that the
// program goes on by itself (a desktop's opener may run the application in
// the foreground) and nothing is left to reap: a watcher process of its own,
// left to init, waits for it and passes its status back through a pipe.
Answered exit_status_within(const std::vector<std::string>& argv, int seconds, int& status) {
  const Launch launch(argv);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return Answered::NotStarted;
  const pid_t middle = fork();
  if (middle < 0) {
    close(fds[0]);
    close(fds[1]);
    return Answered::NotStarted;
  }
  if (middle == 0) {
    if (fork() != 0) _exit(0);
    signal(SIGPIPE, SIG_IGN);  // the caller may have stopped listening
    pid_t p = 0;
    if (!start(launch, p)) _exit(0);
    const char started = 'S';
    if (write(fds[1], &started, 1) != 1) _exit(0);
    int st = 0;
    while (waitpid(p, &st, 0) < 0)
      if (errno != EINTR) _exit(0);
    if (WIFEXITED(st)) {
      const unsigned char code = static_cast<unsigned char>(WEXITSTATUS(st));
      if (write(fds[1], &code, 1) != 1) _exit(0);
    }
    _exit(0);
  }
  close(fds[1]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // 'S' once started, then the exit status; the end of the pipe alone when
  // it could not be started or ended by a signal.
  unsigned char got[2];
  size_t have = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (have < 2) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{fds[0], POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&pfd, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(fds[0], got + have, 2 - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  const bool ended = have < 2 && [&] {
    pollfd pfd{fds[0], POLLIN, 0};
    char c;
    return poll(&pfd, 1, 0) > 0 && read(fds[0], &c, 1) == 0;
  }();
  close(fds[0]);
  if (have == 2) {
    status = got[1];
    return Answered::Status;
  }
  if (have == 0) return ended ? Answered::NotStarted : Answered::StillRunning;
  return ended ? Answered::Signalled : Answered::StillRunning;
}

// How long the desktop's opener is given to say it has no program for a
// file (it says so at once); one still running past it has opened the file
// and runs its program in the foreground, which the caller does not wait for.
constexpr int k_opener_answer_seconds = 5;
// xdg-open's answers: no method to open the file (3), the desktop's own
// opener failed, as it does for a type it has no program for (4).
constexpr int k_no_method = 3, k_opener_failed = 4;

// A key file's value with its escapes read (\s \n \t \r \\).
std::string key_file_value(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const char c = raw[++i];
    out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// The keys of a desktop entry's [Desktop Entry] group, escapes read.
std::map<std::string, std::string> desktop_entry_keys(const std::filesystem::path& file) {
  std::map<std::string, std::string> keys;
  std::ifstream in(file);
  bool in_group = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_group = line == "[Desktop Entry]";
      continue;
    }
    const size_t eq = line.find('=');
    if (!in_group || eq == std::string::npos) continue;
    const std::string key = qv_trim(line.substr(0, eq), " \t");
    if (!keys.count(key)) keys[key] = key_file_value(qv_trim(line.substr(eq + 1), " \t"));
  }
  return keys;
}

bool is_program(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// The data folders in their order: the user's, then the system's.
std::vector<std::filesystem::path> data_folders() {
  std::vector<std::filesystem::path> out;
  const char* home = std::getenv("XDG_DATA_HOME");
  const char* user = std::getenv("HOME");
  if (home && *home == '/') out.emplace_back(home);
  else if (user && *user) out.push_back(std::filesystem::path(user) / ".local/share");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && dir[0] == '/') out.emplace_back(dir);
  return out;
}

}  // namespace

std::vector<DesktopProgram> desktop_programs() {
  namespace fs = std::filesystem;
  std::map<std::string, std::optional<DesktopProgram>> by_id;  // nullopt: hidden or left out
  for (const fs::path& folder : data_folders()) {
    const fs::path apps = folder / "applications";
    std::error_code ec;
    if (!fs::is_directory(apps, ec)) continue;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(apps, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".desktop" && it->is_regular_file(ec)) files.push_back(it->path());
    for (const fs::path& file : files) {
      std::string id = fs::relative(file, apps, ec).generic_string();
      std::replace(id.begin(), id.end(), '/', '-');
      if (by_id.count(id)) continue;
      const auto keys = desktop_entry_keys(file);
      auto value = [&](const char* key) {
        auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
      };
      const bool shown = value("Type") == "Application" && !value("Exec").empty() && value("Hidden") != "true" &&
                         value("NoDisplay") != "true" && (value("TryExec").empty() || is_program(value("TryExec")));
      if (!shown) {
        by_id[id] = std::nullopt;
        continue;
      }
      std::string name = value("Name[es]").empty() ? value("Name") : value("Name[es]");
      by_id[id] = DesktopProgram{id, name.empty() ? id : name, value("Exec")};
    }
  }
  std::vector<DesktopProgram> out;
  for (auto& [id, program] : by_id)
    if (program) out.push_back(std::move(*program));
  std::stable_sort(out.begin(), out.end(), [](const DesktopProgram& a, const DesktopProgram& b) {
    return qv_upper(a.name) < qv_upper(b.name);
  });
  return out;
}

std::vector<std::string> command_for_file(const std::string& exec, const std::string& file) {
  // The arguments, each with whether it was quoted (field codes count only
  // outside quotes).
  std::vector<std::pair<std::string, bool>> words;
  std::string word;
  bool in_word = false, quoted = false, in_quotes = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (in_quotes) {
      if (c == '"') in_quotes = false;
      else if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
      else word += c;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.emplace_back(word, quoted);
      word.clear();
      in_word = quoted = false;
    } else if (c == '"') {
      in_word = quoted = in_quotes = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_quotes) return {};
  if (in_word) words.emplace_back(word, quoted);
  std::vector<std::string> argv;
  bool file_given = false;
  for (const auto& [w, was_quoted] : words) {
    if (was_quoted) {
      argv.push_back(w);
      continue;
    }
    std::string arg;
    bool code_only = true;  // an argument that was field codes alone and gave nothing is dropped
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] != '%' || i + 1 == w.size()) {
        arg += w[i];
        code_only = false;
        continue;
      }
      const char code = w[++i];
      if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
        arg += file;
        file_given = true;
        code_only = false;
      } else if (code == '%') {
        arg += '%';
        code_only = false;
      }
    }
    if (!code_only) argv.push_back(arg);
  }
  if (argv.empty()) return {};
  if (!file_given) argv.push_back(file);
  return argv;
}

OpenWithDialog set_open_with_dialog(OpenWithDialog dialog) {
  return std::exchange(open_with_dialog(), std::move(dialog));
}

void ShellDoc(const std::string& file) {
  // Named so that neither the opener nor the program chosen takes it for an
  // option.
  const std::string named = qv_file_argument(file);
  int status = 0;
  const Answered answer = exit_status_within({"xdg-open", named}, k_opener_answer_seconds, status);
  const bool no_program =
      answer == Answered::NotStarted || (answer == Answered::Status && (status == k_no_method || status == k_opener_failed));
  if (!no_program || !open_with_dialog()) return;
  const std::optional<std::string> chosen = open_with_dialog()(file, desktop_programs());
  if (!chosen) return;
  const std::vector<std::string> argv = command_for_file(*chosen, named);
  if (!argv.empty()) qv_spawn_detached(argv);
}

int QVCOPYFILE(const std::string& source, const std::string& target, int& qverror) {
  std::error_code ec;
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
  qverror = ec ? 0 : 1;
  return qverror;
}

int QVCOPYFI(const std::string& source, const std::string& target, int& qverror) {
  return QVCOPYFILE(source, target, qverror);
}

std::string long2str(long number) {
  auto v = static_cast<uint32_t>(number);
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

long str2long(const std::string& bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return static_cast<long>(static_cast<int32_t>(v));
}

}  // namespace brevant
