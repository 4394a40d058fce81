#pragma once
// The engine's error kinds.
//
// Cancelled and RunAborted deliberately do not derive from std::exception: the steps that catch
// generic errors to retry or wait catch std::exception, and these two must pass them unchanged.
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ae {

// Base of the two kinds that end a run without being retried.
class RunStop {
 public:
  explicit RunStop(std::string message) : message_(std::move(message)) {}
  virtual ~RunStop() = default;
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The user stopped the job.
class Cancelled : public RunStop {
 public:
  Cancelled() : RunStop("Cancelled") {}
};

// The run cannot go on and must end with this explanation for the user.
class RunAborted : public RunStop {
 public:
  using RunStop::RunStop;
};

// A destination folder that holds another phone's backup; the window shows it as an error dialog.
class FolderOfAnotherPhone : public RunAborted {
 public:
  using RunAborted::RunAborted;
};

// The device went away and did not come back in time.
class ConnectionLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure on the PC side that retrying cannot fix. Its text is the message alone; the error
// number of the failure that caused it, when known, is its code.
class LocalIOError : public std::system_error {
 public:
  LocalIOError(std::string message, std::optional<int> errnum)
      : std::system_error(errnum.value_or(0), std::generic_category()),
        message_(std::move(message)),
        errnum_(errnum) {}
  const char* what() const noexcept override { return message_.c_str(); }
  std::optional<int> errnum() const { return errnum_; }

 private:
  std::string message_;
  std::optional<int> errnum_;
};

}  // namespace ae
