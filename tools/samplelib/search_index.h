#pragma once
#include <string_view>

#include "tools/samplelib/library_model.h"
#include "tools/samplelib/sqlite_handle.h"

namespace samplelib {

// A full-text table of a module that stock SQLite does not have, as a newer phone's database holds:
// reading its columns fails with "no such module", while every other table stays readable.
inline constexpr std::string_view SEARCH_TABLE = "ZSEARCHINDEX";
inline constexpr std::string_view SEARCH_MODULE = "photosfts";

// Its shadow tables, ordinary tables holding the search data; runs inside the caller's transaction.
void write_search_shadow_tables(Database& db, const Library& library);

// Enters the virtual table itself into the schema. SQLite cannot create a table of a module it does
// not have, so the row goes straight into sqlite_master; the connection must not use the schema
// afterwards, so call this last, outside any transaction.
void register_search_table(Database& db);

}  // namespace samplelib
