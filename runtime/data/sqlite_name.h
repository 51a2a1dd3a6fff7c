// The file an SQLite database setting names, read once as SQLite reads it,
// so that every check made on a database path is made on the file the
// driver opens, whichever way the setting spells it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace brevant {

// An SQLite Database setting as SQLite reads it: a path as it stands, or a
// "file:" URI (SQLite's URI filename: an empty authority or "localhost",
// the path with its %-escapes decoded, the query's keys, a "%00" ending the
// path, key or value it is in, "#" ending the whole).
struct SqliteName {
  std::string file;           // the file it names; "" when it names none
  bool kept_nowhere = false;  // ":memory:", an empty path (a temporary database), mode=memory, vfs=memdb
  std::string fault;          // what of a URI SQLite would refuse, or the check can't follow; "" when read
  std::string mode;           // a URI's mode (the last given), "" when none
  // A URI's options as SQLite reads them, in order, a key given twice
  // included.
  std::vector<std::pair<std::string, std::string>> options;
};
SqliteName sqlite_name(const std::string& database);

// The longest Database the SQLite driver reads (its buffer: a longer one is
// cut there, and another file opened), and the longest full path of a
// database file SQLite opens (its path bound, less the "-journal" it adds).
inline constexpr size_t k_sqlite_driver_database_bytes = 511;
inline constexpr size_t k_sqlite_path_bytes = 504;

// What of a URI's options the programs do not take, "" when they take them
// all: only mode and cache (their values as sqlite_name and the connection
// read them), each given once. Any other option (vfs, nolock, immutable,
// modeof, one not known here) could take away the write lock, the WAL or
// the file's own mode.
std::string sqlite_options_refused(const SqliteName& name, const std::string& database);

}  // namespace brevant
