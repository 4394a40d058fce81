/*
 * Announces that the destination is gone, then looks for it at intervals until it is a folder
 * again or the time is up. The log and an event both carry the news, so each change of state is
 * reported twice. Success returns to the caller, which can go on; running out of time leaves by
 * LocalIOError, so false is not returned.
 */
#include "engine/download/destination_wait.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/number_text.h"
#include "engine/frame/made_dirs.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

// The leading "\r" goes back to the start of the line, so that each new time can overwrite the
// last.
std::string waiting_line(double elapsed) {
  const auto [m, ss] = minutes_seconds(elapsed);
  return t("\r   … 保存先の復帰を待っています " + m + "分" + ss + "秒", "\r   … waiting for the destination " + m + "m" + ss + "s");
}

}  // namespace

bool _wait_for_destination(const fs::path& path, double timeout, double interval) {
  const std::string shown = platform::utf8(path);
  log();
  log(t("   💾 保存先が見えなくなりました: " + shown, "   💾 The destination is no longer available: " + shown));
  log(t("      外付けドライブが省電力で切断された可能性があります。接続を確認してください（最大30分待ちます。中止も可）",
        "      The drive may have gone to sleep or been disconnected. Reconnect it (waiting up to 30 min; you can also Stop)"));
  _event("dest_lost", t("保存先が見えなくなりました。\n" + shown +
                            "\n\n外付けドライブの接続を確認してください。\n戻れば自動で続きから再開します。\n"
                            "（最大30分待ちます。やめる場合は「■ 中止」）",
                        "The destination is no longer available.\n" + shown +
                            "\n\nReconnect the drive; the backup resumes automatically.\n"
                            "(Waiting up to 30 minutes. Press ■ Stop to give up.)"));
  const double start = clock().now();
  // The time is tested before the wait, and the folder after it. With the default values, a pass
  // that starts at 1799 seconds still waits 5 more and looks once again, so the timeout can be
  // overrun by about one interval.
  while (clock().now() - start < timeout) {
    wait_cancellable(interval);
    std::error_code ec;
    if (fs::is_directory(platform::status(path, ec))) {
      // The drive may come back without folders made earlier. With the set empty, make_folder in
      // the download code runs create_directories again instead of relying on what it remembers.
      made_dirs().clear();
      log();
      log(t("   💾 保存先が戻りました。続きから再開します", "   💾 The destination is back. Resuming"));
      _event("dest_back", t("保存先が戻りました。続きから再開します。", "The destination is back. Resuming."));
      return true;
    }
    log(waiting_line(clock().now() - start), "");
  }
  throw LocalIOError(t("保存先が戻りませんでした: " + shown +
                           "\n   外付けドライブの接続と、電源設定（ハードディスクの電源を切る）を確認してください。"
                           "\n   取得済みのファイルは残っています。もう一度実行すれば続きから再開します。",
                       "The destination did not come back: " + shown +
                           "\n   Check the drive connection and the power setting that turns disks off."
                           "\n   Files already downloaded are kept; run again to resume."),
                     std::nullopt);
}

}  // namespace ae
