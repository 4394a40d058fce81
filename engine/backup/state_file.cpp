/*
 * Reads the state file into a StateRecord and writes one back. Loading goes from text to parsed
 * document to corrected members, and trouble with the text or its JSON gives an empty record
 * instead of an error. Saving has two entrances, save_state, which merges the current albums into
 * the previous record, and save_state_record, which takes the record as it stands; both end in
 * write_state, so the layout is the same. The previous record must be passed along when saving, as
 * it carries the phone's identity and the albums that are no longer current.
 */
#include "engine/backup/state_file.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/frame/names.h"
#include "engine/frame/text_file.h"
#include "engine/platform/atomic_write.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// A real state file nests three levels deep. Writing a deeper document back would recurse once per
// level, so anything beyond this reads as damaged.
constexpr int MAX_STATE_DEPTH = 64;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Thrown from the parser callback to end the parse at once; returning false there would only
// discard the value and read on. It is no Json::exception, so it needs a catch of its own.
struct TooDeep {};

// The document, or nothing when the text is no JSON this program would ever have written.
std::optional<Json> parse_state_text(const std::string& text) {
  if (text.starts_with(BYTE_ORDER_MARK)) return std::nullopt;  // the parser would skip it silently
  // The callback runs while the document is being read, so a text nested too deeply is given up
  // before the whole of it has been built.
  const Json::parser_callback_t depth_limit = [](int depth, Json::parse_event_t, Json&) {
    if (depth > MAX_STATE_DEPTH) throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text, depth_limit);
  } catch (const Json::exception&) {
    return std::nullopt;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

std::optional<std::string> read_state_text(const fs::path& file) {
  std::error_code ec;
  // A FIFO or a device under the name would block or never end.
  if (!fs::is_regular_file(platform::status(file, ec))) return std::nullopt;
  // A file that cannot be opened gives an empty text here, which then fails to parse, so it too
  // ends as an empty record.
  std::ifstream in(platform::long_path(file), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// Later code reads these names without checking their types, so wrong ones are removed here. For
// example, {"media": 5, "types": {"a": 1, "b": "B"}} becomes {"types": {"b": "B"}}. "types" is set
// even when the file had none, so the result is never empty.
Json corrected_special(const Json& special) {
  Json out = special;
  Json types = Json::object();
  if (const auto it = special.find("types"); it != special.end() && it->is_object())
    for (const auto& [key, value] : it->items())
      if (value.is_string()) types[key] = value;
  out["types"] = std::move(types);
  for (const char* name : {"media", "unsorted", "removed", "shared", "hidden", "favorites"})
    if (const auto it = out.find(name); it != out.end() && !it->is_string()) out.erase(it);
  return out;
}

// A member that is absent or of another type becomes an empty object, so callers can iterate over
// the result without a test.
Json object_member(const Json& doc, const char* name) {
  const auto it = doc.find(name);
  return it != doc.end() && it->is_object() ? *it : Json::object();
}

// An object from members whose names are known to be distinct, built without the linear name
// lookup that each insertion into an ordered object makes.
Json object_of(std::vector<std::pair<std::string, Json>>&& members) {
  // Nothing here looks for duplicates; merged_albums keeps the names distinct through its index.
  Json out = Json::object();
  out.get_ref<Json::object_t&>() = Json::object_t(std::make_move_iterator(members.begin()),
                                                  std::make_move_iterator(members.end()));
  return out;
}

// The value that the state file records for a current album.
std::string recorded_value(const CurrentAlbum& album) {
  // A shared album is stored by its last segment alone, "Trip" for "Shared/Trip". The parent
  // folder's name depends on the language, and recorded_albums puts the current one back in front.
  return album.shared ? platform::utf8(platform::from_utf8(album.path).filename()) : album.path;
}

// Merges the current albums of one kind into the previous ones. With previous {A: x, B: y, C: z},
// B dropped, and current albums C at z2 and D at w, the result is {A: x, C: z2, D: w}: A stays
// although it is not current, C keeps its place and D goes to the end.
Json merged_albums(const CurrentAlbums& albums, bool shared, const Json& previous,
                   const std::vector<std::string>& dropped) {
  const std::unordered_set<std::string> gone(dropped.begin(), dropped.end());
  std::vector<std::pair<std::string, Json>> members;
  std::unordered_map<std::string, std::size_t> index;
  for (const auto& [key, value] : previous.items()) {
    if (gone.contains(key)) continue;
    index.emplace(key, members.size());
    members.emplace_back(key, value);
  }
  for (const auto& album : albums) {
    if (album.shared != shared) continue;
    // The position stored for a new key is the one the append below fills, so index and members
    // must grow together. A key that comes twice in albums overwrites its first entry, and the
    // last path stands.
    const auto [it, added] = index.try_emplace(album.key, members.size());
    if (added)
      members.emplace_back(album.key, recorded_value(album));
    else
      members[it->second].second = recorded_value(album);
  }
  return object_of(std::move(members));
}

// JSON escapes a line break inside a text as \n, so the raw ones replaced here belong to the
// layout only.
std::string with_line_ends(const std::string& text) {
  if (LINE_END == "\n") return text;
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += LINE_END;
    else
      out += c;
  }
  return out;
}

// Only the udid and device name are taken from `phone`; the albums and special names come from the
// other arguments. Json keeps insertion order, so the order of these assignments is the order in
// the file.
void write_state(const fs::path& out, const Json& albums, const Json& shared_albums, const Json& special,
                 const StateRecord& phone) {
  Json doc = Json::object();
  doc["albums"] = albums;
  if (!shared_albums.empty()) doc["shared_albums"] = shared_albums;
  doc["special"] = special;
  if (phone.udid) doc["udid"] = *phone.udid;
  if (phone.device_name) doc["device_name"] = *phone.device_name;
  // The dump's default handler throws on text that is not valid UTF-8. Replacing the bad bytes
  // lets a save go through despite one odd name.
  const std::string text = with_line_ends(doc.dump(1, ' ', false, Json::error_handler_t::replace));

  platform::write_atomically(out / STATE_FILE, text);
}

}  // namespace

Json special_json(const SpecialNames& names) {
  Json types = Json::object();
  for (const auto& [key, name] : names.types) types[key] = name;
  Json out = Json::object();
  out["unsorted"] = names.unsorted;
  out["removed"] = names.removed;
  out["media"] = names.media;
  out["nodate"] = names.nodate;
  out["shared"] = names.shared;
  out["hidden"] = names.hidden;
  out["favorites"] = names.favorites;
  out["types"] = std::move(types);
  return out;
}

Json special_names_json() { return special_json(special_names()); }

StateRecord load_state(const fs::path& out) {
  const auto text = read_state_text(out / STATE_FILE);
  if (!text) return {};
  const auto doc = parse_state_text(*text);
  if (!doc || !doc->is_object()) return {};
  StateRecord record;
  record.albums = object_member(*doc, "albums");
  record.shared_albums = object_member(*doc, "shared_albums");
  if (const auto it = doc->find("special"); it != doc->end() && it->is_object())
    record.special = corrected_special(*it);
  if (const auto it = doc->find("udid"); it != doc->end()) record.udid = *it;
  if (const auto it = doc->find("device_name"); it != doc->end()) record.device_name = *it;
  return record;
}

// Both merges get the whole album list and the same dropped keys; the flag picks out the albums of
// each kind.
void save_state(const fs::path& out, const CurrentAlbums& albums, const StateRecord& prev,
                const std::vector<std::string>& dropped) {
  write_state(out, merged_albums(albums, false, prev.albums, dropped),
              merged_albums(albums, true, prev.shared_albums, dropped), special_names_json(), prev);
}

void save_state_record(const fs::path& out, const StateRecord& record) {
  write_state(out, record.albums, record.shared_albums, record.special, record);
}

// `path` is the full relative path for either kind, and for a shared album it is cut to the last
// segment, the form that recorded_value stores. Assigning in place keeps the entry's position.
void record_album_path(StateRecord& record, const std::string& key, const std::string& path) {
  if (const auto it = record.albums.find(key); it != record.albums.end())
    *it = path;
  else if (const auto shared = record.shared_albums.find(key); shared != record.shared_albums.end())
    *shared = platform::utf8(platform::from_utf8(path).filename());
}

}  // namespace ae
