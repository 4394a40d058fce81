/*
 * Keeps a JSON record in the cache of the options, database and folder names a backup used.
 * last_backup_of gathers the values, save_last_backup writes them, and load_last_backup checks
 * their types before handing them back. Saving and loading must agree on keys and types: a missing
 * optional entry gets a default, while a missing or mistyped required one makes the whole record
 * count as absent.
 */
#include "engine/run/last_backup.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/backup/state_file.h"
#include "engine/platform/atomic_write.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"
#include "engine/run/media_selection.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

fs::path file_of(const fs::path& cache) { return cache / platform::from_utf8(LAST_BACKUP); }

// Reads the folder names back from the "special" object. The four oldest names and the types
// object are required; a type whose name is not a string rejects them all.
std::optional<SpecialNames> names_of(const Json& special) {
  const auto text = [&](const char* key) -> const std::string* {
    const auto it = special.find(key);
    return it != special.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const auto types = special.find("types");
  if (!text("unsorted") || !text("removed") || !text("media") || !text("nodate") || types == special.end() ||
      !types->is_object())
    return std::nullopt;
  // A record from before shared albums, hidden items and favourites had folders has no name for
  // them: none to check.
  const auto or_empty = [&](const char* key) { return text(key) ? *text(key) : std::string(); };
  SpecialNames names{*text("unsorted"), *text("removed"), *text("media"),     *text("nodate"),
                     or_empty("shared"),  or_empty("hidden"), or_empty("favorites"), {}};
  for (const auto& [key, name] : types->items()) {
    if (!name.is_string()) return std::nullopt;
    names.types.emplace_back(key, name.get<std::string>());
  }
  return names;
}

}  // namespace

std::optional<DatabaseStamp> database_stamp(const fs::path& database) {
  std::error_code ec;
  const auto size = platform::file_size(database, ec);
  if (ec) return std::nullopt;
  const auto time = fs::last_write_time(platform::long_path(database), ec);
  if (ec) return std::nullopt;
  // The time is the raw tick count of the file clock, fit for comparing with another stamp but not
  // for display as a date.
  return DatabaseStamp{size, static_cast<std::int64_t>(time.time_since_epoch().count())};
}

LastBackup last_backup_of(const RunOptions& options, const fs::path& database, const std::optional<std::string>& phone) {
  LastBackup backup;
  backup.database = platform::absolute_form(database);
  // An unreadable database does not stop the record from being made: its stamp is then size 0 and
  // time 0.
  backup.stamp = database_stamp(database).value_or(DatabaseStamp{});
  backup.phone = phone;
  backup.date_prefix = !options.no_date_prefix;
  backup.favorites = options.favorites;
  backup.hidden_folder = options.hidden == HiddenItems::folder;
  // Only the setting that keeps both versions sets this flag.
  backup.edits = options.edits == EditedItems::both;
  for (const std::string_view key : wanted_media_types(options.media_types)) backup.media_types.emplace_back(key);
  backup.names = special_names();
  return backup;
}

void save_last_backup(const fs::path& cache, const LastBackup& backup) {
  Json doc = Json::object();
  doc["database"] = platform::utf8(backup.database);
  doc["database_size"] = backup.stamp.size;
  doc["database_time"] = backup.stamp.time;
  // The key is left out when there is no phone; loading accepts its absence but refuses a null in
  // its place.
  if (backup.phone) doc["phone"] = *backup.phone;
  doc["date_prefix"] = backup.date_prefix;
  doc["media_types"] = backup.media_types;
  doc["favorites"] = backup.favorites;
  doc["hidden_folder"] = backup.hidden_folder;
  doc["edits"] = backup.edits;
  doc["special"] = special_json(backup.names);
  // With the replace handler, invalid UTF-8 in a name becomes a replacement character instead of
  // an exception. The comparison below is byte for byte, so a change of indent or key order here
  // makes an otherwise equal record be written again.
  const std::string text = doc.dump(1, ' ', false, Json::error_handler_t::replace);
  // A backup like the one before leaves the file as it was, so that a backup that finds nothing
  // to do changes nothing in the cache.
  const fs::path file = file_of(cache);
  std::error_code ec;
  // The stream lives only inside this block, so the old file is closed again before the write
  // below.
  if (fs::is_regular_file(platform::symlink_status(file, ec))) {
    std::ifstream in(platform::long_path(file), std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == text) return;
  }
  platform::write_atomically(file, text);
}

std::optional<LastBackup> load_last_backup(const fs::path& cache) {
  const fs::path file = file_of(cache);
  std::error_code ec;
  if (!fs::is_regular_file(platform::symlink_status(file, ec))) return std::nullopt;
  std::ifstream in(platform::long_path(file), std::ios::binary);
  // With exceptions turned off, broken JSON yields a discarded value, which is no object and so
  // ends as no record.
  const Json doc = Json::parse(in, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  const auto database = doc.find("database"), size = doc.find("database_size"), time = doc.find("database_time");
  const auto phone = doc.find("phone");
  const auto prefix = doc.find("date_prefix"), types = doc.find("media_types"), special = doc.find("special");
  const auto end = doc.end();
  // The size must be a non-negative integer, while the time may be negative: a size of 5 passes,
  // -5 or 5.0 does not. These checks come before the get calls below, which would throw on a wrong
  // type.
  if (database == end || !database->is_string() || size == end || !size->is_number_unsigned() || time == end ||
      !time->is_number_integer() || prefix == end || !prefix->is_boolean() || types == end || !types->is_array() ||
      special == end || !special->is_object() || (phone != end && !phone->is_string()))
    return std::nullopt;
  LastBackup backup;
  backup.database = platform::from_utf8(database->get<std::string>());
  backup.stamp = {size->get<std::uint64_t>(), time->get<std::int64_t>()};
  if (phone != end) backup.phone = phone->get<std::string>();
  backup.date_prefix = prefix->get<bool>();
  // A flag that is absent or not a boolean reads as false, so older records still load.
  const auto flag = [&](const char* key) {
    const auto it = doc.find(key);
    return it != end && it->is_boolean() && it->get<bool>();
  };
  backup.favorites = flag("favorites");
  backup.hidden_folder = flag("hidden_folder");
  backup.edits = flag("edits");
  // One entry that is not a string rejects the record, rather than giving a shorter list that
  // would look complete.
  for (const Json& key : *types) {
    if (!key.is_string()) return std::nullopt;
    backup.media_types.push_back(key.get<std::string>());
  }
  const auto names = names_of(*special);
  if (!names) return std::nullopt;
  backup.names = *names;
  return backup;
}

}  // namespace ae
