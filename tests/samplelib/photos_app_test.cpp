// The Photos app's edits on a sample database, read back by the engine's reader as a backup would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/library/parse_albums.h"
#include "tests/support/temp_dir.h"
#include "tools/photos_app/photos_app.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib::test {
namespace {
namespace fs = std::filesystem;

// Each instance writes a fresh sample library of its own, the database without the photo files, so
// an edit made through one Phone cannot show in another.
struct Phone {
  Phone() {
    Options o;
    o.write_files = false;
    write_sample_phone(root, o);
  }
  // Parses the database file anew on each call, so an index taken before an edit can be compared
  // with one taken after it.
  ae::AlbumIndex read() const { return ae::parse_albums(root / "PhotoData" / "Photos.sqlite"); }

  ae::test::TempDir dir;
  // Must stay below dir: members are initialized in the order of declaration, and this initializer
  // uses dir.
  fs::path root = dir / "phone";
};

// Joins names with the platform's own separator, as the index's keys have it, while the app's
// paths are written with '/' everywhere. On Windows, Family and Kids give Family\Kids; elsewhere
// they give Family/Kids.
std::string path(std::initializer_list<std::string_view> names) {
  fs::path p;
  for (const auto n : names) p /= fs::path(std::string(n));
  return p.string();
}

TEST(PhotosApp, EditsShowInTheAlbumIndexLikeOnThePhone) {
  struct Case {
    std::string name;
    std::function<void(PhotosApp&)> edit;
    std::string gone;        // an album path that the edit removes
    std::string appears;     // the album path that holds the album afterwards (empty: none)
  };
  const std::vector<Case> cases = {
      {"rename", [](PhotosApp& p) { p.rename_album("Family/Kids", "Kinder"); }, path({"Family", "Kids"}),
       path({"Family", "Kinder"})},
      {"move into a folder", [](PhotosApp& p) { p.move_album("Trip", "旅行/ヨーロッパ"); }, "Trip",
       path({"旅行", "ヨーロッパ", "Trip"})},
      {"move to the top level", [](PhotosApp& p) { p.move_album("旅行/ヨーロッパ/ローマ", ""); },
       path({"旅行", "ヨーロッパ", "ローマ"}), "ローマ"},
      {"into a new folder",
       [](PhotosApp& p) { p.move_album("家族旅行", p.create_folder("旅行", "2024")); }, "家族旅行",
       path({"旅行", "2024", "家族旅行"})},
      {"delete", [](PhotosApp& p) { p.delete_album("家族旅行"); }, "家族旅行", ""},
      {"rename the enclosing folder", [](PhotosApp& p) { p.rename_folder("Family", "Familie"); },
       path({"Family", "Kids"}), path({"Familie", "Kids"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new library for each case, since several cases act on the same album: 家族旅行 is moved by one
    // and deleted by another.
    Phone phone;
    const ae::AlbumIndex before = phone.read();
    // Without this check a misspelt path would pass the test for its absence below.
    ASSERT_TRUE(before.albums.contains(c.gone));
    PhotosApp app(phone.root);
    c.edit(app);
    // The app object still exists here, so an edit has to be visible to a separate reader as soon
    // as its call returns.
    const ae::AlbumIndex after = phone.read();
    EXPECT_FALSE(after.albums.contains(c.gone));
    EXPECT_EQ(after.all_files, before.all_files);  // no photo leaves the library
    if (c.appears.empty()) {
      EXPECT_EQ(after.albums.size(), before.albums.size() - 1);
      continue;
    }
    ASSERT_TRUE(after.albums.contains(c.appears));
    // Compares whole lists, so the members must also keep their order.
    EXPECT_EQ(*after.albums.find(c.appears), *before.albums.find(c.gone));
    EXPECT_EQ(after.album_keys.at(c.appears), before.album_keys.at(c.gone));  // the same album
  }
}

TEST(PhotosApp, TakingAPhotoOutOfAnAlbumKeepsItInTheLibrary) {
  Phone phone;
  const std::string paris = path({"旅行", "ヨーロッパ", "2023", "パリ 🗼"});
  const ae::AlbumIndex before = phone.read();
  const std::vector<std::string_view>& members = *before.albums.find(paris);
  // With two or more members, the list expected after the removal is not empty, so its order is
  // tested too.
  ASSERT_GE(members.size(), 2u);
  PhotosApp(phone.root).remove_from_album("旅行/ヨーロッパ/2023/パリ 🗼", std::string(members.front()));
  const ae::AlbumIndex after = phone.read();
  EXPECT_EQ(*after.albums.find(paris), std::vector<std::string_view>(members.begin() + 1, members.end()));
  EXPECT_TRUE(after.all_files.contains(std::string(members.front())));
  // The photo is no longer a member, so a second removal must fail instead of passing silently.
  EXPECT_THROW(PhotosApp(phone.root).remove_from_album("旅行/ヨーロッパ/2023/パリ 🗼", std::string(members.front())),
               std::runtime_error);
}

TEST(PhotosApp, ANewAlbumHoldsThePhotosAddedToIt) {
  Phone phone;
  PhotosApp app(phone.root);
  const std::vector<std::string> items = app.library_items();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(app.create_album("旅行", "New"), "旅行/New");
  // Added in reverse on purpose, so that the order of adding differs from the library's order.
  app.add_to_album("旅行/New", items[1]);
  app.add_to_album("旅行/New", items[0]);
  EXPECT_THROW(app.add_to_album("旅行/New", items[0]), std::runtime_error);
  const ae::AlbumIndex after = phone.read();
  std::vector<std::string_view> read = *after.albums.find(path({"旅行", "New"}));
  // Only the reader's list is sorted, not the expected one, so the comparison relies on items[0]
  // sorting before items[1].
  std::ranges::sort(read);
  EXPECT_EQ(read, (std::vector<std::string_view>{items[0], items[1]}));

  const auto listed = app.contents();
  const auto entry = std::ranges::find(listed, "旅行/New", &PhotosApp::Entry::path);
  ASSERT_NE(entry, listed.end());
  EXPECT_FALSE(entry->folder);
  // Left unsorted: the app lists members in the order they were added.
  EXPECT_EQ(entry->members, (std::vector<std::string>{items[1], items[0]}));
  const auto folder = std::ranges::find(listed, "旅行", &PhotosApp::Entry::path);
  ASSERT_NE(folder, listed.end());
  EXPECT_TRUE(folder->folder);
  EXPECT_LT(folder, entry);  // parents first
}

TEST(PhotosApp, ASharedAlbumIsRenamedAsTheSameAlbumAndLeftWithItsCopies) {
  Phone phone;
  PhotosApp app(phone.root);
  const std::vector<std::string> items = app.library_items();
  const std::string copy = app.add_to_shared_album("Family Share", items[0]);
  // A second shared album with a copy in it, to show that leaving the first one does not touch it.
  app.add_to_shared_album("Trip", items[1]);
  const ae::AlbumIndex before = phone.read();
  ASSERT_TRUE(before.shared_albums.contains("Family Share"));

  app.rename_shared_album("Family Share", "Family 2027");
  const ae::AlbumIndex renamed = phone.read();
  EXPECT_FALSE(renamed.shared_albums.contains("Family Share"));
  ASSERT_TRUE(renamed.shared_albums.contains("Family 2027"));
  // The list must hold this one copy and nothing else, so Family Share had no items before the
  // test added one.
  EXPECT_EQ(*renamed.shared_albums.find("Family 2027"), std::vector<std::string_view>{copy});
  EXPECT_EQ(renamed.shared_album_keys.at("Family 2027"), before.shared_album_keys.at("Family Share"));
  EXPECT_THROW(app.rename_shared_album("Family Share", "x"), std::runtime_error);

  app.leave_shared_album("Family 2027");
  const ae::AlbumIndex left = phone.read();
  EXPECT_FALSE(left.shared_albums.contains("Family 2027"));
  EXPECT_TRUE(left.shared_albums.contains("Trip"));
  EXPECT_FALSE(left.all_files.contains(copy));
  EXPECT_TRUE(left.all_files.contains(items[0]));  // the user's own photo stays
  EXPECT_THROW(app.leave_shared_album("Family 2027"), std::runtime_error);
}

TEST(PhotosApp, NamesThatMatchNoAlbumOrSeveralAreRefused) {
  Phone phone;
  PhotosApp app(phone.root);
  EXPECT_THROW(app.rename_album("No such album", "x"), std::runtime_error);
  EXPECT_THROW(app.rename_album("旅行", "x"), std::runtime_error);  // a folder, not an album
  // Two folders of one name in the same place are allowed. Only the later use of that name as a
  // target is refused, because it could mean either of them.
  app.create_folder("", "Twins");
  app.create_folder("", "Twins");
  EXPECT_THROW(app.move_album("Trip", "Twins"), std::runtime_error);
}

}  // namespace
}  // namespace samplelib::test
