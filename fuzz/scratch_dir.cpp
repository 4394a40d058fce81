/*
 * Makes a uniquely named folder under the system's temporary directory, writes inputs into it, and
 * deletes it with its contents when the static instance is destroyed at normal exit.
 */
#include "fuzz/scratch_dir.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace ae::fuzz {
namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "ae_fuzz_XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the real
  // path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path ScratchDir::write(const fs::path& name, std::string_view bytes) const {
  const fs::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only at that point is still caught by the
  // check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

const ScratchDir& scratch_dir() {
  static const ScratchDir dir;
  return dir;
}

}  // namespace ae::fuzz
