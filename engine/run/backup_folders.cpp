#include "engine/run/backup_folders.h"

#include "engine/backup/check_hardlink.h"
#include "engine/backup/hide_folder.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/file_system.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// Windows drops a dot or a space at the end of a name everywhere but in the long form this program
// writes through, so a folder made so could be opened by no other program; the user's own folder
// names are refused instead, before anything is made.
void require_windows_names(const fs::path& folder) {
#ifdef _WIN32
  for (const fs::path& part : folder.relative_path()) {
    const std::wstring& name = part.native();
    if (name.empty() || name == L"." || name == L"..") continue;
    if (name.back() != L'.' && name.back() != L' ') continue;
    const std::string shown = platform::utf8(folder);
    throw RunAborted(t("❌ 保存先のフォルダ名が「.」か空白で終わっています: " + shown +
                           "\n   Windows ではこの名前のフォルダを開けません。名前の最後の「.」や空白を取って、もう一度実行してください。何も作っていません。",
                       "❌ A folder name in the destination ends with a dot or a space: " + shown +
                           "\n   Windows cannot open a folder so named. Remove the dot or space at the end of the name and run again. Nothing was created."));
  }
#else
  (void)folder;
#endif
}

}  // namespace

BackupFolders backup_folders(const RunOptions& options) {
  BackupFolders f;
  f.out = platform::absolute_form(platform::from_utf8(options.out.value()));
  f.cache = options.cache ? platform::absolute_form(platform::from_utf8(*options.cache))
                          : f.out / platform::from_utf8(CACHE_DIR);
  require_windows_names(f.out);
  require_windows_names(f.cache);
  return f;
}

void prepare_backup_folders(const BackupFolders& folders, const RunOptions& options, bool downloads) {
  if (!downloads) require_cache_folder(folders);
  std::error_code ec;
  const bool is_new = !fs::exists(platform::symlink_status(folders.cache, ec));  // a dangling link exists
  platform::create_directories(folders.cache);
  // Only the folder itself, and only a default one this run created: a cached file shares its
  // attributes with every album's name of the photo.
  if (is_new && !options.cache) _hide_folder_only(folders.cache);
  if (platform::drive_part(folders.out) != platform::drive_part(folders.cache))
    log(t("   ⚠ 出力先とキャッシュが別ドライブ: ハードリンク不可のためコピーになり容量を余分に使います",
          "   ⚠ Destination and cache are on different drives: hard links are impossible, files will be copied"));
  check_hardlink(folders.cache, folders.out);
}

void require_cache_folder(const BackupFolders& folders) {
  std::error_code ec;
  if (fs::is_directory(platform::status(folders.cache, ec))) return;
  const std::string cache = platform::utf8(folders.cache);
  throw RunAborted(t("❌ 写真の実体置き場（キャッシュ）がフォルダとして見つかりません: " + cache +
                         "\n   移動や削除をしていないか確認してください。アルバムのフォルダには何もしていません。",
                     "❌ The photo cache is not a folder that exists: " + cache +
                         "\n   Check whether it was moved or deleted. Nothing in the album folders was changed."));
}

}  // namespace ae
