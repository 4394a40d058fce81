/*
 * Turns the findings into log lines and a single yes or no. It goes through the whole list once
 * for each kind, which groups the lines by kind and keeps the order found within each group.
 */
#include "engine/run/verify_report.h"

#include <array>
#include <string>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"

namespace ae {
namespace {

struct KindText {
  FindingKind kind;
  TextPair label;
};

// The order here is the order of the report. A new FindingKind needs a row, or its findings would
// be in the total but neither listed nor counted by kind.
constexpr std::array<KindText, 4> KINDS = {{
    {FindingKind::missing, {"欠落", "missing"}},
    {FindingKind::changed, {"変更", "changed"}},
    {FindingKind::unlinked, {"リンク切れ", "unlinked"}},
    {FindingKind::unknown, {"不明", "unknown"}},
}};

}  // namespace

bool report_findings(const Findings& findings, std::size_t files_read, std::optional<std::size_t> names_checked) {
  std::string counts;
  for (const KindText& k : KINDS) {
    std::size_t n = 0;
    for (const Finding& f : findings) {
      if (f.kind != k.kind) continue;
      ++n;
      log("   ❌ " + k.label.pick() + ": " + f.what + " — " + f.why);
    }
    // Kinds without findings are counted too, as in "missing 2, changed 0, unlinked 1, unknown 0".
    counts += (counts.empty() ? "" : t("、", ", ")) + k.label.pick() + " " + std::to_string(n);
  }
  const std::string files = std::to_string(files_read);
  // No count means that the names were not checked; a count of 0 is a check that found none to
  // look at and gets the full verdict below.
  if (findings.empty() && !names_checked) {
    log(t("\n✅ キャッシュのファイルは無事です（ファイル " + files + " 個を読み直し）。名前は確認していません（上の ⚠ を参照）",
          "\n✅ The cached files are intact (" + files + " files re-read); the names were not checked (see ⚠ above)"));
    return true;
  }
  if (findings.empty()) {
    const std::string names = std::to_string(*names_checked);
    log(t("\n✅ バックアップは無事です（ファイル " + files + " 個を読み直し、名前 " + names + " 個を確認）",
          "\n✅ The backup is intact (" + files + " files re-read, " + names + " names checked)"));
    return true;
  }
  const std::string n = std::to_string(findings.size());
  log(t("\n❌ 問題が " + n + " 件あります（" + counts + "）",
        "\n❌ Problems found: " + n + " (" + counts + ")"));
  return false;
}

}  // namespace ae
