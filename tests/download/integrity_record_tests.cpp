// The integrity record on disk: what it reads back, and how a record cut short or edited by hand
// is told from one this program wrote.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/download/integrity_log.h"
#include "engine/download/integrity_record.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

FileDigest digest_of(const std::string& bytes) {
  ContentHash h;
  h.update(bytes.data(), bytes.size());
  return h.digest();
}

// Iterated in code-point order, `IMG 0002 copy.JPG` comes first although it is listed second,
// because a space (0x20) sorts before an underscore (0x5F).
const RecordEntries SAMPLE = {
    {"DCIM/100APPLE/IMG_0001.HEIC", digest_of("first photo")},
    {"DCIM/100APPLE/IMG 0002 copy.JPG", digest_of("second")},
    {"DCIM/101APPLE/IMG_0003.MOV", digest_of(std::string(3000, 'm'))},
};

TEST(ContentHash, IsTheXxh3Of128BitsWrittenHighHalfFirst) {
  // The published XXH3-128 value of no input.
  EXPECT_EQ(hex_text(ContentHash().digest().hash), "99aa06d3014798d86001c324468d497f");
  const std::string bytes(5000, 'x');
  ContentHash pieces;
  // 5000 bytes hashed as 1234 and then 3766: the digest must depend on the bytes alone, not on how
  // calls to update() divide them.
  pieces.update(bytes.data(), 1234);
  pieces.update(bytes.data() + 1234, bytes.size() - 1234);
  EXPECT_EQ(pieces.digest(), digest_of(bytes));
  EXPECT_EQ(pieces.digest().size, 5000u);
  // Every byte is 'x', so these two inputs differ in length only, 5000 against 4999.
  EXPECT_NE(digest_of(bytes), digest_of(bytes.substr(1)));
  EXPECT_EQ(parse_hex(hex_text(digest_of(bytes).hash)), digest_of(bytes).hash);

  test::TempDir dir;
  write_file(dir / "f", bytes);
  EXPECT_EQ(hash_file(dir / "f"), digest_of(bytes));
}

// Entries added in any order read back in code-point order, each AssetPath once with the digest
// added last, whether they are read between the additions or only at the end.
TEST(RecordEntries, ReadInCodePointOrderWithTheLastDigestOfEachPath) {
  // Six additions for four paths: IMG_0003.MOV goes from "a" to "c" and IMG_0001.HEIC from "b" to
  // "e", so the later digest must replace the earlier one without a second entry.
  const std::vector<std::pair<std::string, std::string>> added = {
      {"DCIM/101APPLE/IMG_0003.MOV", "a"}, {"DCIM/100APPLE/IMG_0001.HEIC", "b"}, {"DCIM/101APPLE/IMG_0003.MOV", "c"},
      {"DCIM/100APPLE/IMG_0002.JPG", "d"}, {"DCIM/100APPLE/IMG_0001.HEIC", "e"}, {"PhotoData/x.JPG", "f"},
  };
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DCIM/100APPLE/IMG_0001.HEIC", "e"}, {"DCIM/100APPLE/IMG_0002.JPG", "d"},
      {"DCIM/101APPLE/IMG_0003.MOV", "c"}, {"PhotoData/x.JPG", "f"}};
  for (const bool read_between : {false, true}) {
    SCOPED_TRACE(read_between ? "read between the additions" : "read at the end");
    RecordEntries entries;
    for (const auto& [asset, bytes] : added) {
      entries.insert_or_assign(asset, digest_of(bytes));
      if (read_between) {
        EXPECT_EQ(entries.at(asset), digest_of(bytes));
      }
    }
    std::vector<std::pair<std::string, FileDigest>> read;
    for (const auto& [asset, digest] : entries) read.emplace_back(asset, digest);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(read[i].first, expected[i].first);
      EXPECT_EQ(read[i].second, digest_of(expected[i].second));
    }
    // The folder part of stored paths is no entry itself: a lookup matches the whole path.
    EXPECT_FALSE(entries.contains("DCIM/100APPLE"));
    EXPECT_THROW(entries.at("DCIM/100APPLE/IMG_0009.JPG"), std::out_of_range);
  }
}

TEST(IntegrityRecord, ReadsBackWhatItWrote) {
  test::TempDir cache;
  EXPECT_FALSE(load_record(cache.path()).exists);
  write_record(cache.path(), SAMPLE);
  const LoadedRecord loaded = load_record(cache.path());
  EXPECT_TRUE(loaded.exists);
  EXPECT_FALSE(loaded.damage);
  EXPECT_EQ(loaded.entries, SAMPLE);
}

// Each edit of a written record, and the line that loading names as damaged.
TEST(IntegrityRecord, ACutOrEditedRecordIsDamagedAtTheLineConcerned) {
  test::TempDir cache;
  write_record(cache.path(), SAMPLE);
  const std::string good = read_file(record_path(cache.path()));
  // Offset of the first character of line `n`, counted from 1. It steps past n - 1 line ends, so
  // line_start(1) is 0 and line_start(5) lies just after the heading and the three entries, where
  // the end line begins.
  const auto line_start = [&](int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = good.find('\n', at) + 1;
    return at;
  };
  const auto edited = [&](int line, std::size_t column, char c) {
    std::string s = good;
    s[line_start(line) + column] = c;
    return s;
  };
  struct Case {
    const char* name;
    std::string text;
    std::size_t line;
  } cases[] = {
      {"cut inside an entry", good.substr(0, line_start(3) + 20), 3},
      {"cut before the end line", good.substr(0, line_start(5)), 5},
      {"end line without its line end", good.substr(0, good.size() - 1), 5},
      {"a digit of a hash", edited(2, 12, good[line_start(2) + 12] == '0' ? '1' : '0'), 2},
      {"a digit of a size", edited(3, 42, '9'), 3},
      {"a letter of a path", edited(4, 60, 'Z'), 4},
      {"an entry left out", good.substr(0, line_start(3)) + good.substr(line_start(4)), 4},
      {"another count", good.substr(0, line_start(5)) + "end 4\n", 5},
      {"another heading", "x" + good.substr(1), 1},
      {"lines after the end", good + "more\n", 5},
      {"empty", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An edit that happened to write the character already there would test nothing, so the text
    // must differ from `good` before it is loaded.
    ASSERT_NE(c.text, good);
    write_file(record_path(cache.path()), c.text);
    const LoadedRecord loaded = load_record(cache.path());
    ASSERT_TRUE(loaded.damage);
    EXPECT_EQ(loaded.damage->line, c.line);
    EXPECT_EQ(loaded.damage->file, record_path(cache.path()));
  }
}

TEST(IntegrityRecord, AFolderOrALinkInItsPlaceIsDamagedAndNotFollowed) {
  test::TempDir dir;
  const fs::path cache = dir / "cache";
  fs::create_directories(record_path(cache));
  EXPECT_EQ(load_record(cache).damage->line, 0u);
  fs::remove(record_path(cache));
  fs::create_directories(dir / "elsewhere");
  write_record(dir / "elsewhere", SAMPLE);
  // The link leads to an intact record, so any entry loaded through it would show that it had been
  // followed.
  fs::create_symlink(record_path(dir / "elsewhere"), record_path(cache));
  const LoadedRecord loaded = load_record(cache);
  ASSERT_TRUE(loaded.damage);
  EXPECT_TRUE(loaded.entries.empty());
}

TEST(IntegrityRecord, JournalLinesCountOverTheRecordAndACrashCutLastLineIsLeftOut) {
  test::TempDir cache;
  write_record(cache.path(), SAMPLE);
  const FileDigest changed = digest_of("fetched again");
  const std::string kept = entry_line("DCIM/100APPLE/IMG_0001.HEIC", changed) +
                           entry_line("DCIM/102APPLE/IMG_0009.PNG", digest_of("new"));
  // Two whole lines, then 30 characters of a third without its line end, as an interrupted write
  // leaves it. The missing line end is what tells this from the edited line tested further down.
  write_file(journal_path(cache.path()), kept + entry_line("DCIM/102APPLE/IMG_0010.PNG", changed).substr(0, 30));
  LoadedRecord loaded = load_record(cache.path());
  EXPECT_FALSE(loaded.damage);
  EXPECT_TRUE(loaded.has_journal);
  RecordEntries expected = SAMPLE;
  // The journal's digest replaces the record's for IMG_0001.HEIC and IMG_0009.PNG is new, so
  // `entries` holds four paths while `journal` holds just its own two.
  expected.insert_or_assign("DCIM/100APPLE/IMG_0001.HEIC", changed);
  expected.insert_or_assign("DCIM/102APPLE/IMG_0009.PNG", digest_of("new"));
  EXPECT_EQ(loaded.entries, expected);
  EXPECT_EQ(loaded.journal, (RecordEntries{{"DCIM/100APPLE/IMG_0001.HEIC", changed},
                                           {"DCIM/102APPLE/IMG_0009.PNG", digest_of("new")}}));

  // A power cut that lost the last lines' data leaves NUL bytes where they were.
  write_file(journal_path(cache.path()), kept + std::string(300, '\0'));
  loaded = load_record(cache.path());
  EXPECT_FALSE(loaded.damage);
  EXPECT_EQ(loaded.entries, expected);

  // A line with its line end that does not check is no crash: it was edited.
  std::string edited = kept;
  edited[40] = edited[40] == '1' ? '2' : '1';
  write_file(journal_path(cache.path()), edited);
  loaded = load_record(cache.path());
  ASSERT_TRUE(loaded.damage);
  EXPECT_EQ(loaded.damage->file, journal_path(cache.path()));
  EXPECT_EQ(loaded.damage->line, 1u);
}

TEST(IntegrityLog, KeepsEveryEntryInTheJournalUntilSavedThenOnlyTheRecord) {
  test::TempDir cache;
  test::ChannelCapture capture;
  {
    // The block destroys the log before the disk is checked. As save() is not called, the entries
    // can be found afterwards only if add() or the destructor wrote them to the journal.
    IntegrityLog log(cache.path());
    for (const auto& [asset, digest] : SAMPLE) log.add(asset, digest);
    // An interrupted backup: nothing saved, the journal holds it all.
  }
  EXPECT_FALSE(fs::exists(record_path(cache.path())));
  EXPECT_EQ(load_record(cache.path()).entries, SAMPLE);
  {
    // A second log takes up the first one's journal, so has() finds an entry that this object
    // never added. save() then moves everything into the record and removes the journal.
    IntegrityLog log(cache.path());
    EXPECT_TRUE(log.has("DCIM/101APPLE/IMG_0003.MOV"));
    log.save();
  }
  EXPECT_FALSE(fs::exists(journal_path(cache.path())));
  const LoadedRecord loaded = load_record(cache.path());
  EXPECT_EQ(loaded.entries, SAMPLE);
  EXPECT_FALSE(loaded.has_journal);
}

TEST(IntegrityLog, ADamagedRecordIsReportedAndLeftAsItIs) {
  test::TempDir cache;
  write_record(cache.path(), SAMPLE);
  std::string damaged = read_file(record_path(cache.path()));
  damaged.resize(damaged.size() / 2);
  write_file(record_path(cache.path()), damaged);
  test::ChannelCapture capture;
  {
    IntegrityLog log(cache.path());
    EXPECT_TRUE(log.damaged());
    // Neither call may touch the disk while the record is damaged: the file keeps its bytes and no
    // journal appears beside it. Writing a new record here would lose the entries still readable
    // in the old one.
    log.add("DCIM/100APPLE/IMG_0004.HEIC", digest_of("x"));
    log.save();
  }
  EXPECT_EQ(read_file(record_path(cache.path())), damaged);
  EXPECT_FALSE(fs::exists(journal_path(cache.path())));
  // The message is expected in Japanese, the default language, as this test sets no other.
  EXPECT_NE(capture.text().find("❌ 整合性の記録が壊れています: " + record_path(cache.path()).string()), std::string::npos)
      << capture.text();
}

}  // namespace
}  // namespace ae
