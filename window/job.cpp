/*
 * Runs a job on a worker thread and carries its output to the window through a message queue. The
 * engine's log, event and progress callbacks post into the queue, and drain hands the messages to
 * the window's handler in order. run_job translates whatever the job throws into log text and an
 * ending, then posts a DoneItem as its last message. After that the owner calls Worker::finished
 * to join the thread and clear the running flag.
 */
#include "window/job.h"

#include <exception>
#include <typeinfo>

#include "engine/frame/channels.h"
#include "engine/frame/errors.h"

namespace ae::gui {

void MessageQueue::post(UiMessage message) {
  const std::lock_guard lock(mutex_);
  incoming_.push_back(std::move(message));
}

// Only incoming_ is guarded by the mutex. backlog_ is used without it, so all draining has to
// happen on one thread. A true result means that the backlog still holds messages; it says nothing
// about newly posted ones.
bool MessageQueue::drain(const std::function<void(const UiMessage&)>& handle, std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  // New messages are taken over only once the backlog is empty, which keeps the order. The lock
  // covers just the swap, so a handler may post without a deadlock.
  if (backlog_.empty()) {
    const std::lock_guard lock(mutex_);
    backlog_.swap(incoming_);
  }
  while (!backlog_.empty()) {
    // Taken off the backlog before it is handled, so a handler that ends up in drain again, say
    // through a modal dialog's event loop, does not meet the same message twice.
    UiMessage item = std::move(backlog_.front());
    backlog_.pop_front();
    // Of several progress items in a row just the last is handled: progress 1, progress 2, text
    // becomes progress 2, text.
    const bool superseded = std::holds_alternative<ProgressItem>(item) && !backlog_.empty() &&
                            std::holds_alternative<ProgressItem>(backlog_.front());
    if (superseded) continue;
    handle(item);
    // Checked after handling, so even a budget of zero gets one message through.
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  return !backlog_.empty();
}

// The handlers hold the queue by reference, so it has to live as long as they stay installed.
void install_channels(MessageQueue& queue) {
  set_logger([&queue](const std::string& text, const std::string& end) { queue.post(TextItem{text + end}); });
  set_event_handler([&queue](const std::string& kind, const std::string& message) {
    queue.post(EventItem{kind, message, {}});
  });
  set_progress_handler([&queue](const std::string& phase, std::uint64_t done, std::uint64_t total,
                                std::uint64_t done_bytes, std::uint64_t total_bytes, const std::string& name) {
    queue.post(ProgressItem{phase, done, total, done_bytes, total_bytes, name});
  });
}

namespace {

bool starts_with_mark(const std::string& message) {
  return message.starts_with("❌") || message.starts_with("⚠");
}

void post_aborted(const RunAborted& e, MessageQueue& queue) {
  const std::string& m = e.message();
  queue.post(TextItem{starts_with_mark(m) ? "\n" + m + "\n" : "\n⚠ " + m + "\n"});
}

// The ending's log text, its kind and its alert; nothing here may throw past the worker.
JobEnding ending(const EndTexts& texts, MessageQueue& queue, std::string& alert) {
  try {
    // Rethrows the exception being handled, so this function may be called only from inside a
    // catch block. FolderOfAnotherPhone is caught before its base RunAborted, which would
    // otherwise take it and leave the alert unset.
    throw;
  } catch (const Cancelled&) {
    queue.post(TextItem{texts.stopped_log});
    return JobEnding::stopped;
  } catch (const FolderOfAnotherPhone& e) {
    post_aborted(e, queue);
    alert = e.message();
    return JobEnding::aborted;
  } catch (const RunAborted& e) {
    post_aborted(e, queue);
    return JobEnding::aborted;
  } catch (const LocalIOError& e) {
    queue.post(TextItem{std::string("\n💾 ") + e.what() + "\n"});
    return JobEnding::local_io;
  } catch (const ConnectionLost& e) {
    queue.post(TextItem{std::string("\n🔌 ") + e.what() + "\n"});
    return JobEnding::lost;
  } catch (const std::exception& e) {
    queue.post(TextItem{std::string("\n❌ ") + e.what() + "\n" + "   (" + typeid(e).name() + ")\n"});
    return JobEnding::error;
  } catch (const RunStop& e) {
    queue.post(TextItem{"\n❌ " + e.message() + "\n   (" + typeid(e).name() + ")\n"});
    return JobEnding::error;
  } catch (...) {
    queue.post(TextItem{texts.unknown_error_log});
    return JobEnding::error;
  }
}

}  // namespace

// The finished phrase carries the label as a text key and not as finished text; the other endings
// need no parameters.
Phrase ending_status(JobEnding ending, TextKey label) {
  switch (ending) {
    case JobEnding::finished:
      return {"finished", {{"{label}", label}}};
    case JobEnding::stopped:
      return {"stopped"};
    case JobEnding::local_io:
      return {"local_io"};
    case JobEnding::lost:
      return {"lost"};
    case JobEnding::aborted:
      return {"aborted"};
    case JobEnding::error:
      break;
  }
  return {"error"};
}

// The ending's text is posted before the DoneItem, so the log is complete when the end is handled.
// If ending itself throws, done.ending keeps its initial value and the item is still posted.
void run_job(const std::function<void()>& job, const EndTexts& texts, MessageQueue& queue) {
  DoneItem done;
  try {
    job();
    done.ending = JobEnding::finished;
    done.open_out = texts.open_out_on_success;
  } catch (...) {
    try {
      done.ending = ending(texts, queue, done.alert);
    } catch (...) {
      // Even a failure to post the ending's text must not lose the done item.
    }
  }
  queue.post(std::move(done));
}

// Destroying a joinable std::thread would terminate the program, so this waits for the job. App
// declares its queue before its worker, so the worker goes first and the queue outlives the
// thread.
Worker::~Worker() {
  if (thread_.joinable()) thread_.join();
}

void Worker::start(std::function<void()> job, EndTexts texts, MessageQueue& queue) {
  // An earlier thread is joined first, because assigning over a joinable std::thread terminates
  // the program.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread([job = std::move(job), texts = std::move(texts), &queue] { run_job(job, texts, queue); });
}

// running_ stays true after the job has returned, until this is called. It must not be called from
// the worker thread, which cannot join itself.
void Worker::finished() {
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

}  // namespace ae::gui
