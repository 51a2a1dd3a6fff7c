// The registry procedures over this system's own store: one file of
// tab-separated values per root, rewritten whole and put in place at once so
// that a reader never sees half a change.
#include "runtime/forms/model/qvregistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "runtime/support/operator.h"
#include "runtime/support/private_files.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

struct Root {
  const char* prefix;
  long number;
};
constexpr Root k_roots[] = {{"HKEY_CLASSES_ROOT\\", k_reg_classes_root},
                            {"HKEY_CURRENT_USER\\", k_reg_current_user},
                            {"HKEY_LOCAL_MACHINE\\", k_reg_local_machine},
                            {"HKEY_USERS\\", k_reg_users}};

// One stored value: its key path, its name, whether it is text, its bytes.
struct Entry {
  std::string path, name;
  bool text = true;
  std::string value;
};

fs::path store_folder() {
  if (auto dir = setting("BREVANT_REGISTRY_DIR"); dir && !dir->empty()) return *dir;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return fs::path(config) / "brevant" / "registry";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};  // no folder of the user's own
  return fs::path(home) / ".config" / "brevant" / "registry";
}

fs::path store_file(long root) {
  if (store_folder().empty()) return {};
  for (const Root& r : k_roots)
    if (r.number == root) {
      std::string name = r.prefix;
      name.pop_back();
      return store_folder() / name;
    }
  return {};
}

bool same_name(const std::string& a, const std::string& b) { return qv_ascii_upper(a) == qv_ascii_upper(b); }

// The store's folder may hold the values only when it is the user's own
// and nobody else may write to it: another user who could replace a file
// there would choose the values read back. Made private (0700) when this
// creates it; one that was there is left as it is. A refusal says why on
// the status line.
bool usable_folder() {
  fs::path dir = store_folder();
  std::string why = own_folder(dir.string(), 022, true);
  if (why.empty()) return true;
  op().status("Registro: la carpeta " + dir.string() + " no se usa (" + why + ")");
  return false;
}

// The root's stored values; a line that is not one (damaged) is passed over.
std::vector<Entry> load(long root) {
  std::vector<Entry> entries;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(store_folder(), ec)) || !usable_folder()) return entries;  // nothing stored yet
  std::ifstream in(store_file(root), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f = qv_fields_of(line);
    if (f.size() != 4 || (f[0] != "1" && f[0] != "3")) continue;
    entries.push_back({f[1], f[2], f[0] == "1", f[3]});
  }
  return entries;
}

// Writes the root's values whole into a new file that then takes the old
// one's place, so that a reader sees either the old values or the new.
bool save(long root, const std::vector<Entry>& entries) {
  std::ostringstream out;
  for (const Entry& e : entries)
    out << (e.text ? "1" : "3") << '\t' << qv_field_escaped(e.path) << '\t' << qv_field_escaped(e.name) << '\t' << qv_field_escaped(e.value)
        << '\n';
  return replace_file(store_file(root).string(), out.str(), 0600);
}

}  // namespace

std::string QvTrimEOS(const std::string& text) {
  size_t nul = text.find('\0');
  if (nul != std::string::npos) return text.substr(0, nul);
  return qv_rtrim(text);
}

void SplitKey(const std::string& key, long& root, std::string& path, std::string& name) {
  for (const Root& r : k_roots) {
    std::string prefix = r.prefix;
    if (key.size() < prefix.size() || qv_ascii_upper(key.substr(0, prefix.size())) != prefix) continue;
    std::string rest = key.substr(prefix.size());
    size_t slash = rest.rfind('\\');
    if (slash == std::string::npos) break;
    root = r.number;
    path = rest.substr(0, slash);
    name = rest.substr(slash + 1);
    return;
  }
  root = 0;
  qv_errmw("QVGetReg - Invalid registry key");
}

int QueryValueExString(const QVRegKey& key, const std::string& name, std::string& value) {
  for (const Entry& e : load(key.root)) {
    if (!same_name(e.path, key.path) || !same_name(e.name, name)) continue;
    value = e.text ? e.value : std::string();
    return 0;
  }
  return 2;
}

std::string ReadRegKey(const std::string& key) {
  long root = 0;
  std::string path, name;
  SplitKey(key, root, path, name);
  if (root == 0) return std::string();
  std::string value;
  if (QueryValueExString({root, path}, name, value) != 0) return std::string();
  return value;
}

int WriteRegKey(const std::string& key, const std::string& value) {
  long root = 0;
  std::string path, name;
  SplitKey(key, root, path, name);
  if (root == 0 || !usable_folder()) return 0;
  // One writer at a time: the lock file is held while the values are read,
  // changed and written back.
  fs::path lock_name = store_file(root).string() + ".lock";
  int lock = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return 0;
  if (::flock(lock, LOCK_EX) != 0) {
    ::close(lock);
    return 0;
  }
  std::vector<Entry> entries = load(root);
  bool found = false;
  for (Entry& e : entries)
    if (same_name(e.path, path) && same_name(e.name, name)) {
      e.text = true;
      e.value = value;
      found = true;
    }
  if (!found) entries.push_back({path, name, true, value});
  bool ok = save(root, entries);
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return ok ? 1 : 0;
}

std::string QvGetReg(const std::string& key) { return QvTrimEOS(ReadRegKey(qv_trim(key))); }

int QvSetReg(const std::string& key, const std::string& value) {
  return WriteRegKey(qv_trim(key), qv_rtrim(value));
}

}  // namespace brevant
