/*
 * Compares the library's list of files with the phone's listing and reports what the phone lacks.
 * The items found missing are gathered in a map with the reason for each, then the albums are
 * walked once to fill in where each item belongs. The map's order becomes the order of the
 * report's lines, and the two counts taken on the way decide which advice goes into the report's
 * header and the log.
 */
#include "engine/download/cloud_only.h"

#include <map>
#include <string_view>

#include "engine/download/reports.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

constexpr const char* HEADER_JA = "以下の写真・ビデオは iPhone の写真ライブラリにありますが、本体にファイルが無いため取得できませんでした。\n";
constexpr const char* HEADER_EN =
    "These photos and videos are in the iPhone's library, but their files are not on the iPhone, so they could not "
    "be fetched.\n";
constexpr const char* IN_ICLOUD_JA =
    "「iCloudのみ」の行は『ストレージを最適化』で iCloud にだけあります。\n"
    "iPhone の 設定 → 写真 → 「オリジナルをダウンロード」にして、Wi-Fi で時間を置いてから再実行してください。\n"
    "本体の空き容量が足りない場合は、一部のアルバムだけ先に本体へ戻す運用も可能です。\n";
constexpr const char* IN_ICLOUD_EN =
    "Those marked \"only in iCloud\" exist only in iCloud (optimized storage).\n"
    "On the iPhone set Settings → Photos → \"Download and Keep Originals\", wait on Wi-Fi, then run again.\n";
constexpr const char* ABSENT_JA =
    "「本体に無い」の行は、ライブラリが名前を挙げているファイルが本体にありません。「オリジナルをダウンロード」では戻りません。\n";
constexpr const char* ABSENT_EN =
    "Those marked \"not on the iPhone\" are named by the library, but their files are missing from the iPhone; "
    "\"Download and Keep Originals\" does not bring them back.\n";

std::string joined(const std::vector<std::string_view>& parts, const std::string& separator) {
  std::string out;
  // The separator goes in only once there is text before it: "A" and "B" with " / " give "A / B",
  // and no parts give an empty string.
  for (const std::string_view p : parts) (out += out.empty() ? "" : separator) += p;
  return out;
}

// What the report says about one missing item. The album names are views, as are the map's keys,
// so the index has to outlive them.
struct Missing {
  std::vector<std::string_view> albums;  // AlbumPaths of the index
  bool in_icloud = false;
};

// Each kind's advice appears only when that kind occurs, so 3 items in iCloud and 0 absent leave
// out the paragraph on absent files. The blank line at the end sets the list apart.
std::string header(std::size_t in_icloud, std::size_t absent) {
  std::string text = t(HEADER_JA, HEADER_EN);
  if (in_icloud > 0) text += t(IN_ICLOUD_JA, IN_ICLOUD_EN);
  if (absent > 0) text += t(ABSENT_JA, ABSENT_EN);
  return text + "\n";
}

void log_counts(std::size_t in_icloud, std::size_t absent, const std::string& report) {
  if (in_icloud > 0) {
    const std::string n = std::to_string(in_icloud);
    log(t("   ☁ iCloudにしか無い写真: " + n + " 個 → 一覧: " + report, "   ☁ Cloud-only photos: " + n + " → list: " + report));
    log(t("     （本体に無いので今回は取得できません。設定→写真→「オリジナルをダウンロード」後に再実行で取れます）",
          "     (Not on the device, so not fetched this time. Set Settings → Photos → \"Download and Keep Originals\", "
          "then run again.)"));
  }
  if (absent > 0) {
    const std::string n = std::to_string(absent);
    log(t("   ⚠ ライブラリにあるのに本体にファイルが無い写真・ビデオ: " + n + " 個 → 一覧: " + report,
          "   ⚠ In the library but not on the iPhone: " + n + " photos/videos → list: " + report));
    log(t("     （「オリジナルをダウンロード」では戻りません。iPhone の写真アプリに表示されるなら、後でもう一度実行してください）",
          "     (\"Download and Keep Originals\" does not bring these back; if the Photos app on the iPhone shows them, "
          "run again later.)"));
  }
}

}  // namespace

std::size_t report_cloud_only(const std::filesystem::path& out, const AlbumIndex& index,
                              const std::vector<RemoteFile>& remote_files, bool hidden_left_out) {
  const SortedViews present = listed_paths(remote_files);
  // std::map keeps UTF-8 text in code-point order.
  std::map<std::string_view, Missing> missing;
  std::size_t in_icloud = 0;
  for (const std::string& item : index.all_files) {
    // A hidden item is passed over before it is counted, so neither the totals nor the returned
    // number give it away.
    if (present.contains(item) || (hidden_left_out && index.hidden.contains(item))) continue;
    const bool not_local = index.not_local.contains(item);
    missing[item].in_icloud = not_local;
    // Adds 1 or 0. The total is later subtracted from the map's size, which holds one entry per
    // name, so this relies on `all_files` naming an item once.
    in_icloud += not_local;
  }
  if (missing.empty()) {
    log(t("   ☁ iCloudにしか無い写真: なし（すべて本体にあります）", "   ☁ Cloud-only photos: none (everything is on the device)"));
    _drop_stale_reports(out, both_names(CLOUD_REPORT));
    return 0;
  }
  // Going through the albums on the outside gives each item its albums in the index's order.
  // Members that are on the phone are not in the map and fall through; an item that no album names
  // keeps an empty list, shown as "(no album)".
  for (const auto& [album, members] : index.albums)
    for (const std::string_view member : members)
      if (const auto it = missing.find(member); it != missing.end()) it->second.albums.push_back(album);

  std::vector<std::string> lines;
  for (const auto& [item, why] : missing)
    lines.push_back(std::string(item) + "\t" +
                    (why.albums.empty() ? t("(アルバム未所属)", "(no album)") : joined(why.albums, " / ")) + "\t" +
                    (why.in_icloud ? t("iCloudのみ", "only in iCloud") : t("本体に無い", "not on the iPhone")));
  // With 5 items missing and 3 of them in iCloud, 2 are absent.
  const std::size_t absent = missing.size() - in_icloud;
  // The report is written before the counts are logged because the log lines quote its path.
  const auto report = platform::utf8(write_report(out, CLOUD_REPORT, header(in_icloud, absent), lines));
  log_counts(in_icloud, absent, report);
  return missing.size();
}

}  // namespace ae
