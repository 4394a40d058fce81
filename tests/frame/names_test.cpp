/*
 * Checks how titles become names fit for the disk and how the program's own names are recognised.
 * safe() cleans a single name, while normalize_name() folds case. The name sets hold folded
 * entries, so a lookup has to fold its argument first. special_names() takes no argument: it
 * follows the language last given to set_language().
 */
#include <gtest/gtest.h>

#include "engine/frame/language.h"
#include "engine/frame/names.h"

namespace ae {
namespace {

TEST(Safe, SanitizesNames) {
  // Outer white space goes before control characters are replaced: "\tTrip\n" gives "Trip", not
  // "_Trip_". The reserved-name check looks at the part before the first dot, so "nul.tar.gz" gets
  // its underscore and "LPT10" does not. The NUL case needs its explicit length of 7, since a
  // plain literal would end at the NUL.
  const std::pair<std::string, const char*> cases[] = {
      {"Trip", "Trip"},
      {"a/b", "a_b"},
      {"<>:\"/\\|?*", "_________"},
      {"...", "untitled"},
      {"   ", "untitled"},
      {"", "untitled"},
      {"\u3000 \t", "untitled"},
      {"  Summer  ", "Summer"},
      {"name . .", "name . "},
      {"name. ", "name"},
      {"con", "_con"},
      {"Con.jpg", "_Con.jpg"},
      {"lpt9.txt", "_lpt9.txt"},
      {"AUX", "_AUX"},
      {"nul.tar.gz", "_nul.tar.gz"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
      {"LPT10", "LPT10"},
      {"a.b.c", "a.b.c"},
      {".hidden", ".hidden"},
      {"旅行 2024", "旅行 2024"},
      {"🎉 Party?", "🎉 Party_"},
      {" con ", "_con"},
      {"\tTrip\n", "Trip"},
      {"a\nb\x1f" "c\x01", "a_b_c_"},
      {std::string("Trip\0/x", 7), "Trip__x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(safe(in), out) << "input: '" << in << "'";
}

TEST(ManagedNames, InternalNamesMatchInAnyCase) {
  const auto& names = internal_names();
  EXPECT_EQ(names.size(), 27u);
  for (const char* n : {"_CACHE_dcim", "_cache_DCIM", "_Unsorted", "_unsorted", "_未分類", "SCHEMA_DUMP.TXT",
                        "_shared albums", "_共有アルバム", "_hidden", "_非表示", "_FAVORITES", "_お気に入り",
                        "_album_state.json.TMP", "_Rename_Journal.json", "_rename_journal.json.tmp", "_Removed",
                        "_削除済み", "_MediaTypes", "_photos_db", "_Failed_Downloads.txt", "_iCloudにしか無い写真.txt"})
    EXPECT_TRUE(names.count(normalize_name(n))) << n;
  // "UnknownDate" is in the special whitelist and still not internal; "_cache" is only the start
  // of an internal name, and a lookup matches whole names.
  for (const char* n : {"日付不明", "UnknownDate", "Trip", "_cache"}) EXPECT_FALSE(names.count(normalize_name(n))) << n;
}

TEST(ManagedNames, FullCaseFoldingIsUsed) {
  // A full fold turns the sharp s into "ss"; a simple lower-casing would not.
  EXPECT_EQ(normalize_name("STRASSE"), normalize_name("Straße"));
}

TEST(ManagedNames, SpecialWhitelistHoldsBothLanguages) {
  const auto& names = _special_whitelist();
  EXPECT_EQ(names.size(), 33u);
  for (const char* n : {"日付不明", "unknowndate", "_UNSORTED", "Live Photos", "Slo-mo", "スローモーション", "セルフィー",
                        "_Shared Albums", "_共有アルバム", "_Hidden", "_お気に入り"})
    EXPECT_TRUE(names.count(normalize_name(n))) << n;
  EXPECT_FALSE(names.count(normalize_name("_cache_DCIM")));
}

TEST(ManagedNames, SpecialNamesFollowTheLanguage) {
  set_language("en");
  const auto en = special_names();
  EXPECT_EQ(en.unsorted, "_Unsorted");
  EXPECT_EQ(en.nodate, "UnknownDate");
  ASSERT_EQ(en.types.size(), 10u);
  EXPECT_EQ(en.types[0], (std::pair<std::string, std::string>{"画面録画", "Screen Recordings"}));
  EXPECT_EQ(en.types[9], (std::pair<std::string, std::string>{"セルフィー", "Selfies"}));
  // The language is shared by the whole process, so the test has to leave Japanese behind for
  // tests that expect it without setting it.
  set_language("ja");
  const auto ja = special_names();
  EXPECT_EQ(ja.removed, "_削除済み");
  EXPECT_EQ(ja.media, "_メディアタイプ");
  EXPECT_EQ(ja.types[9].second, "セルフィー");
  EXPECT_EQ(media_name("Live Photos"), "Live Photos");
}

}  // namespace
}  // namespace ae
