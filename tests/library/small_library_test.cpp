// A new user's library: one small album, or albums that are all empty. The join table is still
// the one the reader takes, ahead of any table whose numbers merely fall in the key ranges.
#include <gtest/gtest.h>

#include <set>

#include "engine/library/parse_albums.h"
#include "tests/support/sql_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/samplelib/sample_phone.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// A hint-less statistics table of the phone's own whose two columns hold user albums and assets.
std::string memories_table(const samplelib::Summary& s) {
  std::string sql =
      "CREATE TABLE Z_3MEMORIESBEINGCURATEDASSETS (Z_3MEMORIESBEINGCURATED INTEGER, Z_48ASSETS INTEGER);";
  for (std::int64_t i = 0; i < s.items; ++i)
    sql += "INSERT INTO Z_3MEMORIESBEINGCURATEDASSETS VALUES (" +
           std::to_string(s.albums[static_cast<std::size_t>(i) % s.albums.size()].pk) + ", " + std::to_string(i + 1) +
           ");";
  return sql;
}

TEST(SmallLibrary, JoinTableWithFewRowsIsStillTheJoinTable) {
  test::TempDir dir;
  const auto summary = samplelib::write_sample_phone(dir / "phone", samplelib::Options{.write_files = false});
  const fs::path db = dir / "phone" / "PhotoData" / "Photos.sqlite";
  test::exec_sql(db, memories_table(summary));
  const samplelib::ExpectedAlbum* album = nullptr;
  for (const auto& a : summary.albums)
    if (a.folders.empty() && a.members.size() >= 2) album = album ? album : &a;
  ASSERT_NE(album, nullptr);

  struct Case {
    const char* name;
    std::string sql;
    std::vector<std::string> members;  // of the one album left; none: no album at all
  };
  const std::string pk = std::to_string(album->pk);
  const Case cases[] = {
      {"one album of two photos",
       "DELETE FROM Z_28ASSETS WHERE rowid NOT IN (SELECT j.rowid FROM Z_28ASSETS j JOIN ZASSET s ON s.Z_PK = "
       "j.Z_3ASSETS WHERE j.Z_28ALBUMS = " + pk + " AND s.ZTRASHEDSTATE = 0 ORDER BY j.rowid LIMIT 2);",
       {album->members[0], album->members[1]}},
      {"every album empty", "DELETE FROM Z_28ASSETS;", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::exec_sql(db, c.sql);
    const AlbumIndex index = parse_albums(db);
    EXPECT_EQ(index.all_files.size(), static_cast<std::size_t>(summary.items - summary.trashed_items));
    if (c.members.empty()) {
      EXPECT_TRUE(index.albums.empty());
      continue;
    }
    ASSERT_EQ(index.albums.size(), 1u);
    const auto& [path, members] = *index.albums.begin();
    // In the order the database returns them, which need not be the table's.
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()),
              std::set<std::string>(c.members.begin(), c.members.end()));
    EXPECT_EQ(index.album_keys.at(path), album->uuid);
  }
}

}  // namespace
}  // namespace ae
