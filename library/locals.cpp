// The library's settings and their loader.
#include "library/locals.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "library/text.h"

namespace brevant::xkernel {

namespace {

// Keeps one process-wide table of named values behind a mutex and fills it from files. loadLocals
// cuts a file into lines and hands names and values to setLocals, which checks the name and stores
// under its capitals; getLocals folds its argument the same way. The lock is taken per setting, so
// another thread can see a file half loaded.
struct Locals {
  std::mutex mutex;
  std::map<std::string, Value> values;  // by the name in capitals
};

Locals& locals() {
  static Locals l;
  return l;
}

bool valid_name(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    // The 0x80 test keeps out bytes that a locale may count as letters, so a stored name is plain
    // ASCII.
    if (!(std::isalnum(c) || c == '_') || c >= 0x80) return false;
  }
  return true;
}

std::string ascii_upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

constexpr size_t k_line_limit = 254;

}  // namespace

bool setLocals(const std::string& name, const Value& value) {
  if (!valid_name(name)) return false;
  Locals& l = locals();
  std::lock_guard lock(l.mutex);
  l.values[ascii_upper(name)] = value.is_text() ? Value(upper(value.text())) : value;
  return true;
}

Value getLocals(const std::string& name) {
  Locals& l = locals();
  std::lock_guard lock(l.mutex);
  // An unusable name needs no check: setLocals never stores one, so the lookup ends in "".
  auto it = l.values.find(ascii_upper(name));
  return it == l.values.end() ? Value("") : it->second;
}

void loadLocals(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = 0;
  // Each pass consumes at least one character, since an empty line still has its line end to skip.
  while (at < content.size()) {
    size_t end = at;
    while (end < content.size() && end - at < k_line_limit && content[end] != '\r' &&
           content[end] != '\n') {
      ++end;
    }
    std::string line = content.substr(at, end - at);
    at = end;
    // A line end is CR, LF or CR LF; a line cut at the limit has none.
    if (at < content.size() && content[at] == '\r') ++at;
    if (at < content.size() && content[at] == '\n' && (at == end || content[end] == '\r')) ++at;
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string name = trim_blanks(line.substr(0, eq));
    if (name.empty()) continue;
    setLocals(name, trim_blanks(line.substr(eq + 1)));
  }
}

}  // namespace brevant::xkernel
