/*
 * Passes the engine's output to three replaceable process-wide functions. Log text goes to
 * standard output by default, while events and progress are dropped until a handler is set. No
 * lock guards the three, so they must not be replaced while another thread is reporting.
 */
#include "engine/frame/channels.h"

#include <cstdio>

namespace ae {
namespace {
LogFn current_log = default_log;
EventFn event_handler;
ProgressFn progress_handler;
}  // namespace

void default_log(const std::string& text, const std::string& end) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fwrite(end.data(), 1, end.size(), stdout);
  // Counter lines come without a line break, and a buffered stream could hold them back.
  std::fflush(stdout);
}

void log(const std::string& text, const std::string& end) { current_log(text, end); }

// An empty fn brings back the default, so log can call current_log without a check.
void set_logger(LogFn fn) { current_log = fn ? std::move(fn) : LogFn(default_log); }

void set_event_handler(EventFn fn) { event_handler = std::move(fn); }

void set_progress_handler(ProgressFn fn) { progress_handler = std::move(fn); }

void _event(const std::string& kind, const std::string& message) {
  if (!event_handler) return;
  try {
    event_handler(kind, message);
  } catch (...) {
  }
}

void _progress(const std::string& phase, std::uint64_t done, std::uint64_t total, std::uint64_t done_bytes,
               std::uint64_t total_bytes, const std::string& name) {
  if (!progress_handler) return;
  try {
    progress_handler(phase, done, total, done_bytes, total_bytes, name);
  } catch (...) {
  }
}

}  // namespace ae
