#pragma once
// A local file written in appended chunks, which can be cut back to an earlier length.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace ae::platform {

class LocalFile {
 public:
  // create_new fails with EEXIST when anything, a link included, stands under the name.
  enum class Mode { truncate, append, create_new };
  // Raises std::system_error (with the operating system's error number) when it cannot be opened.
  LocalFile(const std::filesystem::path& path, Mode mode);
  ~LocalFile();
  LocalFile(LocalFile&& other) noexcept;
  LocalFile& operator=(LocalFile&&) = delete;
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes every byte or raises std::system_error.
  void write(const char* data, std::size_t n);
  // Cuts the file back to the given length and continues writing there.
  void truncate(std::uint64_t length);
  // Forces what was written to the disk (FlushFileBuffers on Windows). A file that takes a final
  // name goes through put_in_place (engine/platform/final_name.h) instead.
  void sync();
  // Closes the file, raising std::system_error when the data could not be stored.
  void close();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace ae::platform
