#pragma once
// The write-ahead log and shared-memory files ("-wal", "-shm") that SQLite creates beside a
// database in WAL mode when a read-only connection opens it, and keeps after it closes. The
// reader removes the ones it caused, so that the local copy of the phone's database set keeps the
// members that the phone had, and the next run can reuse it.
#include <array>
#include <filesystem>

namespace ae {

class ReaderLeftovers {
 public:
  // Notes which companions of `database` exist before it is opened.
  explicit ReaderLeftovers(const std::filesystem::path& database);
  ReaderLeftovers(const ReaderLeftovers&) = delete;
  ReaderLeftovers& operator=(const ReaderLeftovers&) = delete;

  // After the connection is closed: removes each companion that appeared meanwhile (a log only
  // while it is empty, as a reader's own always is). Failures are ignored.
  void remove_new() const;

 private:
  std::array<std::filesystem::path, 2> companions_;  // the log first
  std::array<bool, 2> existed_{};
};

}  // namespace ae
