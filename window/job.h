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
#include <vector>

#include "engine/device/attached_phones.h"
#include "window/progress_texts.h"
#include "window/texts.h"

namespace ae::gui {

struct TextItem {
  std::string text;
};
struct EventItem {
  std::string kind;
  std::string message;
  std::string version;  // the phone's product version, for the window's own kind "device_info"
};
// How a job ended; each ending has its own status line.
enum class JobEnding { finished, stopped, local_io, lost, aborted, error };
struct DoneItem {
  JobEnding ending = JobEnding::error;
  bool open_out = false;
  std::string alert;  // an ending the window also shows as an error dialog: another phone's folder
};
// The phones attached when a connection check for no chosen phone began. With several, each has
// its name and version, the window asks which one to use, and the check checked none of them.
struct PhonesItem {
  std::vector<PhoneInfo> phones;
};
using UiMessage = std::variant<TextItem, ProgressItem, EventItem, DoneItem, PhonesItem>;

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

// The status line after the job with this label ended this way; the window keeps it as a phrase,
// so that a language switch shows it anew.
Phrase ending_status(JobEnding ending, TextKey label);

// What a job's end writes to the log, prepared on the window thread before the job starts: the
// worker never reads window state.
struct EndTexts {
  std::string stopped_log;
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
