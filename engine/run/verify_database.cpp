/*
 * Decides which database copy may be used by ruling out the wrong ones. The phone is settled
 * first, from the backup's record, the folder the copy lies in and the owner; after that the stamp
 * tells whether the copy is still the one the backup read. Each refusal logs its reason through
 * not_checked and returns none, on which verify_backup checks only the recorded album folders.
 */
#include "engine/run/verify_database.h"

#include "engine/device/db_fetch.h"
#include "engine/device/db_folders.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

void not_checked(const std::string& ja, const std::string& en) {
  log(t("   ⚠ " + ja + "\n     アルバム・未分類・種類別の名前は確認できません。記録にあるアルバムのフォルダだけを確認します。"
        "もう一度バックアップすると、次の検証では名前も確認できます。",
        "   ⚠ " + en + "\n     The album, unsorted and media-type names cannot be checked; only the album folders in the "
        "record are. Back up once more, and the next verify checks the names too."));
}

}  // namespace

std::optional<fs::path> database_to_verify(const LastBackup& backup, const std::optional<std::string>& owner) {
  const std::string database = platform::utf8(backup.database);
  const std::optional<std::string> folder_phone = phone_of_copy(backup.database);
  // The phone written in the record goes first and the folder's stands in when there is none. With
  // neither, the owner test below has nothing to compare and lets the copy through to the stamp
  // checks.
  const std::optional<std::string> phone = backup.phone ? backup.phone : folder_phone;
  if (backup.phone && folder_phone && *folder_phone != *backup.phone) {
    not_checked("前回のバックアップの記録が、そのiPhoneのものではない写真データベースの写しを指しています: " + database,
                "The record of the last backup names a Photos database copy of another iPhone than its own: " + database);
    return std::nullopt;
  }
  if (owner && phone && *phone != *owner) {
    not_checked("前回のバックアップの記録は別のiPhone（UDID " + *phone + "）の写真データベースの写しを指していますが、"
                "このフォルダはUDID " + *owner + " のiPhoneのバックアップです: " + database,
                "The record of the last backup names the Photos database copy of another iPhone (UDID " + *phone +
                    "), but this folder holds the backup of the iPhone with UDID " + *owner + ": " + database);
    return std::nullopt;
  }
  // Empty when no stamp can be had, which is treated below as the copy being gone.
  const auto stamp = database_stamp(backup.database);
  if (!backup.phone && is_shared_copy(backup.database)) {
    // Recorded before copies were kept per phone: the copy may since have moved into the owner's
    // folder, and a shared copy that changed may be any phone's.
    if (stamp == backup.stamp) return backup.database;
    // The owner is text from the state file, so it must have the form of a UDID before it becomes
    // a folder name in a path.
    if (owner && is_udid(*owner)) {
      const fs::path moved = backup.database.parent_path() / platform::from_utf8(*owner) / DB_FILE;
      // The equal stamp is what shows that this is the copy the backup read; a copy in the owner's
      // folder with another stamp is not taken.
      if (database_stamp(moved) == backup.stamp) return moved;
    }
    not_checked("前回のバックアップが読んだ写真データベースの写しは、その後に取り直されたか移されました。どのiPhoneのものか分かりません: " +
                    database,
                "The Photos database copy that the last backup read was fetched again or moved since, and may now be "
                "another iPhone's: " + database);
    return std::nullopt;
  }
  if (!stamp) {
    not_checked("前回のバックアップが読んだ写真データベースの写しがありません: " + database,
                "The Photos database copy that the last backup read is gone: " + database);
    return std::nullopt;
  }
  // A newer copy is accepted here since the phone checks found no conflict, but it can differ from
  // what was placed: a cached photo added to another album since the backup is reported as a
  // missing name there.
  if (*stamp != backup.stamp)
    log(t("   ⚠ 写真データベースの写しは前回のバックアップの後に取り直されています。今の内容で名前を確認します: " + database,
          "   ⚠ The Photos database copy was fetched again after the last backup; names are checked against it as it is now: " +
              database));
  return backup.database;
}

}  // namespace ae
