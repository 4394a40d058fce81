#pragma once
// Finding the album-to-asset join table by its content: its name carries a number that changes
// between versions of the phone's system.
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

// The join table, or none when no table fits or the best fit is not clearly ahead (then the
// ambiguity warning is logged).
std::optional<JoinTable> find_join_table(const Database& db, const ColumnLister& cols);

}  // namespace ae
