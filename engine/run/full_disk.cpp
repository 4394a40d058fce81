/*
 * Tells a full drive from other system errors by its error number and builds the run-ending error.
 */
#include "engine/run/full_disk.h"

#include <cerrno>

#include "engine/download/local_errors.h"
#include "engine/platform/error_numbers.h"

namespace ae {
namespace fs = std::filesystem;

std::optional<LocalIOError> out_of_space_error(const std::system_error& e, const fs::path& destination) {
  if (platform::error_number(e.code()) != ENOSPC) return std::nullopt;
  fs::path written = destination;
  // A copy from A to B carries both paths and B is reported; with one path that one is, and with
  // none the destination.
  if (const auto* named = dynamic_cast<const fs::filesystem_error*>(&e))
    written = !named->path2().empty() ? named->path2() : !named->path1().empty() ? named->path1() : destination;
  return local_io_error(e, written);
}

}  // namespace ae
