#include "engine/device/partial_file.h"

#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"

namespace ae {
namespace fs = std::filesystem;

fs::path partial_path(const fs::path& target) {
  fs::path p = target;
  p += ".part";
  return p;
}

fs::path size_file_path(const fs::path& partial) {
  fs::path p = partial;
  p += ".size";
  return p;
}

std::optional<std::uint64_t> recorded_size(const fs::path& size_file) {
  std::ifstream in(size_file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first, last - first + 1);
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return std::nullopt;
  return std::stoull(text);
}

std::uint64_t resume_offset(const fs::path& partial, std::uint64_t size) {
  std::error_code ec;
  if (!fs::exists(partial, ec) || recorded_size(size_file_path(partial)) != size) return 0;
  const auto have = fs::file_size(partial, ec);
  return !ec && have <= size ? have : 0;
}

void write_size_file(const fs::path& partial, std::uint64_t size) {
  const fs::path size_file = size_file_path(partial);
  _drop_link_before_write(size_file);
  platform::LocalFile f(size_file, platform::LocalFile::Mode::truncate);
  const std::string digits = std::to_string(size);
  f.write(digits.data(), digits.size());
  f.close();
}

}  // namespace ae
