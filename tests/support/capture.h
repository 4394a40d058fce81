#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ae::test {

struct ProgressItem {
  std::string phase;
  std::uint64_t done, total, done_bytes, total_bytes;
  std::string name;
};

// Captures the three channels for its lifetime and restores the defaults afterwards.
class ChannelCapture {
 public:
  ChannelCapture();
  ~ChannelCapture();
  ChannelCapture(const ChannelCapture&) = delete;
  ChannelCapture& operator=(const ChannelCapture&) = delete;

  // Everything logged, each text followed by its line end.
  const std::string& text() const { return log_; }
  const std::vector<std::pair<std::string, std::string>>& events() const { return events_; }
  const std::vector<ProgressItem>& progress() const { return progress_; }
  bool logged(const std::string& fragment) const { return log_.find(fragment) != std::string::npos; }

 private:
  std::string log_;
  std::vector<std::pair<std::string, std::string>> events_;
  std::vector<ProgressItem> progress_;
};

}  // namespace ae::test
