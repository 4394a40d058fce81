/*
 * Collects what the engine logs, its events and its progress in one object, by installing handlers
 * at construction and clearing them at destruction.
 */
#include "tests/support/capture.h"

#include "engine/frame/channels.h"

namespace ae::test {

ChannelCapture::ChannelCapture() {
  set_logger([this](const std::string& text, const std::string& end) { log_ += text + end; });
  set_event_handler([this](const std::string& kind, const std::string& message) { events_.emplace_back(kind, message); });
  set_progress_handler([this](const std::string& phase, std::uint64_t done, std::uint64_t total,
                              std::uint64_t done_bytes, std::uint64_t total_bytes, const std::string& name) {
    progress_.push_back({phase, done, total, done_bytes, total_bytes, name});
  });
}

// The handlers hold this, so they must go before the members they append to.
ChannelCapture::~ChannelCapture() {
  set_logger(nullptr);
  set_event_handler(nullptr);
  set_progress_handler(nullptr);
}

}  // namespace ae::test
