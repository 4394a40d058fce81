#pragma once
// Text files the engine writes: UTF-8 without a byte-order mark, created anew, every line break
// written as the platform's line ending. The text goes to a temporary beside the file (its name
// followed by ".tmp") and takes the file's name only once it is whole, so a full disk or a power
// cut never leaves half a file under that name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/local_file.h"

namespace ae {

#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

class TextFileWriter {
 public:
  // Raises std::system_error when the temporary cannot be created. A link at the temporary's name
  // is dropped first; a link at the file's name is replaced, never written through.
  explicit TextFileWriter(const std::filesystem::path& path);
  // Removes the temporary of a writer that was not closed.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Writes the text, every line break in it as the platform's line ending.
  void text(std::string_view text);
  // Writes the text followed by a line break.
  void line(std::string_view text);
  // Forces the text to the disk and puts it under the file's name (engine/platform/final_name.h);
  // raises std::system_error when anything could not be written, the file's old content then
  // staying.
  void close();

 private:
  void put(std::string_view bytes);
  void write_out();

  std::filesystem::path path_;
  std::optional<platform::LocalFile> file_;  // the temporary
  std::string pending_;                      // text not yet written
  int error_ = 0;                            // the number of the first write that failed
};

}  // namespace ae
