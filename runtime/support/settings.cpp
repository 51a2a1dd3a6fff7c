// Settings from the environment and the installation's settings file.
#include "runtime/support/settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sstream>

#include "runtime/support/qvshell.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// A settings line's name and value lose every space, tab and line end.
constexpr std::string_view k_blanks = " \t\r\n";

// The names the programs read, beside the numeric ones of k_ranges and the
// mail profiles' fields; a name of the settings file that is none of them is
// said (a misspelt one would be ignored otherwise).
constexpr std::string_view k_known[] = {
    "BREVANT_CONNECT", "BREVANT_DSN", "BREVANT_UID", "BREVANT_PWD", "BREVANT_WORKSTATION", "BREVANT_SETTINGS",
    "BREVANT_PASSWORD_TABLE", "BREVANT_PFX_BASE_AS_PASSWORD", "BREVANT_CFE_TDES_KEY", "BREVANT_CFE_TDES_IV",
    "BREVANT_ENC_SERVER_KEY", "BREVANT_ENC_APP_KEY", "BREVANT_HELP_URL", "BREVANT_DB_GROUP", "BREVANT_REGISTRY_DIR",
    "BREVANT_CONFIG_DIR", "BREVANT_WS_CA_BUNDLE", "BREVANT_WS_DEFAULT_URL", "BREVANT_DGI_CERT_PATH",
    "BREVANT_DGI_CERT_PORT", "BREVANT_DGI_HOST", "BREVANT_DGI_NAMESPACE", "BREVANT_DGI_PROD_PATH",
    "BREVANT_DGI_PROD_PORT", "BREVANT_DGI_QUERY_PATH", "BREVANT_DGI_QUERY_PORT", "BREVANT_DGI_SERVICE",
    "BREVANT_BCU_HOST", "BREVANT_BCU_PATH", "BREVANT_BCU_PORT", "BREVANT_BCU_TAXID", "BREVANT_UCFE_ADDRESS_1",
    "BREVANT_UCFE_ADDRESS_2", "BREVANT_UCFE_BASE", "BREVANT_UCFE_TAXID", "BREVANT_OFFICE_TRUSTED_DIRS",
};
// A mail profile's settings: BREVANT_MAIL_<field> or BREVANT_MAIL_<PROFILE>_<field>.
constexpr std::string_view k_mail_fields[] = {"SERVER", "FROM",  "NAME",       "USER",           "PASSWORD",
                                              "TIMEOUT", "INBOX", "INBOX_USER", "INBOX_PASSWORD", "CA_FILE"};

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
    {"BREVANT_LOCK_TRY_SECONDS", 0, 60},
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

bool known_setting(const std::string& name) {
  for (std::string_view k : k_known)
    if (name == k) return true;
  for (const NumberRange& r : k_ranges)
    if (name == r.name) return true;
  const std::string head = "BREVANT_MAIL_";
  if (name.rfind(head, 0) != 0) return false;
  const std::string rest = name.substr(head.size());
  for (std::string_view f : k_mail_fields) {
    if (rest == f) return true;
    // A profile is letters, digits and "_" before the field.
    if (rest.size() > f.size() + 1 && rest.compare(rest.size() - f.size(), f.size(), f) == 0 &&
        rest[rest.size() - f.size() - 1] == '_')
      return true;
  }
  return false;
}

std::string mode_text(mode_t mode) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
  return buf;
}

bool trusted_owner(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

std::string owner_said() {
  return "no es ni del usuario que corre el programa (uid " + std::to_string(::geteuid()) + ") ni de root";
}

// Who must not be able to replace what a path reaches: the writers every
// folder on the way (and the file itself) is to be closed to, and whether
// the folders, links and file must also be root's or the user's. For the
// settings file: group and others, owners judged; for a database file
// (which a group may share): others only.
struct Closed {
  mode_t writers = S_IWGRP | S_IWOTH;
  bool owners = true;
  const char* said() const { return writers & S_IWGRP ? "por su grupo o por otros" : "por otros"; }
  const char* chmod() const { return writers & S_IWGRP ? "chmod go-w " : "chmod o-w "; }
};

// A file as a refusal names it: what it is, its path, mode and owner.
std::string file_said(const std::string& noun, const std::string& path, const struct stat& st) {
  return noun + " " + path + " (modo " + mode_text(st.st_mode) + ", dueño uid " + std::to_string(st.st_uid) + ")";
}

// Why the file at `path` (`what` names it) can be changed by writers it must
// be closed to, "" when it can't.
std::string open_file_problem(const std::string& what, const std::string& path, const struct stat& st,
                              const Closed& closed) {
  if (!(st.st_mode & closed.writers)) return "";
  return what + " puede ser escrito " + closed.said() + ": " + closed.chmod() + path;
}

// Why `folder` can't hold `entry` (whose lstat is `entry_st`) on the way to
// the `noun` reached as `said` ("el archivo de ajustes /etc/x"), "" when it can:
// it must be root's or the user's, and closed to other writers, who could
// move the entry away and put another in its place. A folder others may
// write but that has the sticky bit lets none of them rename or remove an
// entry that is not theirs, so it holds safely the entries that are root's
// or the user's (as /tmp does).
std::string folder_problem(const std::string& folder, const struct stat& st, const std::string& entry,
                           const struct stat& entry_st, const std::string& noun, const std::string& said,
                           const Closed& closed) {
  const std::string what = "la carpeta " + folder + " hacia " + noun + " " + said + " (modo " +
                           mode_text(st.st_mode) + ", dueño uid " + std::to_string(st.st_uid) + ")";
  if (closed.owners && !trusted_owner(st.st_uid)) return what + " " + owner_said() + ": chown root " + folder;
  if (!(st.st_mode & closed.writers)) return "";
  if (st.st_mode & S_ISVTX) {
    if (!closed.owners || trusted_owner(entry_st.st_uid)) return "";
    // A shared folder is never to be closed (its other users need it): the
    // entry is what has to go elsewhere.
    return what + " es compartida (otros pueden escribir en ella; solo el dueño de una entrada puede moverla) y su "
                  "entrada " + entry + " (dueño uid " + std::to_string(entry_st.st_uid) + ") " + owner_said() +
           ", que podría poner otro archivo en su lugar: deje " + noun + " fuera de " + entry;
  }
  return what + " puede ser escrita " + closed.said() + ", que podrían poner otro archivo en su lugar: " +
         closed.chmod() + folder;
}

// Why `folder` (`of` says what it is to the one reading) can't hold
// documents whose macros run, "" when it can: a trusted folder, and every
// folder in it, is root's or the user's and nobody else may write in it,
// shared or not: a document anyone else put there would run its macros.
std::string holder_problem(const std::string& folder, const struct stat& st, const std::string& of) {
  const std::string what = "la carpeta " + folder + of + " (modo " + mode_text(st.st_mode) + ", dueño uid " +
                           std::to_string(st.st_uid) + ")";
  if (!trusted_owner(st.st_uid))
    return what + " " + owner_said() + ", que puede poner cualquier documento en ella: chown root " + folder;
  if (!(st.st_mode & (S_IWGRP | S_IWOTH))) return "";
  if (st.st_mode & S_ISVTX)
    return what + " es compartida: otros pueden poner allí sus documentos (una carpeta compartida no se cierra): "
                  "confíe en una carpeta propia";
  return what + " puede ser escrita por su grupo o por otros, que pueden poner allí cualquier documento: chmod go-w " +
         folder;
}

// The system's causes a settings file or a document meets, in the
// programs' words; any other as the system says it.
std::string errno_text(int error) {
  switch (error) {
    case ENOENT: return "no existe";
    case EACCES: return "permiso denegado";
    case ENOTDIR: return "no es una carpeta";
    case EISDIR: return "es una carpeta";
    case ELOOP: return "demasiados enlaces seguidos";
    default: return std::strerror(error);
  }
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// `path` is `top` or lies below it (both real paths).
bool lies_within(const std::string& path, const std::string& top) {
  return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/');
}

// A path walked name by name from "/", as the kernel does, following each
// link: every folder met must be safe for the entry it holds, every link is
// root's or the user's, through every link followed. The settings file,
// the trusted folders and the documents whose macros run are all reached
// so; at and below the folders of `strict` (real paths: trusted folders)
// no folder may be shared either.
struct PathWalk {
  std::string refused;       // why the path is not trusted, "" when it is
  int missing = 0;           // errno of a name that could not be looked at, 0 none
  bool through_link = false; // a link was followed before that
  std::string missing_at;    // that name
  std::string closed;        // the folder holding it, when that folder let the user not through
  struct stat closed_st {};  // that folder's
  std::string real;          // the path with every link resolved, when found
  struct stat st {};         // the file's own (not followed), when found
};

PathWalk walk_path(const std::string& path, const std::string& noun, const std::vector<std::string>& strict = {},
                   const Closed& closed = {}) {
  PathWalk out;
  std::string p = path;
  if (p.empty() || p[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
      out.missing = errno;
      out.missing_at = p;
      return out;
    }
    p = std::string(cwd) + "/" + p;
  }
  std::deque<std::string> todo;
  auto push_front_names = [&](const std::string& text) {
    std::vector<std::string> names;
    for (size_t at = 0; at <= text.size();) {
      size_t slash = std::min(text.find('/', at), text.size());
      if (slash > at) names.push_back(text.substr(at, slash - at));
      at = slash + 1;
    }
    todo.insert(todo.begin(), names.begin(), names.end());
  };
  auto rest = [&](const std::string& from) {
    std::string r = from;
    for (const std::string& n : todo) r = joined(r, n);
    return r;
  };
  push_front_names(p);
  std::string folder = "/";
  int links = 0;
  while (!todo.empty()) {
    const std::string name = todo.front();
    todo.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      // Every folder above one reached is one already walked through.
      folder = folder == "/" ? "/" : folder.substr(0, std::max<size_t>(folder.rfind('/'), 1));
      continue;
    }
    const std::string entry = joined(folder, name);
    struct stat folder_st {}, st {};
    if (::lstat(folder.c_str(), &folder_st) != 0) {
      out.missing = errno;
      out.missing_at = entry;
      return out;
    }
    if (::lstat(entry.c_str(), &st) != 0) {
      out.missing = errno;
      out.missing_at = entry;
      // The folder itself was looked at: a refused look inside it is the
      // folder's mode, not the entry's.
      if (out.missing == EACCES) {
        out.closed = folder;
        out.closed_st = folder_st;
      }
      return out;
    }
    const bool within = std::any_of(strict.begin(), strict.end(), [&](const std::string& top) {
      return lies_within(folder, top);
    });
    out.refused = within ? holder_problem(folder, folder_st, " hacia " + noun + " " + rest(entry))
                         : folder_problem(folder, folder_st, entry, st, noun, rest(entry), closed);
    if (!out.refused.empty()) return out;
    if (S_ISLNK(st.st_mode)) {
      if (closed.owners && !trusted_owner(st.st_uid)) {
        out.refused = "el enlace " + entry + " hacia " + noun + " " + path + " (dueño uid " +
                      std::to_string(st.st_uid) + ") " + owner_said() + ": chown -h root " + entry;
        return out;
      }
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(entry.c_str(), target.data(), target.size());
      if (n < 0 || ++links > 40) {
        out.missing = n < 0 ? errno : ELOOP;
        out.missing_at = entry;
        return out;
      }
      target.resize(static_cast<size_t>(n));
      out.through_link = true;
      push_front_names(target);
      if (!target.empty() && target[0] == '/') folder = "/";
      continue;
    }
    if (todo.empty()) {
      out.st = st;
      out.real = entry;
      return out;
    }
    if (!S_ISDIR(st.st_mode)) {
      out.missing = ENOTDIR;
      out.missing_at = entry;
      return out;
    }
    folder = entry;
  }
  // The path names "/" itself (or ends in "." or ".."): no file.
  out.missing = EISDIR;
  out.missing_at = path;
  return out;
}

// What to do with a folder (whose lstat is `st`) that lets the user
// running the program not look inside: its owner opens it to itself, and
// root's is given the user's group with the right to pass and read.
std::string closed_folder_advice(const std::string& folder, const struct stat& st) {
  const std::string what = "; la carpeta " + folder + " (modo " + mode_text(st.st_mode) + ", dueño uid " +
                           std::to_string(st.st_uid) + ") no deja pasar a ese usuario: ";
  if (st.st_uid == ::geteuid()) return what + "chmod u+rx " + folder + ",";
  const struct group* g = ::getgrgid(::getegid());
  const std::string group = g ? g->gr_name : std::to_string(::getegid());
  return what + "que sea de root y del grupo de ese usuario, abierta a ese grupo (chown root:" + group + " " + folder +
         "; chmod g+rx " + folder + "),";
}

struct FileSettings {
  std::mutex mutex;
  bool loaded = false;
  std::string unreadable;              // the named file that could not be read
  std::string unreadable_why;          // why, with what to do
  std::string refused;                 // why the file is not used (its mode or owner)
  std::optional<std::string> relative; // a BREVANT_SETTINGS that is no path from "/"
  std::vector<std::string> errors;     // lines that are no setting
  std::vector<std::string> warnings;   // names that are no setting of the programs
  std::map<std::string, std::string> values;

  void load() {
    values.clear();
    unreadable.clear();
    unreadable_why.clear();
    refused.clear();
    relative.reset();
    errors.clear();
    warnings.clear();
    loaded = true;
    // Never the folder the program was started from: a file planted there
    // must not redirect the data store or the services.
    const char* named = std::getenv("BREVANT_SETTINGS");
    // Nor a file named from it: the same setting would name another file
    // wherever the program is started.
    if (named && named[0] != '/') {
      relative = named;
      return;
    }
    std::string path = named ? named : "/etc/brevant/brevant.conf";
    const std::string cannot_read = "el usuario que corre el programa (uid " + std::to_string(::geteuid()) +
                                    ") no puede leer el archivo de ajustes " + path + ": ";
    const std::string read_advice =
        "; hágalo legible para el grupo de ese usuario (chgrp) o nombre otro en BREVANT_SETTINGS";
    const PathWalk walk = walk_path(path, "el archivo de ajustes");
    // A folder on the way that lets the user not through is mended on the
    // folder, by its owner and mode: the file's group gives nothing there.
    const std::string not_reached =
        walk.missing_at + ": " + errno_text(walk.missing) +
        (walk.closed.empty() ? read_advice : closed_folder_advice(walk.closed, walk.closed_st) +
                                                 " o nombre otro en BREVANT_SETTINGS");
    if (walk.missing) {
      if (named) {
        unreadable = path;
        unreadable_why = walk.missing == ENOENT && walk.through_link
                             ? "es un enlace a " + walk.missing_at + ", que no existe: corrija el enlace"
                         : walk.missing == ENOENT ? walk.missing_at + ": " + errno_text(ENOENT) +
                                                        ": escríbalo, o corrija BREVANT_SETTINGS"
                                                  : not_reached;
      }
      // A default file that is not there is no file; one that is there but
      // can't be reached, or a link to nothing, is never skipped.
      else if (walk.missing != ENOENT)
        refused = cannot_read + not_reached;
      else if (walk.through_link)
        refused = "el archivo de ajustes " + path + " es un enlace a " + walk.missing_at +
                  ", que no existe: corrija el enlace, o quítelo para correr con los valores por omisión";
      return;
    }
    // A folder BREVANT_SETTINGS names is a file that can't be read (2),
    // as one that is not there.
    if (named && walk.refused.empty() && S_ISDIR(walk.st.st_mode)) {
      unreadable = path;
      unreadable_why = "es una carpeta, no un archivo: nombre en BREVANT_SETTINGS el archivo de ajustes";
      return;
    }
    if (!walk.refused.empty()) {
      refused = walk.refused;
      return;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      const int error = errno;
      if (named) {
        unreadable = path;
        unreadable_why = errno_text(error) + read_advice;
      } else {
        refused = cannot_read + errno_text(error) + read_advice;
      }
      return;
    }
    struct stat st {};
    std::string text;
    bool read_ok = ::fstat(fd, &st) == 0;
    int read_error = read_ok ? 0 : errno;  // kept past the close, which may set errno
    // The file opened is the one whose path was checked.
    if (read_ok && (st.st_dev != walk.st.st_dev || st.st_ino != walk.st.st_ino)) {
      ::close(fd);
      refused = "el archivo de ajustes " + path + " fue reemplazado mientras se leía";
      return;
    }
    // /dev/null holds no setting (the tests name it to keep the machine's out).
    const bool empty_device = read_ok && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
    if (read_ok && S_ISREG(st.st_mode)) {
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
          read_ok = false;
          read_error = errno;
          break;
        }
        text.append(buf, static_cast<size_t>(n));
      }
    }
    ::close(fd);
    if (empty_device) return;
    if (!read_ok) {
      unreadable = path;
      unreadable_why = errno_text(read_error);
      return;
    }
    // A byte-order mark that an editor saved in front of the first name is
    // no part of it.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::map<std::string, std::string> read;
    std::map<std::string, int> line_of;  // the line each name was first given on
    bool secret = false;
    // The first name that is no setting of the programs, as the refusal
    // says it.
    std::string unknown;
    // A line right after a secret's that is no setting may be the secret's
    // value wrapped onto it: it is named by its number only, never shown.
    int secret_line = 0;
    std::set<std::string> hidden;  // names only ever said by their lines
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      line = qv_trim(line, k_blanks);
      // A comment is a line of its own beginning with "#"; a "#" after a
      // value is part of it (a password may hold one).
      if (line.empty() || line[0] == '#') continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) {
        errors.push_back("el archivo de ajustes " + path + ", línea " + std::to_string(number) +
                         ", no es un ajuste: no tiene \"=\" (un ajuste es NOMBRE = valor; una línea de comentario "
                         "empieza con #)");
        continue;
      }
      const std::string name = qv_trim(line.substr(0, eq), k_blanks);
      const bool wrapped = !known_setting(name) && secret_line > 0 && number == secret_line + 1;
      // A whole connection string in BREVANT_DSN may hold a password, and
      // any value may (a URL's, a connection string's).
      if (is_secret_setting(name) || (name == "BREVANT_DSN" && line.find('=', eq + 1) != std::string::npos) ||
          holds_secret_value(line.substr(eq + 1)) || wrapped) {
        secret = true;
        secret_line = number;
      }
      if (wrapped) hidden.insert(name);
      const std::string line_said = "el archivo de ajustes " + path + ", línea " + std::to_string(number);
      if (!known_setting(name) && unknown.empty())
        unknown = wrapped ? "tiene una línea que no es un ajuste de los programas (la línea " + std::to_string(number) +
                                ", justo después de la de un secreto)"
                          : "nombra " + qv_visible(name) + ", que no es un ajuste de los programas";
      if (wrapped)
        warnings.push_back(line_said + ", justo después de la línea de un secreto, no es un ajuste de los programas "
                                       "(el valor del secreto puede haber seguido en ella): se pasa por alto");
      else if (!known_setting(name))
        warnings.push_back(line_said + ", nombra " + qv_visible(name) +
                           ", que no es un ajuste de los programas: se pasa por alto");
      if (auto [first, fresh] = line_of.emplace(name, number); !fresh)
        errors.push_back("el archivo de ajustes " + path + " da " +
                         (hidden.count(name) ? std::string("el mismo nombre") : qv_visible(name)) +
                         " dos veces, en las líneas " + std::to_string(first->second) + " y " +
                         std::to_string(number) + ": deje una de ellas");
      read[name] = qv_trim(line.substr(eq + 1), k_blanks);
    }
    // As ssh treats its files: the file is the user's own or root's, nobody
    // else may change it (its folders and links were checked on the way to
    // it), and one that holds a secret is not for others to read;
    // nor one with a name that is no setting (a misspelt secret's). Otherwise
    // nothing of it is used.
    const std::string what = file_said("el archivo de ajustes", path, st);
    if (!S_ISREG(st.st_mode))
      refused = what + " no es un archivo común";
    else if (!trusted_owner(st.st_uid))
      refused = what + " " + owner_said() + ": chown root " + path;
    else if (std::string open = open_file_problem(what, path, st, Closed{}); !open.empty())
      refused = open;
    else if (secret && (st.st_mode & S_IROTH))
      refused = what + " guarda un secreto (una contraseña, una clave o BREVANT_CONNECT) y otros pueden leerlo: "
                       "chmod o-r " + path;
    else if (!unknown.empty() && (st.st_mode & S_IROTH))
      refused = what + " " + unknown +
                " (un secreto mal escrito quedaría a la vista de todos), y otros pueden leerlo: corrija el nombre, o "
                "chmod o-r " + path;
    if (refused.empty()) values = std::move(read);
  }
};

FileSettings& file_settings() {
  static FileSettings s;
  return s;
}

// Runs `read` on the settings file's contents, loaded once, under its lock:
// every reader of the file goes through here.
template <class Read>
auto with_file_settings(Read&& read) {
  FileSettings& f = file_settings();
  std::lock_guard lock(f.mutex);
  if (!f.loaded) f.load();
  return read(static_cast<const FileSettings&>(f));
}

}  // namespace

std::optional<std::string> setting(const std::string& name) {
  // A value loses its leading and trailing blanks, from the environment as
  // from the file.
  if (const char* v = std::getenv(name.c_str())) return qv_trim(v, k_blanks);
  return with_file_settings([&](const FileSettings& f) -> std::optional<std::string> {
    auto it = f.values.find(name);
    if (it == f.values.end()) return std::nullopt;
    return it->second;
  });
}

std::string setting(const std::string& name, const std::string& fallback) {
  return setting(name).value_or(fallback);
}

namespace {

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
  return "su rango va de " + std::to_string(least) + " a " + std::to_string(most);
}

// The mail time-outs named in the environment or the settings file.
std::set<std::string> mail_timeouts() {
  std::set<std::string> names;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (is_mail_timeout(name)) names.insert(name);
  }
  with_file_settings([&](const FileSettings& f) {
    for (const auto& [name, value] : f.values)
      if (is_mail_timeout(name)) names.insert(name);
  });
  return names;
}

}  // namespace

long setting_number(const std::string& name, long fallback, long minimum) {
  auto v = setting(name);
  if (!v) return fallback;
  const std::string text = qv_trim(*v, k_blanks);
  const NumberRange* range = range_of(name);
  const std::string range_said = range ? " (" + range_text(range->least, range->most) + ")" : "";
  // A setting given without a value is no number: no default stands in.
  if (text.empty())
    throw SettingError("el ajuste " + name + " está dado sin valor: dé un número entero" + range_said +
                       ", o quítelo para usar el valor por omisión");
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != '\0' || errno == ERANGE)
    throw SettingError("el ajuste " + name + " no es un número entero: \"" + text + "\"" +
                       (text.find('#') != std::string::npos ? " (un comentario es una línea propia, que empieza con #)"
                                                            : ""));
  const long least = range ? range->least : minimum;
  if (n < least)
    throw SettingError("el ajuste " + name + " es " + text + ", menor que su valor mínimo " + std::to_string(least) +
                       range_said);
  if (range && n > range->most)
    throw SettingError("el ajuste " + name + " es " + text + ", mayor que su valor máximo " +
                       std::to_string(range->most) + range_said);
  return n;
}

namespace {

constexpr const char* k_trusted_setting = "BREVANT_OFFICE_TRUSTED_DIRS";

// The entries of BREVANT_OFFICE_TRUSTED_DIRS, separated by ":".
std::vector<std::string> trusted_entries() {
  std::vector<std::string> out;
  const std::string list = setting(k_trusted_setting, "");
  for (size_t from = 0; from <= list.size();) {
    const size_t colon = std::min(list.find(':', from), list.size());
    if (colon > from) out.push_back(list.substr(from, colon - from));
    from = colon + 1;
  }
  return out;
}

// The first folder below `top` (a real path; links are not followed, and
// one to a folder elsewhere trusts nothing) that can't hold documents whose
// macros run, "" when there is none.
std::string problem_below(const std::string& top) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec) || !it->is_directory(ec)) continue;
    struct stat st {};
    const std::string folder = it->path().string();
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (std::string p = holder_problem(folder, st, " dentro de ella"); !p.empty()) return p;
  }
  return "";
}

// One entry of BREVANT_OFFICE_TRUSTED_DIRS judged: its real path when it is
// a folder to trust, else "" and, when the programs are to refuse it, why.
// A folder that is not there trusts nothing and is no fault (a document
// is judged again when it is opened). `whole`: every folder below it too.
struct TrustedFolder {
  std::string real, problem;
};

TrustedFolder judge_trusted_folder(const std::string& entry, bool whole) {
  const std::string listed = "el ajuste " + std::string(k_trusted_setting) + " nombra \"" + qv_visible(entry) + "\"";
  std::string folder;
  for (size_t at = 0; at <= entry.size();) {
    const size_t slash = std::min(entry.find('/', at), entry.size());
    const std::string part = entry.substr(at, slash - at);
    at = slash + 1;
    if (part == "..") {
      folder.clear();
      break;
    }
    if (!part.empty() && part != ".") folder += "/" + part;
  }
  if (entry.front() != '/' || folder.empty())
    return {"", listed + ", que no es una carpeta de confianza: una carpeta absoluta sin \"..\", que no sea /"};
  // The folders above it as the settings file's: root's or the user's,
  // closed to others unless shared as /tmp is; it and those in it closed.
  const PathWalk walk = walk_path(folder, "la carpeta de confianza");
  if (walk.missing || (walk.refused.empty() && !S_ISDIR(walk.st.st_mode))) return {};
  std::string problem = walk.refused;
  if (problem.empty()) problem = holder_problem(walk.real, walk.st, "");
  if (problem.empty() && whole) problem = problem_below(walk.real);
  if (!problem.empty()) return {"", listed + ": " + problem};
  return {walk.real, ""};
}

}  // namespace

std::vector<std::string> trusted_folders_problems() {
  std::vector<std::string> out;
  for (const std::string& entry : trusted_entries())
    if (TrustedFolder t = judge_trusted_folder(entry, true); !t.problem.empty()) out.push_back(t.problem);
  return out;
}

TrustedDocument trusted_document(const std::string& path) {
  TrustedDocument out;
  std::vector<std::string> tops;
  std::string refused_folders;
  for (const std::string& entry : trusted_entries()) {
    TrustedFolder t = judge_trusted_folder(entry, false);
    if (!t.real.empty()) tops.push_back(t.real);
    else if (!t.problem.empty()) refused_folders += "; " + t.problem;
  }
  const PathWalk walk = walk_path(path, "el documento", tops);
  if (walk.missing) {
    out.refused = "no se llega a él: " + walk.missing_at + ": " + errno_text(walk.missing);
    return out;
  }
  if (!walk.refused.empty()) {
    out.refused = walk.refused;
    return out;
  }
  if (!std::any_of(tops.begin(), tops.end(), [&](const std::string& top) { return lies_within(walk.real, top); })) {
    out.refused = "está, resueltos los enlaces, en " + walk.real + ", en ninguna carpeta de confianza de " +
                  k_trusted_setting + refused_folders;
    return out;
  }
  const struct stat& st = walk.st;
  const std::string what = "el documento " + walk.real + " (modo " + mode_text(st.st_mode) + ", dueño uid " +
                           std::to_string(st.st_uid) + ")";
  if (!S_ISREG(st.st_mode))
    out.refused = what + " no es un archivo común";
  else if (!trusted_owner(st.st_uid))
    out.refused = what + " " + owner_said() + ", que pudo poner cualquier macro en él: chown root " + walk.real;
  else if (st.st_mode & (S_IWGRP | S_IWOTH))
    out.refused = what + " puede ser escrito por su grupo o por otros, que pueden poner cualquier macro en él: "
                         "chmod go-w " + walk.real;
  else if (st.st_nlink > 1)
    out.refused = what + " tiene " + std::to_string(st.st_nlink) +
                  " nombres (enlaces duros), y otro de ellos puede estar en cualquier parte";
  else
    out.real = walk.real;
  return out;
}

long lock_wait_seconds() { return setting_number("BREVANT_LOCK_WAIT_SECONDS", 300); }
long lock_try_seconds() { return setting_number("BREVANT_LOCK_TRY_SECONDS", 2); }
long query_timeout_seconds() { return setting_number("BREVANT_QUERY_TIMEOUT_SECONDS", 120); }

std::vector<std::string> settings_problems() {
  std::vector<std::string> out;
  with_file_settings([&](const FileSettings& f) {
    if (!f.unreadable.empty())
      out.push_back("el usuario que corre el programa (uid " + std::to_string(::geteuid()) +
                    ") no puede leer el archivo de ajustes " + f.unreadable + " que nombra BREVANT_SETTINGS: " +
                    f.unreadable_why);
    if (f.relative && f.relative->empty())
      out.push_back("el ajuste BREVANT_SETTINGS está dado sin valor: dé la ruta del archivo de ajustes desde /, o "
                    "quítelo para usar /etc/brevant/brevant.conf");
    else if (f.relative)
      out.push_back("el ajuste BREVANT_SETTINGS nombra \"" + qv_visible(*f.relative) +
                    "\", que no es una ruta desde /: el archivo sería otro según la carpeta donde arranca el "
                    "programa; dé su ruta desde / (/etc/brevant/brevant.conf, por ejemplo)");
    out.insert(out.end(), f.errors.begin(), f.errors.end());
  });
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
  // Given empty, it is refused rather than taken for the host name the
  // programs use only when it is not given at all.
  if (auto station = setting("BREVANT_WORKSTATION"); station && station->empty())
    out.push_back("el ajuste BREVANT_WORKSTATION está dado sin valor: dé el nombre de este puesto (hasta " +
                  std::to_string(k_workstation_width) +
                  " caracteres), o quítelo para usar el nombre del equipo");
  else if (station && !qv_plain_text(*station))
    out.push_back("el ajuste BREVANT_WORKSTATION no es texto simple (UTF-8 sin caracteres de control)");
  else if (station && qv_char_count(*station) > k_workstation_width)
    out.push_back("el ajuste BREVANT_WORKSTATION tiene " + std::to_string(qv_char_count(*station)) +
                  " caracteres, más que los " + std::to_string(k_workstation_width) +
                  " de su columna (LOGIN.LogiWkSt): dé un nombre de hasta " + std::to_string(k_workstation_width) +
                  " caracteres");
  for (const std::string& p : trusted_folders_problems()) out.push_back(p);
  return out;
}

std::string replaceable_file_problem(const std::string& path, const std::string& noun) {
  const Closed others{S_IWOTH, false};
  const PathWalk walk = walk_path(path, noun, {}, others);
  // A file not there yet (the schema command is to make it) is judged by the
  // folder it would be made in: there, others could replace it as well.
  if (walk.missing == ENOENT) {
    const size_t slash = walk.missing_at.rfind('/');
    const std::string folder = slash == 0 ? "/" : walk.missing_at.substr(0, slash);
    struct stat folder_st {}, none {};
    if (slash == std::string::npos || ::lstat(folder.c_str(), &folder_st) != 0) return "";
    return folder_problem(folder, folder_st, walk.missing_at, none, noun, walk.missing_at, others);
  }
  if (!walk.refused.empty() || walk.missing || !S_ISREG(walk.st.st_mode)) return walk.refused;
  return open_file_problem(file_said(noun, walk.real, walk.st), walk.real, walk.st, others);
}

std::string settings_file_refused() {
  return with_file_settings([](const FileSettings& f) { return f.refused; });
}

std::vector<std::string> settings_warnings() {
  return with_file_settings([](const FileSettings& f) { return f.warnings; });
}

int settings_check(const char* program) {
  if (const std::string refused = settings_file_refused(); !refused.empty()) {
    std::fprintf(stderr, "%s: %s; no se usa nada de él\n", program, refused.c_str());
    return k_exit_settings_file;
  }
  for (const auto& w : settings_warnings()) std::fprintf(stderr, "%s: aviso: %s\n", program, w.c_str());
  const auto problems = settings_problems();
  for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", program, p.c_str());
  return problems.empty() ? 0 : k_exit_bad_settings;
}

bool settings_usable(const char* program) { return settings_check(program) == 0; }

void reload_settings() {
  FileSettings& f = file_settings();
  std::lock_guard lock(f.mutex);
  f.loaded = false;
}

}  // namespace brevant
