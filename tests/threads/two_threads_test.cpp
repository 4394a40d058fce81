// The window thread and one worker, sharing only what they are meant to share: the queue, the
// engine's channels, its cancel flag and its language, and the application data directory.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/frame/app_dir.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/language.h"
#include "tests/support/fake_clock.h"
#include "window/job.h"

namespace ae::gui {
namespace {

constexpr std::chrono::milliseconds DRAIN_BUDGET{20};

// What the window thread saw, in order: log texts as they are, other items by their kind.
struct Seen {
  std::vector<std::string> items;
  bool done = false;
  JobEnding ending = JobEnding::error;
};

// The window's side: its queue with the engine's channels routed into it for the test's life.
class WindowThread : public ::testing::Test {
 protected:
  WindowThread() {
    clear_cancel();
    install_channels(queue);
  }
  ~WindowThread() override {
    set_logger(nullptr);
    set_event_handler(nullptr);
    set_progress_handler(nullptr);
    clear_cancel();
  }

  // Drains until `until` holds for what was seen, as the window's timer would, without waiting.
  template <class Until>
  void drain_until(Seen& seen, Until until) {
    while (!until(seen)) {
      queue.drain(
          [&seen](const UiMessage& m) {
            if (const auto* text = std::get_if<TextItem>(&m)) seen.items.push_back(text->text);
            if (const auto* progress = std::get_if<ProgressItem>(&m)) seen.items.push_back("progress " + progress->phase);
            if (const auto* event = std::get_if<EventItem>(&m)) seen.items.push_back("event " + event->kind);
            if (const auto* done = std::get_if<DoneItem>(&m)) {
              seen.done = true;
              seen.ending = done->ending;
            }
          },
          DRAIN_BUDGET);
      std::this_thread::yield();
    }
  }

  MessageQueue queue;
  Worker worker;
};

TEST_F(WindowThread, EverythingTheEnginePostsArrivesInOrderWhileTheQueueIsDrained) {
  constexpr int LINES = 2000;
  worker.start(
      [] {
        for (int i = 0; i < LINES; ++i) {
          log("line " + std::to_string(i));
          if (i % 100 == 0) _event("counts", "{}");
        }
        _progress("download", 1, 1);
      },
      EndTexts{}, queue);
  Seen seen;
  drain_until(seen, [](const Seen& s) { return s.done; });
  worker.finished();

  std::vector<std::string> expected;
  for (int i = 0; i < LINES; ++i) {
    expected.push_back("line " + std::to_string(i) + "\n");
    if (i % 100 == 0) expected.push_back("event counts");
  }
  expected.push_back("progress download");
  EXPECT_EQ(seen.items, expected);
  EXPECT_EQ(seen.ending, JobEnding::finished);
}

TEST_F(WindowThread, StopEndsAWaitingEngineWithTheStopTexts) {
  test::FakeClock fake;
  fake.on_sleep = [](double) { std::this_thread::yield(); };
  worker.start(
      [] {
        log("waiting for the phone");
        for (;;) wait_cancellable(600);
      },
      EndTexts{"stopped: press 3 to resume", "unknown", false}, queue);
  Seen seen;
  drain_until(seen, [](const Seen& s) { return !s.items.empty(); });
  request_cancel();
  drain_until(seen, [](const Seen& s) { return s.done; });
  worker.finished();
  EXPECT_EQ(seen.items, (std::vector<std::string>{"waiting for the phone\n", "stopped: press 3 to resume"}));
  EXPECT_EQ(seen.ending, JobEnding::stopped);
}

TEST_F(WindowThread, TheRunsLanguageIsTheOneBothThreadsRead) {
  set_language("en");  // the window's, while no job runs
  worker.start(
      [] {
        set_language("ja");  // the run's own, at its start
        log(t("日本語", "English"));
      },
      EndTexts{}, queue);
  // The window thread reads the language while the run sets it, as its texts do.
  Seen seen;
  std::size_t reads = 0;
  drain_until(seen, [&reads](const Seen& s) {
    reads += current_language().size();
    return s.done;
  });
  worker.finished();
  EXPECT_GT(reads, 0u);
  EXPECT_EQ(seen.items, (std::vector<std::string>{"日本語\n"}));
  EXPECT_EQ(current_language(), "ja");
  set_language_default();
}

TEST_F(WindowThread, BothThreadsGetOneApplicationDataDirectory) {
  std::filesystem::path from_worker;
  std::thread other([&from_worker] { from_worker = app_dir(); });
  const std::filesystem::path here = app_dir();
  other.join();
  EXPECT_EQ(from_worker, here);
  EXPECT_FALSE(here.empty());
}

}  // namespace
}  // namespace ae::gui
