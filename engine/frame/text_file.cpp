#include "engine/frame/text_file.h"

#include <cerrno>
#include <system_error>

#include "engine/platform/crash_hook.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

[[noreturn]] void raise_file_error(int err, const std::filesystem::path& path) {
  throw std::system_error(err ? err : EIO, std::generic_category(), platform::utf8(path));
}

}  // namespace

TextFileWriter::TextFileWriter(const std::filesystem::path& path) : path_(path) {
#ifdef _WIN32
  file_ = _wfopen(platform::long_path(path).c_str(), L"wb");
#else
  file_ = std::fopen(path.c_str(), "wb");
#endif
  if (!file_) raise_file_error(errno, path_);
  platform::count_change();
}

TextFileWriter::~TextFileWriter() {
  if (file_) std::fclose(file_);
}

void TextFileWriter::put(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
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
  file_ = nullptr;
  errno = 0;
  const bool bad = std::fclose(f) != 0 || failed_;
  if (bad) raise_file_error(errno, path_);
}

}  // namespace ae
