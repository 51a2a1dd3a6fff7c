# Writes OUT: a C++ source holding every schema/*.sql file as text, in name
# order, for schema_files(). Run at build time so edited DDL is picked up.
file(GLOB files "${SCHEMA_DIR}/*.sql")
list(SORT files)
set(body "")
foreach(f IN LISTS files)
  get_filename_component(name "${f}" NAME)
  file(READ "${f}" text)
  string(APPEND body "    {\"${name}\", R\"brevant_ddl(${text})brevant_ddl\"},\n")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from schema/*.sql; do not edit.\n#include \"runtime/data/schema.h\"\n\nnamespace brevant {\nconst std::vector<SchemaFile>& schema_files() {\n  static const std::vector<SchemaFile> files = {\n${body}  };\n  return files;\n}\n}  // namespace brevant\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
