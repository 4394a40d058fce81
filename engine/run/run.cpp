#include "engine/album_export.h"
#include "engine/frame/made_dirs.h"
#include "engine/platform/paths.h"
#include "engine/run/album_review.h"

namespace ae {
namespace {

// Phase 1: the database to read.
std::filesystem::path locate_database(const RunOptions& options) {
  if (options.db) {
    log(t("[1/4] 手元の写真データベースを使用: ", "[1/4] Using local Photos database: ") + *options.db);
    return platform::from_utf8(*options.db);
  }
  throw RunAborted(t("このバージョンはまだ iPhone から写真データベースを取得できません。\n"
                     "   --db で手元の Photos.sqlite を指定してください。",
                     "This version cannot fetch the Photos database from an iPhone yet.\n"
                     "   Use --db to name a local Photos.sqlite."));
}

}  // namespace

void run(const RunOptions& options) {
  if (!options.list && !options.out)
    throw RunAborted(t("出力先フォルダを指定してください。", "Please choose a destination folder."));
  set_language(options.lang);
  made_dirs().clear();

  const auto db_path = locate_database(options);
  const auto review = review_albums(db_path, options);
  if (options.list) {
    log(options.gui ? t("\nアルバムの一覧はここまでです。内容に問題がなければ「3 バックアップを始める」を押してください。",
                        "\nThat is the album list. If it looks right, press \"3 Start backup\".")
                    : t("\n--list のためここで終了。問題なければ --out を付けて本実行してください。",
                        "\nStopping here because of --list. Run again with --out to back up."));
    return;
  }
  throw RunAborted(t("このバージョンはまだバックアップを実行できません。--list でアルバムを確認してください。",
                     "This version cannot run a backup yet. Use --list to review the albums."));
}

}  // namespace ae
