/*
 * Writes a text file through a temporary that replaces the target at close(). text() and line()
 * convert line breaks and hand the bytes to put(), which gathers them in pending_ until
 * write_out() passes a block on. A failed write is only remembered in error_, and close() raises
 * it. Without close() the destructor discards the temporary and the target stays as it was.
 */
#include "engine/frame/text_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

constexpr std::size_t WRITE_BLOCK = 65536;

std::filesystem::path temporary_of(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  return temporary;
}

}  // namespace

TextFileWriter::TextFileWriter(const std::filesystem::path& path) : path_(path) {
  const auto temporary = temporary_of(path_);
  _drop_link_before_write(temporary);
  try {
    file_.emplace(temporary, platform::LocalFile::Mode::truncate);
  } catch (const std::system_error& e) {
    // The error names the file the caller asked for, not the temporary.
    throw std::system_error(e.code(), platform::utf8(path_));
  }
}

TextFileWriter::~TextFileWriter() {
  if (!file_) return;
  const auto temporary = file_->path();
  // Closed before the removal, since Windows can refuse to delete an open file.
  file_.reset();
  std::error_code ignored;
  platform::remove(temporary, ignored);
}

void TextFileWriter::write_out() {
  if (!error_) {
    try {
      file_->write(pending_.data(), pending_.size());
    } catch (const std::system_error& e) {
      // 0 in error_ means no failure, so an error without a number is kept as EIO.
      error_ = e.code().value() ? e.code().value() : EIO;
    }
  }
  // Emptied after a failure too, so that later text does not pile up in memory.
  pending_.clear();
}

void TextFileWriter::put(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= WRITE_BLOCK) write_out();
}

void TextFileWriter::text(std::string_view text) {
  for (std::size_t from = 0;;) {
    const auto end = text.find('\n', from);
    // "a\nb" puts "a", LINE_END and "b"; the last piece gets no line ending.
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
  write_out();
  auto file = std::move(*file_);
  // Leaves the destructor nothing to remove. close() may run only once, as it needs file_ to hold
  // the temporary.
  file_.reset();
  const auto temporary = file.path();
  try {
    if (error_) throw std::system_error(error_, std::generic_category());
    platform::put_in_place(std::move(file), path_);
  } catch (const std::system_error& e) {
    std::error_code ignored;
    platform::remove(temporary, ignored);
    throw std::system_error(e.code(), platform::utf8(path_));
  }
}

}  // namespace ae
