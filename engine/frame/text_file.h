#pragma once
// Text files the engine writes: UTF-8 without a byte-order mark, created anew or emptied, every
// line break written as the platform's line ending.
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace ae {

#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

class TextFileWriter {
 public:
  // Raises std::system_error when the file cannot be created.
  explicit TextFileWriter(const std::filesystem::path& path);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Writes the text, every line break in it as the platform's line ending.
  void text(std::string_view text);
  // Writes the text followed by a line break.
  void line(std::string_view text);
  // Flushes and closes; raises std::system_error when anything could not be written.
  void close();

 private:
  void put(std::string_view bytes);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace ae
