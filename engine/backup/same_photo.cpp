/*
 * Detects an album name that still shows an older cached copy of a photo, and points that name at
 * another cached file. same_photo_elsewhere only reads, running its cheap checks on links, type
 * and size before it compares contents. relink does the change and makes no such comparison
 * itself, so the caller has to decide first.
 */
#include "engine/backup/same_photo.h"

#include <string>
#include <system_error>
#include <vector>

#include "engine/frame/random_id.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/links.h"
#include "engine/platform/sequential_read.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t BLOCK = 1 << 20;

bool same_bytes(const fs::path& a, const fs::path& b) {
  platform::SequentialReader left(a), right(b);
  std::vector<char> x(BLOCK), y(BLOCK);
  for (;;) {
    const std::size_t n = left.read(x.data(), x.size());
    // A read may return fewer bytes than asked, so the right side is filled up to n before
    // comparing. If the left gives 1000 bytes and the right 600, the next read asks for the other
    // 400; an end before that means the files differ.
    std::size_t m = 0;
    while (m < n) {
      const std::size_t got = right.read(y.data() + m, n - m);
      if (got == 0) return false;
      m += got;
    }
    // The sizes were taken before the files were opened, so the right one is probed for a further
    // byte.
    if (n == 0) return right.read(y.data(), 1) == 0;
    if (!std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin())) return false;
  }
}

}  // namespace

bool same_photo_elsewhere(const fs::path& name, const fs::path& src) {
  std::error_code ec;
  const std::optional<platform::NameStatus> status = platform::name_status(name, ec);
  if (!status || status->link != platform::LinkKind::none || status->link_count < 2) return false;
  if (!fs::is_regular_file(platform::symlink_status(name, ec))) return false;
  const std::uintmax_t size = platform::file_size(name, ec);
  if (ec || size != platform::file_size(src, ec) || ec) return false;
  try {
    return same_bytes(name, src);
  } catch (const std::system_error&) {
    return false;
  }
}

bool relink(const fs::path& src, const fs::path& name) {
  // Appended piece by piece, as GCC 12 at -O3 warns falsely (-Wrestrict) on the joined text.
  std::string suffix = ".";
  suffix += random_uuid_hex();
  suffix += ".relink";
  fs::path scratch = name;
  scratch += suffix;
  if (platform::make_hard_link(src, scratch) != platform::LinkOutcome::made) return false;
  try {
    platform::rename_over(scratch, name);
  } catch (...) {
    // The removal's own error is swallowed, so the caller sees the exception of the failed rename.
    std::error_code ignored;
    platform::remove(scratch, ignored);
    throw;
  }
  return true;
}

}  // namespace ae
