#pragma once
// Finding the album-to-asset join table by its content: its name carries a number that changes
// between versions of the phone's system.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/library/schema.h"

namespace ae {

inline constexpr int KIND_USER_ALBUM = 2;
inline constexpr int KIND_FOLDER = 4000;
// An iCloud Shared Album that the user follows: its members are reduced copies kept in
// PhotoData/PhotoCloudSharingData, apart from the user's own library.
inline constexpr int KIND_SHARED_ALBUM = 1505;

struct JoinTable {
  std::string table;
  std::string album_column;
  std::string asset_column;
  bool operator==(const JoinTable&) const = default;
};

class ReadingProgress;

// What the search for the join table reads: its rows in all (the album and asset keys, and every
// table that might be the join table), and the rows of the largest of those tables, which the
// join table has at most.
struct JoinSearchSize {
  std::uint64_t rows = 0;
  std::uint64_t largest_table = 0;
};
JoinSearchSize join_search_size(const Database& db, const ColumnLister& cols);

// The join table, or none when no table fits or the best fit is not clearly ahead (then the
// ambiguity warning is logged). Each row read counts in `progress`.
std::optional<JoinTable> find_join_table(const Database& db, const ColumnLister& cols,
                                         ReadingProgress* progress = nullptr);

}  // namespace ae
