/*
 * Runs the real command-line program with different arguments and checks its exit status, what it
 * writes to each output stream and which files it leaves behind. No phone takes part: tests that
 * need photos build a small SQLite library with write_library and pass it with --db. The statuses
 * checked are 0 for a finished run, 1 for a run that could not go on and 2 for arguments that were
 * refused. Texts are compared literally, Japanese unless --lang en is given, so a change of
 * wording in the program has to be made here too.
 */
#include <gtest/gtest.h>

#include "engine/run/version.rc.h"
#include "tests/cli/program_copy.h"
#include "tests/support/sql_fixture.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// Google Test builds a new fixture for each test, so every test starts with its own program copy
// and an application data directory that holds nothing else. Files one test leaves there, such as
// a diagnostics file or a schema dump, can't be seen by another.
class CommandLine : public ::testing::Test {
 protected:
  test::ProcessResult run(const std::vector<std::string>& args) { return program_.run(args); }

  // Must stay above the two references below: members are initialized in the order of declaration,
  // and both are bound to what this object returns.
  test::ProgramCopy program_;
  const test::TempDir& dir_ = program_.dir();
  const fs::path& app_ = program_.app();
};

// Six photos: one in two albums, one in none; albums whose names sort differently by code point
// than by letter.
fs::path write_library(const fs::path& file) {
  // The rows are joined into one script on top of the base schema. Row keys matter, because album
  // members and the parent folder refer to them by number.
  std::string sql = test::BASE_SCHEMA;
  for (int i = 1; i <= 6; ++i) sql += test::asset_sql(i, "IMG_000" + std::to_string(i) + ".HEIC");
  // Turns photo 6 into a slow-motion video. It is counted under both types, which is why the
  // review test expects 1 for videos and 1 for slow motion and 0 for every other type.
  sql += "UPDATE ZASSET SET ZKIND = 1, ZKINDSUBTYPE = 102 WHERE Z_PK = 6;";
  // "beach" and "Beach" differ only in case and still clash as folder names, so the second is
  // saved with its key added: K-11 gives Beach_K11. Row 14 is a folder, not an album: it shows up
  // only as the front part of Travel/2024, and the six rows make five albums.
  sql += test::album_sql(10, "beach", 2, std::nullopt, "K-10") + test::album_sql(11, "Beach", 2, std::nullopt, "K-11") +
         test::album_sql(12, "家族", 2, std::nullopt, "K-12") + test::album_sql(13, "_Stuff", 2, std::nullopt, "K-13") +
         test::album_sql(14, "Travel", 4000, std::nullopt, "K-14") + test::album_sql(15, "2024", 2, 14, "K-15");
  // Pairs of album and photo. Photo 1 is in albums 10 and 12, and photo 5 is in none, which gives
  // the "not in any album: 1" of the review. The total stays 6 because a photo in two albums is
  // counted once.
  for (const auto& [album, asset] : std::vector<std::pair<int, int>>{{10, 1}, {11, 2}, {12, 3}, {12, 1}, {13, 4}, {15, 6}})
    sql += test::member_sql(album, asset);
  test::exec_sql(file, sql);
  return file;
}

// Compares the whole output, so an added, missing or moved line fails the test. The order follows
// the code points of the first characters: B (0x42), T (0x54), _ (0x5F), b (0x62), then the kanji.
// An order by letter would put beach next to Beach_K11.
TEST_F(CommandLine, ReviewListsAlbumsInCodePointOrder) {
  const auto db = write_library(dir_ / "Photos.sqlite");
  const auto r = run({"--db", db.string(), "--list"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The name clash is a notice on the normal output; the error stream stays empty in a run that
  // succeeds.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "[1/4] 手元の写真データベースを使用: " + db.string() +
                "\n"
                "[2/4] アルバムを解析中…\n"
                "   ⚠ 名前が重複するため『Beach』を『Beach_K11』として保存します\n"
                "   アルバム 5 件 / 写真・動画 6 個（どのアルバムにも無い: 1）\n"
                "     📁 Beach_K11  (1)\n"
                "     📁 Travel/2024  (1)\n"
                "     📁 _Stuff  (1)\n"
                "     📁 beach  (1)\n"
                "     📁 家族  (2)\n"
                "   メディアタイプ（iPhoneの『メディアタイプ』画面の件数と見比べてください）\n"
                "     🏷 画面録画: 0\n"
                "     🏷 スローモーション: 1\n"
                "     🏷 タイムラプス: 0\n"
                "     🏷 ビデオ: 1\n"
                "     🏷 スクリーンショット: 0\n"
                "     🏷 パノラマ: 0\n"
                "     🏷 アニメーション: 0\n"
                "     🏷 ポートレート: 0\n"
                "     🏷 Live Photos: 0\n"
                "     🏷 セルフィー: 0\n"
                "\n"
                "--list のためここで終了。問題なければ --out を付けて本実行してください。\n");
  // Without --out the diagnostics file goes into the application data directory.
  EXPECT_TRUE(fs::exists(app_ / "_メディアタイプ診断.txt"));
}

// Looks for single lines instead of the whole text, since the Japanese test already fixes the
// layout and the order. The same library must give the same counts in both languages.
TEST_F(CommandLine, EnglishTextsWithLangEn) {
  const auto db = write_library(dir_ / "Photos.sqlite");
  const fs::path out = dir_ / "out";
  const auto r = run({"--db", db.string(), "--list", "--lang", "en", "--out", out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"[1/4] Using local Photos database: ", "[2/4] Reading albums…\n",
                           "   ⚠ name clash: saving 'Beach' as 'Beach_K11'\n",
                           "   5 albums / 6 photos & videos (not in any album: 1)\n", "     🏷 Slo-mo: 1\n",
                           "\nStopping here because of --list. Run again with --out to back up.\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  // With --out the diagnostics file goes there, in the run's language, and nowhere else.
  EXPECT_TRUE(fs::exists(out / "_media_type_diagnostics.txt"));
  // The file name itself depends on the language, so this looks for the English name in the
  // application data directory.
  EXPECT_FALSE(fs::exists(app_ / "_media_type_diagnostics.txt"));
}

// The cases cover a missing --out, an unknown option, an option without its value and values
// outside the allowed set. Where only "album_export: error: " is given, the rest of the message is
// left open. A refused value is repeated in the message, and --lang en already applies to the
// refusal itself.
TEST_F(CommandLine, UsageErrorsEndWithStatusTwo) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "album_export: error: --out を指定してください（例: --out D:\\iPhoneAlbums）\n"},
      {{"--lang", "en"}, "album_export: error: --out is needed (e.g. --out D:\\iPhoneAlbums)\n"},
      {{"--bogus"}, "album_export: error: "},
      {{"--list", "--db"}, "album_export: error: "},
      {{"--out", "x", "--hidden", "hide"}, "album_export: error: --hidden: 指定できるのは folder|skip です（\"hide\" は使えません）\n"},
      {{"--lang", "en", "--out", "x", "--favorites", "yes"}, "album_export: error: --favorites: takes on|off, not \"yes\"\n"},
      {{"--out", "x", "--edits", "edited"}, "album_export: error: --edits: 指定できるのは both|original です（\"edited\" は使えません）\n"},
      {{"--lang", "en", "--out", "x", "--edits", "none"}, "album_export: error: --edits: takes both|original, not \"none\"\n"},
  };
  // The usage text comes first on the error stream and the message is looked for anywhere in it.
  // Nothing may reach the normal output, so a script that reads it gets no half result.
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("usage: album_export [-h] [--out TEXT] [--cache TEXT] [--list]")) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The help is in the language that --lang names, wherever it stands; Japanese without one.
TEST_F(CommandLine, HelpShowsTheTextsOfTheChosenLanguage) {
  // Each list holds texts that occur in one language only. They are used twice: the chosen
  // language must show all of its list and none of the other, which catches a help text left
  // untranslated.
  const std::vector<std::string> japanese = {
      "出力先フォルダ（例: D:\\iPhoneAlbums）", "写真の実体置き場（省略時 出力先\\_cache_DCIM）※出力先と同じドライブに",
      "このヘルプを表示して終了", "バックアップするiPhoneのUDID（複数つないでいる時。--list-devices で確認）",
      "バックアップを読み直し、記録と照合する（--out と一緒に。iPhone不要。何も変更しない）"};
  const std::vector<std::string> english = {
      "Destination folder (e.g. D:\\iPhoneAlbums)", "Show this help and exit",
      "UDID of the iPhone to back up (when several are attached; see --list-devices)",
      "List the attached iPhones (name, iOS version, UDID) and exit", "Show the version and exit",
      "Re-read the backup and compare it with its records (with --out; no iPhone needed; changes nothing)"};
  // The cases place --lang after the help option, before it and in the --lang=en form. In the last
  // one --lang is given twice and the later ja wins, so the help is Japanese.
  const struct {
    std::vector<std::string> args;
    bool in_english;
  } cases[] = {{{"--help"}, false},
               {{"--help", "--lang", "en"}, true},
               {{"--lang=en", "-h"}, true},
               {{"--lang", "en", "--lang", "ja", "--help"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 0);
    for (const std::string& text : c.in_english ? english : japanese) EXPECT_NE(r.out.find(text), std::string::npos) << text;
    for (const std::string& text : c.in_english ? japanese : english) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    // These stand in the help of both languages: option names are not translated, and the text for
    // --lang is itself bilingual.
    for (const char* option : {"表示言語 / language: ja or en", "--fast-rescan", "--prune", "--udid", "--list-devices"})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

TEST_F(CommandLine, VersionIsTheProgramsOneVersion) {
  // The second case shows that --version wins over a backup request: it prints the version and
  // does not start the run that --out asks for.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"--version", "--out", "x"}}) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 0);
    // The macro has to expand to a string literal, because it is joined with its neighbours at
    // compile time.
    EXPECT_EQ(r.out, "album_export " AE_PRODUCT_VERSION_TEXT "\n");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  // Counts the direct entries of the application data directory. The program copy is the one
  // expected, so a log, settings or database folder made by --version would fail here.
  EXPECT_EQ(std::distance(fs::directory_iterator(app_), fs::directory_iterator()), 1) << "only the program itself";
}

// Goes through three kinds of bad database: a path that does not exist, a file with other content
// and a folder. Each ends with status 1 and its own message.
TEST_F(CommandLine, DatabaseProblemsEndWithStatusOne) {
  const fs::path missing = dir_ / "nowhere" / "Photos.sqlite";
  auto r = run({"--db", missing.string(), "--list"});
  EXPECT_EQ(r.status, 1);
  // A missing file is reported like a database without the photo and album tables, and the schema
  // dump goes beside the program because no --out was given.
  EXPECT_EQ(r.err, "写真/アルバムの表(ZASSET/ZGENERICALBUM)が見つかりません。\n   構造を " + (app_ / "schema_dump.txt").string() +
                       " に書き出しました。このファイルを送ってください。\n");
  EXPECT_TRUE(fs::exists(app_ / "schema_dump.txt"));
  // Opening the database must not create the folder that was missing on its path.
  EXPECT_FALSE(fs::exists(missing.parent_path()));

  // A database error names the file and says what is wrong, with the database's own words.
  test::write_file(dir_ / "junk.sqlite", std::string(2048, 'j'));
  // The words in brackets are SQLite's own error text and stay English inside the Japanese
  // message.
  r = run({"--db", (dir_ / "junk.sqlite").string(), "--list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "写真データベースを読めません: " + (dir_ / "junk.sqlite").string() +
                       "\n   データベースのファイルではないか、壊れています (file is not a database)"
                       "\n   『アルバム情報を取り直す』（--refresh-db）で iPhone から取り直してください。\n");
  // A folder does exist at the path, so this reaches the read error and not the case of missing
  // tables.
  fs::create_directory(dir_ / "a folder");
  r = run({"--db", (dir_ / "a folder").string(), "--list", "--lang", "en"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot read the Photos database: " + (dir_ / "a folder").string() +
                       "\n   the disk could not be read (disk I/O error)\n");
}

// A repeated option is no mistake: its last value counts, as with the usual option parsers.
TEST_F(CommandLine, RepeatedOptionsTakeTheLastValue) {
  const auto db = write_library(dir_ / "Photos.sqlite");
  const fs::path out = dir_ / "out";
  // Each first value would show if it were used: none.sqlite does not exist, ja would change the
  // first line, and "elsewhere" would be created. Repeating --list, which takes no value, changes
  // nothing.
  const auto r = run({"--db", (dir_ / "none.sqlite").string(), "--lang", "ja", "--list", "--db", db.string(), "--list",
                      "--out", (dir_ / "elsewhere").string(), "--lang", "en", "--out", out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("[1/4] Using local Photos database: " + db.string() + "\n")) << r.out;
  EXPECT_TRUE(fs::exists(out / "_media_type_diagnostics.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

// A dry run looks at a backup folder; it is no review and no verify. Each refusal comes before
// anything is made, in the language of the run.
TEST_F(CommandLine, DryRunRefusalsChangeNothing) {
  // The library is a good one, so no refusal below can come from the database.
  const auto db = write_library(dir_ / "Photos.sqlite");
  const fs::path out = dir_ / "out";
  const std::string usage_ja =
      "album_export: error: --dry-run は --out と一緒に指定してください（--list・--verify とは一緒に使えません）\n";
  const std::string usage_en = "album_export: error: --dry-run needs --out (it cannot be used with --list or --verify)\n";
  // Status 2 marks combinations of options that are refused outright. The last case is a valid
  // combination that fails later, on the state of the disk, and so ends with status 1. It also
  // shows that the cache defaults to _cache_DCIM inside --out.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--dry-run"}, 2, usage_ja},
      {{"--dry-run", "--lang", "en"}, 2, usage_en},
      {{"--dry-run", "--list", "--db", db.string()}, 2, usage_ja},
      {{"--dry-run", "--list", "--out", out.string(), "--lang", "en"}, 2, usage_en},
      {{"--verify", "--dry-run", "--out", out.string()}, 2, usage_ja},
      // Organizing without a download needs the cache, in a dry run as in a backup.
      {{"--dry-run", "--db", db.string(), "--out", out.string(), "--lang", "en"}, 1,
       "❌ The photo cache is not a folder that exists: " + (out / "_cache_DCIM").string() + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Only a refusal of the arguments has to leave the normal output empty; the run with status 1
    // has already begun and may have printed its progress.
    if (c.status == 2) {
      EXPECT_EQ(r.out, "");
    }
    // All cases share this path, so it is checked after each one; a folder made by one case would
    // otherwise be blamed on a later one.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(CommandLine, HelpDescribesTheDryRun) {
  // The pair type is spelled out on the first element so that the second can be a plain braced
  // list. The text is the one exception to a dry run changing nothing, so the help has to state it
  // in both languages.
  for (const auto& [lang, text] : {std::pair<std::string, std::string>{"ja", "アプリのデータフォルダにある写真データベースの控えは取り直されることがあります"},
                                   {"en", "the copy of the Photos database in the application data folder may be refreshed"}}) {
    const auto r = run({"--help", "--lang", lang});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--dry-run"), std::string::npos);
    EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace ae
