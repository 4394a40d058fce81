#pragma once
// Real PC-side faults for tests: a small or read-only file system mounted for the test, and the
// immutable flag, which refuses writes even to root (as a scanner's lock refuses them on Windows).
#include <filesystem>
#include <string>

namespace ae::test {

// A tmpfs mounted on a fresh folder at `at` for the object's lifetime (unmounted at the end, also
// when the test fails). `options` are tmpfs's ("size=1m"); `read_only` mounts it read-only.
class SmallMount {
 public:
  SmallMount(const std::filesystem::path& at, const std::string& options, bool read_only = false);
  ~SmallMount();
  SmallMount(const SmallMount&) = delete;
  SmallMount& operator=(const SmallMount&) = delete;
  bool mounted() const { return mounted_; }
  // Why the mount failed, for the test's skip reason.
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};

// Sets the immutable flag of a file; cleared again by clear() or at the end.
class ImmutableFlag {
 public:
  explicit ImmutableFlag(const std::filesystem::path& file);
  ~ImmutableFlag();
  ImmutableFlag(const ImmutableFlag&) = delete;
  ImmutableFlag& operator=(const ImmutableFlag&) = delete;
  bool set() const { return set_; }
  const std::string& error() const { return error_; }
  void clear();

 private:
  std::filesystem::path file_;
  bool set_ = false;
  std::string error_;
};

}  // namespace ae::test
