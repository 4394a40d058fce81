#include "engine/library/asset_facts.h"

#include <algorithm>

#include "engine/frame/unicode.h"
#include "engine/library/capture_time.h"
#include "engine/library/media_types.h"
#include "engine/library/reading_progress.h"

namespace ae {
namespace {

constexpr std::string_view ATTRIBUTES = "ZADDITIONALASSETATTRIBUTES";
constexpr std::array<std::string_view, 4> TYPE_COLUMNS = {"ZKIND", "ZKINDSUBTYPE", "ZPLAYBACKSTYLE", "ZDEPTHTYPE"};
// What the Photos app shows an item as: hidden, favourite, a frame of a burst, edited (iOS 14 to 17
// flag an edit in ZHASADJUSTMENTS, iOS 18 and later in ZADJUSTMENTSSTATE). Each column came with
// some version of the phone's system; one that the library lacks reads as not set.
// ZADJUSTMENTTIMESTAMP moves on with each edit.
constexpr std::array<std::string_view, 8> FLAG_COLUMNS = {
    "ZHIDDEN",         "ZFAVORITE",         "ZAVALANCHEUUID",      "ZAVALANCHEPICKTYPE",
    "ZVISIBILITYSTATE", "ZHASADJUSTMENTS", "ZADJUSTMENTSSTATE", "ZADJUSTMENTTIMESTAMP"};
// ZAVALANCHEPICKTYPE bits of the frames that the library shows: the app's pick, the user's pick
// and the key photo.
constexpr std::int64_t SHOWN_PICKS = 4 | 8 | 16;

bool has(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool is_number(const DbValue& v) {
  return std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v);
}

// Callers test is_number first: for text or null the std::get below would throw
// std::bad_variant_access.
double number(const DbValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  return std::get<double>(v);
}

// What one read of ZASSET collects; the offset and camera come through the attribute table.
struct Read {
  bool join = false;
  bool dates = false;
  bool media = false;
};

void store_date(const DbValue& created, const DbValue& offset, std::string_view path, AlbumIndex& index) {
  if (!is_number(created) || !(is_null(offset) || is_number(offset))) return;
  const double value = static_cast<double>(APPLE_EPOCH) + number(created) + (is_null(offset) ? 0.0 : number(offset));
  if (_gmtime_or_none(value)) index.dates.insert_or_assign(path, value);
}

void store_media(const std::array<DbValue, 5>& raw, const std::string& file, std::string_view path,
                 AlbumIndex& index) {
  // A plain photo, of no media type, has no entry: most of a library, an entry each otherwise.
  if (auto types = classify_media_all(raw[0], raw[1], raw[2], raw[3], raw[4], file); !types.empty())
    index.media.insert_or_assign(path, std::move(types));
  ++index.raw_combo[RawCombo{raw, unicode::to_upper(file_extension(file))}];
}

// ZVISIBILITYSTATE decides where the library has it (0 shown); else the pick bits do.
bool burst_frame_shown(const DbValue& pick_type, const DbValue& visibility) {
  if (const auto state = as_key(visibility)) return *state == 0;
  if (const auto pick = as_key(pick_type)) return (*pick & SHOWN_PICKS) != 0;
  return true;
}

bool is_edited(const DbValue& has_adjustments, const DbValue& adjustments_state) {
  const auto state = as_key(adjustments_state);
  return equals_number(has_adjustments, 1) || (state && *state > 0);
}

void store_flags(const std::array<DbValue, 8>& flags, std::string_view path, AlbumIndex& index) {
  if (equals_number(flags[0], 1)) index.hidden.insert(path);
  if (equals_number(flags[1], 1)) index.favorites.insert(path);
  if (is_edited(flags[5], flags[6])) {
    index.edited.insert(path);
    if (is_number(flags[7])) index.edit_times[path] = number(flags[7]);
  }
  const auto* burst = std::get_if<std::string>(&flags[2]);
  if (burst && !burst->empty()) index.bursts[*burst].push_back({path, burst_frame_shown(flags[3], flags[4])});
}

// Frames in AssetPath order; a burst whose every shown frame is gone (a pick in the trash) shows
// its first frame instead, as the library would show the burst at all.
void settle_bursts(AlbumIndex& index) {
  for (auto& [uuid, frames] : index.bursts) {
    std::ranges::sort(frames, {}, &BurstFrame::path);
    if (std::ranges::none_of(frames, &BurstFrame::shown)) frames.front().shown = true;
  }
}

std::size_t asset_rows(const Database& db, const std::string& asset_filter) {
  auto st = db.prepare("SELECT COUNT(*) FROM ZASSET a WHERE 1" + asset_filter);
  return st.step() ? static_cast<std::size_t>(as_key(st.column(0)).value_or(0)) : 0;
}

void run_read(const Database& db, const Read& read, const std::vector<std::string>& asset_cols, bool offset_column,
              bool camera_column, const std::string& asset_filter, AssetPathFilter& paths, AlbumIndex& index,
              ReadingProgress& progress) {
  std::string sql = "SELECT a.ZDIRECTORY, a.ZFILENAME";
  sql += read.dates ? ", a.ZDATECREATED" : ", NULL";
  sql += read.dates && read.join && offset_column ? ", x.ZTIMEZONEOFFSET" : ", NULL";
  for (const auto col : TYPE_COLUMNS)
    sql += read.media && has(asset_cols, col) ? ", a." + std::string(col) : ", NULL";
  sql += read.media && read.join && camera_column ? ", x.ZCAMERACAPTUREDEVICE" : ", NULL";
  for (const auto col : FLAG_COLUMNS)
    sql += read.media && has(asset_cols, col) ? ", a." + std::string(col) : ", NULL";
  sql += " FROM ZASSET a";
  if (read.join) sql += " LEFT JOIN " + std::string(ATTRIBUTES) + " x ON x.ZASSET = a.Z_PK";
  sql += " WHERE 1" + asset_filter;

  auto st = db.prepare(sql);
  const std::size_t expected = asset_rows(db, asset_filter);
  if (read.dates) index.dates.reserve(expected);
  while (st.step()) {
    progress.row();
    const auto directory = st.text(0);
    const auto file = st.text(1);
    if (!directory || !file || directory->empty() || file->empty()) continue;
    std::string rel = *directory + "/" + *file;
    if (!paths.keep(rel)) continue;
    const std::string_view path = *index.all_files.insert(std::move(rel)).first;
    if (read.dates) store_date(st.column(2), st.column(3), path, index);
    if (!read.media) continue;
    store_media({st.column(4), st.column(5), st.column(6), st.column(7), st.column(8)}, *file, path, index);
    store_flags({st.column(9), st.column(10), st.column(11), st.column(12), st.column(13), st.column(14), st.column(15),
                 st.column(16)},
                path, index);
  }
}

}  // namespace

void read_asset_facts(const Database& db, const std::vector<std::string>& plain_tables, const ColumnLister& cols,
                      const std::string& asset_filter, AssetPathFilter& paths, AlbumIndex& index,
                      ReadingProgress& progress) {
  const auto asset_cols = cols("ZASSET");
  const auto attribute_cols = has(plain_tables, ATTRIBUTES) ? cols(std::string(ATTRIBUTES)) : std::vector<std::string>{};
  const bool linked = has(attribute_cols, "ZASSET");
  const bool offset_column = linked && has(attribute_cols, "ZTIMEZONEOFFSET");
  const bool camera_column = linked && has(attribute_cols, "ZCAMERACAPTUREDEVICE");
  const bool dates = has(asset_cols, "ZDATECREATED");

  // The date read joins the attribute table only for the offset, the type read only for the
  // camera; when both join alike (the usual case) one pass over ZASSET serves both.
  if (offset_column == camera_column) {
    run_read(db, {offset_column, dates, true}, asset_cols, offset_column, camera_column, asset_filter, paths, index, progress);
  } else {
    run_read(db, {offset_column, dates, false}, asset_cols, offset_column, camera_column, asset_filter, paths, index, progress);
    run_read(db, {camera_column, false, true}, asset_cols, offset_column, camera_column, asset_filter, paths, index, progress);
  }
  settle_bursts(index);
}

}  // namespace ae
