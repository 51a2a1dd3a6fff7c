// The file an SQLite database setting names, read once as SQLite reads it,
// so that every check made on a database path is made on the file the
// driver opens, whichever way the setting spells it.
#pragma once

#include <string>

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
};
SqliteName sqlite_name(const std::string& database);

}  // namespace brevant
