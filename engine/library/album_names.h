#pragma once
// Naming the album folder tree: each user album's folder path under the output root, with
// collision-free names among siblings and away from the engine's own names at the top level.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ae {

struct AlbumNode {
  std::optional<std::string> title;
  std::optional<std::int64_t> kind;
  std::optional<std::int64_t> parent;  // stored parent folder
  std::string key;                     // AlbumKey
};

class AlbumNamer {
 public:
  explicit AlbumNamer(std::unordered_map<std::int64_t, AlbumNode> nodes) : meta_(std::move(nodes)) {}

  // The titled folders from the top down to the album; the album itself always ends it.
  std::vector<std::int64_t> chain(std::int64_t pk) const;
  std::string resolve_name(std::int64_t pk, bool is_root_level);
  std::optional<std::string> display_path(std::int64_t pk);

  // Names every folder of the given albums' chains, shallow first, then computes every album's
  // path, each in (key, Z_PK) order so that the first in that order keeps a contested name.
  std::unordered_map<std::int64_t, std::string> name_albums(const std::vector<std::int64_t>& albums);

  const AlbumNode* node(std::int64_t pk) const;

 private:
  std::vector<std::int64_t> by_key_order(std::vector<std::int64_t> pks) const;
  bool is_free(const std::optional<std::int64_t>& parent, const std::string& normalized, std::int64_t pk,
               bool is_root_level) const;

  std::unordered_map<std::int64_t, AlbumNode> meta_;
  std::unordered_map<std::int64_t, std::string> resolved_;
  std::map<std::pair<std::optional<std::int64_t>, std::string>, std::int64_t> taken_;
};

}  // namespace ae
