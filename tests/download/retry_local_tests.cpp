/*
 * Checks writing to local storage with retries from the inside out: first the message built for an
 * error number, then the sorting of numbers into fatal and transient, and last the retry loop
 * whose results depend on that sorting. FlakyOp supplies the failures, a fake clock records the
 * waits, and a capture holds the log. The message texts follow the process-wide language, so the
 * tests that compare them set it first.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/download/local_errors.h"
#include "engine/download/retry_local.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "tests/download/phone_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {

// The error texts show this path in full, while the log line about a busy destination shows just
// its last component.
const std::filesystem::path PART = "/backup/_cache_DCIM/DCIM/100APPLE/IMG_0001.JPG.part";

// The second line is the system's own text for EBUSY. It stays in English in the Japanese version
// too, and the texts for a full disk have no such line.
const std::string BUSY_TEXT_EN =
    "Cannot write to the destination: /backup/_cache_DCIM/DCIM/100APPLE/IMG_0001.JPG.part\n"
    "   Device or resource busy\n"
    "   Common causes:\n"
    "   1) Antivirus is holding the file (most common)\n"
    "      -> Add the destination folder to Windows Security exclusions\n"
    "   2) Drive indexing is enabled -> turn it off in the drive properties\n"
    "   3) The destination folder is open in Explorer -> close it\n"
    "   Files already downloaded are kept; run again to resume.";
const std::string BUSY_TEXT_JA =
    "保存先に書き込めません: /backup/_cache_DCIM/DCIM/100APPLE/IMG_0001.JPG.part\n"
    "   Device or resource busy\n"
    "   よくある原因と対処:\n"
    "   1) ウイルス対策ソフトがファイルを掴んでいる（最も多い）\n"
    "      → 保存先フォルダを Windows セキュリティの『除外』に追加してください\n"
    "        （設定 → プライバシーとセキュリティ → Windowsセキュリティ →\n"
    "         ウイルスと脅威の防止 → 設定の管理 → 除外の追加または削除）\n"
    "   2) 保存先ドライブの『内容にインデックスを付ける』が有効\n"
    "      → ドライブのプロパティでオフにすると安定します\n"
    "   3) エクスプローラーで保存先を開いたままにしている → 閉じてください\n"
    "   ※ 取得済みのファイルは残っています。対処後にもう一度実行すれば続きから再開します。";
const std::string FULL_TEXT_EN =
    "Not enough free space on the destination: /backup/_cache_DCIM/DCIM/100APPLE/IMG_0001.JPG.part\n"
    "   Free up space and run again (it resumes).";
const std::string FULL_TEXT_JA =
    "保存先の空き容量が足りません: /backup/_cache_DCIM/DCIM/100APPLE/IMG_0001.JPG.part\n"
    "   空きを増やしてから、もう一度実行してください（続きから再開します）。";

TEST(LocalIoMessage, TextsInBothLanguages) {
  struct Case {
    const char* lang;
    int errnum;
    // A reference is enough here, because the texts are namespace-level constants that outlive the
    // table.
    const std::string& text;
  };
  const Case cases[] = {{"en", EBUSY, BUSY_TEXT_EN}, {"ja", EBUSY, BUSY_TEXT_JA},
                        {"en", ENOSPC, FULL_TEXT_EN}, {"ja", ENOSPC, FULL_TEXT_JA}};
  for (const Case& c : cases) {
    set_language(c.lang);
    // The "write" prefix would show up in what(), so the exact comparison below also proves that
    // the message uses the bare text of the error code.
    const std::system_error e(c.errnum, std::generic_category(), "write");
    EXPECT_EQ(_local_io_message(e, PART), c.text) << c.lang << " " << c.errnum;
  }
  // Set explicitly so that the language left behind does not depend on which row comes last.
  set_language("ja");
}

TEST(LocalErrorKinds, NumbersSortedIntoFatalAndTransient) {
  // Each number is put to both predicates, here and in the next loop, so an overlap between the
  // two groups fails as well.
  for (int n : {ENOSPC, EROFS, EDQUOT}) {
    const std::system_error e(n, std::generic_category());
    EXPECT_TRUE(_fatal_local(e)) << n;
    EXPECT_FALSE(_transient_local(e)) << n;
  }
  for (int n : {EACCES, EPERM, EBUSY, EMFILE}) {
    const std::system_error e(n, std::generic_category());
    EXPECT_TRUE(_transient_local(e)) << n;
    EXPECT_FALSE(_fatal_local(e)) << n;
  }
  // What std::filesystem raises counts by its number too; other errors count as neither.
  const std::filesystem::filesystem_error fs_error("rename", std::make_error_code(std::errc::permission_denied));
  EXPECT_TRUE(_transient_local(fs_error));
  EXPECT_FALSE(_fatal_local(std::system_error(ENOENT, std::generic_category())));
  // The word in the message does not count; without an error code there is nothing to classify.
  EXPECT_FALSE(_transient_local(std::runtime_error("EACCES")));
}

// An operation that fails `failures` times with the given error, then returns 42.
struct FlakyOp {
  int errnum;  // 0: a generic error that is no operating-system error
  int failures;
  // Points at the test's own counter, which lets the const call operator count and keeps the
  // number readable after the retry ends.
  int* calls;
  int operator()() const {
    // The count includes the try that succeeds. With failures = 3, the calls see 0, 1 and 2 and
    // throw, the fourth sees 3 and returns 42, and the counter ends at 4.
    if ((*calls)++ < failures) {
      if (errnum == 0) throw std::runtime_error("not an OS error");
      throw std::system_error(errnum, std::generic_category(), "op");
    }
    return 42;
  }
};

TEST(RetryLocal, WaitsOutTransientFailuresAndNothingElse) {
  test::EnglishTexts english;
  enum class Outcome { result, local_io_error, unchanged };
  struct Case {
    const char* name;
    int errnum;
    int failures;
    Outcome outcome;
    int calls;
    // Seconds slept between tries, so one entry fewer than calls.
    std::vector<double> waits;
  };
  // The wait starts at 0.5 s and doubles. Six tries have five gaps, 15.5 s in total, and no wait
  // follows the last failure. A count of 100 failures stands for an error that never clears within
  // the limit.
  const Case cases[] = {
      {"lock released after three tries", EACCES, 3, Outcome::result, 4, {0.5, 1, 2}},
      {"lock held through all six tries", EBUSY, 100, Outcome::local_io_error, 6, {0.5, 1, 2, 4, 8}},
      {"full disk ends at once", ENOSPC, 100, Outcome::local_io_error, 1, {}},
      {"other numbers pass unchanged", ENOENT, 100, Outcome::unchanged, 1, {}},
      {"other errors pass unchanged", 0, 100, Outcome::unchanged, 1, {}},
  };
  for (const Case& c : cases) {
    test::ChannelCapture capture;
    test::FakeClock clock;
    std::vector<double> waits;
    double last = clock.now();
    // The hook gets the time after the sleep, so the difference from the previous reading is the
    // length of that one wait.
    clock.on_sleep = [&](double now) {
      waits.push_back(now - last);
      last = now;
    };
    int calls = 0;
    try {
      EXPECT_EQ(_retry_local(FlakyOp{c.errnum, c.failures, &calls}, PART), 42) << c.name;
      // Reached when nothing was thrown, so a row that expects an error fails here.
      EXPECT_EQ(c.outcome, Outcome::result) << c.name;
    } catch (const LocalIOError& e) {
      EXPECT_EQ(c.outcome, Outcome::local_io_error) << c.name;
      EXPECT_EQ(e.errnum(), c.errnum) << c.name;
      EXPECT_EQ(e.what(), c.errnum == ENOSPC ? FULL_TEXT_EN : BUSY_TEXT_EN) << c.name;
    } catch (const std::system_error& e) {
      // std::system_error derives from std::runtime_error, so this handler must stand before the
      // next one, or the ENOENT row would be compared with the wrong text.
      EXPECT_EQ(c.outcome, Outcome::unchanged) << c.name;
      EXPECT_EQ(e.code().value(), c.errnum) << c.name;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(c.outcome, Outcome::unchanged) << c.name;
      EXPECT_STREQ(e.what(), "not an OS error") << c.name;
    }
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(waits, c.waits) << c.name;
    // The notice appears once per operation, not once per wait: five waits still log a single
    // line, and a failure that is not retried logs none.
    const std::string busy = c.waits.empty() ? "" : "   ⏳ destination busy, retrying: IMG_0001.JPG.part\n";
    EXPECT_EQ(capture.text(), busy) << c.name;
  }
}

}  // namespace
}  // namespace ae
