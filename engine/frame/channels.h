#pragma once
// The engine's three output channels: log text, events and progress.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ae {

using LogFn = std::function<void(const std::string& text, const std::string& end)>;
using EventFn = std::function<void(const std::string& kind, const std::string& message)>;
using ProgressFn = std::function<void(const std::string& phase, std::uint64_t done, std::uint64_t total,
                                      std::uint64_t done_bytes, std::uint64_t total_bytes,
                                      const std::string& name)>;

// Writes the text and the line end to standard output and flushes it.
void default_log(const std::string& text, const std::string& end);

// The current log function. A failure inside it is not caught here.
void log(const std::string& text = "", const std::string& end = "\n");
void set_logger(LogFn fn);

void set_event_handler(EventFn fn);
void set_progress_handler(ProgressFn fn);

// Calls the handler when one is installed; a failure inside it is ignored so that a display
// problem never stops a backup.
void _event(const std::string& kind, const std::string& message = "");
void _progress(const std::string& phase, std::uint64_t done, std::uint64_t total,
               std::uint64_t done_bytes = 0, std::uint64_t total_bytes = 0, const std::string& name = "");

}  // namespace ae
