/*
 * Holds one process-wide flag that lets the first folder flush failure into the log and silences
 * later ones until it is reset.
 */
#include "engine/frame/flush_warning.h"

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

bool& warned() {
  static bool value = false;
  return value;
}

}  // namespace

void warn_folder_not_flushed(const std::filesystem::path& folder, const std::error_code& error) {
  if (warned()) return;
  // Set before logging, so a log function that throws does not bring the warning back for the next
  // folder.
  warned() = true;
  const std::string where = platform::utf8(folder) + ": " + error.message();
  log(t("   ⚠ この保存先はフォルダの内容をディスクに確定できません（" + where +
            "）。続けますが、停電の直前に付けた名前は失われることがあります（次回のバックアップで取り直します）",
        "   ⚠ This destination cannot flush folders to the disk (" + where +
            "). Going on, but names given just before a power cut may be lost (the next backup fetches them again)"));
}

void forget_folder_flush_warning() { warned() = false; }

}  // namespace ae
