#include "engine/run/album_review.h"

#include <algorithm>
#include <unordered_set>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/library/parse_albums.h"
#include "engine/run/media_report.h"

namespace ae {
namespace {

// The shared albums, apart from the user's own: how many, with how many items, that their photos
// are reduced copies, and each with its member count.
void log_shared_albums(const AlbumIndex& index) {
  if (index.shared_albums.empty()) return;
  const std::string root = sp("shared");
  const std::string albums = std::to_string(index.shared_albums.size());
  const std::string items = std::to_string(shared_album_items(index).size());
  log(t("   共有アルバム " + albums + " 件 / 写真・動画 " + items + " 個 → " + root +
            "（共有アルバムの写真は縮小版です: 写真は長辺 2048 ピクセル、ビデオは 720p）",
        "   " + albums + " shared albums / " + items + " photos & videos → " + root +
            " (shared-album copies are reduced: photos 2048 px on the long edge, videos 720p)"));
  std::vector<const std::pair<std::string, std::vector<std::string>>*> listing;
  for (const auto& album : index.shared_albums) listing.push_back(&album);
  std::sort(listing.begin(), listing.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* album : listing)
    log("     📁 " + root + "/" + album->first + "  (" + std::to_string(album->second.size()) + ")");
}

}  // namespace

ReviewResult review_albums(const std::filesystem::path& db_path, const RunOptions& options) {
  log(t("[2/4] アルバムを解析中…", "[2/4] Reading albums…"));
  ReviewResult result{parse_albums(db_path), {}};
  const AlbumIndex& index = result.index;

  std::unordered_set<std::string_view> linked = shared_album_items(index);
  for (const auto& [path, members] : index.albums) linked.insert(members.begin(), members.end());
  for (const auto& file : index.all_files)  // a sorted set: code-point order
    if (!linked.count(file)) result.unsorted.push_back(file);

  const std::string albums = std::to_string(index.albums.size());
  const std::string items = std::to_string(index.all_files.size());
  const std::string unsorted = std::to_string(result.unsorted.size());
  log(t("   アルバム " + albums + " 件 / 写真・動画 " + items + " 個（どのアルバムにも無い: " + unsorted + "）",
        "   " + albums + " albums / " + items + " photos & videos (not in any album: " + unsorted + ")"));
  _event("counts", "{\"items\": " + items + ", \"albums\": " + albums + "}");

  std::vector<const std::pair<std::string, std::vector<std::string>>*> listing;
  for (const auto& album : index.albums) listing.push_back(&album);
  std::sort(listing.begin(), listing.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* album : listing)
    log("     📁 " + album->first + "  (" + std::to_string(album->second.size()) + ")");

  log_shared_albums(index);
  report_media_types(index, options);
  return result;
}

}  // namespace ae
