/*
 * Parses the photo database once and turns the result into log lines, a counts event and the
 * media-type report. review_albums first stores the index in its result, then derives the shown
 * items from it; the logging helpers only read the two. The log follows the order of the calls:
 * totals, items shown apart, the user's albums, shared albums, media types. An exception from
 * parsing leaves after the phase heading has been logged, with nothing else reported.
 */
#include "engine/run/album_review.h"

#include <algorithm>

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
  // Sorting pointers gives an ordered listing without copying albums or reordering the const
  // index. The pointer type needs elements that are pairs with a non-const first member; the
  // pair<const Key, T> of a std::map would not convert to it.
  std::vector<const std::pair<std::string, std::vector<std::string_view>>*> listing;
  for (const auto& album : index.shared_albums) listing.push_back(&album);
  // Names compare byte by byte, so "Zoo" comes before "apple" and ASCII names come before Japanese
  // ones.
  std::sort(listing.begin(), listing.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* album : listing)
    log("     📁 " + root + "/" + album->first + "  (" + std::to_string(album->second.size()) + ")");
}

// The lines of what the Photos app shows apart from the library, and of its edited photos; none for
// what the library lacks.
void log_shown_apart(const AlbumIndex& index, const ShownItems& shown, EditedItems edits) {
  if (const auto n = shown.hidden.size())
    log(t("   非表示: " + std::to_string(n) + " 個（アルバムには入れず、非表示のフォルダだけに置きます）",
          "   hidden: " + std::to_string(n) + " (kept out of the albums, only in the hidden folder)"));
  // The wording depends on the option alone: every setting other than both is reported as
  // originals only.
  if (const auto n = index.edited.size())
    log(edits == EditedItems::both
            ? t("   編集済み: " + std::to_string(n) + " 個（元の写真と並べて、編集後も「…_edited」として保存します）",
                "   edited: " + std::to_string(n) + " (each backed up as the original and, beside it, the edit as \"…_edited\")")
            : t("   編集済み: " + std::to_string(n) + " 個（編集前の写真だけを保存します）",
                "   edited: " + std::to_string(n) + " (only their originals are backed up)"));
  if (const auto n = shown.favorites.size())
    log(t("   お気に入り: " + std::to_string(n) + " 個", "   favorites: " + std::to_string(n)));
  if (!shown.bursts.empty()) {
    // Two bursts with 4 and 6 frames are logged as 2 bursts and 10 frames.
    std::size_t frames = 0;
    for (const BurstGroup& b : shown.bursts) frames += b.frames.size();
    const std::string n = std::to_string(shown.bursts.size()), f = std::to_string(frames);
    log(t("   バースト: " + n + " 件（選ばれていない " + f + " コマはバーストごとのフォルダへ）",
          "   bursts: " + n + " (their " + f + " frames not picked go into a folder per burst)"));
  }
}

}  // namespace

ReviewResult review_albums(const std::filesystem::path& db_path, const RunOptions& options) {
  log(t("[2/4] アルバムを解析中…", "[2/4] Reading albums…"));
  ReviewResult result{parse_albums(db_path), {}};
  const AlbumIndex& index = result.index;
  // This must run on the index already stored in result, since the views in shown point into it. A
  // copy of a ReviewResult would still have views into the index it was copied from.
  result.shown = shown_items(index);
  const ShownItems& shown = result.shown;

  const std::string albums = std::to_string(index.albums.size());
  const std::string items = std::to_string(shown.library.size());
  const std::string unsorted = std::to_string(shown.unsorted.size());
  log(t("   アルバム " + albums + " 件 / 写真・動画 " + items + " 個（どのアルバムにも無い: " + unsorted + "）",
        "   " + albums + " albums / " + items + " photos & videos (not in any album: " + unsorted + ")"));
  log_shown_apart(index, shown, options.edits);
  // The JSON is put together by hand, which works because both values are plain digits; a text
  // value would need escaping first.
  _event("counts", "{\"items\": " + items + ", \"albums\": " + albums + "}");

  std::vector<const std::pair<std::string, std::vector<std::string_view>>*> listing;
  for (const auto& album : index.albums) listing.push_back(&album);
  std::sort(listing.begin(), listing.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* album : listing)
    log("     📁 " + album->first + "  (" + std::to_string(album->second.size()) + ")");

  log_shared_albums(index);
  report_media_types(index, shown.library, options);
  return result;
}

}  // namespace ae
