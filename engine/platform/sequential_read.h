#pragma once
// Reading a file from front to back in large blocks, with the system told so, for the passes that
// hash whole files: it can then read ahead while the hash works on the block before.
#include <cstddef>
#include <filesystem>

namespace ae::platform {

class SequentialReader {
 public:
  // Opens `path` for reading. On POSIX a symbolic link at the name is not followed (ELOOP).
  // Raises std::system_error with the system's error number when it cannot be opened.
  explicit SequentialReader(const std::filesystem::path& path);
  ~SequentialReader();
  SequentialReader(const SequentialReader&) = delete;
  SequentialReader& operator=(const SequentialReader&) = delete;

  // Up to `n` bytes into `data`; 0 at the end of the file. Raises std::system_error.
  std::size_t read(char* data, std::size_t n);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace ae::platform
