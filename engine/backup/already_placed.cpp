/*
 * Judges by metadata alone: the link status and type of the name, then both sizes, then both
 * modification times. The contents are not compared, and the first check that does not hold ends
 * with false.
 */
#include "engine/backup/already_placed.h"

#include <chrono>
#include <optional>
#include <system_error>

#include "engine/platform/file_system.h"
#include "engine/platform/links.h"

namespace ae {
namespace fs = std::filesystem;

bool placed_copy(const fs::path& name, const fs::path& src) {
  std::error_code ec;
  const std::optional<platform::NameStatus> status = platform::name_status(name, ec);
  if (!status || status->link != platform::LinkKind::none || status->link_count != 1) return false;
  if (!fs::is_regular_file(platform::symlink_status(name, ec))) return false;
  const std::uintmax_t size = platform::file_size(name, ec);
  if (ec || size != platform::file_size(src, ec) || ec) return false;
  const fs::file_time_type a = platform::last_write_time(name, ec);
  if (ec) return false;
  const fs::file_time_type b = platform::last_write_time(src, ec);
  if (ec) return false;
  // The earlier time is taken from the later one, so the gap is not negative: 10:00:01 against
  // 10:00:03 gives 2 seconds and passes, whichever file is older.
  const auto apart = a > b ? a - b : b - a;
  return apart <= std::chrono::seconds(2);
}

}  // namespace ae
