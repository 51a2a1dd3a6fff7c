// Inside the data library: the ODBC connection string that a data store's
// settings make, for the connect and for the look at a refused login, and
// the one parser every reading of a connection string goes through.
#pragma once

#include <sql.h>

#include <functional>
#include <string>
#include <vector>

namespace brevant::data_internal {

// A data store as declared: its data source (or a whole connection string),
// login and the connection's options.
struct StoreSettings {
  std::string dsn, file_dsn, driver, uid, pwd, conn_data;
  int trn_int = 0, isolation = 0, prompt = 0;
};

// The value the string gives `key` (any of its names, any case), "" when it
// gives none or can't be read.
std::string odbc_given(const std::string& cs, const std::string& key);
// Whether the string gives `key` at all (any of its names, any case).
bool odbc_gives(const std::string& cs, const std::string& key);
// The attribute `key` of the data source `dsn` in odbc.ini, "" when none.
std::string odbc_ini_value(const std::string& dsn, const std::string& key);

// The driver a data source of odbc.ini names, as the driver manager of `env`
// lists it; "" when it lists none.
std::string data_source_driver(SQLHENV env, const std::string& dsn);
// The kind of driver a Driver value (a name odbcinst.ini registers, or a
// library's path) loads, told by its library.
enum class DriverKind { None, PostgreSQL, SQLite, Other };
DriverKind driver_kind(const std::string& driver);
// Whether a store reaches an SQLite file, or a PostgreSQL server: the
// driver its connection string names, or that of its data source.
bool reaches_sqlite(SQLHENV env, const StoreSettings& st);
bool reaches_postgresql(SQLHENV env, const StoreSettings& st);
// One attribute of a connection string as the driver reads it: `key` in the
// one spelling the program writes (the driver's short forms and other names
// for it are the same key), `written` as the string gave it, the value with
// its braces off. An attribute the program does not know is kept as it was
// written (`raw`), its value as it stands.
struct ConnAttribute {
  std::string key, written, value;
  bool raw = false;
  // Where the value stands in the string read, braces included; npos for an
  // attribute the program added.
  size_t value_begin = std::string::npos, value_end = std::string::npos;
  bool from_file = false;  // given by the string's file data source (FILEDSN)
};
using ConnAttributes = std::vector<ConnAttribute>;

// A connection string read once: its attributes, or what of it the driver
// would read otherwise than it stands (`fault`, never a secret) and the
// kind of fault: "REPEATED" (a key given twice, under any of its names),
// "UNREADABLE" (blanks around "=", a brace not closed, a value the driver
// takes in another way than written), "PQOPT" (an option the driver refuses
// inside pqopt), "UNKNOWN" (a key the driver the store reaches does not
// read: it would be passed over without a word), "TRACE" (a key that would
// switch the driver's logs on, which write the password into the shared
// temporary folder). `fault` names keys, never
// a value. The reading goes on past a fault, so `attributes` holds what
// could be read.
struct ConnReading {
  ConnAttributes attributes;
  std::string fault_kind, fault;
  std::string repeated;  // REPEATED: the second key as written
  // Every attribute as written, in order, a key given twice included: what
  // a message may show of the string.
  ConnAttributes written;
  // Whether the string's parts could be told apart at all (no blanks around
  // "=", every brace closed, no text after one, every part KEY=value); when
  // not, a message shows its keys only.
  bool readable = true;
  int valueless = 0;  // parts without "=", or without a key before it
  // The file a FILEDSN named, as the driver manager makes its path; its
  // keys are among `attributes` (from_file), FILEDSN itself is not.
  std::string file_data_source;
  // The file data source a fault is about, when it is one of the file's
  // keys and the fault's words don't name the file already.
  std::string fault_file;
  // The data source of odbc.ini (DSN) whose key a SETTING fault is about,
  // when the string gives that key neither itself nor through its file.
  std::string fault_data_source;
};
ConnReading read_connection_string(const std::string& cs);
// The same for a string the driver manager joined from a file's lines:
// `line_ended` tells whether a key's line ends with the value read, so a
// key after a password on a line of its own is read as a key.
using LineEnded = std::function<bool(const std::string& key, const std::string& value)>;
ConnReading read_connection_string(const std::string& cs, const LineEnded& line_ended);
// The attributes of the data source `dsn` of odbc.ini, under the names its
// driver (PostgreSQL's or SQLite's) reads there; a fault as above, a key
// that driver does not read there among them.
ConnReading read_data_source(const std::string& dsn);
// The string the driver is given: each key in its one spelling, values in
// braces where the key takes them and the value needs them.
std::string written_connection_string(const ConnAttributes& attributes);
// The value of `key` (any of its names), "" when not given.
std::string attribute_value(const ConnAttributes& attributes, const std::string& key);
bool gives_attribute(const ConnAttributes& attributes, const std::string& key);
// Whether the attributes reach the PostgreSQL driver: their Driver, else
// the Driver of their data source in odbc.ini.
bool names_postgresql(const ConnAttributes& attributes);

// A store's connection as given, before the library's own attributes: its
// string, data source name or file data source read, the keys of a file
// data source added where the string gives none of them (as the driver
// manager adds them), FILEDSN itself taken out; a file that can't be read
// or gives nothing is its fault.
ConnReading given_connection(const StoreSettings& st);
// The connection of a store: its attributes with its login and the options
// the library relies on (unless `may_create`, an SQLite file must exist),
// or the fault that keeps it from being made.
ConnReading store_connection(SQLHENV env, const StoreSettings& st, bool may_create);
// The same, written (the fault, if any, left out).
std::string connection_string(SQLHENV env, const StoreSettings& st, bool may_create);

}  // namespace brevant::data_internal
