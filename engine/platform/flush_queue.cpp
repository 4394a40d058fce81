#include "engine/platform/flush_queue.h"

#include <utility>

#include "engine/platform/final_name.h"

namespace ae::platform {
namespace fs = std::filesystem;

FlushQueue::FlushQueue(std::size_t most_waiting)
    : most_waiting_(most_waiting == 0 ? 1 : most_waiting), worker_([this] { work(); }) {}

FlushQueue::~FlushQueue() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

std::uint64_t FlushQueue::put(LocalFile&& file, fs::path to) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return jobs_.size() < most_waiting_; });
  const std::uint64_t ticket = next_ticket_++;
  jobs_.push_back(Job{ticket, std::move(file), std::move(to)});
  lock.unlock();
  changed_.notify_all();
  return ticket;
}

std::vector<FlushQueue::Named> FlushQueue::take_finished(bool all) {
  std::unique_lock lock(mutex_);
  if (all) changed_.wait(lock, [&] { return jobs_.empty() && busy_ == 0; });
  return std::exchange(finished_, {});
}

FlushQueue::Named FlushQueue::name(Job& job) {
  Named named{job.ticket, job.to, nullptr, false, {}};
  const fs::path from = job.file.path();
  try {
    job.file.sync();
    job.file.close();
  } catch (...) {
    named.error = std::current_exception();
    return named;
  }
  named.data_flushed = true;
  try {
    rename_over(from, job.to, FolderFlush::by_caller);
  } catch (...) {
    named.error = std::current_exception();
  }
  return named;
}

void FlushQueue::work() {
  // Names put in place whose folder is not flushed yet: when the next file goes into the same
  // folder, one flush after it covers both.
  std::vector<Named> unflushed;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !jobs_.empty() || ending_; });
    if (jobs_.empty()) return;  // ending, and nothing is left (`unflushed` is empty then)
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    changed_.notify_all();  // a place for put()

    const fs::path folder = job.to.parent_path();
    unflushed.push_back(name(job));
    lock.lock();
    // Only this thread takes jobs: the next one is still there when the loop comes round.
    if (!jobs_.empty() && jobs_.front().to.parent_path() == folder) continue;
    lock.unlock();
    bool renamed = false;
    for (const Named& n : unflushed) renamed = renamed || !n.error;
    const std::error_code folder_error = renamed ? try_flush_renames(folder) : std::error_code();
    lock.lock();
    for (Named& n : unflushed) {
      if (!n.error) n.folder_error = folder_error;
      finished_.push_back(std::move(n));
    }
    busy_ -= unflushed.size();
    unflushed.clear();
    changed_.notify_all();
  }
}

}  // namespace ae::platform
