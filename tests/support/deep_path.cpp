/*
 * Builds a path too long for plain Windows calls, and writes and reads files there by way of the
 * engine's platform layer.
 */
#include "tests/support/deep_path.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/platform/file_system.h"
#include "engine/platform/local_file.h"
#include "engine/platform/long_path.h"

namespace ae::test {
namespace fs = std::filesystem;

fs::path deep_folder(const fs::path& under) {
  fs::path deep = under;
  // Forty times 'a', then forty times 'b', up to 'h'; with a separator each they add 8 * 41 = 328
  // characters.
  for (int i = 0; i < 8; ++i) deep /= std::string(40, static_cast<char>('a' + i));
  return deep;
}

void write_deep_file(const fs::path& p, const std::string& bytes) {
  platform::create_directories(p.parent_path());
  platform::LocalFile f(p, platform::LocalFile::Mode::truncate);
  f.write(bytes.data(), bytes.size());
  f.close();
}

std::string read_deep_file(const fs::path& p) {
  std::ifstream f(platform::long_path(p), std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace ae::test
