// brevant-db: maintenance of the configured data store.
//   brevant-db create   creates every table of the schema that is not there yet
//   brevant-db sample   loads a small sample of master data and queued till documents
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "daemon/sample/sample_data.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace {

const char* const k_usage =
    "usage: brevant-db create|sample\n"
    "  create  creates every table of the schema on the data store (existing tables are left as they are,\n"
    "          and the columns they lack are named)\n"
    "  sample  loads a small sample of master data and queued till documents (after create)\n"
    "The data store is BREVANT_CONNECT (an ODBC connection string) or the data source BREVANT_DSN.\n"
    "A new SQLite file is the user's own (0600), or readable by the group BREVANT_DB_GROUP names (0640).\n";

int usage() {
  std::fputs(k_usage, stderr);
  return 2;
}

// The sample goes into the system's tables only: on a store without them it
// would stop at its first insert with the driver's words.
bool has_the_tables() {
  std::vector<std::string> missing = brevant::missing_tables(brevant::schema_files());
  if (missing.empty()) return true;
  std::string some;
  for (size_t i = 0; i < missing.size() && i < 3; ++i) some += (i ? ", " : "") + missing[i];
  std::fprintf(stderr,
               "brevant-db: the data store lacks %zu of the system's tables (%s%s); "
               "run brevant-db create first\n",
               missing.size(), some.c_str(), missing.size() > 3 ? ", ..." : "");
  return false;
}

// The group a new SQLite database is shared with for reading; nullopt
// when the setting names none. A name that is no group stops the command.
bool database_group(std::optional<gid_t>& gid) {
  std::string name = brevant::qv_trim(brevant::setting("BREVANT_DB_GROUP", ""));
  if (name.empty()) return true;
  struct group* g = ::getgrnam(name.c_str());
  if (!g) {
    std::fprintf(stderr, "brevant-db: BREVANT_DB_GROUP names no group of this system: %s\n", name.c_str());
    return false;
  }
  gid = g->gr_gid;
  return true;
}

// The files of a database made now (no table was there before) go to the
// group: the database, its WAL and its shared memory, which SQLite makes
// with the database's own mode.
void share_with_group(gid_t gid) {
  int kind = 0;
  if (brevant::QV_DB_GetDBMS(brevant::hconn_default, kind) != 1 || kind != brevant::k_dbms_sqlite) return;
  static const brevant::StatementDef files = {"XDBLST", "PRAGMA database_list",
                                              {brevant::b_long(9), brevant::b_char(30), brevant::b_char(4000)}, {}};
  brevant::Statement list(files, "BREVANT-DB");
  for (int rc = list.fetch_first(); rc == 0; rc = list.fetch_next()) {
    std::string path = brevant::qv_rtrim(list.s(3));
    if (brevant::qv_rtrim(list.s(2)) != "main" || path.empty()) continue;
    for (const char* ext : {"", "-wal", "-shm"}) {
      std::string f = path + ext;
      if (::chown(f.c_str(), static_cast<uid_t>(-1), gid) != 0 && ext[0] == '\0')
        std::fprintf(stderr, "brevant-db: the group of %s could not be set\n", f.c_str());
    }
  }
  list.closable();
}

// Whether the sample's queued documents are there already (a second load
// would insert nothing).
bool sample_loaded() {
  static const brevant::StatementDef queued = {"XDBSMP", "SELECT COUNT(*) FROM KVENTA WHERE kventip = ? AND kvennro = ?",
                                               {brevant::b_long(9)},
                                               {brevant::b_char(7), brevant::b_long(7)}};
  const auto& first = brevant::sample_documents().front();
  brevant::Statement s(queued, "BREVANT-DB");
  s.set(1, first.type).set(2, first.number);
  const bool there = s.fetch_first() == 0 && s.i(1) > 0;
  s.closable();
  return there;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(k_usage, stdout);
    return 0;
  }
  if (argc != 2) return usage();
  bool create = std::strcmp(argv[1], "create") == 0, sample = std::strcmp(argv[1], "sample") == 0;
  if (!create && !sample) return usage();
  if (!brevant::settings_usable("brevant-db")) return 2;
  std::optional<gid_t> group;
  if (create && !database_group(group)) return 2;
  // Only the schema command may bring a new SQLite database file into being,
  // and it is nobody else's to read (its group's, when one is named): the
  // mask is in force when the driver creates the file and its WAL.
  if (create) ::umask(group ? 027 : 077);
  brevant::QV_DB_AllowCreate(create);
  brevant::qv_csc01();
  if (create) {
    brevant::SchemaReport r = brevant::create_schema(brevant::schema_files());
    if (group && r.existing.empty()) share_with_group(*group);
    for (const auto& t : r.created) std::printf("created %s\n", t.c_str());
    std::printf("%zu tables created, %zu already there\n", r.created.size(), r.existing.size());
    // Existing tables are not changed: what they lack is said, for whoever
    // upgrades the database.
    for (const auto& c : r.missing_columns) std::printf("missing column %s (the table is left as it is)\n", c.c_str());
  } else {
    if (!has_the_tables()) {
      brevant::qv_csend();
      return 1;
    }
    if (sample_loaded()) {
      std::printf("the sample is already loaded (its queued documents are in KVENTA): nothing loaded\n");
      brevant::qv_csend();
      return 0;
    }
    brevant::load_sample_data();
    std::printf("sample loaded: %zu queued documents\n", brevant::sample_documents().size());
    for (const auto& d : brevant::sample_documents())
      std::printf("  %s %ld  %s\n", d.type.c_str(), d.number, d.what.c_str());
  }
  brevant::qv_csend();
  return 0;
}
