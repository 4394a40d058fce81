/*
 * Checks the table of window texts and the functions that look texts up and fill them in. One test
 * walks the whole table, so a new entry is covered without a change here; the others pin chosen
 * texts, keys built at run time from a step number or a phase name, and the order of fixed lists.
 * Filling is tested first on plain strings and then through phrases, where the inserted part is
 * itself a text key. The tests share no state and can run in any order.
 */
#include "window/texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/frame/names.h"

namespace ae::gui {
namespace {

TEST(Texts, EveryKeyHasBothLanguages) {
  for (const auto& entry : STR) {
    const auto key = TextKey::find(entry.key);
    // ASSERT leaves the test here, since the lines below dereference the key.
    ASSERT_TRUE(key.has_value()) << entry.key;
    EXPECT_FALSE(text_in(*key, "ja").empty()) << entry.key;
    EXPECT_FALSE(text_in(*key, "en").empty()) << entry.key;
    EXPECT_EQ(text_in(*key, "ja"), entry.ja);
    EXPECT_EQ(text_in(*key, "en"), entry.en);
  }
  // Texts whose words are the same in both languages are names, not missing translations.
  const std::set<std::string_view> same_in_both = {"device"};
  // An entry with equal texts fails unless its key is in the set above, so a new name of that kind
  // has to be added there.
  for (const auto& entry : STR) {
    if (!same_in_both.contains(entry.key)) {
      EXPECT_NE(entry.ja, entry.en) << entry.key;
    }
  }
}

TEST(Texts, ExactFormsUsersSee) {
  EXPECT_EQ(text_in("dest_ph", "ja"), "例: E:\\iPhoneAlbums");
  EXPECT_EQ(text_in("dest_ph", "en"), "e.g. E:\\iPhoneAlbums");
  EXPECT_EQ(text_in("probe_ok", "ja"), "✅ 接続できました  {name} / iOS {version}");
  EXPECT_EQ(text_in("probe_ok", "en"), "✅ Connected  {name} / iOS {version}");
  EXPECT_EQ(text_in("running", "en"), "{label}…");
  EXPECT_EQ(text_in("title", "fr"), "Orvanel Album Backup");  // anything but "ja" is English
}

TEST(Texts, RunTimeKeyFamilies) {
  const std::pair<int, const char*> steps[] = {{1, "接続を確認"}, {2, "アルバムを確認"}, {3, "バックアップを始める"}};
  for (const auto& [n, ja] : steps) {
    ASSERT_TRUE(step_key(n).has_value()) << n;
    EXPECT_EQ(text_in(*step_key(n), "ja"), ja);
  }
  // Only 1 to 3 are steps. 10 must not pass as step 1.
  for (const int n : {0, 4, -1, 10}) EXPECT_FALSE(step_key(n).has_value()) << n;

  const std::pair<const char*, const char*> phases[] = {{"db", "Fetching album info"},
                                                        {"scan", "Listing photos on the iPhone"},
                                                        {"download", "Downloading photos"},
                                                        {"organize", "Organizing into folders"}};
  for (const auto& [phase, en] : phases) {
    ASSERT_TRUE(phase_key(phase).has_value()) << phase;
    EXPECT_EQ(text_in(*phase_key(phase), "en"), en);
  }
  // A phase name must match exactly: other case or a trailing space gives no key.
  for (const char* phase : {"", "prune", "DB", "db "}) EXPECT_FALSE(phase_key(phase).has_value()) << phase;

  const char* options[] = {"opt_date", "opt_skip", "opt_refresh", "opt_prune", "opt_fast", "opt_hidden", "opt_favorites", "opt_edits"};
  // The position counts, not just the set of keys. The loop runs to the size of OPTION_BOX_KEYS,
  // so options must grow along with it.
  for (std::size_t i = 0; i < OPTION_BOX_KEYS.size(); ++i) EXPECT_EQ(OPTION_BOX_KEYS[i].name(), options[i]);
}

TEST(Texts, FillReplacesLiterally) {
  struct Case {
    std::string_view text, name, version, filled;
  };
  // An inserted value is not searched again: with name "{version}" and version "17", "{name}
  // {version}" gives "{version} 17", not "17 17". A repeated placeholder is filled each time, and
  // an unknown one stays as it is.
  const Case cases[] = {
      {"✅ Connected  {name} / iOS {version}", "Aki's iPhone", "17.2", "✅ Connected  Aki's iPhone / iOS 17.2"},
      {"{name}", "%1", "x", "%1"},
      {"{name} {version}", "{version}", "17", "{version} 17"},
      {"{name}{name}", "a", "", "aa"},
      {"no placeholder {nam}", "a", "b", "no placeholder {nam}"},
      {"{name}", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill(c.text, {{"{name}", c.name}, {"{version}", c.version}}), c.filled) << c.text;
  }
}

// A phrase is shown in whichever language is asked for, the text filling a placeholder too.
TEST(Texts, PhrasesShowInEitherLanguage) {
  struct Case {
    Phrase phrase;
    std::string_view ja, en;
  };
  // The label is stored as a key, not as finished text, so one phrase gives "Album review…" in
  // English and the Japanese label in Japanese.
  const Case cases[] = {
      {{"idle"}, "待機中", "Ready"},
      {{"running", {{"{label}", TextKey("label_list")}}}, "アルバムの確認を実行中…", "Album review…"},
      {{"finished", {{"{label}", TextKey("label_run")}}}, "バックアップが終わりました", "Backup finished"},
      {{"finished"}, "{label}が終わりました", "{label} finished"},  // nothing to fill: as in the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(phrase_text(c.phrase, "ja"), c.ja) << c.phrase.key.name();
    EXPECT_EQ(phrase_text(c.phrase, "en"), c.en) << c.phrase.key.name();
  }
}

TEST(Texts, MediaOrderCoversEveryMediaType) {
  // Sets ignore order and duplicates, so this finds a missing or surplus type only. The first and
  // last place are checked on their own below.
  const std::set<std::string_view> order(MEDIA_ORDER.begin(), MEDIA_ORDER.end());
  const std::set<std::string_view> types(MEDIA_TYPES.begin(), MEDIA_TYPES.end());
  EXPECT_EQ(order, types);
  EXPECT_EQ(MEDIA_ORDER.front(), "ビデオ");
  EXPECT_EQ(MEDIA_ORDER.back(), "アニメーション");
}

}  // namespace
}  // namespace ae::gui
