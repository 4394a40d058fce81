#include "tools/samplelib/album_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "tools/samplelib/feature_albums.h"
#include "tools/samplelib/random_streams.h"
#include "tools/samplelib/seeded_random.h"

namespace samplelib {
namespace {

struct SmartAlbum {
  int kind;
  std::string_view title;
};
// Collections of other kinds than the user's albums: the Favorites smart album (1609), Recents, and
// a Shared-with-You conversation (1509). Titled and given membership rows, so that a reader which
// ignores ZKIND lists them as albums.
constexpr std::array<SmartAlbum, 3> SMART_ALBUMS = {{{1609, "Favorites"}, {1507, "Recents"}, {1509, "Aki"}}};
constexpr std::int64_t SMART_ALBUM_MEMBERS = 5;
constexpr std::int64_t MEMBERS_PER_ALBUM = 3;

// 2015-01-01 to 2025-01-01 in seconds since 2001-01-01 UTC.
constexpr std::uint64_t FIRST_DATE = 441763200;
// The span is 315619200 seconds, or 3653 days; offsets are drawn below it, so the end date itself
// is not reached.
constexpr std::uint64_t DATE_SPAN = 757382400 - FIRST_DATE;

// Pads to at least four digits: 7 becomes 0007, while 12345 keeps all five.
std::string numbered(std::string_view prefix, std::int64_t n) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(n));
  return std::string(prefix) + digits;
}

class AlbumTable {
 public:
  explicit AlbumTable(SeededRandom& rng) : rng_(rng) {}

  std::int64_t add(int kind, std::optional<std::string> title, bool trashed, std::optional<std::int64_t> parent) {
    Album a;
    // Keys run from 1 without gaps in the order of the calls, so an album's key is its index in
    // the vector plus one.
    a.pk = static_cast<std::int64_t>(albums_.size()) + 1;
    a.kind = kind;
    a.title = std::move(title);
    a.trashed = trashed;
    a.parent = parent;
    // Each row draws its uuid before its date; swapping the two would change the values of this
    // row and of later ones.
    a.uuid = rng_.uuid();
    a.creation_date = static_cast<double>(FIRST_DATE + rng_.below(DATE_SPAN));
    albums_.push_back(std::move(a));
    return albums_.back().pk;
  }
  std::vector<Album> take() { return std::move(albums_); }

 private:
  SeededRandom& rng_;
  std::vector<Album> albums_;
};

struct Collections {
  std::vector<Album> albums;
  std::vector<std::int64_t> smart;         // pks of smart albums
  std::vector<std::int64_t> with_members;  // pks of user albums that get members, trashed ones included
};

Collections plan_collections(const Options& options, SeededRandom& rng) {
  AlbumTable table(rng);
  Collections c;
  const std::int64_t root = table.add(KIND_ROOT_FOLDER, std::nullopt, false, std::nullopt);
  for (const SmartAlbum& s : SMART_ALBUMS) c.smart.push_back(table.add(s.kind, std::string(s.title), false, std::nullopt));

  std::vector<std::int64_t> feature_pk;
  for (const FeatureNode& node : feature_nodes()) {
    // A node names its parent by its index in the feature list, so parents have to come before
    // their children there.
    const std::int64_t parent = node.parent == TOP_LEVEL ? root : feature_pk[static_cast<std::size_t>(node.parent)];
    std::optional<std::string> title;
    if (node.title) title = std::string(*node.title);
    const std::int64_t pk = table.add(node.folder ? KIND_FOLDER : KIND_USER_ALBUM, std::move(title), node.trashed, parent);
    feature_pk.push_back(pk);
    if (!node.folder && !node.empty) c.with_members.push_back(pk);
  }

  // Generated folders: the first ones form a chain as deep as allowed, the rest hang anywhere
  // above that depth.
  struct Parent {
    std::int64_t pk;
    int level;
  };
  std::vector<Parent> folder_parents = {{root, 0}};
  std::vector<std::int64_t> generated_folders;
  // The requested number includes the feature folders, so just the remainder is generated; at zero
  // or less the loop does not run.
  const std::int64_t folder_count = options.folders - feature_folder_count();
  for (std::int64_t i = 0; i < folder_count; ++i) {
    // With a depth of 3, folders 1, 2 and 3 form a chain at levels 1, 2 and 3. Folder 3 is not
    // kept as a parent, since a child would sit at level 4, so later folders choose among the
    // root, folder 1 and folder 2.
    const Parent parent = i < options.depth ? folder_parents.back() : folder_parents[rng.below(folder_parents.size())];
    const std::int64_t pk = table.add(KIND_FOLDER, numbered("Folder ", i + 1), false, parent.pk);
    generated_folders.push_back(pk);
    if (parent.level + 1 < options.depth) folder_parents.push_back({pk, parent.level + 1});
  }

  // Generated albums, spread over the top level and every generated folder.
  const std::int64_t album_count = options.albums - feature_album_count();
  for (std::int64_t i = 0; i < album_count; ++i) {
    // Slot 0 is the top level and slot n the nth generated folder: two folders give slots 0 to 2.
    // Without generated folders, each album goes to the root.
    const std::uint64_t slot = rng.below(generated_folders.size() + 1);
    const std::int64_t parent = slot == 0 ? root : generated_folders[slot - 1];
    c.with_members.push_back(table.add(KIND_USER_ALBUM, numbered("Album ", i + 1), false, parent));
  }
  c.albums = table.take();
  return c;
}

// Picks distinct members for one album after another. Each user album starts with a member of the
// previous one, so that albums share items.
class MemberPicker {
 public:
  // Asset keys start at 1, so the table has one extra entry and index 0 stays unused. Rounds start
  // at 1 too, so the initial 0 means not taken yet.
  MemberPicker(SeededRandom& rng, std::int64_t asset_count)
      : rng_(rng), asset_count_(asset_count), taken_by_(static_cast<std::size_t>(asset_count) + 1, 0) {}

  void pick(std::int64_t album, std::int64_t count, bool share_with_previous, std::vector<Membership>& out) {
    // A new round number makes the old marks stale at once, which saves clearing the table for
    // each album.
    ++round_;
    // Without this cap, asking for more distinct assets than exist would keep the drawing loop
    // below running for ever.
    count = std::min(count, asset_count_);
    const std::size_t first = out.size();
    // The shared member counts towards `count` and is marked as taken, so the loop cannot add it
    // twice.
    if (share_with_previous && !previous_.empty() && count > 0) {
      add(album, previous_[rng_.below(previous_.size())], out);
    }
    while (static_cast<std::int64_t>(out.size() - first) < count) {
      const auto asset = static_cast<std::int64_t>(rng_.below(static_cast<std::uint64_t>(asset_count_))) + 1;
      if (taken_by_[static_cast<std::size_t>(asset)] != round_) add(album, asset, out);
    }
    // Replaced even when nothing was picked, so an album after an empty one shares no member.
    previous_.clear();
    for (std::size_t i = first; i < out.size(); ++i) previous_.push_back(out[i].asset);
  }

 private:
  void add(std::int64_t album, std::int64_t asset, std::vector<Membership>& out) {
    taken_by_[static_cast<std::size_t>(asset)] = round_;
    out.push_back({album, asset});
  }

  SeededRandom& rng_;
  std::int64_t asset_count_;
  std::vector<std::int64_t> taken_by_;  // per asset pk: the last round that took it
  std::int64_t round_ = 0;
  std::vector<std::int64_t> previous_;
};

}  // namespace

AlbumPlan plan_albums(const Options& options, std::int64_t asset_count) {
  SeededRandom album_rng(derive_seed(options.seed, static_cast<std::uint64_t>(Stream::albums)));
  Collections c = plan_collections(options, album_rng);

  // Members have a generator of their own, so the number of draws made for the albums does not
  // shift its sequence.
  SeededRandom member_rng(derive_seed(options.seed, static_cast<std::uint64_t>(Stream::memberships)));
  MemberPicker picker(member_rng, asset_count);
  AlbumPlan plan;
  // These picks come on top of the total below. The last smart album also counts as the previous
  // one for the first user album, which therefore shares a member with it.
  for (std::int64_t pk : c.smart) picker.pick(pk, SMART_ALBUM_MEMBERS, false, plan.memberships);

  const auto albums = static_cast<std::int64_t>(c.with_members.size());
  const std::int64_t total = options.memberships > 0 ? options.memberships : MEMBERS_PER_ALBUM * albums;
  for (std::int64_t i = 0; i < albums; ++i) {
    // The remainder goes to the first albums, one each: 10 memberships over 4 albums give 3, 3, 2
    // and 2. With no albums the loop body, and so the division, is not reached.
    const std::int64_t count = total / albums + (i < total % albums ? 1 : 0);
    picker.pick(c.with_members[static_cast<std::size_t>(i)], count, true, plan.memberships);
  }
  plan.albums = std::move(c.albums);
  return plan;
}

}  // namespace samplelib
