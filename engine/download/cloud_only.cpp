/*
 * Subtracts the paths listed on the phone from the items the library knows and reports what
 * remains. The remainder is the set of keys of a sorted map, filled before the albums are looked
 * at; the album pass then only appends names to keys that are already there. An empty remainder
 * takes its own way out, which drops earlier reports and returns 0.
 */
#include "engine/download/cloud_only.h"

#include <map>
#include <unordered_set>

#include "engine/download/reports.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

constexpr const char* HEADER_JA =
    "以下の写真は iPhone 本体に実体が無く（iCloudに最適化済み）、このツールではまだ取得できていません。\n"
    "iPhone の 設定 → 写真 → 「オリジナルをダウンロード」にして、Wi-Fi で時間を置いてから再実行してください。\n"
    "本体の空き容量が足りない場合は、一部のアルバムだけ先に本体へ戻す運用も可能です。\n\n";
constexpr const char* HEADER_EN =
    "These photos exist only in iCloud (optimized storage) and could not be fetched yet.\n"
    "On the iPhone set Settings → Photos → \"Download and Keep Originals\", wait on Wi-Fi, then run again.\n\n";

// The separator is left out while `out` is empty, so "A" and "B" joined with " / " give "A / B".
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

}  // namespace

std::size_t report_cloud_only(const std::filesystem::path& out,
                              const OrderedMap<std::string, std::vector<std::string>>& albums,
                              const std::set<std::string>& all_files, const std::vector<RemoteFile>& remote_files) {
  std::unordered_set<std::string> present;
  for (const RemoteFile& f : remote_files) present.insert(f.path);
  // std::set keeps UTF-8 text in code-point order.
  std::map<std::string, std::vector<std::string>> cloud_only;
  // The lookup with [] creates the key with an empty list, so an item that no album holds is still
  // reported and counted.
  for (const std::string& item : all_files)
    if (!present.contains(item)) cloud_only[item];
  if (cloud_only.empty()) {
    log(t("   ☁ iCloudにしか無い写真: なし（すべて本体にあります）", "   ☁ Cloud-only photos: none (everything is on the device)"));
    _drop_stale_reports(out, both_names(CLOUD_REPORT));
    return 0;
  }
  // Going through the albums on the outside gives each item's list the order of `albums`. Members
  // without a key, such as those on the phone, are passed over; find() is used because [] would
  // add them as cloud-only.
  for (const auto& [album, members] : albums)
    for (const std::string& member : members)
      if (const auto it = cloud_only.find(member); it != cloud_only.end()) it->second.push_back(album);

  std::vector<std::string> lines;
  for (const auto& [item, in_albums] : cloud_only)
    lines.push_back(item + "\t" + (in_albums.empty() ? t("(アルバム未所属)", "(no album)") : joined(in_albums, " / ")));
  const auto report = platform::utf8(write_report(out, CLOUD_REPORT, t(HEADER_JA, HEADER_EN), lines));
  const std::string n = std::to_string(cloud_only.size());
  log(t("   ☁ iCloudにしか無い写真: " + n + " 個 → 一覧: " + report, "   ☁ Cloud-only photos: " + n + " → list: " + report));
  log(t("     （本体に無いので今回は取得できません。設定→写真→「オリジナルをダウンロード」後に再実行で取れます）",
        "     (Not on the device, so not fetched this time. Set Settings → Photos → \"Download and Keep Originals\", then run again.)"));
  return cloud_only.size();
}

}  // namespace ae
