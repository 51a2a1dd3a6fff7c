// brevant-db: maintenance of the configured data store.
//   brevant-db create   creates every table of the schema that is not there yet
//   brevant-db sample   loads a small sample of master data and queued till documents
#include <cstdio>
#include <cstring>

#include "daemon/sample/sample_data.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/support/settings.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: brevant-db create|sample\n"
               "  create  creates every table of the schema on the data store (existing tables are left as they are)\n"
               "  sample  loads a small sample of master data and queued till documents (after create)\n"
               "The data store is BREVANT_CONNECT (an ODBC connection string) or the data source BREVANT_DSN.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
    brevant::load_sample_data();
    std::printf("sample loaded: %zu queued documents\n", brevant::sample_documents().size());
    for (const auto& d : brevant::sample_documents())
      std::printf("  %s %ld  %s\n", d.type.c_str(), d.number, d.what.c_str());
  }
  brevant::qv_csend();
  return 0;
}
