// Settings from the environment and the installation's settings file.
#include "runtime/support/settings.h"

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
  std::map<std::string, std::string> values;

  void load() {
    values.clear();
    // Never the folder the program was started from: a file planted there
    // must not redirect the data store or the services.
    const char* named = std::getenv("BREVANT_SETTINGS");
    std::string path = named ? named : "/etc/brevant/brevant.conf";
    std::ifstream in(path);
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

long setting_number(const std::string& name, long fallback) {
  auto v = setting(name);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  long n = std::strtol(v->c_str(), &end, 10);
  return end && *end == '\0' ? n : fallback;
}

void reload_settings() {
  FileSettings& f = file_settings();
  std::lock_guard lock(f.mutex);
  f.loaded = false;
}

}  // namespace brevant
