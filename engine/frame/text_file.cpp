#include "engine/frame/text_file.h"

#include <cerrno>
#include <system_error>

#include "engine/platform/paths.h"

namespace ae {
namespace {

[[noreturn]] void raise_file_error(int err, const std::filesystem::path& path) {
  throw std::system_error(err ? err : EIO, std::generic_category(), platform::utf8(path));
}

}  // namespace

TextFileWriter::TextFileWriter(const std::filesystem::path& path) : path_(path) {
#ifdef _WIN32
  file_ = _wfopen(path.c_str(), L"wb");
#else
  file_ = std::fopen(path.c_str(), "wb");
#endif
  if (!file_) raise_file_error(errno, path_);
}

TextFileWriter::~TextFileWriter() {
  if (file_) std::fclose(file_);
}

void TextFileWriter::line(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fwrite(LINE_END.data(), 1, LINE_END.size(), file_) != LINE_END.size())
    failed_ = true;
}

void TextFileWriter::close() {
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  const bool bad = std::fclose(f) != 0 || failed_;
  if (bad) raise_file_error(errno, path_);
}

}  // namespace ae
