/*
 * Checks the way from a job to the window: log, event and progress calls become items in a
 * MessageQueue, run_job turns the way a job ends into a text and a closing DoneItem, and Worker
 * runs a job on its own thread. The queue and run_job tests stay on the test's thread, so the
 * items are all there when the call returns. Items are drained into short strings and compared as
 * whole lists, which checks order and number along with content.
 */
#include "window/job.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame/channels.h"
#include "engine/frame/errors.h"

namespace ae::gui {
namespace {

using namespace std::chrono_literals;

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when an ending is added.
std::string ending_name(JobEnding ending) {
  switch (ending) {
    case JobEnding::finished:
      return "finished";
    case JobEnding::stopped:
      return "stopped";
    case JobEnding::local_io:
      return "local io";
    case JobEnding::lost:
      return "lost";
    case JobEnding::aborted:
      return "aborted";
    case JobEnding::error:
      break;
  }
  return "error";
}

// What a drain handed over, as short texts: "t:..." "p:<done>" "e:<kind>" "d:<ending>[+open][!alert]".
std::vector<std::string> drained(MessageQueue& q, std::chrono::milliseconds budget = 1000ms) {
  std::vector<std::string> seen;
  q.drain(
      [&seen](const UiMessage& m) {
        // A message holds one alternative at a time, so exactly one of these tests can match and
        // each item adds at most one string.
        if (const auto* t = std::get_if<TextItem>(&m)) seen.push_back("t:" + t->text);
        if (const auto* p = std::get_if<ProgressItem>(&m)) seen.push_back("p:" + std::to_string(p->done));
        if (const auto* e = std::get_if<EventItem>(&m)) seen.push_back("e:" + e->kind);
        if (const auto* d = std::get_if<DoneItem>(&m)) {
          seen.push_back("d:" + ending_name(d->ending) + (d->open_out ? "+open" : "") +
                         (d->alert.empty() ? "" : "!" + d->alert));
        }
      },
      budget);
  return seen;
}

// Only the done count varies, so the number after "p:" tells which of several posted items
// survived.
ProgressItem progress(std::uint64_t done) { return {"download", done, 10, 0, 0, "f"}; }

TEST(MessageQueue, KeepsOrderAndKeepsOnlyTheLastOfConsecutiveProgress) {
  MessageQueue q;
  q.post(TextItem{"a"});
  q.post(progress(1));
  q.post(progress(2));
  q.post(progress(3));
  q.post(EventItem{"counts", "{}", {}});
  q.post(progress(4));
  q.post(DoneItem{JobEnding::finished, false, {}});
  // Items 1 to 3 follow each other and shrink to p:3; the counts event ends that run, so 4 is kept
  // apart instead of replacing 3 across it.
  EXPECT_EQ(drained(q), (std::vector<std::string>{"t:a", "p:3", "e:counts", "p:4", "d:finished"}));
  EXPECT_TRUE(drained(q).empty());
}

TEST(MessageQueue, TakesOnlyWhatWasThereWhenItBegan) {
  MessageQueue q;
  q.post(TextItem{"1"});
  q.post(TextItem{"2"});
  std::vector<std::string> seen;
  q.drain(
      [&](const UiMessage& m) {
        seen.push_back(std::get<TextItem>(m).text);
        // Posting from inside the handler has to work. A drain that also took these new items
        // would never end, since each one handled posts another; here two are handled and two are
        // left for the next drain.
        q.post(TextItem{"posted while draining"});  // a producer faster than the window
      },
      1000ms);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(drained(q).size(), 2u);
}

TEST(MessageQueue, StopsAtTheBudgetAndResumesInOrder) {
  MessageQueue q;
  for (int i = 0; i < 5; ++i) q.post(TextItem{std::to_string(i)});
  // A spent budget still handles one item, so every drain makes progress.
  EXPECT_EQ(drained(q, 0ms), (std::vector<std::string>{"t:0"}));
  q.post(TextItem{"later"});
  // "later" was posted after the interrupted drain began, so the four leftovers of that batch come
  // out first and alone, even with ample budget.
  EXPECT_EQ(drained(q), (std::vector<std::string>{"t:1", "t:2", "t:3", "t:4"}));
  EXPECT_EQ(drained(q), (std::vector<std::string>{"t:later"}));
}

TEST(MessageQueue, ChannelsPostTheEnginesItems) {
  MessageQueue q;
  install_channels(q);
  // Without a second argument log ends the text with a line break; the empty one leaves the
  // counter line open so that the next "\r" can overwrite it.
  log("line");
  log("\r   12/40", "");
  _event("counts", "{\"items\": 3}");
  _progress("download", 7, 10, 1, 2, "IMG_1.HEIC");
  EXPECT_EQ(drained(q), (std::vector<std::string>{"t:line\n", "t:\r   12/40", "e:counts", "p:7"}));
  // The handlers are global and post into this test's local queue, so they are put back before it
  // is destroyed.
  set_logger(default_log);
  set_event_handler(nullptr);
  set_progress_handler(nullptr);
}

// Has no standard exception as its base, so only a catch-all handler can take it.
struct Foreign {};

TEST(RunJob, EachEndingPostsItsTextAndDoneLast) {
  // The last value asks for the output folder to be opened after the job. It shows as "+open" on
  // the normal row alone: an ending by exception must not open the folder.
  const EndTexts texts{"stopped log\n", "unknown\n", true};
  struct Case {
    const char* name;
    std::function<void()> job;
    std::vector<std::string> items;
  };
  // An aborted run's text keeps a leading ❌ or ⚠ and gets ⚠ when it has neither, so "no folder" is
  // logged as "⚠ no folder". Another phone's folder ends as aborted too, but also carries its text
  // as an alert.
  const Case cases[] = {
      {"normal", [] { log("work"); }, {"t:work\n", "d:finished+open"}},
      {"cancelled", [] { throw Cancelled(); }, {"t:stopped log\n", "d:stopped"}},
      {"local io", [] { throw LocalIOError("disk full", 28); }, {"t:\n💾 disk full\n", "d:local io"}},
      {"lost", [] { throw ConnectionLost("gone"); }, {"t:\n🔌 gone\n", "d:lost"}},
      {"aborted marked", [] { throw RunAborted("❌ no phone"); }, {"t:\n❌ no phone\n", "d:aborted"}},
      {"aborted warned", [] { throw RunAborted("⚠ old iOS"); }, {"t:\n⚠ old iOS\n", "d:aborted"}},
      {"aborted plain", [] { throw RunAborted("no folder"); }, {"t:\n⚠ no folder\n", "d:aborted"}},
      {"another phone's folder", [] { throw FolderOfAnotherPhone("❌ Kid's folder"); },
       {"t:\n❌ Kid's folder\n", "d:aborted!❌ Kid's folder"}},
  };
  MessageQueue q;
  install_channels(q);
  for (const auto& c : cases) {
    run_job(c.job, texts, q);
    EXPECT_EQ(drained(q), c.items) << c.name;
  }
  set_logger(default_log);
}

TEST(RunJob, OtherErrorsAndForeignThrowsEndAsErrors) {
  const EndTexts texts{"", "\n❌ unknown\n", false};
  const std::function<void()> jobs[] = {[] { throw std::runtime_error("boom"); }, [] { throw Foreign{}; },
                                        [] { throw 42; }};
  MessageQueue q;
  for (const auto& job : jobs) {
    run_job(job, texts, q);
    const auto items = drained(q);
    // ASSERT rather than EXPECT, because the next lines index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].starts_with("t:\n❌ ")) << items[0];
    EXPECT_EQ(items[1], "d:error");
  }
  run_job([] { throw std::runtime_error("boom"); }, texts, q);
  EXPECT_TRUE(drained(q)[0].starts_with("t:\n❌ boom\n")) << "the message comes first";
  run_job([] { throw Foreign{}; }, texts, q);
  EXPECT_EQ(drained(q)[0], "t:\n❌ unknown\n") << "a foreign throw logs the text prepared for it";
}

// The status line of each ending, kept as a phrase: the same ending reads in either language.
TEST(EndingStatus, EachEndingHasItsLine) {
  struct Case {
    JobEnding ending;
    std::string_view ja, en;
  };
  const Case cases[] = {
      {JobEnding::finished, "接続の確認が終わりました", "Connection check finished"},
      {JobEnding::stopped, "中止しました（続きから再開できます）", "Stopped (you can resume)"},
      {JobEnding::local_io, "保存先に書き込めません（空き容量や権限を確認してください）",
       "Cannot write to the destination (check free space and permissions)"},
      {JobEnding::lost, "iPhoneとの接続が切れました（つなぎ直して3を押すと続きから）",
       "Lost connection (reconnect and press 3 to resume)"},
      {JobEnding::aborted, "中断しました。上のメッセージを確認してください", "Aborted. See the message above"},
      {JobEnding::error, "エラーで止まりました。「ログをコピー」で内容を共有してください",
       "Stopped with an error. Use \"Copy log\" to share it"},
  };
  for (const auto& c : cases) {
    // Only the finished line depends on the label passed here; the other rows read the same for
    // whichever step ran.
    const Phrase status = ending_status(c.ending, "label_probe");
    EXPECT_EQ(phrase_text(status, "ja"), c.ja) << ending_name(c.ending);
    EXPECT_EQ(phrase_text(status, "en"), c.en) << ending_name(c.ending);
  }
}

TEST(Worker, RunsUntilTheDoneItemIsHandled) {
  MessageQueue q;
  Worker w;
  EXPECT_FALSE(w.running());
  w.start([] {}, EndTexts{}, q);
  EXPECT_TRUE(w.running());
  // The thread may long be over; the job still runs until its done item is handled.
  std::vector<std::string> items;
  while (items.empty()) {
    items = drained(q);
    // Holds on the last pass too, when the done item has just been drained: the worker does not
    // notice that by itself, and only finished() ends the running state.
    EXPECT_TRUE(w.running());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"d:finished"}));
  w.finished();
  EXPECT_FALSE(w.running());
}

}  // namespace
}  // namespace ae::gui
