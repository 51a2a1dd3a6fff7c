// The file an SQLite Database setting names, as the installed SQLite reads
// it: every expectation here is what SQLite 3.40 opened (or refused) for
// the same text.
#include "runtime/data/sqlite_name.h"

#include <gtest/gtest.h>

using brevant::SqliteName;
using brevant::sqlite_name;

namespace {

struct Case {
  const char* database;
  const char* file;  // "" none
  bool kept_nowhere;
  const char* fault;  // a part of the refusal; nullptr when read
};

TEST(SqliteNames, AFileUriNamesTheFileSQLiteOpens) {
  const Case cases[] = {
      // Plain paths stand as they are, a "?" or "%" in them included.
      {"/srv/tienda/shop.db", "/srv/tienda/shop.db", false, nullptr},
      {"/srv/a%2fb?mode=memory", "/srv/a%2fb?mode=memory", false, nullptr},
      {":memory:", "", true, nullptr},
      {"FILE:shop.db", "FILE:shop.db", false, nullptr},  // the scheme is matched as written
      // The path, its escapes decoded; an authority empty or localhost.
      {"file:/srv/tienda/shop.db", "/srv/tienda/shop.db", false, nullptr},
      {"file:///srv/tienda/shop.db", "/srv/tienda/shop.db", false, nullptr},
      {"file://localhost/srv/t%69enda/shop%2Edb", "/srv/tienda/shop.db", false, nullptr},
      {"file:shop.db", "shop.db", false, nullptr},
      {"file:u%3fv.db", "u?v.db", false, nullptr},
      {"file:l%.db", "l%.db", false, nullptr},  // a "%" without two hex digits stays
      {"file:m%4.db", "m%4.db", false, nullptr},
      {"file:k.db#frag?mode=memory", "k.db", false, nullptr},  // "#" ends the whole
      {"file://tienda/srv/shop.db", "", false, "nombra el equipo tienda"},
      {"file://tienda", "", false, "nombra el equipo tienda"},
      // A "%00" ends the path, key or value it is in.
      {"file:%00x", "", true, nullptr},
      {"file::memory:%00junk", "", true, nullptr},
      {"file:x?mode=memory%00", "", true, nullptr},
      {"file:x?mode%00junk=memory", "", true, nullptr},
      {"file:s%00?mode=memory", "", true, nullptr},
      {"file:shop.db%00.bak", "shop.db", false, nullptr},
      // Kept nowhere: an empty path, ":memory:", mode=memory, vfs=memdb.
      {"file:", "", true, nullptr},
      {"file:?mode=rwc", "", true, nullptr},
      {"file:%3Amemory%3A", "", true, nullptr},
      {"file:g.db?vfs=memdb", "", true, nullptr},
      {"file:o.db?&mode=memory", "", true, nullptr},  // an empty option is passed over
      {"file:n.db?=x&mode=memory", "", true, nullptr},
      {"file:%6Dode.db?%6Dode=memory", "", true, nullptr},
      // The last mode given is the one kept; a key is matched as written.
      {"file:f.db?mode=rwc&mode=memory", "", true, nullptr},
      {"file:e.db?mode=memory&mode=rwc", "e.db", false, nullptr},
      {"file:r.db?MODE=memory", "r.db", false, nullptr},
      {"file:t.db?vfs=unix-none&nolock=1&psow=0", "t.db", false, nullptr},
      // What SQLite refuses to open.
      {"file:i.db?mode=bogus", "", false, "mode=bogus, que SQLite no tiene"},
      {"file:i.db?mode=bogus&mode=rwc", "", false, "mode=bogus"},
      {"file:p.db?mode", "", false, "mode=, que SQLite no tiene"},
      {"file:q.db?mode=memory=x", "", false, "mode=memory=x"},
      {"file:j.db?cache=bogus", "", false, "cache=bogus"},
      {"file:h.db?vfs=nosuch", "", false, "vfs=nosuch"},
      {"file:?vfs=", "", false, "vfs=,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    const SqliteName n = sqlite_name(c.database);
    EXPECT_EQ(n.file, c.file);
    EXPECT_EQ(n.kept_nowhere, c.kept_nowhere);
    if (c.fault) {
      EXPECT_NE(n.fault.find(c.fault), std::string::npos) << n.fault;
      EXPECT_NE(n.fault.find(std::string("Database=") + c.database), std::string::npos) << n.fault;
    } else {
      EXPECT_EQ(n.fault, "");
    }
  }
}

}  // namespace
