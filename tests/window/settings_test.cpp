/*
 * Runs SettingsFile on real files in temporary folders and compares what is loaded and the exact
 * text that is saved. Loading falls back to an empty object for a missing or damaged file and
 * otherwise drops just the entries of the wrong shape. Saving replaces the file through a
 * neighbour ending in ".tmp", and text that could not be parsed is first kept under ".broken". The
 * damage test therefore loads and saves through the same object, in that order.
 */
#include "window/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/links_here.h"
#include "tests/support/native_text.h"
#include "tests/support/temp_dir.h"

namespace ae::gui {
namespace {
namespace fs = std::filesystem;
using test::native_lines;
using test::read_file;
using test::TempDir;
using test::write_file;

struct LoadCase {
  const char* what;
  const char* file;
  const char* loaded;  // compact JSON of what load() gives
};

// A file that is not a JSON object gives "{}", while a bad known entry is dropped alone:
// date_prefix 0 goes and prune beside it stays. Null is dropped for lang, out and options but kept
// for media_types and last_backup. An empty out is kept, an empty device_udid is not. Entries with
// unknown names pass through.
TEST(SettingsLoad, CorrectsEveryShape) {
  const LoadCase cases[] = {
      {"array", "[1, 2]", "{}"},
      {"number", "42", "{}"},
      {"not json", "{\"lang\": ", "{}"},
      {"empty file", "", "{}"},
      {"lang in capitals", R"({"lang":"EN"})", "{}"},
      {"lang spelled out", R"({"lang":"english"})", "{}"},
      {"lang null", R"({"lang":null})", "{}"},
      {"lang kept", R"({"lang":"en"})", R"({"lang":"en"})"},
      {"out a number", R"({"out":5})", "{}"},
      {"out null", R"({"out":null})", "{}"},
      {"out empty stays", R"({"out":""})", R"({"out":""})"},
      {"chosen phone a number", R"({"device_udid":8110})", "{}"},
      {"chosen phone empty", R"({"device_udid":""})", "{}"},
      {"chosen phone kept", R"({"device_udid":"00008110-0001"})", R"({"device_udid":"00008110-0001"})"},
      {"options an array", R"({"options":[true]})", "{}"},
      {"options a string", R"({"options":"x"})", "{}"},
      {"options null", R"({"options":null})", "{}"},
      {"date_prefix 0", R"({"options":{"date_prefix":0,"prune":true}})", R"({"options":{"prune":true}})"},
      {"prune a string", R"({"options":{"prune":"yes","media_on":false}})", R"({"options":{"media_on":false}})"},
      {"media_types filtered", R"({"options":{"media_types":["ビデオ",3,null,"x"]}})",
       R"({"options":{"media_types":["ビデオ","x"]}})"},
      {"media_types a string", R"({"options":{"media_types":"ビデオ"}})", R"({"options":{}})"},
      {"media_types null stays", R"({"options":{"media_types":null}})", R"({"options":{"media_types":null}})"},
      {"media_types empty stays", R"({"options":{"media_types":[]}})", R"({"options":{"media_types":[]}})"},
      {"unknown option kept on load", R"({"options":{"zoom":2}})", R"({"options":{"zoom":2}})"},
      {"last_backup a string", R"({"last_backup":"yesterday"})", "{}"},
      {"last_backup null stays", R"({"last_backup":null})", R"({"last_backup":null})"},
      {"when a number", R"({"last_backup":{"when":5,"items":"1,234"}})", R"({"last_backup":{"items":"1,234"}})"},
      {"items an array", R"({"last_backup":{"when":"2026-01-02 03:04","items":[]}})",
       R"({"last_backup":{"when":"2026-01-02 03:04"}})"},
      {"unknown top-level kept", R"({"zeta":1,"lang":"ja","alpha":[2]})", R"({"zeta":1,"lang":"ja","alpha":[2]})"},
      {"not UTF-8", "{\"out\":\"\xff\xfe\"}", "{}"},
      {"byte-order mark", "\xEF\xBB\xBF{\"lang\":\"en\"}", R"({"lang":"en"})"},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so no file from an earlier case can affect the result.
    TempDir dir;
    write_file(dir / "_settings.json", c.file);
    // The comparison is by text, so the order of the keys counts too: "zeta" must stay before
    // "alpha" as in the file.
    EXPECT_EQ(SettingsFile(dir / "_settings.json").load().dump(), c.loaded) << c.what;
  }
}

TEST(SettingsLoad, MissingFileOrFolderGivesDefaults) {
  TempDir dir;
  EXPECT_EQ(SettingsFile(dir / "_settings.json").load(), Settings::object());
  EXPECT_EQ(SettingsFile(dir / "no_such_folder" / "_settings.json").load(), Settings::object());
  // An empty path must give the defaults as well, without an exception.
  EXPECT_EQ(SettingsFile(fs::path()).load(), Settings::object());
}

TEST(SettingsLoad, DeepNestingIsDamage) {
  TempDir dir;
  // The outer object is a level of its own, so MAX_SETTINGS_DEPTH - 1 arrays reach exactly the
  // limit and must still load. At 100000 levels, code that recurses once per level could run out
  // of stack.
  const auto nested = [](int depth) {
    return "{\"x\":" + std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') + "}";
  };
  write_file(dir / "ok.json", nested(MAX_SETTINGS_DEPTH - 1));
  EXPECT_TRUE(SettingsFile(dir / "ok.json").load().contains("x"));
  write_file(dir / "deep.json", nested(100000));
  EXPECT_EQ(SettingsFile(dir / "deep.json").load(), Settings::object());
}

TEST(SettingsSave, ExactWrittenForm) {
  TempDir dir;
  SettingsFile file(dir / "_settings.json");
  write_file(file.path(), R"({"zeta":true,"lang":"en","options":{"prune":true}})");
  Settings d = file.load();
  // The key keeps its old place between "lang" and "out", but its value is replaced whole, so
  // "prune" is gone from the result. The two bare strings become an array, as the expected text
  // shows.
  d["options"] = Settings{{"date_prefix", true}, {"media_types", {"ビデオ", "画面録画"}}};
  d["out"] = "E:\\写真";
  d["last_backup"] = Settings::object();
  d["list"] = Settings::array();
  file.save(d);
  // Pins one space of indent per level, non-ASCII text written as it is, empty containers on one
  // line and no line break at the end.
  EXPECT_EQ(read_file(file.path()),
            native_lines("{\n"
            " \"zeta\": true,\n"
            " \"lang\": \"en\",\n"
            " \"options\": {\n"
            "  \"date_prefix\": true,\n"
            "  \"media_types\": [\n"
            "   \"ビデオ\",\n"
            "   \"画面録画\"\n"
            "  ]\n"
            " },\n"
            " \"out\": \"E:\\\\写真\",\n"
            " \"last_backup\": {},\n"
            " \"list\": []\n"
            "}"));
  EXPECT_FALSE(fs::exists(dir / "_settings.json.tmp"));
}

TEST(SettingsSave, ReplacesTheFileWholeAndNeverWritesThroughALink) {
  SKIP_WITHOUT_LINKS();
  TempDir dir;
  write_file(dir / "elsewhere.json", "{\"lang\":\"en\"}");
  fs::create_symlink(dir / "elsewhere.json", dir / "_settings.json");
  // The temporary name is a link too, so writing through either name would change elsewhere.json.
  fs::create_symlink(dir / "elsewhere.json", dir / "_settings.json.tmp");
  SettingsFile file(dir / "_settings.json");
  Settings d = file.load();
  d["out"] = "x";
  file.save(d);
  EXPECT_EQ(read_file(dir / "elsewhere.json"), "{\"lang\":\"en\"}");
  // Loading followed the link, which is why "lang" is in the saved text; saving put a regular file
  // in the link's place.
  EXPECT_FALSE(fs::is_symlink(dir / "_settings.json"));
  EXPECT_EQ(read_file(dir / "_settings.json"), native_lines("{\n \"lang\": \"en\",\n \"out\": \"x\"\n}"));
  // symlink_status looks at the name itself, so a leftover link would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "_settings.json.tmp")));
}

TEST(SettingsSave, DamagedFileIsSetAsideOnceBeforeTheFirstSave) {
  TempDir dir;
  SettingsFile file(dir / "_settings.json");
  write_file(file.path(), "{\"out\": \"D:\\\\photos\", oops");
  const Settings d = file.load();
  EXPECT_EQ(d, Settings::object());
  EXPECT_FALSE(fs::exists(dir / "_settings.json.broken"));  // loading alone moves nothing
  // This save has to move the unreadable text aside before it writes, or the user's old settings
  // would be lost.
  file.save(Settings{{"options", Settings::object()}});
  EXPECT_EQ(read_file(dir / "_settings.json.broken"), "{\"out\": \"D:\\\\photos\", oops");
  EXPECT_EQ(read_file(file.path()), native_lines("{\n \"options\": {}\n}"));
  // The file is now valid. A second move would overwrite the only copy of the damaged text, so
  // ".broken" must still hold the first one.
  file.save(Settings{{"lang", "en"}});
  EXPECT_EQ(read_file(dir / "_settings.json.broken"), "{\"out\": \"D:\\\\photos\", oops");
}

// "[1]" parses as JSON and merely has the wrong shape, so the save overwrites it with "{}" and
// keeps no copy.
TEST(SettingsSave, WrongShapeIsNotSetAside) {
  TempDir dir;
  SettingsFile file(dir / "_settings.json");
  write_file(file.path(), "[1]");
  file.save(file.load());
  EXPECT_FALSE(fs::exists(dir / "_settings.json.broken"));
  EXPECT_EQ(read_file(file.path()), "{}");
}

TEST(SettingsSave, FailureIsSilentAndLeavesThePreviousFile) {
  TempDir dir;
  SettingsFile missing_folder(dir / "gone" / "_settings.json");
  // Saving into a missing folder must return without an exception and must not create the folder.
  missing_folder.save(Settings{{"lang", "en"}});
  EXPECT_FALSE(fs::exists(dir / "gone"));

  // The settings name taken by a folder: the rename fails and nothing is left behind.
  fs::create_directories(dir / "_settings.json" / "inside");
  SettingsFile blocked(dir / "_settings.json");
  // A folder under the settings name loads as defaults but does not count as damage: the save
  // below must not move it to ".broken".
  EXPECT_EQ(blocked.load(), Settings::object());
  blocked.save(Settings{{"lang", "en"}});
  EXPECT_FALSE(fs::exists(dir / "_settings.json.broken"));
  EXPECT_TRUE(fs::is_directory(dir / "_settings.json" / "inside"));
  // After the failed rename the temporary file has to be removed as well.
  EXPECT_FALSE(fs::exists(dir / "_settings.json.tmp"));
}

}  // namespace
}  // namespace ae::gui
