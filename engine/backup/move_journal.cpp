/*
 * Stores a plan of folder moves as one JSON document in the output folder and reads it back.
 * Saving rewrites the whole document; reading takes the file's text through the JSON parser to
 * plan_from, which checks the type of each member it uses. A failed check throws Damaged, and
 * parsed_plan turns that, like a parser error, into an empty result. Loading then logs and removes
 * the unreadable file, while peeking leaves it alone.
 */
#include "engine/backup/move_journal.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/atomic_write.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// A journal holds a flat plan; nothing this program writes nests deeper.
constexpr int MAX_JOURNAL_DEPTH = 8;

// Derives from nothing, so a handler for std::exception would not see it; parsed_plan catches it
// by its own type.
struct Damaged {};

fs::path journal_path(const fs::path& out) { return out / platform::from_utf8(std::string(MOVE_JOURNAL)); }

const std::string& text(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) throw Damaged{};
  return it->get_ref<const std::string&>();
}

// `is_kind` points to one of Json's own type tests, such as &Json::is_array, so one lookup serves
// arrays, objects and numbers. The result refers into `object`, which must outlive it.
const Json& member(const Json& object, const char* name, bool (Json::*is_kind)() const noexcept) {
  const auto it = object.find(name);
  if (it == object.end() || !((*it).*is_kind)()) throw Damaged{};
  return *it;
}

constexpr std::pair<FolderMove::Shown, const char*> SHOWN_NAMES[] = {
    {FolderMove::Shown::nothing, ""}, {FolderMove::Shown::special_folder, "special"}, {FolderMove::Shown::album, "album"}};

const char* shown_name(FolderMove::Shown shown) {
  for (const auto& [value, name] : SHOWN_NAMES)
    if (value == shown) return name;
  return "";
}

// The empty text stands for Shown::nothing, but an unknown word makes the whole journal damaged
// instead of passing as nothing.
FolderMove::Shown shown_value(const std::string& name) {
  for (const auto& [value, n] : SHOWN_NAMES)
    if (name == n) return value;
  throw Damaged{};
}

// Special names as the state file keeps them: texts, and "types" an object of texts.
const Json& special_names_member(const Json& doc) {
  const Json& special = member(doc, "special", &Json::is_object);
  for (const auto& [name, value] : special.items()) {
    // The condition picks the test by name: "types" must be an object, any other member a text.
    // Both {"types": "x"} and {"a": 1} are refused.
    if (name != "types" ? !value.is_string() : !value.is_object()) throw Damaged{};
    if (name == "types")
      for (const auto& [key, type_name] : value.items())
        if (!type_name.is_string()) throw Damaged{};
  }
  return special;
}

MovePlan plan_from(const Json& doc) {
  if (!doc.is_object()) throw Damaged{};
  MovePlan plan;
  for (const Json& m : member(doc, "moves", &Json::is_array)) {
    if (!m.is_object()) throw Damaged{};
    plan.moves.push_back({text(m, "from"), text(m, "to"), shown_value(text(m, "shown")), text(m, "was")});
  }
  const Json& done = member(doc, "done", &Json::is_number_unsigned);
  // Compared at 64 bits before the conversion to size_t, so a huge number cannot shrink into a
  // valid one where size_t is narrower. With 3 moves, 3 is accepted (all complete) and 4 refused,
  // which keeps moves[0, done) inside the vector.
  if (done.get<std::uint64_t>() > plan.moves.size()) throw Damaged{};
  plan.done = done.get<std::size_t>();
  for (const Json& a : member(doc, "arrivals", &Json::is_array)) {
    if (!a.is_object()) throw Damaged{};
    plan.arrivals.push_back({text(a, "key"), text(a, "path"), text(a, "staged")});
  }
  plan.special = special_names_member(doc);
  return plan;
}

// Nothing means that no file is there. Every failure gives an empty text instead, which is not
// valid JSON and so counts as damaged further on.
std::optional<std::string> journal_text(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = platform::symlink_status(file, ec);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (!fs::is_regular_file(status)) return std::string();  // read as damaged: a folder, a link
  std::ifstream in(platform::long_path(file), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.bad() ? std::string() : content;
}

// The plan that a journal's text holds, or nothing when the text is damaged.
std::optional<MovePlan> parsed_plan(const std::string& content) {
  try {
    // Throwing ends the parse at the first value nested too deep; returning false would only drop
    // that value and read on.
    const Json::parser_callback_t depth_limit = [](int depth, Json::parse_event_t, Json&) {
      if (depth > MAX_JOURNAL_DEPTH) throw Damaged{};
      return true;
    };
    return plan_from(Json::parse(content, depth_limit));
  } catch (const Json::exception&) {
  } catch (const Damaged&) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<MovePlan> peek_move_journal(const fs::path& out) {
  const auto content = journal_text(journal_path(out));
  return content ? parsed_plan(*content) : std::nullopt;
}

std::optional<MovePlan> load_move_journal(const fs::path& out) {
  const fs::path file = journal_path(out);
  const auto content = journal_text(file);
  if (!content) return std::nullopt;
  if (auto plan = parsed_plan(*content)) return plan;
  log(t("   ⚠ 読めない移動の記録を使わずに取り除きました: ", "   ⚠ removed a journal of folder moves that could not be read: ") +
      std::string(MOVE_JOURNAL));
  // Only a file under the journal's name goes; anything else stays for the user to look at.
  std::error_code ec;
  // A failed removal is ignored: the caller gets no plan either way, and a file that stays is
  // reported again by the next load.
  if (fs::is_regular_file(platform::symlink_status(file, ec))) platform::remove(file, ec);
  return std::nullopt;
}

void save_move_journal(const fs::path& out, const MovePlan& plan) {
  Json moves = Json::array();
  for (const FolderMove& m : plan.moves)
    moves.push_back({{"from", m.from}, {"to", m.to}, {"shown", shown_name(m.shown)}, {"was", m.was}});
  Json arrivals = Json::array();
  for (const AlbumArrival& a : plan.arrivals) arrivals.push_back({{"key", a.key}, {"path", a.path}, {"staged", a.staged}});
  Json doc = Json::object();
  doc["moves"] = std::move(moves);
  doc["done"] = plan.done;
  doc["arrivals"] = std::move(arrivals);
  doc["special"] = plan.special;
  // Text beyond ASCII is written as it is, and bytes that are not valid UTF-8 become replacement
  // characters, where the default handler would throw.
  platform::write_atomically(journal_path(out), doc.dump(1, ' ', false, Json::error_handler_t::replace));
}

void remove_move_journal(const fs::path& out) {
  fs::path temporary = journal_path(out);
  temporary += ".tmp";  // left by a run cut off while it wrote the journal
  // A missing file fails the regular-file test and is passed over, so calling this without a
  // journal is harmless.
  for (const fs::path& file : {journal_path(out), temporary}) {
    std::error_code ec;
    if (fs::is_regular_file(platform::symlink_status(file, ec))) platform::remove(file);
  }
}

}  // namespace ae
