/*
 * Decides which folder holds a phone's database copy and recognizes such folders again from a
 * path. phone_db_folder builds the path from a checked UDID, and phone_of_copy reads the UDID back
 * out of it. adopt_shared_copy moves a set lying directly in the root into a phone's folder.
 */
#include "engine/device/db_folders.h"

#include <algorithm>
#include <cctype>

#include "engine/device/db_fetch.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/paths.h"
#include "engine/platform/rename_no_replace.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

// True for empty text, so callers check the length first. The cast is needed because isxdigit is
// undefined for negative char values.
bool all_hex(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool stands(const fs::path& file) {
  std::error_code ec;
  return fs::exists(platform::symlink_status(file, ec));
}

bool is_db_root(const fs::path& folder) { return platform::utf8(folder.filename()) == DB_DIR; }

}  // namespace

bool is_udid(std::string_view text) {
  if (text.size() == 40) return all_hex(text);
  // The length test comes first and keeps the index and both substr calls in range.
  return text.size() == 25 && text[8] == '-' && all_hex(text.substr(0, 8)) && all_hex(text.substr(9));
}

fs::path phone_db_folder(const fs::path& db_root, const std::optional<std::string>& udid) {
  if (!udid || !is_udid(*udid)) {
    const std::string shown = udid ? *udid : "?";
    throw RunAborted(t("❌ iPhoneが知らせた UDID の形が正しくありません: " + shown + "\n   何も変更していません。",
                       "❌ The iPhone reported a UDID of an unknown form: " + shown + "\n   Nothing was changed."));
  }
  return db_root / platform::from_utf8(*udid);
}

void adopt_shared_copy(const fs::path& db_root, const fs::path& folder) {
  const auto shared = database_set_files(db_root / DB_FILE);
  const auto own = database_set_files(folder / DB_FILE);
  // A single file already in the phone's folder, even a stamp or partial file, prevents the move,
  // so two sets are never mixed.
  if (std::ranges::none_of(shared, stands) || std::ranges::any_of(own, stands)) return;
  platform::create_directories_durably(folder);
  for (std::size_t i = 0; i < shared.size(); ++i)
    if (stands(shared[i])) platform::rename_no_replace(shared[i], own[i]);
  log(t("   写真データベース: 以前の写しをこのiPhoneのフォルダへ移しました → " + platform::utf8(folder),
        "   Photos database: moved the earlier copy into this iPhone's folder → " + platform::utf8(folder)));
}

std::optional<std::string> phone_of_copy(const fs::path& database) {
  const fs::path folder = database.parent_path();
  const std::string udid = platform::utf8(folder.filename());
  // Judges by names alone, without touching the disk: the file, its folder and the folder above
  // must all fit.
  if (platform::utf8(database.filename()) != DB_FILE || !is_udid(udid) || !is_db_root(folder.parent_path()))
    return std::nullopt;
  return udid;
}

bool is_shared_copy(const fs::path& database) {
  return platform::utf8(database.filename()) == DB_FILE && is_db_root(database.parent_path());
}

}  // namespace ae
