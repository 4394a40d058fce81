/*
 * Turns the album values of a state record into folders a caller may act on, each confined to the
 * output root first. recorded_albums walks both members of the record and passes each entry
 * through user_album or shared_album, and both leave the decision on a folder to
 * recorded_album_folder. A refused entry is not dropped: it comes back with its key and text but
 * no folder, so a caller can still name it in a message.
 */
#include "engine/backup/recorded_paths.h"

#include <array>
#include <string_view>

#include "engine/backup/path_guards.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// is_engine_entry takes the removed folder's names by this index, so a reordered SPECIAL has to
// stop the build here.
static_assert(SPECIAL[1].key == "removed");

// Both sides are normalized, so a spelling that differs only in what normalize_name evens out
// still matches. The removed folder is tested in both languages, whichever one is current.
bool is_engine_entry(const fs::path& first_segment) {
  const std::array<std::string_view, 6> names = {CACHE_DIR,    RENAME_TMP,         STATE_FILE,
                                                 MOVE_JOURNAL, SPECIAL[1].name.ja, SPECIAL[1].name.en};
  const std::string key = normalize_name(platform::utf8(first_segment));
  for (const auto name : names)
    if (normalize_name(name) == key) return true;
  return false;
}

}  // namespace

std::optional<fs::path> recorded_album_folder(const fs::path& out, const Json& recorded) {
  if (!recorded.is_string()) return std::nullopt;
  auto folder = safe_managed_path(out, recorded.get_ref<const std::string&>());
  if (!folder) return std::nullopt;
  const auto rel = platform::relative_form(*folder, out);
  // Only the first segment is compared, which refuses everything below an engine entry too, while
  // a deeper folder that merely shares such a name passes.
  if (!rel || *rel == "." || is_engine_entry(*rel->begin())) return std::nullopt;
  return folder;
}

std::string recorded_text(const Json& recorded) {
  return recorded.is_string() ? recorded.get<std::string>() : recorded.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

RecordedAlbum user_album(const fs::path& out, const std::string& key, const Json& recorded) {
  const bool text = recorded.is_string();
  return {key, text ? recorded.get<std::string>() : std::string(), recorded_album_folder(out, recorded),
          recorded_text(recorded)};
}

RecordedAlbum shared_album(const fs::path& out, const std::string& key, const Json& recorded) {
  // An empty name stops here, since joined below the shared-albums folder it would name that
  // folder itself.
  if (!recorded.is_string() || recorded.get_ref<const std::string&>().empty()) return {key, {}, {}, recorded_text(recorded)};
  const std::string& name = recorded.get_ref<const std::string&>();
  const std::string path = platform::utf8(platform::from_utf8(sp("shared")) / platform::from_utf8(name));
  // The sanitizer gives no separator, and no "." or "..".
  const bool plain_name = safe(name) == name;
  // A name such as "../Trip" would climb out of the shared-albums folder to "Trip" in the root.
  // The sanitizer changes it, so it differs from its safe form and gets no folder, though the path
  // is still reported.
  return {key, path, plain_name ? recorded_album_folder(out, Json(path)) : std::nullopt, path};
}

}  // namespace

std::vector<RecordedAlbum> recorded_albums(const fs::path& out, const StateRecord& record) {
  std::vector<RecordedAlbum> albums;
  albums.reserve(record.albums.size() + record.shared_albums.size());
  for (const auto& [key, recorded] : record.albums.items()) albums.push_back(user_album(out, key, recorded));
  for (const auto& [key, recorded] : record.shared_albums.items()) albums.push_back(shared_album(out, key, recorded));
  return albums;
}

void log_suspicious_record(const std::string& path) {
  log(t("   ⚠ 前回の記録に不審な経路があるため無視しました: ", "   ⚠ ignored a suspicious path in the previous record: ") +
      path);
}

}  // namespace ae
