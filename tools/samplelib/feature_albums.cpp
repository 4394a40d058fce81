/*
 * Holds a fixed table of albums and folders and hands out a view of it together with its album and
 * folder counts. Parents are given as positions in the same table, so the order of the rows
 * carries meaning.
 */
#include "tools/samplelib/feature_albums.h"

#include <algorithm>
#include <array>

#include "tools/samplelib/sample_phone.h"

namespace samplelib {
namespace {

// Positions of the six folder rows in NODES. Moving or inserting a folder row means renumbering
// these, or albums end up under the wrong parent. For example, パリ 🗼 names YEAR_2023, which leads
// through EUROPE to TRAVEL at the top level.
constexpr int TRAVEL = 0, EUROPE = 1, YEAR_2023 = 2, FAMILY = 3, UNTITLED = 4, OLD_STUFF = 5;

// Keep the size equal to the number of rows: a larger one still compiles and adds untitled albums
// whose parent is 0, the first folder.
constexpr std::array<FeatureNode, 26> NODES = {{
    // Folders, nested three levels deep under 旅行.
    {"旅行", true, TOP_LEVEL, false, false},
    {"ヨーロッパ", true, TRAVEL, false, false},
    {"2023", true, EUROPE, false, false},
    {"Family", true, TOP_LEVEL, false, false},  // an album of the same title sits beside it
    {std::nullopt, true, TOP_LEVEL, false, false},
    {"Old stuff", true, TOP_LEVEL, true, false},  // in the trash, its album is not
    // Albums.
    {"パリ 🗼", false, YEAR_2023, false, false},
    {"_Unsorted", false, YEAR_2023, false, false},  // a managed name, but not at the top
    {"ローマ", false, EUROPE, false, false},
    {"Kids", false, FAMILY, false, false},
    {"Family", false, TOP_LEVEL, false, false},
    {"Inbox", false, UNTITLED, false, false},
    {"Archive 2019", false, OLD_STUFF, false, false},
    {"Trip", false, TOP_LEVEL, false, false},
    {"trip", false, TOP_LEVEL, false, false},
    {"家族旅行", false, TOP_LEVEL, false, false},
    {"🐶 Dogs 🐾", false, TOP_LEVEL, false, false},
    {"Notes: <draft> \"A/B\" \\ | ? *", false, TOP_LEVEL, false, false},
    {"CON", false, TOP_LEVEL, false, false},
    {"lpt1.txt", false, TOP_LEVEL, false, false},
    {"_cache_DCIM", false, TOP_LEVEL, false, false},
    {"_Unsorted", false, TOP_LEVEL, false, false},
    {"_未分類", false, TOP_LEVEL, false, false},
    {"schema_dump.txt", false, TOP_LEVEL, false, false},
    {"Empty album", false, TOP_LEVEL, false, true},
    {"Deleted album", false, TOP_LEVEL, true, false},
}};

}  // namespace

std::span<const FeatureNode> feature_nodes() { return NODES; }

// Counts trashed and empty albums too, 20 in all, and follows the table when rows change.
std::int64_t feature_album_count() {
  return std::ranges::count_if(NODES, [](const FeatureNode& n) { return !n.folder; });
}

std::int64_t feature_folder_count() {
  return std::ranges::count_if(NODES, [](const FeatureNode& n) { return n.folder; });
}

}  // namespace samplelib
