/*
 * Makes one random change to the sample Photos library and returns its kind together with a line
 * that spells it out. random_edit takes a snapshot of the albums and folders, narrows it to those
 * that a title path names without doubt, draws a kind by weight and swaps it for another when the
 * library has nothing to apply it to. Cases that still find nothing to work on leave the switch
 * and end as a new album. Every choice draws from the one generator passed in, so an added or
 * reordered draw shifts the choices after it.
 */
#include "tests/backup_run/soak_edits.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace ae::test {
namespace {
using Entry = samplelib::PhotosApp::Entry;

// Titles that meet each other, the engine's own names and what a file system refuses.
constexpr std::array<std::string_view, 22> TITLES = {
    "Trip",     "trip",       "旅行",         "家族旅行",     "Kids",       "🐶 Dogs 🐾",  "New",         "2024",
    "A:B",      "what?",      "CON",          "dots...",      " spaced ",   "Trip (2)",    "_Removed",    "_削除済み",
    "_未分類",  "_cache_DCIM", "_rename_tmp", "_album_state.json", "Ｆｕｌｌ", "Ünïcode"};

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A path without a slash comes back whole, as npos + 1 is 0.
std::string last_title(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The list must not be empty. The result refers into it, so the list has to outlive the reference.
template <class T>
const T& pick(const std::vector<T>& from, samplelib::SeededRandom& random) {
  return from[random.below(from.size())];
}

// What the app can name: an album or folder whose title path leads to it alone.
struct Reachable {
  std::vector<Entry> albums, folders;
};

Reachable reachable(const std::vector<Entry>& entries) {
  std::map<std::pair<std::string, bool>, int> count;
  // Albums and folders are counted apart: an album and a folder with the same path do not make
  // each other ambiguous.
  for (const Entry& e : entries) ++count[{e.path, e.folder}];
  const auto unique = [&](const Entry& e) {
    if (count[{e.path, e.folder}] != 1) return false;
    // Each folder on the way must be unique as well. For A/B/C this looks at A and then A/B; with
    // two folders called A, nothing below either can be named.
    for (auto slash = e.path.find('/'); slash != std::string::npos; slash = e.path.find('/', slash + 1))
      if (count[{e.path.substr(0, slash), true}] != 1) return false;
    return true;
  };
  Reachable r;
  for (const Entry& e : entries)
    if (unique(e)) (e.folder ? r.folders : r.albums).push_back(e);
  return r;
}

std::string new_title(const std::vector<Entry>& entries, samplelib::SeededRandom& random) {
  // About one time in three an existing title is used again, which is how albums come to share
  // names; otherwise one of the awkward titles is taken.
  if (!entries.empty() && random.below(3) == 0) return last_title(pick(entries, random).path);
  return std::string(TITLES[random.below(TITLES.size())]);
}

// A folder to put something in: the top level ("") or a reachable folder.
std::string some_folder(const Reachable& r, samplelib::SeededRandom& random) {
  // The top level also gets about a third of the draws when there are folders, so that not
  // everything sinks into them.
  if (r.folders.empty() || random.below(3) == 0) return {};
  return pick(r.folders, random).path;
}

// The library's items that the phone keeps in DCIM.
std::vector<std::string> items_in_dcim(samplelib::PhotosApp& app) {
  std::vector<std::string> items;
  for (const std::string& item : app.library_items())
    if (item.starts_with("DCIM/")) items.push_back(item);
  return items;
}

}  // namespace

// The edit is applied before it is returned. The text is put together from the snapshot, so it
// names things as they were before the change.
SoakEdit random_edit(samplelib::PhotosApp& app, samplelib::SeededRandom& random) {
  const std::vector<Entry> entries = app.contents();
  const Reachable r = reachable(entries);
  // Points into r.albums, which must not change while these are in use.
  std::vector<const Entry*> with_members;
  for (const Entry& a : r.albums)
    if (!a.members.empty()) with_members.push_back(&a);
  enum Kind {
    rename, move, remove, take_out, add, new_album, new_folder, rename_folder, restore, hide, unhide, favorite, share,
    edit, revert
  };
  // Weights: the everyday edits most, the ones that grow the library enough to keep it going.
  static constexpr std::array<std::pair<Kind, int>, 15> weights = {{{rename, 4},
                                                                    {move, 3},
                                                                    {remove, 1},
                                                                    {take_out, 4},
                                                                    {add, 5},
                                                                    {new_album, 2},
                                                                    {new_folder, 1},
                                                                    {rename_folder, 2},
                                                                    {restore, 2},
                                                                    {hide, 2},
                                                                    {unhide, 1},
                                                                    {favorite, 2},
                                                                    {share, 1},
                                                                    {edit, 2},
                                                                    {revert, 1}}};
  int total = 0;
  for (const auto& [k, w] : weights) total += w;
  // The weights add up to 33, so the roll is 0 to 32. The loop takes off each weight until the
  // rest fits: 9 becomes 5 after rename, 2 after move and 1 after remove, which is below
  // take_out's 4.
  std::uint64_t roll = random.below(static_cast<std::uint64_t>(total));
  Kind kind = new_album;
  for (const auto& [k, w] : weights) {
    if (roll < static_cast<std::uint64_t>(w)) {
      kind = k;
      break;
    }
    roll -= static_cast<std::uint64_t>(w);
  }
  // This comes first: once past it, a kind that needs an album has one, so the fallback from
  // take_out to add on the next line is sure to have an album to pick.
  if (r.albums.empty() && kind != new_folder) kind = new_album;
  if (kind == take_out && with_members.empty()) kind = add;
  if (kind == rename_folder && r.folders.empty()) kind = new_folder;
  // Asked for just when needed. When it is empty the kind turns into hide, which does not use this
  // list.
  const std::vector<std::string> hidden = kind == unhide ? app.hidden_items() : std::vector<std::string>{};
  if (kind == unhide && hidden.empty()) kind = hide;
  const std::vector<std::string> edited = kind == revert ? app.edited_items() : std::vector<std::string>{};
  if (kind == revert && edited.empty()) kind = edit;

  switch (kind) {
    case rename: {
      const Entry& a = pick(r.albums, random);
      const std::string title = new_title(entries, random);
      app.rename_album(a.path, title);
      return {"rename", "rename " + in_quotes(a.path) + " " + in_quotes(title)};
    }
    case move: {
      const Entry& a = pick(r.albums, random);
      const std::string folder = some_folder(r, random);
      // The folder drawn may be the one the album is in already; such a move is tried too.
      app.move_album(a.path, folder);
      return {"move", "move " + in_quotes(a.path) + " " + in_quotes(folder)};
    }
    case remove: {
      const Entry& a = pick(r.albums, random);
      app.delete_album(a.path);
      return {"delete", "delete " + in_quotes(a.path)};
    }
    case take_out: {
      const Entry& a = *pick(with_members, random);
      const std::string& asset = pick(a.members, random);
      app.remove_from_album(a.path, asset);
      return {"take-out", "take-out " + in_quotes(a.path) + " " + asset};
    }
    case add: {
      const Entry& a = pick(r.albums, random);
      // The album's hidden members are not among those it shows: only shown photos are added.
      const std::vector<std::string> hidden_now = app.hidden_items();
      // Photos that the album could still take. When there are none, the break leads to the new
      // album after the switch.
      std::vector<std::string> outside;
      for (const std::string& item : app.library_items())
        if (std::ranges::find(a.members, item) == a.members.end() && std::ranges::find(hidden_now, item) == hidden_now.end())
          outside.push_back(item);
      if (outside.empty()) break;
      const std::string& asset = pick(outside, random);
      app.add_to_album(a.path, asset);
      return {"add", "add " + in_quotes(a.path) + " " + asset};
    }
    case restore: {
      // iCloud Photos moves a photo out of DCIM, as a restore from iCloud does.
      const std::vector<std::string> in_dcim = items_in_dcim(app);
      if (in_dcim.empty()) break;
      const std::string& asset = pick(in_dcim, random);
      app.restore_from_icloud(asset);
      return {"restore-from-icloud", "restore-from-icloud " + asset};
    }
    case share: {
      // A friend adds a photo to a shared album that the user follows (made when missing).
      const std::vector<std::string> in_dcim = items_in_dcim(app);
      if (in_dcim.empty()) break;
      const std::string& asset = pick(in_dcim, random);
      // "Trip" is also among the titles above, so a shared album can meet an album of the user's
      // with the same name.
      const std::string title = random.below(2) ? "Friends" : "Trip";
      try {
        app.add_to_shared_album(title, asset);
      } catch (const std::exception&) {
        break;  // that photo's copy is in the album already
      }
      return {"add-shared", "add-shared " + in_quotes(title) + " " + asset};
    }
    case hide: {
      // A copy, not a reference: the list that pick() chooses from is a temporary and is gone
      // after this line.
      const std::string asset = pick(app.library_items(), random);
      app.set_hidden(asset, true);
      return {"hide", "hide " + asset};
    }
    case unhide: {
      const std::string& asset = pick(hidden, random);
      app.set_hidden(asset, false);
      return {"unhide", "unhide " + asset};
    }
    case favorite: {
      const std::string asset = pick(app.library_items(), random);
      // On in about two draws of three, so favourites build up while some are still taken back.
      // The item may be in that state already.
      const bool on = random.below(3) != 0;
      app.set_favorite(asset, on);
      return {on ? "favorite" : "unfavorite", std::string(on ? "favorite " : "unfavorite ") + asset};
    }
    case edit: {
      // A new look of the same length now and then: a new edit of the same size.
      const std::string asset = pick(app.library_items(), random);
      // The number has one digit, 0 to 9, which is what keeps every look the same length.
      const std::string look = "look " + std::to_string(random.below(10));
      app.edit(asset, look);
      return {"edit", "edit " + asset + " " + in_quotes(look)};
    }
    case revert: {
      const std::string& asset = pick(edited, random);
      app.revert(asset);
      return {"revert", "revert " + asset};
    }
    case new_album:
      break;
    case new_folder: {
      const std::string parent = some_folder(r, random);
      const std::string title = new_title(entries, random);
      app.create_folder(parent, title);
      return {"new-folder", "new-folder " + in_quotes(parent) + " " + in_quotes(title)};
    }
    case rename_folder: {
      const Entry& f = pick(r.folders, random);
      const std::string title = new_title(entries, random);
      app.rename_folder(f.path, title);
      return {"rename-folder", "rename-folder " + in_quotes(f.path) + " " + in_quotes(title)};
    }
  }
  // Reached by new_album and by the cases that broke off with nothing to do, so each call makes an
  // edit, and an empty library gets its first album here.
  const std::string folder = some_folder(r, random);
  const std::string title = new_title(entries, random);
  app.create_album(folder, title);
  return {"new-album", "new-album " + in_quotes(folder) + " " + in_quotes(title)};
}

}  // namespace ae::test
