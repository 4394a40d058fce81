#include "engine/library/schema.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/frame/text_file.h"
#include "engine/frame/unicode.h"

namespace ae {
namespace {

struct TableRow {
  DbValue name;
  DbValue sql;
};

std::vector<TableRow> all_tables(const Database& db) {
  std::vector<TableRow> rows;
  auto st = db.prepare("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name");
  while (st.step()) rows.push_back({st.column(0), st.column(1)});
  return rows;
}

const std::string* text_of(const DbValue& v) { return std::get_if<std::string>(&v); }

std::optional<std::string> optional_text(const DbValue& v) {
  if (const auto* s = text_of(v)) return *s;
  return std::nullopt;
}

std::map<std::string, std::string> table_kinds(const Database& db) {
  std::map<std::string, std::string> kinds;
  try {
    auto st = db.prepare("PRAGMA main.table_list");
    while (st.step()) {
      const auto name = as_text(st.column(1));
      const auto type = as_text(st.column(2));
      if (name && type) kinds[*name] = *type;
    }
  } catch (const DbError&) {
    kinds.clear();
  }
  return kinds;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// White space runs collapsed to one space, trimmed, cut after 300 characters.
std::string squeezed_create_text(const std::string& sql) {
  std::string out;
  bool pending_space = false;
  for (const char c : sql) {
    if (is_white(c)) {
      // The space is only owed here and written before the next visible character, so leading and
      // trailing runs leave nothing: " a \n b " becomes "a b".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += c;
  }
  return unicode::prefix(out, 300);
}

// A count that fails becomes "?", so one unreadable table does not end the whole dump.
std::string row_count_text(const Database& db, const std::string& table) {
  try {
    auto st = db.prepare("SELECT COUNT(*) FROM " + _qi(table));
    if (st.step()) {
      if (const auto n = as_text(st.column(0))) return *n;
    }
  } catch (const DbError&) {
  }
  return "?";
}

}  // namespace

bool _is_virtual_table_sql(const std::optional<std::string>& sql) {
  if (!sql) return false;
  std::size_t i = 0;
  while (i < sql->size() && is_white((*sql)[i])) ++i;
  // 20 is the length of "CREATE VIRTUAL TABLE". A shorter text, or one of white space only, gives
  // a shorter head and simply does not match.
  std::string head = sql->substr(i, 20);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return head == "CREATE VIRTUAL TABLE";
}

std::vector<std::string> _plain_tables(const Database& db) {
  const auto rows = all_tables(db);
  // A virtual table "Notes" gives the prefix "notes_", which rules out its shadow tables such as
  // "Notes_data" even when SQLite reports no kinds. Any other table whose name begins that way is
  // left out too.
  std::vector<std::string> virtual_prefixes;
  for (const auto& row : rows)
    if (const auto* name = text_of(row.name); name && _is_virtual_table_sql(optional_text(row.sql)))
      virtual_prefixes.push_back(unicode::fold_case(*name) + "_");
  const auto kinds = table_kinds(db);

  std::vector<std::string> kept;
  for (const auto& row : rows) {
    const auto* name = text_of(row.name);
    if (!name) continue;
    const std::string folded = unicode::fold_case(*name);
    if (folded.starts_with("sqlite_") || _is_virtual_table_sql(optional_text(row.sql))) continue;
    // A name that the map lacks passes this test; only a reported kind other than "table" excludes
    // it.
    if (const auto kind = kinds.find(*name); kind != kinds.end() && kind->second != "table") continue;
    if (std::any_of(virtual_prefixes.begin(), virtual_prefixes.end(),
                    [&](const std::string& p) { return folded.starts_with(p); }))
      continue;
    kept.push_back(*name);
  }
  return kept;
}

std::vector<std::string> _table_cols(const Database& db, const std::string& table) {
  std::vector<std::string> cols;
  try {
    auto st = db.prepare("PRAGMA table_info(" + _qi(table) + ")");
    while (st.step())
      if (auto name = as_text(st.column(1))) cols.push_back(std::move(*name));
  } catch (const DbError&) {
    // Columns read before the error are dropped, so a caller never takes part of a list for the
    // whole.
    return {};
  }
  return cols;
}

void dump_schema(const Database& db, const std::filesystem::path& path) {
  TextFileWriter out(path);
  for (const auto& row : all_tables(db)) {
    const auto* name = text_of(row.name);
    if (!name) continue;
    const auto sql = optional_text(row.sql);
    // Virtual tables are described by their CREATE text alone, because querying one needs its
    // module.
    if (_is_virtual_table_sql(sql)) {
      out.line(*name + " (virtual): " + squeezed_create_text(*sql));
      continue;
    }
    const std::string upper = unicode::to_upper(*name);
    if (!(upper.starts_with("Z_") || upper.find("ASSET") != std::string::npos || upper.find("ALBUM") != std::string::npos))
      continue;
    std::string cols;
    for (const auto& c : _table_cols(db, *name)) cols += (cols.empty() ? "" : ", ") + c;
    out.line(*name + " (rows=" + row_count_text(db, *name) + "): " + cols);
  }
  out.close();
}

// Unlike row_count_text, this lets a DbError through. The clamp to 0 keeps a negative number from
// turning into a huge unsigned one.
std::uint64_t table_rows(const Database& db, const std::string& table) {
  auto count = db.prepare("SELECT COUNT(*) FROM " + _qi(table));
  if (!count.step()) return 0;
  return static_cast<std::uint64_t>(std::max<std::int64_t>(as_key(count.column(0)).value_or(0), 0));
}

bool has_name(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The columns are asked for only once the table is known to be there. The result holds all its
// columns, not just the needed ones, so the caller can test for further optional ones.
std::optional<std::vector<std::string>> optional_table(const std::vector<std::string>& plain_tables,
                                                       const ColumnLister& cols, std::string_view table,
                                                       std::initializer_list<std::string_view> needed) {
  if (!has_name(plain_tables, table)) return std::nullopt;
  std::vector<std::string> columns = cols(std::string(table));
  for (const std::string_view column : needed)
    if (!has_name(columns, column)) return std::nullopt;
  return columns;
}

}  // namespace ae
