// The name rules against any text: a title from the library becomes a folder name that stays one
// plain segment; the album tree built from such titles and keys, clashes included, gives paths of
// plain segments that lie under the output root; and any relative path, as a state file or the
// phone may hold, comes out under its root or is refused.
//
// The input's lines: the albums' key (a library's ZUUID), up to two folder titles, the album title.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/frame/names.h"
#include "engine/library/album_names.h"
#include "engine/library/join_table.h"
#include "engine/frame/channels.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"

namespace {
namespace fs = std::filesystem;

constexpr std::size_t MAX_LINES = 4;

// A name that Windows and POSIX both take as one name in one folder, as written.
bool is_plain_segment(const std::string& name) {
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
  return !name.empty() && name != "." && name != ".." && name.find_first_of("<>:\"/\\|?*") == std::string::npos &&
         std::none_of(name.begin(), name.end(), control) && name.back() != '.';
}

// True when `path` is `root` or lies below it, as written.
bool lies_under(const fs::path& path, const fs::path& root) {
  const fs::path rel = path.lexically_normal().lexically_relative(root.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (lines.size() + 1 < MAX_LINES) {
    const auto cut = text.find('\n');
    if (cut == std::string_view::npos) break;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut + 1);
  }
  lines.emplace_back(text);
  return lines;
}

// Folders from the first title down, and two albums with the last title in the innermost one: the
// second one's key sorts after the first's, so its name takes the clash suffix made from its key.
void check_album_tree(const std::string& key, const std::vector<std::string>& titles, const fs::path& root) {
  std::unordered_map<std::int64_t, ae::AlbumNode> nodes;
  std::optional<std::int64_t> parent;
  std::int64_t pk = 1;
  for (std::size_t i = 0; i + 1 < titles.size(); ++i, ++pk) {
    nodes[pk] = ae::AlbumNode{titles[i], ae::KIND_FOLDER, parent, "F" + std::to_string(pk)};
    parent = pk;
  }
  const std::int64_t first = pk, second = pk + 1;
  nodes[first] = ae::AlbumNode{titles.back(), ae::KIND_USER_ALBUM, parent, key};
  nodes[second] = ae::AlbumNode{titles.back(), ae::KIND_USER_ALBUM, parent, key + "~"};
  ae::AlbumNamer namer(std::move(nodes));
  const auto paths = namer.name_albums({first, second});
  AE_FUZZ_CHECK(paths.size() == 2);
  AE_FUZZ_CHECK(paths.at(first) != paths.at(second));
  for (const auto& [album, path] : paths) {
    for (const auto& segment : fs::path(path)) AE_FUZZ_CHECK(is_plain_segment(segment.string()));
    const auto placed = ae::safe_under_root(root, path);
    AE_FUZZ_CHECK(placed && *placed == root / path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The warnings it logs (name clashes, an ambiguous join table) would only slow the fuzzer down.
  ae::set_logger([](const std::string&, const std::string&) {});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fs::path& root = ae::fuzz::scratch_dir().path();

  const std::string name = ae::safe(text);
  AE_FUZZ_CHECK(is_plain_segment(name));
  auto lines = lines_of(text);
  // The reader gives an album without a key "pk" and its number instead.
  const std::string key = lines.size() > 1 && !lines.front().empty() ? lines.front() : "pk1";
  if (lines.size() > 1) lines.erase(lines.begin());
  check_album_tree(key, lines, root);

  for (const auto& guarded : {ae::safe_under_root(root, text), ae::safe_cache_path(root, text)})
    if (guarded) AE_FUZZ_CHECK(lies_under(*guarded, root));
  return 0;
}
