/*
 * Turns a folder into a map of facts by file name, and describes in text how two such maps differ.
 * A snapshot takes two passes: the walk collects the files and groups their names by file
 * identity, and only when every name is known can the second pass tell which files share their
 * bytes. A failed lookup throws, so that a file is not silently left out of a comparison.
 */
#include "tests/backup_run/tree_snapshot.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/folder_walk.h"
#include "engine/platform/links.h"
#include "engine/platform/paths.h"

namespace ae::test {
namespace fs = std::filesystem;

Tree snapshot(const fs::path& root) {
  struct Entry {
    fs::path relative;
    std::string rel;  // UTF-8, with "/"
    platform::FileId id;
  };
  std::vector<Entry> entries;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::string>> names;
  // Through the engine's platform layer: it reads file identity where std::filesystem cannot
  // (Windows) and never enters a link.
  platform::walk_folder(root, [&](const fs::path& relative, platform::EntryKind kind) {
    if (kind == platform::EntryKind::folder) return;
    std::error_code ec;
    const auto id = platform::file_id(root / relative, ec);
    if (!id) throw std::runtime_error("no identity for " + platform::utf8(root / relative));
    const std::u8string generic = relative.generic_u8string();
    Entry e{relative, std::string(generic.begin(), generic.end()), *id};
    // Device and number form the key together, because a file number is unique only within its
    // device.
    names[{id->device, id->number}].push_back(e.rel);
    entries.push_back(std::move(e));
  });
  Tree tree;
  for (const Entry& e : entries) {
    const fs::path path = root / e.relative;
    const auto& group = names[{e.id.device, e.id.number}];
    FileFacts f;
    std::error_code ec;
    f.size = platform::file_size(path, ec);
    if (ec) throw std::runtime_error("no size for " + platform::utf8(path));
    // If b/x.jpg and a/x.jpg are one file, both get the group "a/x.jpg" and its time. A name
    // outside root is not counted, so a file linked only from there keeps "" and 0.
    if (group.size() > 1) {
      f.link_group = *std::ranges::min_element(group);
      const auto when = platform::last_write_time(path, ec);
      if (ec) throw std::runtime_error("no time for " + platform::utf8(path));
      f.mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    }
    tree[e.rel] = f;
  }
  return tree;
}

std::string tree_difference(const Tree& expected, const Tree& actual) {
  std::ostringstream s;
  // This loop finds missing and differing files, the one below extra ones. Equal trees give an
  // empty string.
  for (const auto& [rel, f] : expected) {
    const auto it = actual.find(rel);
    if (it == actual.end()) s << "missing: " << rel << "\n";
    else if (!(it->second == f))
      s << "differs: " << rel << " size " << f.size << "/" << it->second.size << " group " << f.link_group << "/"
        << it->second.link_group << " mtime " << f.mtime_ns << "/" << it->second.mtime_ns << "\n";
  }
  for (const auto& [rel, f] : actual)
    if (!expected.contains(rel)) s << "extra: " << rel << "\n";
  return s.str();
}

}  // namespace ae::test
