// ODBC connection strings: one parser for every reading of them (the
// attributes, the masking, the login check), the string a data store's
// settings make, values quoted as the string's syntax needs, and the
// password masked wherever a string is shown.
#include "runtime/data/connection_string.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <string_view>
#include <odbcinst.h>
#include <sqlext.h>

#include "runtime/data/qvlib.h"
#include "runtime/data/sqlite_name.h"
#include "runtime/support/qvshell.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

// The driver manager's folder of odbcinst.ini ($ODBCSYSINI, else its own
// configuration folder), as libodbcinst exports it (its header is for the
// driver manager's own sources only).
extern "C" char* odbcinst_system_file_path(char* buffer);

namespace brevant {
namespace data_internal {

namespace {

bool same_key(const std::string& a, const std::string& b) { return qv_ascii_upper(a) == qv_ascii_upper(b); }

// The keys the drivers read: the spelling written here, the one the
// PostgreSQL driver reads in odbc.ini (SQLite's reads the first there too;
// null where the driver reads none there), and another name in a string (a
// short form of psqlODBC's), as the installed drivers read them (psqlODBC
// 13.02's own table of keys), the driver manager's own among them.
// `braces`: the driver (or the driver manager) takes the value out of
// braces; for the others a brace is part of the value. `readers`: who reads
// the key. `in_string`: read in a connection string (some only in odbc.ini).
enum class Form { Any, SslMode, Ports, Trace };
enum Reader : unsigned { k_pg = 1, k_lite = 2, k_manager = 4 };
struct KnownKey {
  const char* key;
  const char* ini;
  const char* other;
  bool braces;
  Form form;
  unsigned readers;
  bool in_string = true;
};
#define BREVANT_PG(key, abbr) {key, key, abbr, false, Form::Any, k_pg}
#define BREVANT_LITE(key) {key, key, nullptr, false, Form::Any, k_lite}
constexpr KnownKey k_keys[] = {
    {"DSN", "DSN", nullptr, true, Form::Any, k_manager},
    {"Driver", "Driver", nullptr, true, Form::Any, k_manager},
    {"FILEDSN", "FILEDSN", nullptr, true, Form::Any, k_manager},
    {"Description", "Description", nullptr, false, Form::Any, k_manager},
    {"Trace", "Trace", nullptr, false, Form::Any, k_manager},
    {"TraceFile", "TraceFile", nullptr, false, Form::Any, k_manager | k_lite},
    {"Server", "Servername", nullptr, false, Form::Any, k_pg},
    {"Port", "Port", nullptr, false, Form::Ports, k_pg},
    {"Database", "Database", "DX", false, Form::Any, k_pg | k_lite},
    {"UID", "Username", nullptr, false, Form::Any, k_pg},
    {"PWD", "Password", nullptr, true, Form::Any, k_pg | k_lite},
    {"SSLMode", "SSLmode", "CA", false, Form::SslMode, k_pg},
    {"pqopt", "pqopt", "D5", true, Form::Any, k_pg},
    {"ConnSettings", "ConnSettings", "A6", true, Form::Any, k_pg},
    // The driver's log of every message and its debug log, into the shared
    // temporary folder, the connection string and its password among them.
    {"CommLog", "CommLog", "B3", false, Form::Trace, k_pg},
    {"Debug", "Debug", "B2", false, Form::Trace, k_pg},
    // The options abbreviated in one value, the two logs among them.
    {"CX", nullptr, nullptr, false, Form::Trace, k_pg},
    BREVANT_PG("Protocol", "A1"),
    BREVANT_PG("ReadOnly", "A0"),
    BREVANT_PG("Fetch", "A7"),
    BREVANT_PG("UnknownSizes", "A9"),
    BREVANT_PG("FakeOidIndex", "A2"),
    BREVANT_PG("ShowOidColumn", "A3"),
    BREVANT_PG("RowVersioning", "A4"),
    BREVANT_PG("ShowSystemTables", "A5"),
    BREVANT_PG("UseDeclareFetch", "B6"),
    BREVANT_PG("TextAsLongVarchar", "B7"),
    BREVANT_PG("UnknownsAsLongVarchar", "B8"),
    BREVANT_PG("BoolsAsChar", "B9"),
    BREVANT_PG("MaxVarcharSize", "B0"),
    BREVANT_PG("MaxLongVarcharSize", "B1"),
    BREVANT_PG("Parse", "C0"),
    BREVANT_PG("ExtraSysTablePrefixes", "C2"),
    BREVANT_PG("UpdatableCursors", "C4"),
    BREVANT_PG("LFConversion", "C5"),
    BREVANT_PG("TrueIsMinus1", "C6"),
    BREVANT_PG("ByteaAsLongVarBinary", "C7"),
    BREVANT_PG("UseServerSidePrepare", "C8"),
    BREVANT_PG("LowerCaseIdentifier", "C9"),
    BREVANT_PG("KeepaliveTime", "D1"),
    BREVANT_PG("KeepaliveInterval", "D2"),
    {"NumericAs", "D6", "D6", false, Form::Any, k_pg},  // odbc.ini names it by its short form
    BREVANT_PG("OptionalErrors", "D7"),
    BREVANT_PG("BatchSize", "D8"),
    BREVANT_PG("IgnoreTimeout", "D9"),
    BREVANT_PG("FetchRefcursors", "DA"),
    BREVANT_PG("Lie", nullptr),
    BREVANT_PG("BI", nullptr),  // the type int8 columns are reported as
    BREVANT_PG("AB", nullptr),  // extra options
    // Read only in odbc.ini (and odbcinst.ini), never in a string.
    {"UniqueIndex", "UniqueIndex", nullptr, false, Form::Any, k_pg, false},
    {"TranslationDLL", "TranslationDLL", nullptr, false, Form::Any, k_pg, false},
    {"TranslationOption", "TranslationOption", nullptr, false, Form::Any, k_pg, false},
    BREVANT_LITE("Timeout"),
    BREVANT_LITE("StepAPI"),
    BREVANT_LITE("NoTXN"),
    BREVANT_LITE("NoWCHAR"),
    BREVANT_LITE("NoCreat"),
    BREVANT_LITE("LongNames"),
    BREVANT_LITE("ShortNames"),
    BREVANT_LITE("SyncPragma"),
    BREVANT_LITE("FKSupport"),
    BREVANT_LITE("JournalMode"),
    BREVANT_LITE("OEMCP"),
    BREVANT_LITE("BigInt"),
    BREVANT_LITE("JDConv"),
    BREVANT_LITE("LoadExt"),
};
#undef BREVANT_PG
#undef BREVANT_LITE

// The known key a name is one of the spellings of; null for another key.
const KnownKey* known_key(const std::string& name) {
  for (const KnownKey& k : k_keys)
    if (same_key(name, k.key) || (k.ini && same_key(name, k.ini)) || (k.other && same_key(name, k.other))) return &k;
  return nullptr;
}

// The known key a name of a connection string is, among those a string can
// give: null for one the drivers read only in odbc.ini.
const KnownKey* string_key(const std::string& name) {
  const KnownKey* k = known_key(name);
  return k && k->in_string ? k : nullptr;
}

// The one spelling of a key for comparing: the known key's, else its own.
std::string key_identity(const ConnAttribute& a) { return qv_ascii_upper(a.raw ? a.written : a.key); }

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }
bool blank_edged(const std::string& v) { return !v.empty() && (is_blank(v.front()) || is_blank(v.back())); }

// Whether a key as written could be one at all: letters, digits, "_", "-"
// and ".", blanks around them aside. Anything else (a brace, a "#") is the
// piece of a value that lost its key, a password's perhaps: never shown.
bool key_like(const std::string& written) {
  const std::string k = qv_trim(written, " \t");
  if (k.empty()) return false;
  for (unsigned char ch : k)
    if (!std::isalnum(ch) && ch != '_' && ch != '-' && ch != '.' && ch != ' ') return false;
  return true;
}

// The edits that make one key of the other, in any case.
size_t distance(const std::string& a, const std::string& b) {
  const std::string x = qv_ascii_upper(a), y = qv_ascii_upper(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// Which drivers a store's connection is read by: PostgreSQL's, SQLite's,
// another (whose keys are not known here), or none told. A key is known
// when either driver reads it (the other passes it over); the key meant is
// looked for among those of the driver reached.
unsigned readers_of(const std::string& driver) {
  if (driver.empty()) return k_pg | k_lite | k_manager;
  switch (driver_kind(driver)) {
    case DriverKind::PostgreSQL: return k_pg | k_manager;
    case DriverKind::SQLite: return k_lite | k_manager;
    default: return 0;
  }
}

// The name a reader reads a known key by in odbc.ini.
const char* ini_name(const KnownKey& k, unsigned readers) { return readers & k_pg ? k.ini : k.key; }

// Whether `name` is near `candidate` by the nearness a misspelt key is told
// by: within one edit (two for a name of six characters or more), and
// fewer than the name has.
bool near_key(const std::string& name, const std::string& candidate, size_t& d) {
  const size_t limit = name.size() >= 6 ? 2 : 1;
  d = distance(name, candidate);
  return d <= limit && d < name.size();
}

// Whether a key's name is a password's, or near one: the drivers' PWD and
// Password, libpq's password and sslpassword, by the nearness a misspelt
// key is told by, and any name holding PASS or PW ("passwd", "pass",
// "pword"). What such a key gives is a password wherever a string is shown.
bool password_like(const std::string& name) {
  const std::string u = qv_ascii_upper(qv_trim(name, " \t"));
  if (u.find("PASS") != std::string::npos || u.find("PW") != std::string::npos) return true;
  size_t d = 0;
  for (const char* p : {"PWD", "PASSWORD", "SSLPASSWORD"})
    if (near_key(u, p, d)) return true;
  return false;
}

// A key the readers don't read, named with the one of theirs it is nearest
// to, if one is near ("Databse: ¿Database?").
std::string unknown_key(const std::string& name, unsigned readers, bool in_ini) {
  const std::string shown = qv_visible(qv_trim(name, " \t"));
  const char* best = nullptr;
  size_t best_distance = SIZE_MAX;
  for (const KnownKey& k : k_keys) {
    if (!(k.readers & readers) || (in_ini ? !ini_name(k, readers) : !k.in_string)) continue;
    for (const char* candidate : {k.key, k.ini}) {
      size_t d = 0;
      if (candidate && near_key(shown, candidate, d) && d < best_distance) {
        best_distance = d;
        best = in_ini ? ini_name(k, readers) : k.key;
      }
    }
  }
  return best ? shown + ": ¿" + best + "?" : shown;
}

// Whether a value read this way is one the driver takes as written.
std::string form_fault(const KnownKey& k, const std::string& written, const std::string& value) {
  if (k.form == Form::SslMode) {
    for (const char* m : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
      if (value == m) return "";
    return written + "=" + qv_visible(value) +
           " no es un modo que el controlador tome como está escrito (disable, allow, prefer, require, verify-ca "
           "o verify-full, en minúsculas, sin blancos ni llaves)";
  }
  if (k.form == Form::Ports && (value.empty() || value.find_first_not_of("0123456789,") != std::string::npos))
    return written + "=" + qv_visible(value) + " no es un número de puerto";
  return "";
}

// A key that would switch the driver's logs on: they write every connection
// string, its password included, into the shared temporary folder, readable
// by others. Off (0) is taken; anything else, and CX (whose bits hold
// them), is refused.
std::string trace_fault(const KnownKey& k, const std::string& written, const std::string& value) {
  if (k.form != Form::Trace) return "";
  const bool cx = std::string(k.key) == "CX";
  if (!cx && value.find_first_not_of('0') == std::string::npos) return "";
  return (cx ? written + " abrevia opciones del controlador, entre ellas su registro,"
             : written + "=" + qv_visible(value) + " enciende el registro del controlador,") +
         " que escribe la cadena de conexión con su contraseña en la carpeta temporal compartida, legible por otros "
         "usuarios";
}

void note_fault(ConnReading& r, const std::string& kind, const std::string& fault) {
  if (r.fault_kind.empty()) {
    r.fault_kind = kind;
    r.fault = fault;
  }
}

// A fault in how the string's parts are told apart: a message then shows
// its keys only.
void note_unreadable(ConnReading& r, const std::string& fault) {
  r.readable = false;
  note_fault(r, "UNREADABLE", fault);
}

// Adds an attribute read under the name `written`, refusing a key given
// twice under any of its names.
void add_read(ConnReading& r, ConnAttribute a) {
  r.written.push_back(a);
  for (const ConnAttribute& b : r.attributes)
    if (key_identity(b) == key_identity(a)) {
      if (r.repeated.empty()) r.repeated = a.written;
      note_fault(r, "REPEATED",
                 b.written == a.written || same_key(b.written, a.written)
                     ? qv_visible(a.written)
                     : qv_visible(b.written) + " y " + qv_visible(a.written) + " (una sola clave para el controlador)");
      return;
    }
  r.attributes.push_back(std::move(a));
}

// The driver a store's connection names: the string's Driver, else that of
// the data source it names; "" when neither tells (a file data source).
std::string store_driver(SQLHENV env, const ConnAttributes& attributes) {
  if (std::string d = attribute_value(attributes, "Driver"); !d.empty()) return d;
  const std::string dsn = attribute_value(attributes, "DSN");
  if (dsn.empty()) return "";
  std::string d = data_source_driver(env, dsn);
  return d.empty() && env == SQL_NULL_HENV ? odbc_ini_value(dsn, "Driver") : d;
}

ConnAttribute known_attribute(const char* key, std::string value) {
  ConnAttribute a;
  a.key = a.written = key;
  a.value = std::move(value);
  return a;
}

// The file a FILEDSN value names, as the driver manager makes it: a name
// without a "/" in front lies in the folder odbcinst.ini gives as
// FileDSNPath, else in ODBCDataSources beside that odbcinst.ini (under
// ODBCSYSINI when it is set: what odbcinst -j shows), and ".dsn" is added
// to one that does not end so.
std::string file_data_source_path(const std::string& given) {
  std::string path = given;
  if (path.empty() || path[0] != '/') {
    char system[4096] = {0};
    const std::string beside = std::string(odbcinst_system_file_path(system)) + "/ODBCDataSources";
    char folder[4096] = {0};
    SQLGetPrivateProfileString("ODBC", "FileDSNPath", beside.c_str(), folder, sizeof folder, "odbcinst.ini");
    path = std::string(folder) + "/" + given;
  }
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".dsn") != 0) path += ".dsn";
  return path;
}

// Why the file of a file data source can't be read, "" when it can: the
// driver manager would make a missing one, empty, and go on without it.
std::string file_data_source_fault(const std::string& shown, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int why = errno;  // before anything else can set it
    return shown + " nombra el archivo de origen de datos " + qv_visible(path) +
           (why == ENOENT ? ", que no existe" : ", que este usuario no puede alcanzar (" + std::string(std::strerror(why)) + ")");
  }
  if (!S_ISREG(st.st_mode)) return shown + " nombra " + qv_visible(path) + ", que no es un archivo";
  if (::access(path.c_str(), R_OK) != 0)
    return shown + " nombra el archivo de origen de datos " + qv_visible(path) + ", que este usuario no puede leer";
  return "";
}

// A value as the driver manager reads it in a string it reads itself (a
// file data source's lines joined), from `from`: one in braces to its
// closing brace, which goes with it ("}}" is one "}" inside), whatever its
// key; else to the next ";". `end` is where the value's part ends (its ";",
// or the string's end); `braced` and `closed` say how it was written, and
// `after_brace` whether anything but blanks follows the closing brace
// there (the driver manager drops it).
struct ManagerValue {
  std::string value;
  size_t end = 0;
  bool braced = false, closed = false, after_brace = false;
};
ManagerValue manager_value(const std::string& s, size_t from) {
  ManagerValue m;
  size_t at = from;
  if (at < s.size() && s[at] == '{') {
    m.braced = true;
    for (++at; at < s.size(); ++at) {
      if (s[at] != '}') {
        m.value += s[at];
      } else if (at + 1 < s.size() && s[at + 1] == '}') {
        m.value += '}';
        ++at;
      } else {
        m.closed = true;
        ++at;
        break;
      }
    }
    m.end = std::min(s.find(';', at), s.size());
    m.after_brace = m.closed && !qv_trim(s.substr(at, m.end - at), " \t").empty();
    return m;
  }
  m.end = std::min(s.find(';', at), s.size());
  m.value = s.substr(at, m.end - at);
  return m;
}

// The string the driver manager hands the driver for a file data source's
// joined lines (each KEY=value again, without braces), and the first thing
// in them it would read otherwise than it stands, said by its key alone
// (a value may be a password): a brace never closed, text after a closing
// brace, a value in braces holding ";" (the driver reads it cut there) or
// beginning with a brace again, a value ending in a blank before the ";"
// that ends it (the blank stays in it).
struct ManagerReading {
  std::string handed, fault;
};
ManagerReading manager_reading(const std::string& joined) {
  ManagerReading m;
  for (size_t at = 0; at < joined.size();) {
    if (joined[at] == ';') {
      ++at;
      continue;
    }
    const size_t eq = joined.find_first_of("=;", at);
    if (eq == std::string::npos || joined[eq] == ';') {
      // A part without "=": handed on as it stands, for the driver's reading to name.
      const size_t end = std::min(eq, joined.size());
      m.handed += joined.substr(at, end - at) + ";";
      at = end + 1;
      continue;
    }
    const std::string key = joined.substr(at, eq - at);
    const std::string shown = qv_visible(qv_trim(key, " \t"));
    ManagerValue v = manager_value(joined, eq + 1);
    std::string fault;
    if (v.braced && !v.closed)
      fault = "la llave que abre el valor de " + shown + " no se cierra";
    else if (v.after_brace)
      fault = "el valor de " + shown + " sigue tras la llave que lo cierra, y el administrador de controladores deja "
              "fuera lo que sigue";
    else if (v.braced && blank_edged(v.value))
      fault = "el valor de " + shown + " tiene un blanco en un extremo dentro de sus llaves: el administrador de "
              "controladores le quita las llaves y el controlador deja el blanco en el valor";
    else if (v.braced && (v.value.find(';') != std::string::npos || (!v.value.empty() && v.value.front() == '{')))
      fault = "el valor de " + shown + " lleva entre llaves \";\" o una llave: el administrador de controladores le "
              "quita las llaves y el controlador lo lee cortado ahí (en un archivo de origen de datos no puede ir" +
              (same_key(qv_trim(key, " \t"), "PWD") || same_key(qv_trim(key, " \t"), "Password")
                   ? std::string("; dé la contraseña en BREVANT_PWD)")
                   : std::string(")"));
    else if (!v.braced && !v.value.empty() && is_blank(v.value.back()) && v.end < joined.size())
      fault = "el valor de " + shown + " acaba en un blanco ante el \";\" que lo corta: el administrador de "
              "controladores deja el blanco en el valor y lee lo que sigue al \";\" como otra parte";
    if (m.fault.empty()) m.fault = fault;
    m.handed += key + "=" + v.value + ";";
    std::fill(v.value.begin(), v.value.end(), '\0');
    at = v.end + 1;
  }
  return m;
}

// The keys of a file data source's [ODBC] section, read as the driver
// manager reads them (into one string of KEY=value; it then parses), added
// to the string's where the string gives none of them (the string's own
// win), each marked as the file's. FILEDSN itself goes: the driver is given
// the keys, and the driver manager never opens the file (it would make a
// missing one). A file that can't be read, one whose section gives nothing
// and one whose keys can't be read as they stand are settings to mend,
// named with the file.
void add_file_data_source(ConnReading& r) {
  const auto at = std::find_if(r.attributes.begin(), r.attributes.end(),
                               [](const ConnAttribute& a) { return !a.raw && a.key == "FILEDSN"; });
  if (at == r.attributes.end()) return;
  const std::string given = at->value;
  r.attributes.erase(at);
  const std::string shown = "FILEDSN=" + qv_visible(given);
  const std::string path = file_data_source_path(given);
  r.file_data_source = path;
  if (std::string fault = file_data_source_fault(shown, path); !fault.empty()) {
    note_fault(r, "SETTING", fault);
    return;
  }
  std::vector<char> keys(16 * 1024, '\0');
  WORD got = 0;
  if (!SQLReadFileDSN(path.c_str(), "ODBC", nullptr, keys.data(), static_cast<WORD>(keys.size()), &got) ||
      keys[0] == '\0') {
    note_fault(r, "SETTING",
               shown + " nombra el archivo de origen de datos " + qv_visible(path) +
                   ", que no tiene sección [ODBC] o la tiene vacía: no da el controlador ni la base de datos");
    return;
  }
  // The driver manager joins the section's lines into one string, reads
  // that with its own rules and hands the driver the string it makes of
  // them, which the driver reads with its own: a line's value holding ";"
  // runs into the next part, and only such a password's piece may be taken
  // for a key.
  ManagerReading handed = manager_reading(keys.data());
  std::fill(keys.begin(), keys.end(), '\0');
  ConnReading file = read_connection_string(handed.handed, [&path](const std::string& key, const std::string& value) {
    std::vector<char> line(16 * 1024, '\0');
    WORD got = 0;
    bool ended = false;
    if (SQLReadFileDSN(path.c_str(), "ODBC", key.c_str(), line.data(), static_cast<WORD>(line.size()), &got)) {
      const std::string raw = line.data();
      ManagerValue m = manager_value(raw, 0);
      ended = m.end >= raw.size() && m.value == value;
      std::fill(m.value.begin(), m.value.end(), '\0');
    }
    std::fill(line.begin(), line.end(), '\0');
    return ended;
  });
  std::fill(handed.handed.begin(), handed.handed.end(), '\0');
  if (!handed.fault.empty())
    note_fault(r, "UNREADABLE", handed.fault + ", en el archivo de origen de datos " + qv_visible(path) + " (FILEDSN)");
  if (!file.fault_kind.empty())
    note_fault(r, file.fault_kind, file.fault + ", en el archivo de origen de datos " + qv_visible(path) + " (FILEDSN)");
  for (ConnAttribute& a : file.attributes) {
    if (!a.raw && a.key == "FILEDSN") continue;
    // The driver manager adds a file's key where the string has none of
    // that name; the driver then takes the later of two names of one key
    // (UID in the string, Username in the file), the file's. Two values so
    // given are a setting to mend, named by both places; one value is one.
    const auto same = std::find_if(r.attributes.begin(), r.attributes.end(), [&](const ConnAttribute& b) {
      return !b.from_file && key_identity(b) == key_identity(a);
    });
    if (same != r.attributes.end()) {
      if (!same_key(qv_trim(same->written, " \t"), qv_trim(a.written, " \t")) && same->value != a.value)
        note_fault(r, "TWOVALUES",
                   qv_visible(qv_trim(same->written, " \t")) + " en la cadena y " +
                       qv_visible(qv_trim(a.written, " \t")) + " en el archivo de origen de datos " + qv_visible(path) +
                       " (FILEDSN)");
      continue;
    }
    a.from_file = true;
    a.value_begin = a.value_end = std::string::npos;
    r.attributes.push_back(std::move(a));
  }
  // Without a driver the driver manager finds none (IM002): the file is to
  // mend. A FILEDSN inside it names a file it never reads.
  if (!gives_attribute(r.attributes, "Driver") && !gives_attribute(r.attributes, "DSN"))
    note_fault(r, "SETTING",
               shown + " nombra el archivo de origen de datos " + qv_visible(path) +
                   ", que no da el controlador (Driver) ni un origen de datos (DSN)" +
                   (gives_attribute(file.attributes, "FILEDSN")
                        ? ": el FILEDSN que da no se sigue (el administrador de controladores no lee un archivo de "
                          "origen de datos desde otro)"
                        : std::string()));
}

}  // namespace

// A store's connection as given: its string (or data source name, or file
// data source) read, a file data source's keys added as the driver manager
// adds them.
ConnReading given_connection(const StoreSettings& st) {
  ConnReading r;
  if (st.dsn.find('=') != std::string::npos) r = read_connection_string(st.dsn);
  else if (!st.file_dsn.empty()) r.attributes.push_back(known_attribute("FILEDSN", st.file_dsn));
  else r.attributes.push_back(known_attribute("DSN", st.dsn));
  add_file_data_source(r);
  return r;
}

namespace {

std::string store_driver(SQLHENV env, const StoreSettings& st) {
  return store_driver(env, given_connection(st).attributes);
}

bool postgresql_driver(const std::string& driver) { return driver_kind(driver) == DriverKind::PostgreSQL; }

void set_attribute(ConnAttributes& a, const char* key, std::string value) {
  for (ConnAttribute& x : a)
    if (!x.raw && x.key == key) {
      x.value = std::move(value);
      return;
    }
  a.push_back(known_attribute(key, std::move(value)));
}

// What the PostgreSQL driver refuses inside pqopt (an option it gives libpq
// itself from another attribute, or always), with the attribute to use
// instead; "" when pqopt is one it takes.
std::string pqopt_fault(const std::string& pqopt, const ConnAttributes& string, const ConnAttributes& source) {
  if (pqopt.empty()) return "";
  char* error = nullptr;
  PQconninfoOption* opts = PQconninfoParse(pqopt.c_str(), &error);
  if (error) PQfreemem(error);
  if (!opts)
    return std::string("pqopt no está en la sintaxis de libpq (clave=valor separados por blancos, un valor con "
                       "blancos entre comillas simples)") +
           (pqopt.front() == '{' ? "; en odbc.ini se escribe sin llaves: pqopt = sslrootcert=…" : "");
  auto given = [&](const char* key) {
    return !attribute_value(string, key).empty() || !attribute_value(source, key).empty();
  };
  struct Refused {
    const char* option;
    const char* instead;
    bool always;
    const char* attribute;
  };
  static const Refused k_refused[] = {
      {"sslmode", "SSLMode", true, nullptr},
      {"connect_timeout", "nada: los programas dan al controlador un tiempo de espera de 30 s para conectar", true,
       nullptr},
      {"password", "PWD (o BREVANT_PWD)", false, "PWD"},
      {"host", "Server", false, "Server"},
      {"port", "Port", false, "Port"},
      {"dbname", "Database", false, "Database"},
      {"user", "UID (o BREVANT_UID)", false, "UID"},
      {"keepalives_idle", "KeepaliveTime", false, "KeepaliveTime"},
      {"keepalives_interval", "KeepaliveInterval", false, "KeepaliveInterval"},
  };
  std::string fault;
  for (PQconninfoOption* o = opts; o->keyword && fault.empty(); ++o) {
    if (!o->val) continue;
    for (const Refused& r : k_refused)
      if (std::string(o->keyword) == r.option && (r.always || given(r.attribute))) {
        fault = std::string("el controlador no admite ") + r.option + " dentro de pqopt (se lo da él a libpq): use " +
                r.instead;
        break;
      }
  }
  PQconninfoFree(opts);
  return fault;
}

// What the file an SQLite database names is when it is no regular file;
// "" for a regular file or one not there.
std::string not_a_database_file(const std::string& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "una carpeta";
  if (S_ISFIFO(st.st_mode)) return "una FIFO (tubería con nombre)";
  if (S_ISSOCK(st.st_mode)) return "un socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "un dispositivo";
  return "algo que no es un archivo";
}

// A file, or a folder on its way, that is a loop of symbolic links (one
// that names itself, or another that leads back to it): nothing can be
// opened or made there, however it is created. "" when there is none.
std::string link_loop(const std::string& database, const std::string& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) == 0 || errno != ELOOP) return "";
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string shown = "Database=" + qv_visible(database);
  if (::stat(folder.c_str(), &st) != 0 && errno == ELOOP)
    return shown + " está en la carpeta " + qv_visible(folder) +
           ", que es un bucle de enlaces simbólicos (un enlace que lleva de vuelta a sí mismo) y no lleva a ninguna "
           "carpeta: corrija el enlace o dé otra carpeta";
  return shown + (database == file ? "" : " nombra " + qv_visible(file) + ", que") +
         " es un bucle de enlaces simbólicos (un enlace que lleva de vuelta a sí mismo) y no lleva a ningún archivo: "
         "corrija el enlace o dé la ruta del archivo SQLite";
}

// The full path SQLite makes of a file to open it: from the working folder
// for a relative name, each part appended in turn ("." passed over, ".."
// taking the last part off) and every link met followed, the file's own
// included, up to SQLite's 100 links. `longest`: the most bytes the path
// had on the way, which SQLite's buffer bounds too; `long_part`: the first
// part (of the name or of a link followed) longer than the system takes in
// a name.
struct SqlitePath {
  std::string full, long_part;
  size_t longest = 0;
  int links = 0;
};

void append_path_parts(SqlitePath& p, const std::string& parts) {
  for (size_t at = 0; at <= parts.size();) {
    size_t end = parts.find('/', at);
    if (end == std::string::npos) end = parts.size();
    const std::string part = parts.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (p.full.size() > 1) p.full.erase(p.full.rfind('/'));
      continue;
    }
    if (part.size() > NAME_MAX && p.long_part.empty()) p.long_part = part;
    p.full += "/" + part;
    p.longest = std::max(p.longest, p.full.size());
    struct stat st {};
    if (p.links > 100 || p.full.size() > PATH_MAX || ::lstat(p.full.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      continue;
    ++p.links;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t got = ::readlink(p.full.c_str(), target.data(), target.size());
    if (got <= 0 || static_cast<size_t>(got) >= target.size()) continue;
    if (target[0] == '/') p.full.clear();
    else p.full.erase(p.full.size() - part.size() - 1);
    append_path_parts(p, std::string(target.data(), static_cast<size_t>(got)));
  }
}

SqlitePath sqlite_full_path(const std::string& file) {
  SqlitePath p;
  if (file.empty() || file[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) append_path_parts(p, cwd);
  }
  append_path_parts(p, file);
  return p;
}

// What keeps SQLite from opening the file an SQLite Database names as it
// is named, "" when nothing does: a part of its path, or of a link on the
// way, past the system's bound for a name (NAME_MAX), and a full path past
// what SQLite opens (its journal's name included), reached however (the
// folder's links or the file's own), or one that outgrew SQLite's buffer
// on the way.
std::string sqlite_path_mistake(const std::string& database, const std::string& file) {
  const SqlitePath p = sqlite_full_path(file);
  const std::string shown = "Database=" + qv_visible(database);
  if (!p.long_part.empty())
    return shown + " nombra un archivo con una parte de ruta de " + std::to_string(p.long_part.size()) + " bytes (" +
           qv_visible(p.long_part.substr(0, 24)) + "…), más de los " + std::to_string(NAME_MAX) +
           " que el sistema admite en un nombre: dé nombres más cortos";
  constexpr size_t k_walk_bytes = k_sqlite_driver_database_bytes;  // SQLite's buffer, its NUL aside
  if (p.full.size() > k_sqlite_path_bytes || p.longest > k_walk_bytes) {
    const bool final = p.full.size() > k_sqlite_path_bytes;
    return shown + " nombra un archivo cuya ruta completa tiene " +
           std::to_string(final ? p.full.size() : p.longest) + " bytes, más de los " +
           std::to_string(final ? k_sqlite_path_bytes : k_walk_bytes) + " que SQLite abre" +
           (p.links > 0 ? std::string(" (con sus enlaces seguidos, el del propio archivo incluido)") : "") +
           ": dé una ruta más corta";
  }
  return "";
}

// A setting of the connection that can only be a mistake, said with its
// key and value (none of them a password): an SQLite Database that is
// empty, a "file:" URI SQLite would not read as it stands, one kept nowhere
// (in memory, a temporary database: a schema made there would be gone as
// the connection ends) or naming no regular file, a Timeout that
// is no whole number, a JournalMode SQLite does not have; a PostgreSQL Database given empty (the
// driver would reach the database named like the login), or a pqopt asking
// channel_binding=require while SSLMode asks no TLS (absent: the driver's
// disable), which no server can ever answer. "" when none is.
std::string setting_mistake(const ConnAttributes& string, const ConnAttributes& source, bool postgresql,
                            bool sqlite) {
  // The string's attribute, else its data source's.
  auto given = [&](const char* key) { return gives_attribute(string, key) || gives_attribute(source, key); };
  auto value = [&](const char* key) {
    return gives_attribute(string, key) ? attribute_value(string, key) : attribute_value(source, key);
  };
  // The driver manager hands a Driver holding ";" to the driver cut at it:
  // a section of odbcinst.ini so named loads its library, which then reads
  // another string than the one given and refuses it.
  if (const std::string driver = attribute_value(string, "Driver"); driver.find(';') != std::string::npos)
    return "Driver=" + qv_visible(odbc_quoted(driver)) +
           " nombra un controlador con \";\" en su nombre, que el administrador de controladores no puede usar (le "
           "pasa al controlador la cadena cortada en él): registre la sección de odbcinst.ini con un nombre sin \";\"";
  if (sqlite) {
    const std::string file = value("Database");
    if (file.empty()) return "Database está vacío (Database=): no nombra el archivo SQLite de la base de datos";
    const SqliteName name = sqlite_name(file);
    if (!name.fault.empty()) return name.fault;
    if (name.kept_nowhere)
      return "Database=" + qv_visible(file) +
             " es una base de datos que SQLite no guarda en ningún archivo (se pierde al cerrar la conexión): dé la "
             "ruta del archivo SQLite";
    if (std::string refused = sqlite_options_refused(name, file); !refused.empty()) return refused;
    if (file.size() > k_sqlite_driver_database_bytes)
      return "Database tiene " + std::to_string(file.size()) + " bytes, más de los " +
             std::to_string(k_sqlite_driver_database_bytes) +
             " que lee el controlador de SQLite (cortaría el resto y abriría otro archivo): dé una ruta más corta";
    if (std::string m = sqlite_path_mistake(file, name.file); !m.empty()) return m;
    // The driver opens without SQLite's create under NoCreat (true as it
    // reads it: a value beginning with 1 to 9, Y or T), and SQLite then
    // refuses a URI asking for it.
    const std::string no_creat = value("NoCreat");
    const bool creates =
        no_creat.empty() || std::string_view("Yy123456789Tt").find(no_creat[0]) == std::string_view::npos;
    if (name.mode == "rwc" && !creates)
      return "Database=" + qv_visible(file) +
             " pide mode=rwc (crear el archivo si falta), que SQLite no admite donde no se crea la base de datos: "
             "solo \"brevant-db create\" crea una; dé mode=rw o quite mode";
    if (std::string loop = link_loop(file, name.file); !loop.empty()) return loop;
    if (const std::string what = not_a_database_file(name.file); !what.empty())
      return "Database=" + qv_visible(file) + (name.file == file ? "" : " nombra " + qv_visible(name.file) + ", que") +
             " es " + what + ", no un archivo de base de datos SQLite";
    const std::string timeout = value("Timeout");
    if (given("Timeout") && (timeout.empty() || timeout.find_first_not_of("0123456789") != std::string::npos))
      return "Timeout=" + qv_visible(timeout) + " no es un número entero (los milisegundos que SQLite espera a una "
                                                "base ocupada)";
    const std::string journal = qv_ascii_upper(value("JournalMode"));
    static const char* const k_journal_modes[] = {"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL", "OFF"};
    if (given("JournalMode") &&
        std::none_of(std::begin(k_journal_modes), std::end(k_journal_modes),
                     [&](const char* m) { return journal == m; }))
      return "JournalMode=" + qv_visible(value("JournalMode")) +
             " no es un modo de diario de SQLite (DELETE, TRUNCATE, PERSIST, MEMORY, WAL u OFF)";
  }
  if (postgresql) {
    if (given("Database") && value("Database").empty())
      return "Database está vacío (Database=): el controlador se conectaría a la base de datos que se llama como el "
             "usuario; dé el nombre de la base de datos";
    const std::string pqopt = given("pqopt") ? value("pqopt") : "";
    std::string binding;
    if (PQconninfoOption* opts = pqopt.empty() ? nullptr : PQconninfoParse(pqopt.c_str(), nullptr)) {
      for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (o->val && std::string(o->keyword) == "channel_binding") binding = o->val;
      PQconninfoFree(opts);
    }
    const std::string mode = value("SSLMode");
    if (binding == "require" && (mode.empty() || mode == "disable"))
      return "pqopt pide channel_binding=require, que solo se da sobre TLS, y " +
             (mode.empty() ? std::string("SSLMode no se da (el controlador usa disable)") : "SSLMode=disable") +
             " no lo intenta nunca: dé SSLMode=require (o verify-full), o quite channel_binding";
  }
  return "";
}

// The file data source that gave `key`, "" when the key is not its.
std::string file_of(const ConnReading& r, const std::string& key) {
  const KnownKey* k = known_key(key);
  for (const ConnAttribute& a : r.attributes)
    if (a.from_file && k && !a.raw && a.key == k->key) return r.file_data_source;
  return "";
}

// A login setting added to the string: a value the key can't carry as
// written is refused, never passed on.
void add_login(ConnReading& r, const char* key, const char* setting, const std::string& value) {
  if (value.empty() || gives_attribute(r.attributes, key)) return;
  const KnownKey* k = known_key(key);
  const bool needs_braces = blank_edged(value) || value.find_first_of(";{}") != std::string::npos;
  if (needs_braces && !k->braces)
    note_fault(r, "UNREADABLE",
               std::string(setting) + " tiene un blanco en un extremo, \";\" o una llave, que el controlador no "
                                      "admite en " + key);
  r.attributes.push_back(known_attribute(key, value));
}

// The number of parts, said in words.
std::string parts_said(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string odbc_given(const std::string& cs, const std::string& key) {
  const ConnReading r = read_connection_string(cs);
  return r.readable ? attribute_value(r.attributes, key) : "";
}

bool odbc_gives(const std::string& cs, const std::string& key) {
  const ConnReading r = read_connection_string(cs);
  return r.readable && gives_attribute(r.attributes, key);
}

std::string odbc_ini_value(const std::string& dsn, const std::string& key) {
  char buf[1024] = {0};
  SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", buf, sizeof buf, "odbc.ini");
  return buf;
}

// The driver a data source of odbc.ini names, as the driver manager lists it.
std::string data_source_driver(SQLHENV env, const std::string& dsn) {
  if (env == SQL_NULL_HENV) return "";
  SQLCHAR name[SQL_MAX_DSN_LENGTH + 1], driver[256];
  SQLSMALLINT name_len = 0, driver_len = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  std::string found;
  while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &name_len, driver, sizeof driver,
                                      &driver_len))) {
    direction = SQL_FETCH_NEXT;
    if (found.empty() && qv_ascii_upper(reinterpret_cast<char*>(name)) == qv_ascii_upper(dsn))
      found = reinterpret_cast<char*>(driver);
  }
  return found;
}

// The library a Driver value loads, found as the driver manager finds it:
// first the library that odbcinst.ini registers under that name, whatever
// characters the name holds ("SQLite3 c/ext"), a 64-bit program loading
// Driver64 where the section gives one, Driver otherwise; the value itself,
// as a path, only where no section of that name gives one (a name without
// "/" that no section registers names no library here). Its links
// followed; "" when none is named.
std::string driver_library(const std::string& driver) {
  if (driver.empty()) return "";
  char buf[1024] = {0};
  if (sizeof(void*) == 8) SQLGetPrivateProfileString(driver.c_str(), "Driver64", "", buf, sizeof buf, "odbcinst.ini");
  if (buf[0] == '\0') SQLGetPrivateProfileString(driver.c_str(), "Driver", "", buf, sizeof buf, "odbcinst.ini");
  std::string library = buf[0] != '\0' ? std::string(buf) : driver.find('/') != std::string::npos ? driver : "";
  if (library.empty()) return "";
  if (char* real = ::realpath(library.c_str(), nullptr)) {
    library = real;
    std::free(real);
  }
  return library;
}

DriverKind driver_kind(const std::string& driver) {
  if (driver.empty()) return DriverKind::None;
  // Told by the library's own name (libsqlite3odbc.so, psqlodbcw.so),
  // whatever odbcinst.ini calls it; a name registered nowhere by itself.
  const std::string library = driver_library(driver);
  std::string told = library.empty() ? driver : library.substr(library.rfind('/') + 1);
  told = qv_ascii_upper(told);
  if (told.find("PSQLODBC") != std::string::npos || (library.empty() && told.find("POSTGRES") != std::string::npos))
    return DriverKind::PostgreSQL;
  if (told.find("SQLITE") != std::string::npos) return DriverKind::SQLite;
  return DriverKind::Other;
}

bool reaches_sqlite(SQLHENV env, const StoreSettings& st) {
  return driver_kind(store_driver(env, st)) == DriverKind::SQLite;
}

bool reaches_postgresql(SQLHENV env, const StoreSettings& st) { return postgresql_driver(store_driver(env, st)); }

ConnReading read_connection_string(const std::string& cs) { return read_connection_string(cs, nullptr); }

ConnReading read_connection_string(const std::string& cs, const LineEnded& line_ended) {
  ConnReading r;
  size_t at = 0;
  const size_t n = cs.size();
  // The key of a password just read without braces: a part after it that
  // is no key the driver reads may be a piece of it (a password holding
  // ";"), never shown.
  std::string after_password;
  bool got_dsn = false, got_driver = false, got_file = false;
  while (at < n) {
    if (cs[at] == ';') {
      ++at;
      continue;
    }
    const size_t eq = cs.find_first_of("=;", at);
    const bool has_value = eq != std::string::npos && cs[eq] == '=';
    if (!has_value || !key_like(cs.substr(at, eq - at))) {
      // A part without "=", or whose key is no key: it is not shown (it may
      // be a password that lost its key). Its value runs to the next ";".
      const size_t end = has_value ? cs.find(';', eq) : eq;
      const size_t stop = end == std::string::npos ? n : end;
      if (!qv_trim(cs.substr(at, stop - at), " \t").empty()) {
        ++r.valueless;
        note_unreadable(r, "la parte que sigue a " + parts_said(static_cast<int>(r.written.size()), "atributo", "atributos") +
                               " no es CLAVE=valor (" + (has_value ? "no empieza por una clave" : "no tiene \"=\"") + ")");
      }
      at = stop + 1;
      continue;
    }
    const KnownKey* k = string_key(qv_trim(cs.substr(at, eq - at), " \t"));
    if (!k && !after_password.empty()) {
      const size_t end = cs.find(';', eq);
      ++r.valueless;
      note_unreadable(r, "la parte que sigue a " + after_password +
                             " no es una clave que el controlador lea: puede ser un trozo de la contraseña, que con "
                             "\";\" se escribe entre llaves (" + after_password + "={…})");
      at = end == std::string::npos ? n : end + 1;
      continue;
    }
    ConnAttribute a;
    a.written = cs.substr(at, eq - at);
    const std::string shown = qv_visible(qv_trim(a.written, " \t"));
    if (blank_edged(a.written))
      note_unreadable(r, "hay blancos junto al \"=\" de " + shown +
                             " (el controlador lee la clave con ellos, como otra)");
    size_t v = eq + 1, end;
    bool braced = false;
    if (v < n && cs[v] == '{') {
      braced = true;
      size_t e = v + 1;
      for (; e < n; ++e) {
        if (cs[e] != '}') {
          a.value += cs[e];
        } else if (e + 1 < n && cs[e + 1] == '}') {
          a.value += '}';
          ++e;
        } else {
          break;
        }
      }
      if (e >= n) {
        note_unreadable(r, "la llave que abre el valor de " + shown + " no se cierra");
        a.value_begin = v;
        a.value_end = n;
        a.raw = !k;
        a.key = k ? k->key : a.written;
        r.written.push_back(std::move(a));
        break;
      }
      end = cs.find(';', e + 1);
      if (end == std::string::npos) end = n;
      if (!qv_trim(cs.substr(e + 1, end - e - 1), " \t").empty())
        note_unreadable(r, "el valor de " + shown + " sigue tras la llave que lo cierra");
    } else {
      end = cs.find(';', v);
      if (end == std::string::npos) end = n;
      a.value = cs.substr(v, end - v);
      if (blank_edged(a.value))
        note_unreadable(r, "hay blancos junto al \"=\" de " + shown + " (el controlador los deja en el valor: escriba " +
                               shown + "=valor, o el valor entre llaves donde la clave las admite)");
    }
    a.value_begin = v;
    a.value_end = end;
    if (!k) {
      a.raw = true;
      a.key = a.written;
      a.value = cs.substr(v, end - v);  // kept as written
    } else {
      a.key = k->key;
      if (braced && !k->braces)
        note_fault(r, "UNREADABLE", "el valor de " + shown + " va entre llaves, que el controlador deja como parte de él");
      else if (std::string f = form_fault(*k, shown, a.value); !f.empty())
        note_fault(r, "UNREADABLE", f);
      else if (std::string t = trace_fault(*k, shown, a.value); !t.empty())
        note_fault(r, "TRACE", t);
    }
    after_password = !braced && (k ? std::string(k->key) == "PWD" : password_like(a.written)) ? shown : "";
    // A password whose line ends with it is followed by a key of its own.
    if (!after_password.empty() && line_ended && line_ended(qv_trim(a.written, " \t"), cs.substr(v, end - v)))
      after_password.clear();
    at = end + 1;
    // The driver manager loads the driver of the first it meets of DSN and
    // of DRIVER or FILEDSN (these two go together): a DRIVER or FILEDSN
    // after a DSN is dropped, and so is a DSN after a FILEDSN (the string
    // it makes of the file's keys leaves it out). A DSN after a DRIVER
    // reaches the driver in the string as given, which reads that data
    // source for what the string lacks.
    const bool names_dsn = !a.raw && a.key == "DSN";
    const bool names_driver = !a.raw && (a.key == "Driver" || a.key == "FILEDSN");
    const bool after_file = got_file || (line_ended && got_driver);
    if ((names_dsn && after_file) || (names_driver && got_dsn)) {
      r.written.push_back(std::move(a));
      continue;
    }
    // The driver reads a DSN's braces as part of the name, and then no data
    // source at all (the driver manager, taking them off, loads the driver).
    if (names_dsn && braced && !line_ended)
      note_fault(r, "UNREADABLE", "el valor de " + shown + " va entre llaves, que el controlador lee como parte del nombre: "
                             "no lee ningún origen de datos; escriba " + shown + "=nombre, sin llaves");
    got_dsn = got_dsn || (names_dsn && !got_driver);
    got_driver = got_driver || names_driver;
    got_file = got_file || (!a.raw && a.key == "FILEDSN");
    add_read(r, std::move(a));
  }
  return r;
}

ConnReading read_data_source(const std::string& dsn) {
  ConnReading r;
  if (dsn.empty()) return r;
  const unsigned readers = readers_of(odbc_ini_value(dsn, "Driver"));
  std::vector<char> names(8192, '\0');
  const int len = SQLGetPrivateProfileString(dsn.c_str(), nullptr, "", names.data(), static_cast<int>(names.size()),
                                             "odbc.ini");
  for (int at = 0; at < len && names[at] != '\0';) {
    const std::string name = names.data() + at;
    at += static_cast<int>(name.size()) + 1;
    const KnownKey* k = known_key(name);
    if (!k) {
      // A driver of another kind has keys not known here.
      if (readers) note_fault(r, "UNKNOWN", unknown_key(name, readers, true));
      continue;
    }
    if (!(k->readers & readers)) continue;  // the other driver's: not read here
    if (!ini_name(*k, readers)) {
      // A key the driver reads in a string only.
      note_fault(r, "UNKNOWN", unknown_key(name, readers, true));
      continue;
    }
    if (!same_key(name, ini_name(*k, readers))) {
      // The driver reads only its own name of an attribute in odbc.ini.
      note_fault(r, "UNREADABLE",
                 "odbc.ini nombra " + qv_visible(name) + ", que el controlador no lee ahí: llámela " +
                     ini_name(*k, readers));
      continue;
    }
    ConnAttribute a;
    a.written = name;
    a.key = k->key;
    a.value = odbc_ini_value(dsn, name);
    // Said by its name there: the data source is named after the fault.
    if (std::string f = form_fault(*k, name, a.value); !f.empty() && !a.value.empty())
      note_fault(r, "UNREADABLE", f);
    else if (std::string t = trace_fault(*k, name, a.value); !t.empty())
      note_fault(r, "TRACE", t);
    add_read(r, std::move(a));
  }
  return r;
}

std::string written_connection_string(const ConnAttributes& attributes) {
  std::string out;
  for (const ConnAttribute& a : attributes) {
    if (a.raw) {
      out += a.written + "=" + a.value + ";";
      continue;
    }
    const KnownKey* k = known_key(a.key);
    out += a.key + "=" + (k && k->braces ? odbc_quoted(a.value) : a.value) + ";";
  }
  return out;
}

std::string attribute_value(const ConnAttributes& attributes, const std::string& key) {
  const KnownKey* k = known_key(key);
  for (const ConnAttribute& a : attributes)
    if (k ? (!a.raw && a.key == k->key) : (a.raw && same_key(a.written, key))) return a.value;
  return "";
}

bool gives_attribute(const ConnAttributes& attributes, const std::string& key) {
  const KnownKey* k = known_key(key);
  for (const ConnAttribute& a : attributes)
    if (k ? (!a.raw && a.key == k->key) : (a.raw && same_key(a.written, key))) return true;
  return false;
}

bool names_postgresql(const ConnAttributes& attributes) {
  std::string driver = attribute_value(attributes, "Driver");
  if (driver.empty())
    if (const std::string dsn = attribute_value(attributes, "DSN"); !dsn.empty()) driver = odbc_ini_value(dsn, "Driver");
  return postgresql_driver(driver);
}

// The connection of a store: a setting that already is a whole connection
// string ("Driver=...;...") is read as the driver reads it. The library's
// own attributes are added only where neither the string nor its data
// source gives them, so no key is ever given twice.
ConnReading store_connection(SQLHENV env, const StoreSettings& st, bool may_create) {
  ConnReading r = given_connection(st);
  // A key the driver does not read would be passed over without a word (a
  // mistyped Database reaches the database named like the login), in the
  // string or in its file data source.
  const unsigned readers = readers_of(store_driver(env, r.attributes));
  for (const ConnAttribute& a : r.written) {
    if (readers && a.raw) {
      note_fault(r, "UNKNOWN", unknown_key(a.written, readers, false));
      break;
    }
  }
  for (const ConnAttribute& a : r.attributes) {
    if (readers && a.raw && a.from_file) {
      note_fault(r, "UNKNOWN",
                 unknown_key(a.written, readers, false) + ", en el archivo de origen de datos " +
                     qv_visible(r.file_data_source) + " (FILEDSN)");
      break;
    }
  }
  add_login(r, "UID", "BREVANT_UID", st.uid);
  add_login(r, "PWD", "BREVANT_PWD", st.pwd);
  const std::string dsn = attribute_value(r.attributes, "DSN");
  const bool postgresql = names_postgresql(r.attributes) || reaches_postgresql(env, st);
  ConnReading source;
  if (!dsn.empty() && readers) source = read_data_source(dsn);
  if (!source.fault_kind.empty())
    note_fault(r, source.fault_kind, source.fault + ", en el origen de datos " + qv_visible(dsn) + " de odbc.ini");
  // PostgreSQL: no rollback by the driver, whatever level the string or its
  // data source names: the driver's savepoints would collide with the
  // chained commits and with the savepoints set here where needed, and a
  // transaction-level rollback would undo the work before a failed
  // statement that the callers go past. The string's own Protocol is
  // replaced.
  set_attribute(r.attributes, "Protocol", "7.4-0");
  // SQLite: a locked database fails at once (the runtime retries).
  if (!gives_attribute(r.attributes, "Timeout")) r.attributes.push_back(known_attribute("Timeout", "1"));
  if (postgresql) {
    std::string pqopt = attribute_value(r.attributes, "pqopt");
    if (pqopt.empty()) pqopt = attribute_value(source.attributes, "pqopt");
    if (std::string f = pqopt_fault(pqopt, r.attributes, source.attributes); !f.empty()) {
      if (r.fault_kind.empty()) r.fault_file = file_of(r, "pqopt");
      note_fault(r, "PQOPT", f);
    }
    // A link that goes dead while the program waits for an answer (a
    // network cut, a machine gone) is found by TCP keepalives and ends the
    // call as a lost connection; a pqopt of the string or of its data
    // source is kept as it is.
    if (pqopt.empty()) {
      std::string keep = "keepalives=1";
      if (!gives_attribute(r.attributes, "KeepaliveTime") && !gives_attribute(source.attributes, "KeepaliveTime"))
        keep += " keepalives_idle=30";
      if (!gives_attribute(r.attributes, "KeepaliveInterval") &&
          !gives_attribute(source.attributes, "KeepaliveInterval"))
        keep += " keepalives_interval=10";
      keep += " keepalives_count=3";
      if (long limit = query_timeout_seconds(); limit > 0) keep += " tcp_user_timeout=" + std::to_string(limit * 1000);
      r.attributes.push_back(known_attribute("pqopt", keep));
    }
    // The driver's logs off (Debian's odbcinst.ini turns its log of every
    // message on): they would write the password into the shared temporary
    // folder. A string or data source may only say 0 itself; the driver
    // reads a data source's empty value as none given (its odbcinst.ini
    // default then stands), so that is no 0.
    for (const char* log : {"CommLog", "Debug"})
      if (!gives_attribute(r.attributes, log) && attribute_value(source.attributes, log).empty())
        r.attributes.push_back(known_attribute(log, "0"));
  }
  // SQLite: a mistyped path is an error, not a new empty database; only the
  // schema command creates the file. A data source of odbc.ini is checked
  // too: its own NoCreat is then overridden, as the string's attributes win
  // over the data source's.
  if (!may_create && !gives_attribute(r.attributes, "NoCreat") && reaches_sqlite(env, st))
    r.attributes.push_back(known_attribute("NoCreat", "1"));
  if (std::string m = setting_mistake(r.attributes, source.attributes, postgresql, reaches_sqlite(env, st)); !m.empty()) {
    // Said with the key it is about, first in its words: the file's or the
    // data source's where the string itself does not give it.
    const std::string key =
        m.substr(0, m.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    if (r.fault_kind.empty()) {
      r.fault_file = file_of(r, key);
      if (!key.empty() && !gives_attribute(r.attributes, key) && gives_attribute(source.attributes, key))
        r.fault_data_source = dsn;
    }
    note_fault(r, "SETTING", m);
  }
  return r;
}

std::string connection_string(SQLHENV env, const StoreSettings& st, bool may_create) {
  return written_connection_string(store_connection(env, st, may_create).attributes);
}

}  // namespace data_internal

std::string odbc_quoted(const std::string& v) {
  if (v.find_first_of(";{}=[](),?*!@ \t") == std::string::npos) return v;
  std::string out = "{";
  for (char ch : v) {
    out += ch;
    if (ch == '}') out += '}';  // a closing brace inside braces is doubled
  }
  return out + "}";
}

std::string odbc_add_login(std::string s, const std::string& uid, const std::string& pwd) {
  if (!s.empty() && s.back() != ';') s += ';';
  const bool has_uid = data_internal::odbc_gives(s, "UID"), has_pwd = data_internal::odbc_gives(s, "PWD");
  if (!uid.empty() && !has_uid) s += "UID=" + odbc_quoted(uid) + ";";
  if (!pwd.empty() && !has_pwd) s += "PWD=" + odbc_quoted(pwd) + ";";
  return s;
}

namespace {

// The libpq options whose values a message shows: how and where the
// connection is made, never who proves what with them. Every other
// option's value is masked, a password's under whatever spelling
// ("psswd", "clave") and a dbname's (it may hold a whole URL, login
// included).
constexpr std::string_view k_shown_pqopt[] = {
    "host", "hostaddr", "port", "user", "service", "application_name", "fallback_application_name",
    "connect_timeout", "client_encoding", "keepalives", "keepalives_idle", "keepalives_interval",
    "keepalives_count", "tcp_user_timeout", "sslmode", "sslnegotiation", "sslcompression", "sslcert", "sslkey",
    "sslrootcert", "sslcrl", "sslcrldir", "sslsni", "sslcertmode", "ssl_min_protocol_version",
    "ssl_max_protocol_version", "requirepeer", "require_auth", "channel_binding", "gssencmode", "gsslib",
    "gssdelegation", "krbsrvname", "target_session_attrs", "load_balance_hosts", "replication",
};

bool shown_pqopt(const std::string& name) {
  return std::find(std::begin(k_shown_pqopt), std::end(k_shown_pqopt), name) != std::end(k_shown_pqopt);
}

// libpq's options with every value masked but those of k_shown_pqopt; all
// of them masked when they can't be told apart (no "=", a quote never
// closed): a piece of a password may stand anywhere.
std::string pqopt_masked(const std::string& pqopt) {
  const size_t n = pqopt.size();
  auto blank = [&](size_t i) { return i < n && std::isspace(static_cast<unsigned char>(pqopt[i])); };
  std::vector<std::pair<size_t, size_t>> secrets;
  for (size_t i = 0;;) {
    while (blank(i)) ++i;
    if (i >= n) break;
    const size_t key = i;
    while (i < n && !blank(i) && pqopt[i] != '=') ++i;
    const std::string name = pqopt.substr(key, i - key);
    while (blank(i)) ++i;
    if (i >= n || pqopt[i] != '=') return "***";
    ++i;
    while (blank(i)) ++i;
    const size_t value = i;
    if (i < n && pqopt[i] == '\'') {
      for (++i; i < n && pqopt[i] != '\''; ++i)
        if (pqopt[i] == '\\') ++i;
      if (i >= n) return "***";
      ++i;
    } else {
      for (; i < n && !blank(i); ++i)
        if (pqopt[i] == '\\') ++i;
      i = std::min(i, n);
    }
    if (!shown_pqopt(name)) secrets.emplace_back(value, i);
  }
  std::string out = pqopt;
  for (auto it = secrets.rbegin(); it != secrets.rend(); ++it) out.replace(it->first, it->second - it->first, "***");
  return out;
}

}  // namespace

std::string odbc_masked(const std::string& cs) {
  using data_internal::ConnAttribute;
  const data_internal::ConnReading r = data_internal::read_connection_string(cs);
  auto is_password = [](const ConnAttribute& a) { return !a.raw && a.key == "PWD"; };
  if (!r.readable) {
    // Its parts can't be told apart: a value may run into the next part, so
    // only the keys are shown.
    std::string out;
    for (const ConnAttribute& a : r.written)
      out += (out.empty() ? "" : ";") + qv_visible(qv_trim(a.written, " \t")) + "=" + (is_password(a) ? "***" : "…");
    if (r.valueless > 0)
      out += std::string(out.empty() ? "" : ";") + "<" + std::to_string(r.valueless) +
             (r.valueless == 1 ? " parte" : " partes") + " sin CLAVE=valor>";
    return out;
  }
  // Each value as it stands, but a password's, an unknown key's (a
  // misspelt password's perhaps), a URL's that carries a password and the
  // values of pqopt not known to be harmless.
  std::string out = cs;
  for (auto a = r.written.rbegin(); a != r.written.rend(); ++a) {
    std::string shown;
    if (is_password(*a)) shown = "***";
    else if (a->raw) shown = "…";
    else if (a->key == "pqopt") {
      const std::string masked = pqopt_masked(a->value);
      if (masked == a->value) continue;
      shown = "{" + masked + "}";
    } else if (holds_url_password(a->value)) shown = "***";
    else continue;
    out.replace(a->value_begin, a->value_end - a->value_begin, shown);
  }
  return out;
}

std::string odbc_attribute(const std::string& cs, const std::string& key) {
  if (std::string v = data_internal::odbc_given(cs, key); !v.empty()) return v;
  const std::string dsn = data_internal::odbc_given(cs, "DSN");
  if (dsn.empty() || qv_ascii_upper(key) == "DSN") return "";
  return data_internal::odbc_ini_value(dsn, key);
}

std::string odbc_connection_text(const std::string& given, const std::string& uid, const std::string& pwd,
                                 std::string& fault) {
  data_internal::StoreSettings st;
  st.dsn = given;
  st.uid = uid;
  st.pwd = pwd;
  data_internal::ConnReading r = data_internal::store_connection(SQL_NULL_HENV, st, false);
  std::fill(st.pwd.begin(), st.pwd.end(), '\0');
  // SQLite's lock wait stays the driver's own here: these connections don't
  // retry a locked database.
  std::erase_if(r.attributes, [](const data_internal::ConnAttribute& a) {
    return !a.raw && a.key == "Timeout" && a.value_begin == std::string::npos && !a.from_file;  // the library's own
  });
  std::string out;
  if (r.fault_kind.empty()) out = data_internal::written_connection_string(r.attributes);
  else fault = r.fault;
  for (data_internal::ConnAttribute& a : r.attributes) std::fill(a.value.begin(), a.value.end(), '\0');
  return out;
}

bool odbc_sqlite_driver(const std::string& driver) {
  return data_internal::driver_kind(driver) == data_internal::DriverKind::SQLite;
}

std::string odbc_repeated_key(const std::string& cs) { return data_internal::read_connection_string(cs).repeated; }

}  // namespace brevant
