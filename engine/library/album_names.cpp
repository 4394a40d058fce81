/*
 * Gives albums display paths made of sanitized folder and album names, adding a suffix where a
 * name is already taken under the same parent. name_albums settles folders first, from the top
 * level down, then albums, each group in key order, so the order of its input does not decide who
 * keeps a plain name. Resolved names are remembered in the object, so the first claimant keeps its
 * name across later calls.
 */
#include "engine/library/album_names.h"

#include <algorithm>
#include <set>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/library/join_table.h"

namespace ae {
namespace {

constexpr int MAX_CHAIN_STEPS = 32;
constexpr int MAX_CLASH_TRIES = 999;

#ifdef _WIN32
constexpr char PATH_SEP = '\\';
#else
constexpr char PATH_SEP = '/';
#endif

std::string clash_suffix(const std::string& key) {
  std::string plain;
  for (const char c : key)
    if (c != '-') plain += c;
  // The last six characters without hyphens: "AB-1234567" gives "234567".
  return plain.size() > 6 ? plain.substr(plain.size() - 6) : plain;
}

}  // namespace

const AlbumNode* AlbumNamer::node(std::int64_t pk) const {
  const auto it = meta_.find(pk);
  return it == meta_.end() ? nullptr : &it->second;
}

std::vector<std::int64_t> AlbumNamer::chain(std::int64_t pk) const {
  std::vector<std::int64_t> nodes;
  std::optional<std::int64_t> cur = pk;
  // The step limit ends the walk even if parents form a loop.
  for (int steps = 0; cur && steps < MAX_CHAIN_STEPS; ++steps) {
    const AlbumNode* n = node(*cur);
    if (!n) break;
    // A parent that is not a folder ends the path and adds no level; the starting node may be of
    // another kind.
    if (*cur != pk && n->kind != KIND_FOLDER) break;
    // An untitled folder contributes no level; the album itself always names the last one.
    if (*cur == pk || (n->title && !n->title->empty())) nodes.push_back(*cur);
    cur = n->parent;
  }
  // The walk went upward from the album, while a path needs the outermost folder first.
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

bool AlbumNamer::is_free(const std::optional<std::int64_t>& parent, const std::string& normalized, std::int64_t pk,
                         bool is_root_level) const {
  if (is_root_level && internal_names().count(normalized)) return false;
  // Names are claimed per parent, so two folders may each hold a "Trip". A node's own claim does
  // not count as a clash.
  const auto it = taken_.find({parent, normalized});
  return it == taken_.end() || it->second == pk;
}

std::string AlbumNamer::resolve_name(std::int64_t pk, bool is_root_level) {
  // The first answer stands, even if a later call passes another root flag.
  if (const auto it = resolved_.find(pk); it != resolved_.end()) return it->second;
  const AlbumNode* n = node(pk);
  const std::optional<std::int64_t> parent = n ? n->parent : std::nullopt;
  const std::string base = safe(n && n->title ? *n->title : "");
  std::string name = base;
  if (!is_free(parent, normalize_name(base), pk, is_root_level)) {
    const std::string suffix = clash_suffix(n ? n->key : "pk" + std::to_string(pk));
    // A clashing "Trip" is tried as "Trip_234567", then "Trip_234567_2" and so on.
    for (int attempt = 1; attempt <= MAX_CLASH_TRIES; ++attempt) {
      // The key comes from the library as it stands and may hold anything a name may not.
      std::string candidate = safe(base + "_" + suffix + (attempt > 1 ? "_" + std::to_string(attempt) : ""));
      if (is_free(parent, normalize_name(candidate), pk, is_root_level)) {
        name = std::move(candidate);
        break;
      }
    }
    log(t("   ⚠ 名前が重複するため『" + base + "』を『" + name + "』として保存します",
          "   ⚠ name clash: saving '" + base + "' as '" + name + "'"));
  }
  taken_.try_emplace({parent, normalize_name(name)}, pk);
  resolved_[pk] = name;
  return name;
}

std::optional<std::string> AlbumNamer::display_path(std::int64_t pk) {
  const auto nodes = chain(pk);
  // Happens when the id is unknown; a known album is in its own chain even without a title.
  if (nodes.empty()) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i) path += PATH_SEP;
    // The first level lies in the output root, where the engine's own names are barred.
    path += resolve_name(nodes[i], i == 0);
  }
  return path;
}

std::vector<std::int64_t> AlbumNamer::by_key_order(std::vector<std::int64_t> pks) const {
  std::sort(pks.begin(), pks.end(), [&](std::int64_t a, std::int64_t b) {
    const AlbumNode* na = node(a);
    const AlbumNode* nb = node(b);
    const std::string ka = na ? na->key : "";
    const std::string kb = nb ? nb->key : "";
    // Ids break ties between equal keys, and unknown ids sort first with an empty key, so the
    // order is fully determined.
    return std::tie(ka, a) < std::tie(kb, b);
  });
  return pks;
}

std::unordered_map<std::int64_t, std::string> AlbumNamer::name_albums(const std::vector<std::int64_t>& albums) {
  // An ordered map, so the loop below meets shallow folders before deeper ones.
  std::map<std::size_t, std::vector<std::int64_t>> folders_by_depth;
  std::set<std::int64_t> seen;
  for (const auto album : albums) {
    const auto nodes = chain(album);
    // Leaves out the last node, the album itself; the addition also keeps an empty chain from
    // wrapping below zero.
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
      if (seen.insert(nodes[i]).second) folders_by_depth[chain(nodes[i]).size()].push_back(nodes[i]);
  }
  // Depth 1 must agree with the root test in display_path, because the name resolved here is the
  // one reused there.
  for (auto& [depth, folders] : folders_by_depth)
    for (const auto f : by_key_order(folders)) resolve_name(f, depth == 1);

  std::unordered_map<std::int64_t, std::string> paths;
  // Folder names are settled by now, so an album cannot take one from a sibling folder. Unknown
  // albums get no entry.
  for (const auto album : by_key_order(albums))
    if (auto p = display_path(album)) paths[album] = std::move(*p);
  return paths;
}

}  // namespace ae
