/*
 * Ties an output folder to one phone through the UDID in its state record. require_own_folder
 * loads that record and throws when it names another phone, while record_phone only fills in the
 * record in memory and writes nothing to the disk.
 */
#include "engine/backup/phone_owner.h"

#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/paths.h"

namespace ae {

void require_own_folder(const std::filesystem::path& out, const PhoneOwner& phone) {
  const StateRecord record = load_state(out);
  if (!record.udid) return;
  const std::string file = platform::utf8(out / STATE_FILE);
  if (!record.udid->is_string())
    throw RunAborted(t("❌ バックアップの記録ファイルの UDID が文字列ではありません: " + file +
                           "\n   手で編集された可能性があります。何も変更していません。記録を直すか、別のフォルダを選んでください。",
                       "❌ The UDID in the backup's record file is not text: " + file +
                           "\n   It may have been edited by hand. Nothing was changed. Fix the record or choose another folder."));
  const auto recorded_udid = record.udid->get<std::string>();
  // The UDID alone decides, so a phone that was renamed since still passes.
  if (recorded_udid == phone.udid) return;
  // The recorded name serves the message only, so a missing one, or one that is not text, is shown
  // as "?" and does not hide the real refusal.
  const std::string recorded_name =
      record.device_name && record.device_name->is_string() ? record.device_name->get<std::string>() : "?";
  throw FolderOfAnotherPhone(
      t("❌ この出力先フォルダは別のiPhoneのバックアップです: " + recorded_name + "（UDID " + recorded_udid +
            "）\n   接続中のiPhone: " + phone.name + "（UDID " + phone.udid +
            "）\n   何も変更していません。このiPhoneには別のフォルダを選んでください。",
        "❌ This destination folder holds the backup of another iPhone: " + recorded_name + " (UDID " + recorded_udid +
            ")\n   Connected iPhone: " + phone.name + " (UDID " + phone.udid +
            ")\n   Nothing was changed. Choose another folder for this iPhone."));
}

void record_phone(StateRecord& record, const PhoneOwner& phone) {
  record.udid = phone.udid;
  record.device_name = phone.name;
}

}  // namespace ae
