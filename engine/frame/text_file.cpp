/*
 * Writes a file by filling a temporary, forcing it to the disk and renaming it into place. Failed
 * writes are remembered, not thrown, so the caller learns of them from close, without which the
 * file never appears. After close the writer holds no open file and must not be written to.
 */
#include "engine/frame/text_file.h"

#include <cerrno>
#include <system_error>

#include "engine/platform/crash_hook.h"
#include "engine/platform/file_system.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"
#include "engine/platform/rename_over.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ae {
namespace {

[[noreturn]] void raise_file_error(int err, const std::filesystem::path& path) {
  // Zero would mean success in a system_error, so it becomes a general I/O error.
  throw std::system_error(err ? err : EIO, std::generic_category(), platform::utf8(path));
}

bool to_disk(std::FILE* file) {
  // The sync covers what the system has received, so the C library's own buffer must go out first.
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return ::fsync(fileno(file)) == 0;
#endif
}

}  // namespace

TextFileWriter::TextFileWriter(const std::filesystem::path& path) : path_(path), temporary_(path) {
  temporary_ += ".tmp";
  // Must come before the open, which would follow a link and overwrite its target.
  _drop_link_before_write(temporary_);
#ifdef _WIN32
  file_ = _wfopen(platform::long_path(temporary_).c_str(), L"wb");
#else
  file_ = std::fopen(temporary_.c_str(), "wb");
#endif
  if (!file_) raise_file_error(errno, path_);
  platform::count_change();
}

TextFileWriter::~TextFileWriter() {
  if (!file_) return;
  // Windows refuses to delete a file that is still open this way, so closing comes first.
  std::fclose(file_);
  std::error_code ignored;
  platform::remove(temporary_, ignored);
}

void TextFileWriter::put(std::string_view bytes) {
  errno = 0;
  // The first failure's number is kept; later writes do not replace it.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() && !error_) error_ = errno ? errno : EIO;
}

void TextFileWriter::text(std::string_view text) {
  for (std::size_t from = 0;;) {
    const auto end = text.find('\n', from);
    put(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return;
    put(LINE_END);
    from = end + 1;
  }
}

void TextFileWriter::line(std::string_view text) {
  this->text(text);
  put(LINE_END);
}

void TextFileWriter::close() {
  std::FILE* f = file_;
  // Cleared before anything can throw, so the destructor does not close the file twice.
  file_ = nullptr;
  // A failure's number is read right after it, before another call can change it.
  int err = error_;
  errno = 0;
  if (!err && !to_disk(f)) err = errno ? errno : EIO;
  errno = 0;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  try {
    if (err) raise_file_error(err, path_);
    platform::rename_over(temporary_, path_);
  } catch (...) {
    std::error_code ignored;
    // The destructor will not do this, as the file pointer is already null.
    platform::remove(temporary_, ignored);
    throw;
  }
}

}  // namespace ae
