#pragma once
// Names the engine reserves or localizes in the output folder and the application data directory.
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/frame/language.h"

namespace ae {

struct SpecialEntry {
  std::string_view key;
  TextPair name;
};

// Special folders, by the keys that the state file keeps. "shared" holds the iCloud Shared Albums
// that the user follows, apart from the user's own albums.
inline constexpr std::array<SpecialEntry, 7> SPECIAL = {{
    {"unsorted", {"_未分類", "_Unsorted"}},
    {"removed", {"_削除済み", "_Removed"}},
    {"media", {"_メディアタイプ", "_MediaTypes"}},
    {"nodate", {"日付不明", "UnknownDate"}},
    {"shared", {"_共有アルバム", "_Shared Albums"}},
    // What the Photos app shows only in its Hidden album, and its Favorites album.
    {"hidden", {"_非表示", "_Hidden"}},
    {"favorites", {"_お気に入り", "_Favorites"}},
}};

// The ten media-type keys, in the order of every media-type listing, with their display names.
inline constexpr std::array<std::string_view, 10> MEDIA_TYPES = {
    "画面録画", "スローモーション", "タイムラプス", "ビデオ", "スクリーンショット",
    "パノラマ", "アニメーション", "ポートレート", "Live Photos", "セルフィー",
};
inline constexpr std::array<TextPair, 10> MEDIA_NAMES = {{
    {"画面録画", "Screen Recordings"},
    {"スローモーション", "Slo-mo"},
    {"タイムラプス", "Time-lapse"},
    {"ビデオ", "Videos"},
    {"スクリーンショット", "Screenshots"},
    {"パノラマ", "Panoramas"},
    {"アニメーション", "Animated"},
    {"ポートレート", "Portrait"},
    {"Live Photos", "Live Photos"},
    {"セルフィー", "Selfies"},
}};

// Fixed names in the output root and the application data directory.
inline constexpr std::string_view STATE_FILE = "_album_state.json";
inline constexpr std::string_view RENAME_TMP = "_rename_tmp";
// The journal of the folder moves in progress (the staging folder's plan), and its temporary.
inline constexpr std::string_view MOVE_JOURNAL = "_rename_journal.json";
inline constexpr std::string_view CACHE_DIR = "_cache_DCIM";
inline constexpr std::string_view DB_DIR = "_photos_db";
inline constexpr std::string_view SCHEMA_DUMP = "schema_dump.txt";
inline constexpr std::string_view SETTINGS_FILE = "_settings.json";
inline constexpr TextPair FAILED_REPORT = {"_取得失敗一覧.txt", "_failed_downloads.txt"};
inline constexpr TextPair CLOUD_REPORT = {"_iCloudにしか無い写真.txt", "_cloud_only_photos.txt"};
inline constexpr TextPair MEDIA_DIAGNOSTICS = {"_メディアタイプ診断.txt", "_media_type_diagnostics.txt"};
// Fixed names beside the DCIM folder of the cache, where no phone file goes: the integrity record
// (size and hash of every cached file), the lines added to it since it was last written, and
// what the last backup placed its names from, and the adjustment time of each cached render of an
// edit.
inline constexpr std::string_view INTEGRITY_RECORD = "_integrity.txt";
inline constexpr std::string_view INTEGRITY_JOURNAL = "_integrity.journal";
inline constexpr std::string_view LAST_BACKUP = "_last_backup.json";
inline constexpr std::string_view EDIT_TIMES = "_edit_times.json";

// Name of a special folder in the current language. The key must be one of SPECIAL's.
std::string sp(std::string_view key);
// Display name of a media type in the current language. The key must be one of MEDIA_TYPES.
std::string media_name(std::string_view key);

struct SpecialNames {
  std::string unsorted, removed, media, nodate;
  // Empty in the record of a backup made before shared albums were placed.
  std::string shared;
  // Empty in the record of a backup made before hidden items and favourites had folders.
  std::string hidden, favorites;
  // Every media-type key, in MEDIA_TYPES order, with its display name.
  std::vector<std::pair<std::string, std::string>> types;
  bool operator==(const SpecialNames&) const = default;
};
SpecialNames special_names();

// A name as compared with others: the platform's path-case normalization, then full case folding.
std::string normalize_name(std::string_view name);

// Normalized names that a top-level user album may not take.
const std::set<std::string>& internal_names();
// Normalized names of every special folder and media-type folder in both languages.
const std::set<std::string>& _special_whitelist();

// Windows reserved device names.
bool is_reserved_device_name(std::string_view upper_name);
// The file-name sanitizer for every album, folder and media-type folder name the engine creates.
std::string safe(std::string_view name);

}  // namespace ae
