/*
 * Tries once to make a directory link in a scratch folder and keeps the answer in a static for
 * later calls.
 */
#include "tests/support/links_here.h"

#include <filesystem>
#include <system_error>

#include "tests/support/temp_dir.h"

namespace ae::test {
namespace fs = std::filesystem;

bool links_can_be_made() {
  static const bool can = [] {
    const TempDir scratch;
    std::error_code ec;
    fs::create_directory_symlink(scratch.path(), scratch / "probe", ec);
    return !ec && fs::is_symlink(fs::symlink_status(scratch / "probe", ec));
  }();
  return can;
}

}  // namespace ae::test
