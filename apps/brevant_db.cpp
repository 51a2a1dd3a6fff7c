// brevant-db: maintenance of the configured data store.
//   brevant-db create   creates every table of the schema that is not there yet
#include <cstdio>
#include <cstring>

#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: brevant-db create\n"
               "  create  creates every table of the schema on the data store (existing tables are left as they are)\n"
               "The data store is BREVANT_CONNECT (an ODBC connection string) or the data source BREVANT_DSN.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "create") != 0) return usage();
  brevant::qv_csc01();
  brevant::SchemaReport r = brevant::create_schema(brevant::schema_files());
  for (const auto& t : r.created) std::printf("created %s\n", t.c_str());
  std::printf("%zu tables created, %zu already there\n", r.created.size(), r.existing.size());
  brevant::qv_csend();
  return 0;
}
