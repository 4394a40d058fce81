/*
 * Reports on media types in two ways. The log gets a count for each type, taken from the index's
 * typed items that the library view shows. The file gets one tab-separated row for each raw value
 * combination, with its count and the types classified from it. The file is built from unfiltered
 * combinations, so its counts can be higher than the logged ones.
 */
#include "engine/run/media_report.h"

#include <algorithm>
#include <map>

#include "engine/frame/app_dir.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/frame/number_text.h"
#include "engine/frame/text_file.h"
#include "engine/frame/unicode.h"
#include "engine/library/media_types.h"
#include "engine/platform/file_system.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

std::string raw_text(const DbValue& v) { return is_null(v) ? "None" : *as_text(v); }

std::string type_text(const RawCombo& combo) {
  const auto& v = combo.values;
  // The lower-cased extension goes behind a one-letter stem. No type at all reads as a plain
  // photo; two types are joined as "A, B".
  const auto types = classify_media_all(v[0], v[1], v[2], v[3], v[4], "x" + unicode::to_lower(combo.ext));
  if (types.empty()) return t("写真", "Photo");
  std::string out;
  for (const auto key : types) out += (out.empty() ? "" : ", ") + media_name(key);
  return out;
}

}  // namespace

void write_media_diagnostics(const AlbumIndex& index, const std::filesystem::path& file) {
  std::vector<const std::pair<RawCombo, std::size_t>*> rows;
  for (const auto& entry : index.raw_combo) rows.push_back(&entry);
  // Rows point into the index, so nothing is copied. Equal counts keep the index's order: 5, 9, 5
  // becomes 9, 5, 5 with the first 5 still ahead.
  std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->second > b->second; });

  TextFileWriter out(file);
  out.line(t("種類判定の元データ（件数が iPhone と合わない時に、このファイルを共有してください）",
             "Raw values used for media-type detection (share this file if the counts differ from the iPhone)"));
  out.line("ZKIND\tZKINDSUBTYPE\tZPLAYBACKSTYLE\tZDEPTHTYPE\tZCAMERACAPTUREDEVICE\t" + t("拡張子\t件数\t判定", "ext\tcount\ttype"));
  for (const auto* row : rows) {
    std::string line;
    for (const auto& v : row->first.values) line += raw_text(v) + "\t";
    line += row->first.ext + "\t" + std::to_string(row->second) + "\t" + type_text(row->first);
    out.line(line);
  }
  out.close();
}

void report_media_types(const AlbumIndex& index, const SortedViews& library, const RunOptions& options) {
  std::map<std::string_view, std::size_t> counts;
  // An item with two types adds to both counts, so the sum can exceed the number of items.
  for (const auto& [path, types] : index.media)
    if (library.contains(path))
      for (const auto key : types) ++counts[key];
  log(t("   メディアタイプ（iPhoneの『メディアタイプ』画面の件数と見比べてください）",
        "   Media types (compare with the counts in the iPhone \"Media Types\" screen)"));
  // Looking up a type without items yields 0, so it still gets its line.
  for (const auto key : MEDIA_TYPES) log("     🏷 " + media_name(key) + ": " + std::to_string(counts[key]));

  // A dry run leaves the output folder as it is.
  const std::filesystem::path folder = options.out && !options.dry_run
                                           ? std::filesystem::absolute(platform::from_utf8(*options.out))
                                           : app_dir();
  // The folder must exist before the writer opens the file in it.
  platform::create_directories(folder);
  const auto file = folder / platform::from_utf8(MEDIA_DIAGNOSTICS.pick());
  _drop_link_before_write(file);
  write_media_diagnostics(index, file);
}

}  // namespace ae
