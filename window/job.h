#pragma once
// The window's jobs: the queue through which a job talks to the window thread, and the worker
// thread that runs one job and always posts its done item last. Knows the engine's frame, not the
// widgets.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "window/progress_texts.h"

namespace ae::gui {

struct TextItem {
  std::string text;
};
struct EventItem {
  std::string kind;
  std::string message;
  std::string version;  // the phone's product version, for the window's own kind "device_info"
};
struct DoneItem {
  std::string status;
  bool ok = false;
  bool open_out = false;
};
using UiMessage = std::variant<TextItem, ProgressItem, EventItem, DoneItem>;

// Posted from any thread, drained on the window thread only.
class MessageQueue {
 public:
  void post(UiMessage message);

  // Hands queued items to the handler, oldest first: only those present when the drain began
  // (or left over from the last one), and only until the budget is spent, so that a flood never
  // freezes the window. A progress item followed by another is skipped: only the newest counts.
  // Returns whether items are left over for the next drain.
  bool drain(const std::function<void(const UiMessage&)>& handle, std::chrono::milliseconds budget);

 private:
  std::mutex mutex_;
  std::deque<UiMessage> incoming_;
  std::deque<UiMessage> backlog_;  // window thread only
};

// Routes the engine's log, events and progress into the queue; installed once per window.
void install_channels(MessageQueue& queue);

// What a job's end shows, prepared on the window thread before the job starts: the worker never
// reads window state.
struct EndTexts {
  std::string finished_status;
  std::string stopped_log;
  std::string stopped_status;
  std::string local_io_status;
  std::string lost_status;
  std::string aborted_status;
  std::string error_status;
  std::string unknown_error_log;  // for a throw that is not an exception of any known family
  bool open_out_on_success = false;
};

// Runs the job and posts what its ending calls for, the done item last, whatever the job threw.
void run_job(const std::function<void()>& job, const EndTexts& texts, MessageQueue& queue);

// The one worker thread. Whether a job runs is the window thread's own flag: set at the start,
// cleared when the done item has been handled, so a finished thread whose done item still waits
// in the queue is still a running job.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker();

  bool running() const { return running_; }
  void start(std::function<void()> job, EndTexts texts, MessageQueue& queue);
  // Called when the done item is handled: the thread has posted its last item and is ending.
  void finished();

 private:
  std::thread thread_;
  bool running_ = false;
};

}  // namespace ae::gui
