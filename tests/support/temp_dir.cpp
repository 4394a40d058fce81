/*
 * Gives each TempDir its own randomly named folder and moves whole files as raw bytes, with no
 * line-break translation. A file that cannot be opened throws, while cleanup drops its errors.
 */
#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "engine/frame/random_id.h"

namespace ae::test {
namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path()) {}

TempDir::TempDir(const fs::path& under) : path_(under / ("ae_test_" + random_uuid_hex())) {
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // Errors go into ec, since an exception leaving a destructor would end the test program.
  std::error_code ec;
  // Restore permissions a test may have taken away, so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Links are passed over because permissions would follow them and could change a target
    // outside the folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + p.string());
  f << bytes;
}

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace ae::test
