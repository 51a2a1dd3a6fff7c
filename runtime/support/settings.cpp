// Settings from the environment and the installation's settings file.
#include "runtime/support/settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

#include "runtime/support/text.h"

namespace brevant {
namespace {

// A settings line's name and value lose every space, tab and line end.
constexpr std::string_view k_blanks = " \t\r\n";

struct FileSettings {
  std::mutex mutex;
  bool loaded = false;
  std::string unreadable;  // the named file that could not be read
  std::map<std::string, std::string> values;

  void load() {
    values.clear();
    unreadable.clear();
    // Never the folder the program was started from: a file planted there
    // must not redirect the data store or the services.
    const char* named = std::getenv("BREVANT_SETTINGS");
    std::string path = named ? named : "/etc/brevant/brevant.conf";
    std::ifstream in(path);
    if (named && !in) unreadable = path;
    std::string line;
    while (std::getline(in, line)) {
      line = qv_trim(line, k_blanks);
      if (line.empty() || line[0] == '#') continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      values[qv_trim(line.substr(0, eq), k_blanks)] = qv_trim(line.substr(eq + 1), k_blanks);
    }
    loaded = true;
  }
};

FileSettings& file_settings() {
  static FileSettings s;
  return s;
}

}  // namespace

std::optional<std::string> setting(const std::string& name) {
  if (const char* v = std::getenv(name.c_str())) return std::string(v);
  FileSettings& f = file_settings();
  std::lock_guard lock(f.mutex);
  if (!f.loaded) f.load();
  auto it = f.values.find(name);
  if (it == f.values.end()) return std::nullopt;
  return it->second;
}

std::string setting(const std::string& name, const std::string& fallback) {
  return setting(name).value_or(fallback);
}

namespace {

// Every number the programs read, with the range that fits each use it is
// put to: a time in milliseconds the server keeps as a 32-bit integer
// (lock_timeout, statement_timeout, the driver's tcp_user_timeout, curl's
// time-outs) takes seconds up to 2147483; a code that becomes an int, up to
// 2^31-1; a switch is read as an int too (only 1 selects its variant).
struct NumberRange {
  const char* name;
  long least, most;
};
constexpr long k_seconds_as_ms = INT_MAX / 1000;
constexpr NumberRange k_ranges[] = {
    {"BREVANT_LOCK_WAIT_SECONDS", 0, k_seconds_as_ms},
    {"BREVANT_LOCK_TIMEOUT_MS", 1, INT_MAX},
    {"BREVANT_QUERY_TIMEOUT_SECONDS", 0, k_seconds_as_ms},
    {"BREVANT_RECONNECT_SECONDS", 0, INT_MAX},
    {"BREVANT_MASTER_ANSWER_SECONDS", 0, k_seconds_as_ms},
    {"BREVANT_SWITCH_BRULO", 0, INT_MAX},
    {"BREVANT_SWITCH_TINEX", 0, INT_MAX},
    {"BREVANT_SWITCH_VERDIX", 0, INT_MAX},
    {"BREVANT_WS_TIMEOUT", 1, k_seconds_as_ms},
    {"BREVANT_WS_CONNECT_TIMEOUT", 1, k_seconds_as_ms},
    {"BREVANT_TNEWPRI_RIGHT_MENU", 0, INT_MAX},
    {"BREVANT_TNEWPRI_RIGHT_OPTION", 0, INT_MAX},
    {"BREVANT_MAIL_ATTACH_GROUP_READ", 0, 1},
};
// The mail profiles' time-outs (BREVANT_MAIL_TIMEOUT, BREVANT_MAIL_<PROFILE>_TIMEOUT).
constexpr NumberRange k_mail_timeout = {"", 1, k_seconds_as_ms};

bool is_mail_timeout(const std::string& name) {
  const std::string head = "BREVANT_MAIL_", tail = "TIMEOUT";
  return name.size() >= head.size() + tail.size() && name.rfind(head, 0) == 0 &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

const NumberRange* range_of(const std::string& name) {
  for (const NumberRange& r : k_ranges)
    if (name == r.name) return &r;
  return is_mail_timeout(name) ? &k_mail_timeout : nullptr;
}

std::string range_text(long least, long most) {
  return "its range is " + std::to_string(least) + " to " + std::to_string(most);
}

// The mail time-outs named in the environment or the settings file.
std::set<std::string> mail_timeouts() {
  std::set<std::string> names;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (is_mail_timeout(name)) names.insert(name);
  }
  FileSettings& f = file_settings();
  std::lock_guard lock(f.mutex);
  if (!f.loaded) f.load();
  for (const auto& [name, value] : f.values)
    if (is_mail_timeout(name)) names.insert(name);
  return names;
}

}  // namespace

long setting_number(const std::string& name, long fallback, long minimum) {
  auto v = setting(name);
  if (!v || qv_trim(*v, k_blanks).empty()) return fallback;
  const std::string text = qv_trim(*v, k_blanks);
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != '\0' || errno == ERANGE)
    throw SettingError("the setting " + name + " is not a whole number: \"" + text + "\"");
  const NumberRange* range = range_of(name);
  const long least = range ? range->least : minimum;
  const std::string range_said = range ? " (" + range_text(range->least, range->most) + ")" : "";
  if (n < least)
    throw SettingError("the setting " + name + " is " + text + ", below its least value " + std::to_string(least) +
                       range_said);
  if (range && n > range->most)
    throw SettingError("the setting " + name + " is " + text + ", above its greatest value " +
                       std::to_string(range->most) + range_said);
  return n;
}

std::vector<std::string> settings_problems() {
  std::vector<std::string> out;
  {
    FileSettings& f = file_settings();
    std::lock_guard lock(f.mutex);
    if (!f.loaded) f.load();
    if (!f.unreadable.empty())
      out.push_back("the settings file " + f.unreadable + " named by BREVANT_SETTINGS can't be read");
  }
  std::vector<std::string> names;
  for (const NumberRange& r : k_ranges) names.push_back(r.name);
  for (const std::string& n : mail_timeouts()) names.push_back(n);
  for (const std::string& name : names) {
    try {
      setting_number(name, 0);
    } catch (const SettingError& e) {
      out.push_back(e.what());
    }
  }
  // The workstation's name keys LOGIN and AUDITO and is shown on status
  // lines: a text the database takes, without control characters.
  if (auto station = setting("BREVANT_WORKSTATION"); station && !qv_plain_text(*station))
    out.push_back("the setting BREVANT_WORKSTATION is not plain text (UTF-8 without control characters)");
  return out;
}

bool settings_usable(const char* program) {
  const auto problems = settings_problems();
  for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", program, p.c_str());
  return problems.empty();
}

void reload_settings() {
  FileSettings& f = file_settings();
  std::lock_guard lock(f.mutex);
  f.loaded = false;
}

}  // namespace brevant
