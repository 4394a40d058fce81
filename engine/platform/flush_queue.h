#pragma once
// Files that take their final names on a second thread, by the rule of
// engine/platform/final_name.h: each one's data is forced to the disk, then it is renamed and its
// folder flushed, while the caller's thread goes on with the next file. The disk's wait for one
// file then overlaps the transfer of the next, and a backup keeps the speed it had before it
// flushed anything.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/local_file.h"

namespace ae::platform {

class FlushQueue {
 public:
  // What became of one file handed over.
  struct Named {
    std::uint64_t ticket = 0;
    std::filesystem::path to;
    // The failure, when there was one: before the rename (its data may not be on the disk, so the
    // file must not take its name) or of the rename itself (`data_flushed`).
    std::exception_ptr error;
    bool data_flushed = false;
    // The folder could not be flushed after the rename (the name is in place).
    std::error_code folder_error;
  };

  // At most `most_waiting` files wait for the second thread; handing over one more waits first.
  explicit FlushQueue(std::size_t most_waiting = 2);
  // Finishes every file handed over, then ends the second thread.
  ~FlushQueue();
  FlushQueue(const FlushQueue&) = delete;
  FlushQueue& operator=(const FlushQueue&) = delete;

  // Hands over the file written through `file` (open, its name file.path()) to be put under `to`,
  // replacing what stands there. Returns the ticket that its Named carries.
  std::uint64_t put(LocalFile&& file, std::filesystem::path to);

  // The files finished since the last call, in the order they were handed over. With `all`, waits
  // first until every file handed over is finished.
  std::vector<Named> take_finished(bool all = false);

 private:
  struct Job {
    std::uint64_t ticket;
    LocalFile file;
    std::filesystem::path to;
  };
  void work();
  // The flush and the rename of one file, outside the lock.
  static Named name(Job& job);

  const std::size_t most_waiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<Named> finished_;
  std::uint64_t next_ticket_ = 1;
  std::size_t busy_ = 0;  // jobs taken by the second thread and not yet finished
  bool ending_ = false;
  std::thread worker_;
};

}  // namespace ae::platform
