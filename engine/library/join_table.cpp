#include "engine/library/join_table.h"

#include <algorithm>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/unicode.h"
#include "engine/library/reading_progress.h"

namespace ae {
namespace {

// Z_PK values in ascending order; a sorted vector keeps lookups cheap without a node per key.
class KeySet {
 public:
  explicit KeySet(std::vector<std::int64_t> keys) : keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
  }
  bool contains(std::int64_t k) const { return std::binary_search(keys_.begin(), keys_.end(), k); }
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<std::int64_t> keys_;
};

constexpr int BOTH_HINTS = 2;
constexpr std::size_t MIN_ROWS = 3;

// The first three fields are the ranking criteria, the strongest first.
struct Candidate {
  int hint_score;
  std::size_t user_album_hits;
  std::size_t rows;
  JoinTable join;
};

KeySet read_keys(const Database& db, const std::string& sql, ReadingProgress* progress) {
  std::vector<std::int64_t> keys;
  auto st = db.prepare(sql);
  while (st.step()) {
    if (const auto k = as_key(st.column(0))) keys.push_back(*k);
    if (progress) progress->row();
  }
  return KeySet(std::move(keys));
}

// A table that might join albums to assets, with the columns that might be the pair.
struct CandidateTable {
  std::string table;
  std::vector<std::string> columns;
};

std::vector<CandidateTable> candidate_tables(const Database& db, const ColumnLister& cols) {
  std::vector<CandidateTable> found;
  for (const auto& table : _plain_tables(db)) {
    if (!unicode::to_upper(table).starts_with("Z") || table == "ZASSET" || table == "ZGENERICALBUM") continue;
    std::vector<std::string> names;
    for (auto& c : cols(table))
      if (!c.starts_with("Z_FOK")) names.push_back(c);
    if (names.size() < 2 || names.size() > 4) continue;
    found.push_back({table, std::move(names)});
  }
  return found;
}

using Column = std::vector<std::optional<std::int64_t>>;

// Reads the given columns of every row; none on a database error.
std::optional<std::vector<Column>> read_columns(const Database& db, const std::string& table,
                                                const std::vector<std::string>& names, ReadingProgress* progress) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + _qi(names[i]);
  sql += " FROM " + _qi(table);
  std::vector<Column> columns(names.size());
  try {
    const std::uint64_t rows = table_rows(db, table);
    for (auto& c : columns) c.reserve(static_cast<std::size_t>(rows));
    auto st = db.prepare(sql);
    while (st.step()) {
      for (std::size_t i = 0; i < names.size(); ++i) columns[i].push_back(as_key(st.column(static_cast<int>(i))));
      if (progress) progress->row();
    }
  } catch (const DbError&) {
    return std::nullopt;
  }
  return columns;
}

// User-album hits of the pair, or none when the pair fails a test. A pair whose column names
// carry both hints skips the user-album test: a new user's albums may all be empty.
std::optional<std::size_t> test_pair(const Column& albums, const Column& assets, const KeySet& album_keys,
                                     const KeySet& asset_keys, const KeySet& user_albums, bool named) {
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  pairs.reserve(albums.size());
  for (std::size_t r = 0; r < albums.size(); ++r) {
    // One null or one reference to a missing album or asset is enough to reject the pair.
    if (!albums[r] || !assets[r] || !album_keys.contains(*albums[r]) || !asset_keys.contains(*assets[r]))
      return std::nullopt;
    pairs.emplace_back(*albums[r], *assets[r]);
  }
  // Sorting puts equal pairs side by side for the duplicate test and groups the rows by album for
  // the count below.
  std::sort(pairs.begin(), pairs.end());
  if (std::adjacent_find(pairs.begin(), pairs.end()) != pairs.end()) return std::nullopt;
  std::size_t hits = 0;
  // Counts distinct user albums, not rows: pairs (5,1), (5,2), (7,1) with user albums 5 and 9 give
  // 1.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if ((i == 0 || pairs[i].first != pairs[i - 1].first) && user_albums.contains(pairs[i].first)) ++hits;
  // With no user albums in the library a count of zero proves nothing, so the test applies only
  // when there are some.
  if (!named && !user_albums.empty() && hits == 0) return std::nullopt;
  return hits;
}

// Ranges from 0 to 2 and depends on the roles: columns "Z_1ALBUMS" and "Z_2ASSETS" score 2 in that
// order and 0 when swapped.
int hint_score(const std::string& album_column, const std::string& asset_column) {
  return (unicode::to_upper(album_column).ends_with("ALBUMS") ? 1 : 0) +
         (unicode::to_upper(asset_column).ends_with("ASSETS") ? 1 : 0);
}

}  // namespace

JoinSearchSize join_search_size(const Database& db, const ColumnLister& cols) {
  // The album keys are read twice: all of them, and the user albums' among them.
  JoinSearchSize size{2 * table_rows(db, "ZGENERICALBUM") + table_rows(db, "ZASSET"), 0};
  for (const CandidateTable& candidate : candidate_tables(db, cols)) {
    try {
      const std::uint64_t rows = table_rows(db, candidate.table);
      size.rows += rows;
      size.largest_table = std::max(size.largest_table, rows);
    } catch (const DbError&) {
      // the search leaves a table out that it cannot read
    }
  }
  return size;
}

std::optional<JoinTable> find_join_table(const Database& db, const ColumnLister& cols, ReadingProgress* progress) {
  const KeySet album_keys = read_keys(db, "SELECT Z_PK FROM ZGENERICALBUM", progress);
  const KeySet asset_keys = read_keys(db, "SELECT Z_PK FROM ZASSET", progress);
  if (album_keys.empty() || asset_keys.empty()) return std::nullopt;
  const KeySet user_albums =
      read_keys(db, "SELECT Z_PK FROM ZGENERICALBUM WHERE ZKIND = " + std::to_string(KIND_USER_ALBUM), progress);

  std::vector<Candidate> candidates;
  for (const auto& [table, names] : candidate_tables(db, cols)) {
    const auto columns = read_columns(db, table, names, progress);
    if (!columns) continue;
    const std::size_t rows = columns->front().size();
    for (std::size_t a = 0; a < names.size(); ++a) {
      for (std::size_t s = 0; s < names.size(); ++s) {
        if (a == s) continue;
        // The row minimum keeps small unrelated tables out; a table named like the join table is
        // taken however small the library is.
        const int hints = hint_score(names[a], names[s]);
        const bool named = hints == BOTH_HINTS;
        if (!named && rows < MIN_ROWS) continue;
        const auto hits = test_pair((*columns)[a], (*columns)[s], album_keys, asset_keys, user_albums, named);
        if (progress) progress->beat();
        if (!hits) continue;
        candidates.push_back({hints, *hits, rows, {table, names[a], names[s]}});
      }
    }
  }
  if (candidates.empty()) return std::nullopt;

  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    return std::tie(x.hint_score, x.user_album_hits, x.rows) > std::tie(y.hint_score, y.user_album_hits, y.rows);
  });
  if (candidates.size() >= 2 && candidates[0].hint_score == 0 && candidates[1].hint_score == 0 &&
      candidates[0].rows < 3 * candidates[1].rows) {
    if (progress) progress->break_line();
    log(t("   ⚠ アルバム⇔写真の対応表を一意に特定できませんでした。", "   ⚠ Could not uniquely identify the album-asset table."));
    return std::nullopt;
  }
  return candidates.front().join;
}

}  // namespace ae
