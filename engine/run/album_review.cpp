/*
 * Parses the album database, derives the files that no album holds, and reports the totals, the
 * sorted album listing and the media types before returning index and leftovers together. The log,
 * the event and the media report all draw on the same index inside the result.
 */
#include "engine/run/album_review.h"

#include <algorithm>
#include <unordered_set>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/library/parse_albums.h"
#include "engine/run/media_report.h"

namespace ae {

ReviewResult review_albums(const std::filesystem::path& db_path, const RunOptions& options) {
  log(t("[2/4] アルバムを解析中…", "[2/4] Reading albums…"));
  ReviewResult result{parse_albums(db_path), {}};
  const AlbumIndex& index = result.index;

  // The views point into the strings of result.index, so the index must not change while the set
  // is in use. It has to be filled from every album before the test below: with albums {a, b} and
  // {b} and files a, b, c, only c is unsorted.
  std::unordered_set<std::string_view> linked;
  for (const auto& [path, members] : index.albums) linked.insert(members.begin(), members.end());
  for (const auto& file : index.all_files)  // a sorted set: code-point order
    if (!linked.count(file)) result.unsorted.push_back(file);

  const std::string albums = std::to_string(index.albums.size());
  const std::string items = std::to_string(index.all_files.size());
  const std::string unsorted = std::to_string(result.unsorted.size());
  log(t("   アルバム " + albums + " 件 / 写真・動画 " + items + " 個（どのアルバムにも無い: " + unsorted + "）",
        "   " + albums + " albums / " + items + " photos & videos (not in any album: " + unsorted + ")"));
  // Both values are plain numbers, so the JSON needs no escaping.
  _event("counts", "{\"items\": " + items + ", \"albums\": " + albums + "}");

  // Pointers let the albums be sorted by name without copying their member lists.
  std::vector<const std::pair<std::string, std::vector<std::string>>*> listing;
  for (const auto& album : index.albums) listing.push_back(&album);
  std::sort(listing.begin(), listing.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* album : listing)
    log("     📁 " + album->first + "  (" + std::to_string(album->second.size()) + ")");

  report_media_types(index, options);
  return result;
}

}  // namespace ae
