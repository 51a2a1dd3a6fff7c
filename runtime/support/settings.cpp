// Settings from the environment and the installation's settings file.
#include "runtime/support/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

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

long setting_number(const std::string& name, long fallback, long minimum) {
  auto v = setting(name);
  if (!v || qv_trim(*v, k_blanks).empty()) return fallback;
  const std::string text = qv_trim(*v, k_blanks);
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != '\0' || errno == ERANGE)
    throw SettingError("the setting " + name + " is not a whole number: \"" + text + "\"");
  if (n < minimum)
    throw SettingError("the setting " + name + " is " + text + ", below its least value " + std::to_string(minimum));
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
  // The numbers the programs read, with the least value each may take.
  static const std::pair<const char*, long> k_numbers[] = {
      {"BREVANT_LOCK_WAIT_SECONDS", 0},   {"BREVANT_LOCK_TIMEOUT_MS", 1},  {"BREVANT_QUERY_TIMEOUT_SECONDS", 0},
      {"BREVANT_RECONNECT_SECONDS", 0},   {"BREVANT_SWITCH_BRULO", 0},     {"BREVANT_SWITCH_TINEX", 0},
      {"BREVANT_SWITCH_VERDIX", 0},       {"BREVANT_WS_TIMEOUT", 1},       {"BREVANT_WS_CONNECT_TIMEOUT", 1},
      {"BREVANT_TNEWPRI_RIGHT_MENU", 0},  {"BREVANT_TNEWPRI_RIGHT_OPTION", 0}, {"BREVANT_MASTER_ANSWER_SECONDS", 0},
  };
  for (const auto& [name, least] : k_numbers) {
    try {
      setting_number(name, least, least);
    } catch (const SettingError& e) {
      out.push_back(e.what());
    }
  }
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
