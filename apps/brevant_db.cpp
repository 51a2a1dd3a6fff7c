// brevant-db: maintenance of the configured data store.
//   brevant-db create   creates every table of the schema that is not there yet
//   brevant-db sample   loads a small sample of master data and queued till documents
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "daemon/sample/sample_data.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/support/settings.h"

namespace {

const char* const k_usage =
    "usage: brevant-db create|sample\n"
    "  create  creates every table of the schema on the data store (existing tables are left as they are)\n"
    "  sample  loads a small sample of master data and queued till documents (after create)\n"
    "The data store is BREVANT_CONNECT (an ODBC connection string) or the data source BREVANT_DSN.\n";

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
  // Only the schema command may bring a new SQLite database file into being.
  brevant::QV_DB_AllowCreate(create);
  brevant::qv_csc01();
  if (create) {
    brevant::SchemaReport r = brevant::create_schema(brevant::schema_files());
    for (const auto& t : r.created) std::printf("created %s\n", t.c_str());
    std::printf("%zu tables created, %zu already there\n", r.created.size(), r.existing.size());
  } else {
    if (!has_the_tables()) {
      brevant::qv_csend();
      return 1;
    }
    brevant::load_sample_data();
    std::printf("sample loaded: %zu queued documents\n", brevant::sample_documents().size());
    for (const auto& d : brevant::sample_documents())
      std::printf("  %s %ld  %s\n", d.type.c_str(), d.number, d.what.c_str());
  }
  brevant::qv_csend();
  return 0;
}
