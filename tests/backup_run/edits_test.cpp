// Edited photos and videos: the render that the Photos app shows sits beside its original, named
// like it with "_edited", in every folder that holds the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/backup/placed_name.h"
#include "engine/library/edit_renders.h"
#include "tests/backup_run/backup_fixture.h"
#include "tools/samplelib/sqlite_handle.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;
using Identity = std::pair<dev_t, ino_t>;

class Edits : public BackupRunTest {
 protected:
  // Every regular file below the output root but the cache: identity → its paths.
  std::multimap<Identity, fs::path> placed_files() const {
    std::multimap<Identity, fs::path> files;
    for (auto it = fs::recursive_directory_iterator(out_); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == cache_) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) files.emplace(identity(it->path()), it->path());
    }
    return files;
  }
  // The first edited item that the library shows and whose original the cache holds, by AssetPath.
  std::string an_edited_photo() const {
    const AlbumIndex index = read_library();
    std::string found;
    for (const std::string_view item : index.edited)
      if (!index.hidden.contains(item) && item.ends_with(".HEIC") && fs::exists(cached(std::string(item))) &&
          (found.empty() || item < found))
        found = item;
    return found;
  }
  // The contents of the files directly in a folder.
  std::set<std::string> contents_in(const fs::path& folder) const {
    std::set<std::string> contents;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) contents.insert(read_file(e.path()));
    return contents;
  }
  // The names placed in the output folder that hold "_edited".
  std::vector<fs::path> edited_names() const {
    std::vector<fs::path> names;
    for (const auto& [id, path] : placed_files())
      if (path.filename().string().find("_edited") != std::string::npos) names.push_back(path);
    return names;
  }
};

TEST_F(Edits, TheEditSitsBesideItsOriginalInEveryFolderAndOnlyTheRendersAreFetched) {
  start_phone(small_phone());
  const auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err;
  const AlbumIndex index = read_library();
  const auto placed = placed_files();
  int photos = 0, live_photos = 0;
  for (const std::string_view item : index.edited) {
    if (index.hidden.contains(item) || !fs::exists(cached(std::string(item)))) continue;
    const auto [first, last] = placed.equal_range(identity(cached(std::string(item))));
    ASSERT_NE(first, last) << item;
    const std::string movie = std::string(item.substr(0, item.rfind('.'))) + ".MOV";
    bool live = false;
    for (const std::string& render : edit_renders(item)) {
      if (!fs::exists(cached(render))) continue;
      const bool movie_render = render.ends_with(".mov") && !item.ends_with(".MOV");
      live |= movie_render;
      // In each folder of the original (of its movie, for the movie's render), under its name.
      const auto [shown, shown_end] = placed.equal_range(identity(cached(movie_render ? movie : std::string(item))));
      ASSERT_NE(shown, shown_end) << render;
      for (auto it = shown; it != shown_end; ++it) {
        const fs::path name = it->second.parent_path() / edited_name(it->second.filename().string(), render);
        EXPECT_EQ(identity(name), identity(cached(render))) << name;
      }
    }
    ++(live ? live_photos : photos);
  }
  EXPECT_GT(photos, 0);
  EXPECT_GT(live_photos, 0);
  // The recipe and the working files stay on the phone.
  for (const auto& e : fs::recursive_directory_iterator(cache_)) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name == "Adjustments.plist" || name.starts_with("PenultimateFullSizeRender")) << e.path();
  }
  // A verify checks the edits' names too.
  auto v = backup({"--verify"});
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  const std::vector<fs::path> edits = edited_names();
  ASSERT_FALSE(edits.empty());
  fs::remove(edits.front());
  v = backup({"--verify"});
  EXPECT_EQ(v.status, 1) << v.out;
  EXPECT_NE(v.out.find(edits.front().filename().string()), std::string::npos) << v.out;
}

TEST_F(Edits, ANewEditOfTheSameSizeIsFetchedAgainAndARevertKeepsTheEditUntilAPrune) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  const std::string photo = an_edited_photo();
  ASSERT_FALSE(photo.empty());
  const std::string render = edit_renders(photo)[1];  // FullSizeRender.heic
  // The folders that show the photo, and its edit's name in each.
  std::vector<fs::path> edits;
  for (const auto& [id, path] : placed_files())
    if (id == identity(cached(photo))) edits.push_back(path.parent_path() / edited_name(path.filename().string(), render));
  ASSERT_FALSE(edits.empty());
  const auto edit_shown = [&](const std::string& look) {
    return "edit of " + photo + " as FullSizeRender.heic: " + look;
  };
  const auto removed = [&] { return fs::exists(out_ / "_Removed") ? files_below(out_ / "_Removed") : std::set<Identity>{}; };

  photos_app().edit(photo, "look one");
  ASSERT_EQ(backup({"--refresh-db"}).status, 0);
  for (const fs::path& name : edits) EXPECT_EQ(read_file(name), edit_shown("look one")) << name;

  // The same size again: the adjustment time tells the new edit, and the prune takes the old one.
  photos_app().edit(photo, "look two");
  auto r = backup({"--refresh-db", "--prune"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(cached(render)), edit_shown("look two"));
  for (const fs::path& name : edits) {
    EXPECT_EQ(read_file(name), edit_shown("look two")) << name;
    EXPECT_FALSE(contents_in(name.parent_path()).contains(edit_shown("look one"))) << name.parent_path();
    EXPECT_TRUE(contents_in(out_ / "_Removed" / fs::relative(name.parent_path(), out_)).contains(edit_shown("look one")))
        << name;
  }
  // Without the prune, the old edit stays beside the new one.
  photos_app().edit(photo, "look six");
  ASSERT_EQ(backup({"--refresh-db"}).status, 0);
  for (const fs::path& name : edits) {
    EXPECT_EQ(read_file(name), edit_shown("look six")) << name;
    EXPECT_TRUE(contents_in(name.parent_path()).contains(edit_shown("look two"))) << name.parent_path();
  }
  // A rerun fetches nothing again; a fast one asks the phone about no render whose edit did not
  // change, its folder included (as many folder listings as a run that leaves the edits out), and
  // still fetches a new edit.
  r = backup();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("   0 new downloads"), std::string::npos) << r.out;
  const auto listings = [&](const std::vector<std::string>& args) {
    const std::uint64_t before = devsim().counter("afc.ReadDir");
    r = backup(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return devsim().counter("afc.ReadDir") - before;
  };
  const AlbumIndex index = read_library();
  const std::size_t uncached = static_cast<std::size_t>(std::ranges::count_if(index.edited, [&](std::string_view item) {
    return std::ranges::none_of(edit_renders(item), [&](const std::string& each) { return fs::exists(cached(each)); });
  }));  // an edit that the phone flags without its render: looked for each time
  EXPECT_EQ(listings({"--fast-rescan"}), listings({"--fast-rescan", "--edits", "original"}) + uncached);
  EXPECT_NE(r.out.find("   0 new downloads"), std::string::npos) << r.out;
  photos_app().edit(photo, "look ten");
  EXPECT_GT(listings({"--fast-rescan", "--refresh-db"}), listings({"--fast-rescan", "--edits", "original"}));
  EXPECT_EQ(read_file(cached(render)), edit_shown("look ten"));
  for (const fs::path& name : edits) EXPECT_EQ(read_file(name), edit_shown("look ten")) << name;

  // Reverted: the edit stays until a prune takes it into the removed folder.
  photos_app().revert(photo);
  const auto removed_before = removed();
  ASSERT_EQ(backup({"--refresh-db"}).status, 0);
  for (const fs::path& name : edits) EXPECT_EQ(read_file(name), edit_shown("look ten")) << name;
  EXPECT_EQ(removed(), removed_before);
  ASSERT_EQ(backup({"--prune"}).status, 0);
  for (const fs::path& name : edits) {
    EXPECT_FALSE(fs::exists(name)) << name;
    EXPECT_TRUE(contents_in(out_ / "_Removed" / fs::relative(name.parent_path(), out_)).contains(edit_shown("look ten")))
        << name;
  }
  EXPECT_TRUE(fs::exists(cached(photo)));
}

TEST_F(Edits, AnEditedHiddenFavouriteIsOnlyInTheHiddenFolderWithBothVersions) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  const std::string photo = an_edited_photo();
  ASSERT_FALSE(photo.empty());
  const std::string render = edit_renders(photo)[1];
  ASSERT_TRUE(fs::exists(cached(render)));
  photos_app().set_favorite(photo, true);
  photos_app().set_hidden(photo, true);
  const auto r = backup({"--refresh-db"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& file : {photo, render}) {
    const auto placed = placed_files();
    const auto [first, last] = placed.equal_range(identity(cached(file)));
    ASSERT_NE(first, last) << file;
    for (auto it = first; it != last; ++it) EXPECT_EQ(it->second.parent_path(), out_ / "_Hidden") << it->second;
  }
}

TEST_F(Edits, OriginalsOnlyFetchNoRenderAndAnUnknownWordIsRefused) {
  start_phone(small_phone());
  auto r = backup({"--edits", "original"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(edited_names().empty());
  EXPECT_FALSE(fs::exists(cache_ / "PhotoData" / "Mutations"));
  EXPECT_EQ(r.out.find("Edited versions not on the iPhone"), std::string::npos) << r.out;

  r = backup({"--edits", "sometimes"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--edits"), std::string::npos) << r.err;
}

// The phone flags an edit whose render it does not have: counted and named, the original backed
// up all the same. An edited item whose original is only in iCloud is in the cloud-only report
// and in no edit warning.
TEST_F(Edits, AMissingRenderIsCountedOnlyWhereTheOriginalIsOnThePhone) {
  start_phone(small_phone());
  const AlbumIndex index = read_library();
  std::string gone, in_icloud;
  for (const std::string_view item : index.edited) {
    if (index.hidden.contains(item)) continue;
    const bool local = fs::exists(phone_ / std::string(item));
    std::string& pick = local ? gone : in_icloud;
    if (local == !index.not_local.contains(item) && (pick.empty() || item < pick)) pick = item;
  }
  if (in_icloud.empty()) {  // an item kept in iCloud alone, edited on another device
    for (const std::string_view item : index.not_local)
      if (!index.hidden.contains(item) && item.ends_with(".HEIC") && (in_icloud.empty() || item < in_icloud))
        in_icloud = item;
    ASSERT_FALSE(in_icloud.empty());
    photos_app().edit(in_icloud, "edited elsewhere");
    fs::remove_all(phone_ / edit_folder(in_icloud));
  }
  ASSERT_FALSE(gone.empty());
  ASSERT_FALSE(fs::exists(phone_ / edit_folder(in_icloud)));
  fs::remove_all(phone_ / edit_folder(gone));

  for (const std::string lang : {"ja", "en"}) {
    SCOPED_TRACE(lang);
    const auto r = backup({"--refresh-db", "--lang", lang});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string warning = lang == "ja" ? "   ⚠ 編集後の写真・動画がiPhoneにありません: 1 個（元の写真だけを保存します）\n"
                                             : "   ⚠ Edited versions not on the iPhone: 1 (only the originals are backed up)\n";
    const std::size_t at = r.out.find(warning);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(warning, at + 1), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(at + warning.size(), gone.size() + 6), "     " + gone + "\n") << r.out;
    EXPECT_EQ(r.out.find("     " + in_icloud + "\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(cached(gone)));
  }
  EXPECT_NE(read_file(out_ / "_cloud_only_photos.txt").find(in_icloud + "\t"), std::string::npos);
  EXPECT_FALSE(edited_names().empty());
}

// What a phone may hold in a render's place, each for a photo of its own. A folder or a link is no
// render: it is reported like a missing one, never followed, and the edit fetched before stays
// with its names. An adjustment time that went backwards is another edit than the cached one: it
// is fetched again, the one before kept.
struct BadRender {
  const char* what;
  void (*make)(const fs::path& render, const fs::path& outside);
  bool reported_missing;
};

const BadRender BAD_RENDERS[] = {
    {"a folder",
     [](const fs::path& render, const fs::path&) {
       fs::remove(render);
       fs::create_directories(render / "inside");
       write_file(render / "inside" / "IMG_0001.HEIC", "in a folder");
     },
     true},
    {"a link out of the phone",
     [](const fs::path& render, const fs::path& outside) {
       fs::remove(render);
       fs::create_symlink(outside, render);
     },
     true},
    {"a link to the working file beside it",
     [](const fs::path& render, const fs::path&) {
       fs::remove(render);
       write_file(render.parent_path() / "PenultimateFullSizeRender.heic", "working file");
       fs::create_symlink("PenultimateFullSizeRender.heic", render);
     },
     true},
    {"a render whose adjustment time went backwards", nullptr, false},
};

TEST_F(Edits, AFolderOrALinkInARendersPlaceIsReportedAndAnEarlierTimeIsAnotherEdit) {
  start_phone(small_phone());
  const fs::path outside = dir_ / "outside.heic";
  write_file(outside, "secret");
  // Photos without a Live Photo movie, each to be edited once before the first backup.
  std::vector<std::string> photos;
  const std::vector<std::string> hidden = photos_app().hidden_items();
  for (const std::string& item : photos_app().library_items())
    if (photos.size() < std::size(BAD_RENDERS) && item.starts_with("DCIM/") && item.ends_with(".HEIC") &&
        fs::exists(phone_ / item) && !fs::exists(phone_ / (item.substr(0, item.size() - 5) + ".MOV")) &&
        std::ranges::find(hidden, item) == hidden.end())
      photos.push_back(item);
  ASSERT_EQ(photos.size(), std::size(BAD_RENDERS));
  for (const std::string& photo : photos) photos_app().edit(photo, "first look");
  ASSERT_EQ(backup().status, 0);
  const auto names_of = [&](const std::string& render) {
    std::vector<fs::path> names;
    for (const auto& [id, path] : placed_files())
      if (id == identity(cached(render))) names.push_back(path);
    return names;
  };
  std::vector<std::vector<fs::path>> names;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const std::string render = edit_renders(photos[i])[1];
    names.push_back(names_of(render));
    ASSERT_FALSE(names.back().empty()) << render;
    if (BAD_RENDERS[i].make) {
      BAD_RENDERS[i].make(phone_ / render, outside);
    } else {
      photos_app().edit(photos[i], "other look");
      samplelib::Database(phone_ / "PhotoData" / "Photos.sqlite")
          .exec("UPDATE ZASSET SET ZADJUSTMENTTIMESTAMP = ZADJUSTMENTTIMESTAMP - 1000 WHERE ZDIRECTORY || '/' || "
                "ZFILENAME = '" + photos[i] + "'");
    }
  }

  const auto r = backup({"--refresh-db"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  std::size_t missing = 0;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const BadRender& c = BAD_RENDERS[i];
    SCOPED_TRACE(c.what);
    const std::string render = edit_renders(photos[i])[1];
    const std::string first = "edit of " + photos[i] + " as FullSizeRender.heic: first look";
    missing += c.reported_missing;
    EXPECT_EQ(r.out.find("     " + photos[i] + "\n") != std::string::npos, c.reported_missing) << r.out;
    EXPECT_TRUE(fs::exists(cached(photos[i])));
    if (c.reported_missing) {
      // Nothing came from the phone in its place; the edit fetched before keeps its names.
      EXPECT_EQ(read_file(cached(render)), first);
      EXPECT_EQ(names_of(render), names[i]);
    } else {
      EXPECT_EQ(read_file(cached(render)), "edit of " + photos[i] + " as FullSizeRender.heic: other look");
      EXPECT_EQ(read_file(cached(render + ".replaced")), first);
      for (const fs::path& name : names[i]) {
        EXPECT_EQ(identity(name), identity(cached(render))) << name;
        EXPECT_TRUE(contents_in(name.parent_path()).contains(first)) << name;
      }
    }
  }
  EXPECT_NE(r.out.find("Edited versions not on the iPhone: " + std::to_string(missing) + " "), std::string::npos)
      << r.out;
  for (const auto& e : fs::recursive_directory_iterator(out_))
    if (e.is_regular_file()) {
      EXPECT_NE(read_file(e.path()), "secret") << e.path();
      EXPECT_NE(read_file(e.path()), "working file") << e.path();
      EXPECT_NE(read_file(e.path()), "in a folder") << e.path();
    }
}

}  // namespace
}  // namespace ae::test
