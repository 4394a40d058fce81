/*
 * Reads a backup folder from disk and reports what is wrong with it as lines of text. Files are
 * told apart by device and inode, since a name in an album is right only when it is the cached
 * file itself. list_tree takes the listings that the later checks work on, and a listing from
 * before a run is held against one from after it. Where albums or the language changed in between,
 * folder_moves pairs old paths with new ones, and lost_files asks follow() where to look.
 */
#include "tests/backup_run/soak_checks.h"

#include <sys/stat.h>

#include <set>

#include "engine/frame/names.h"
#include "tests/support/temp_dir.h"

namespace ae::test {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view CACHE = "_cache_DCIM";

// lstat describes a symbolic link itself, not its target. A path that cannot be read gives the
// default entry, whose inode 0 the checks take to mean "missing".
TreeEntry entry_of(const fs::path& p) {
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return {};
  return {S_ISDIR(st.st_mode), st.st_dev, st.st_ino,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          static_cast<std::uintmax_t>(st.st_size)};
}

std::string parent_of(const std::string& rel) {
  const auto slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a name in the root comes back
// whole.
std::string name_of(const std::string& rel) { return rel.substr(rel.rfind('/') + 1); }

// Whether `name` is a collision name ("{stem}_{tag}{ext}") of the undated form of the dated name
// `dated`: where two files shared a name, a run without date prefixes left one under such a name,
// and a run with them retires only the bare undated name.
bool undated_collision_name(const std::string& name, const std::string& dated) {
  constexpr std::size_t PREFIX = 16;  // "YYYYmmdd_HHMMSS_"
  // The two underscores, at 8 and 15, are all that is checked of the date; the digits are not
  // looked at.
  if (dated.size() <= PREFIX || dated[8] != '_' || dated[PREFIX - 1] != '_') return false;
  const std::string undated = dated.substr(PREFIX);
  const auto dot = undated.rfind('.');
  const std::string stem = dot == std::string::npos ? undated : undated.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : undated.substr(dot);
  // For 20240102_030405_IMG_1.JPG the stem is IMG_1 and the extension .JPG. IMG_1_ab.JPG passes
  // with 12 characters against 10, while IMG_1_.JPG has exactly 10 and fails, as its tag would be
  // empty.
  return name.size() > stem.size() + 1 + ext.size() && name.starts_with(stem + "_") && name.ends_with(ext);
}

bool same_file(const TreeEntry& placed, const TreeEntry& source) {
  // Without the test for inode 0, a missing name and a missing cached file would compare as the
  // same file.
  return placed.ino != 0 && placed.dev == source.dev && placed.ino == source.ino;
}

// The engine's records: in the root, and beside the cache's DCIM folder.
bool is_record(const std::string& rel, const TreeEntry& e) {
  if (e.folder) return false;
  const std::string parent = parent_of(rel);
  return parent.empty() || parent == CACHE;
}

bool under(const std::string& rel, const std::string& folder) {
  // The slash keeps neighbours apart: _Removed/a is under _Removed, but _Removed2/a is not. The
  // folder itself does not count as under itself.
  return rel.size() > folder.size() && rel.starts_with(folder) && rel[folder.size()] == '/';
}

}  // namespace

TreeListing list_tree(const fs::path& root) {
  TreeListing out;
  // A root that cannot be opened gives an empty listing instead of an exception.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    out[fs::relative(it->path(), root).generic_string()] = entry_of(it->path());
  return out;
}

std::vector<std::string> album_faults(const fs::path& out, const fs::path& cache, const ExpectedAlbums& expected,
                                      bool exact, bool single_names) {
  std::vector<std::string> faults;
  for (const auto& [album, contents] : expected.folders) {
    const fs::path folder = out / fs::path(album);
    // Maps the identity of each expected cached file to the name it should have, so that the scan
    // below can recognise a second name of the same file.
    std::map<std::pair<dev_t, ino_t>, std::string> expected_ids;
    std::set<std::string> names;  // every name that may hold one of the expected files
    for (const auto& [name, asset] : contents.files) {
      const TreeEntry placed = entry_of(folder / name), source = entry_of(cache / asset);
      expected_ids[{source.dev, source.ino}] = name;
      names.insert(name);
      if (placed.ino == 0)
        faults.push_back("album " + album + ": " + name + " is missing");
      else if (!same_file(placed, source))
        faults.push_back("album " + album + ": " + name + " is not the file of " + asset);
    }
    // Several assets want one name here, and which of them gets it is left open: each must be
    // under the plain name or its own tagged one, and one of them must hold the plain name.
    for (const auto& [name, takers] : contents.shared) {
      names.insert(name);
      bool taken = false;
      for (const auto& [asset, tagged] : takers) {
        const TreeEntry source = entry_of(cache / asset);
        expected_ids[{source.dev, source.ino}] = name;
        names.insert(tagged);
        const bool under_name = same_file(entry_of(folder / name), source);
        taken |= under_name;
        if (!under_name && !same_file(entry_of(folder / tagged), source))
          faults.push_back("album " + album + ": " + asset + " is neither " + name + " nor " + tagged);
      }
      if (!taken) faults.push_back("album " + album + ": " + name + " is none of the files that share the name");
    }
    // A folder that does not exist leaves this loop empty; its expected files were already
    // reported as missing above.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      const std::string name = e.path().filename().string();
      // Subfolders are passed over, as this check is about the files directly in the album.
      if (e.is_directory() || names.contains(name)) continue;
      const TreeEntry other = entry_of(e.path());
      if (exact)
        faults.push_back("album " + album + ": " + name + " does not belong there");
      else if (const auto twin = expected_ids.find({other.dev, other.ino});
               single_names && twin != expected_ids.end() && !undated_collision_name(name, twin->second))
        faults.push_back("album " + album + ": " + name + " is a second name of " + twin->second);
    }
  }
  return faults;
}

SpecialFolders special_folders(const std::string& lang) {
  // Any language but "en" gets the Japanese names.
  const bool en = lang == "en";
  SpecialFolders s{en ? "_Unsorted" : "_未分類",   en ? "_Removed" : "_削除済み",  en ? "_MediaTypes" : "_メディアタイプ",
                   en ? "_Hidden" : "_非表示",     en ? "_Favorites" : "_お気に入り",
                   en ? "_Shared Albums" : "_共有アルバム", {}};
  for (const TextPair& names : MEDIA_NAMES) s.media_types.emplace_back(en ? names.en : names.ja);
  return s;
}

FolderMoves folder_moves(const std::map<std::string, std::string>& old_path_of_key,
                         const std::map<std::string, std::string>& new_path_of_key, const std::string& old_lang,
                         const std::string& new_lang) {
  FolderMoves moves;
  // Albums are matched by key, so a rename and a move look alike here. An album whose key is gone
  // gets no entry, and its old path is then expected to stay as it was.
  for (const auto& [key, old_path] : old_path_of_key)
    if (const auto now = new_path_of_key.find(key); now != new_path_of_key.end() && now->second != old_path)
      moves.albums[old_path] = now->second;
  const SpecialFolders from = special_folders(old_lang), to = special_folders(new_lang);
  // These must come before the media root, because follow() takes the first prefix that fits; the
  // root first would translate the parent and leave the type's folder in the old language. Both
  // lists are built from MEDIA_NAMES, so the same index is the same type.
  for (std::size_t i = 0; i < from.media_types.size(); ++i)
    moves.prefixes.emplace_back(from.media + "/" + from.media_types[i], to.media + "/" + to.media_types[i]);
  moves.prefixes.emplace_back(from.media, to.media);
  moves.prefixes.emplace_back(from.unsorted, to.unsorted);
  moves.prefixes.emplace_back(from.removed, to.removed);
  moves.prefixes.emplace_back(from.hidden, to.hidden);
  moves.prefixes.emplace_back(from.favorites, to.favorites);
  moves.prefixes.emplace_back(from.shared, to.shared);
  moves.removed = to.removed;
  moves.hidden = to.hidden;
  return moves;
}

std::string FolderMoves::follow(const std::string& folder) const {
  // An album needs its whole path to match, whereas a special folder carries along what lies below
  // it: from English to Japanese, _Unsorted/2024/2024-03 becomes _未分類/2024/2024-03.
  if (const auto album = albums.find(folder); album != albums.end()) return album->second;
  for (const auto& [from, to] : prefixes)
    if (folder == from || under(folder, from)) return to + folder.substr(from.size());
  return folder;
}

std::vector<std::string> lost_files(const TreeListing& before, const TreeListing& after, const FolderMoves& moves) {
  // One file can have many names through hard links, so each identity keeps a list of them.
  std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> names_after;
  for (const auto& [rel, e] : after)
    if (!e.folder) names_after[{e.dev, e.ino}].push_back(rel);
  std::vector<std::string> faults;
  for (const auto& [rel, e] : before) {
    if (e.folder || is_record(rel, e)) continue;
    const std::string folder = moves.follow(parent_of(rel));
    bool found = false;
    // A file that is gone altogether gets an empty list here, which also rules out the same-name
    // exception below.
    const auto& names = names_after[{e.dev, e.ino}];
    for (const std::string& now : names)
      found = found || parent_of(now) == folder || under(now, moves.removed) || under(now, moves.hidden);
    // A photo that the phone moved (a restore from iCloud) keeps its name, now a link to its new
    // cached file; the file it showed before stays in the cache.
    const auto same_name = after.find(folder.empty() ? name_of(rel) : folder + "/" + name_of(rel));
    // The name alone is not enough: the old file must still exist somewhere in the tree, or a
    // photo overwritten by another would pass.
    found = found || (!names.empty() && same_name != after.end() && !same_name->second.folder);
    if (!found)
      faults.push_back("lost " + rel + " (looked in " + (folder.empty() ? "the root" : folder) + " and " +
                       moves.removed + ")");
  }
  return faults;
}

std::vector<std::string> leftovers(const TreeListing& tree) {
  std::vector<std::string> faults;
  for (const auto& [rel, e] : tree) {
    // An album may take any of these names as a folder; the staging folder and the journals are
    // the engine's only at their own places.
    const std::string name = name_of(rel);
    const bool scratch_file = !e.folder && (name.starts_with(".iab_") || name.ends_with(".part") ||
                                            name.ends_with(".size") || name.ends_with(".copying") ||
                                            name.ends_with(".tmp"));
    // The staging folder and the journals are compared by their whole path, so an album folder of
    // the same name deeper in the tree is no fault.
    const bool scratch = scratch_file || rel == RENAME_TMP || rel == MOVE_JOURNAL ||
                         rel == std::string(CACHE) + "/" + std::string(INTEGRITY_JOURNAL);
    if (scratch) faults.push_back("left over: " + rel);
  }
  return faults;
}

// Reads the files as they are at the time of the call, so the records to compare with must be
// taken before the next run rewrites them.
std::map<std::string, std::string> records(const fs::path& out, const TreeListing& tree) {
  std::map<std::string, std::string> contents;
  for (const auto& [rel, e] : tree)
    if (is_record(rel, e)) contents[rel] = read_file(out / rel);
  return contents;
}

std::vector<std::string> changes(const fs::path& out, const TreeListing& before,
                                 const std::map<std::string, std::string>& records_before, const TreeListing& after) {
  std::vector<std::string> faults;
  // The names of both listings together, so that additions and removals come out of the same loop.
  std::set<std::string> names;
  for (const auto& [rel, e] : before) names.insert(rel);
  for (const auto& [rel, e] : after) names.insert(rel);
  for (const std::string& rel : names) {
    const auto b = before.find(rel), a = after.find(rel);
    if (b == before.end()) {
      faults.push_back("second run added " + rel);
    } else if (a == after.end()) {
      faults.push_back("second run removed " + rel);
    } else if (b->second.folder != a->second.folder) {
      faults.push_back("second run changed the kind of " + rel);
    } else if (is_record(rel, b->second)) {
      // at() throws for an unknown name: records_before has to be made from the same listing as
      // `before`.
      if (read_file(out / rel) != records_before.at(rel)) faults.push_back("second run rewrote " + rel + " differently");
    } else if (!b->second.folder && b->second != a->second) {
      faults.push_back("second run changed " + rel);
    }
  }
  return faults;
}

}  // namespace ae::test
