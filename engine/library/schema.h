#pragma once
// Looking up the tables and columns of a Photos library, and the schema dump for unknown layouts.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/library/sqlite_db.h"

namespace ae {

// Lists a table's column names; empty on any database error.
using ColumnLister = std::function<std::vector<std::string>(const std::string& table)>;

// True when the stored CREATE text is a virtual table's.
bool _is_virtual_table_sql(const std::optional<std::string>& sql);

// Ordinary tables in name order, without virtual tables, their shadow tables and sqlite_ tables.
std::vector<std::string> _plain_tables(const Database& db);

std::vector<std::string> _table_cols(const Database& db, const std::string& table);

// The number of rows of the table, counted by the database.
std::uint64_t table_rows(const Database& db, const std::string& table);

// Whether a list of table or column names holds the name (exact text).
bool has_name(const std::vector<std::string>& names, std::string_view name);

// The columns of an optional table: none unless it is one of the plain tables and has every column
// of `needed`.
std::optional<std::vector<std::string>> optional_table(const std::vector<std::string>& plain_tables,
                                                       const ColumnLister& cols, std::string_view table,
                                                       std::initializer_list<std::string_view> needed);

// Writes the structure of the tables that matter (and every virtual table) for a user to send in.
void dump_schema(const Database& db, const std::filesystem::path& path);

}  // namespace ae
