#include "engine/platform/atomic_write.h"

#include <utility>

#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"

namespace ae::platform {
namespace fs = std::filesystem;

void write_atomically(const fs::path& target, std::string_view bytes) {
  fs::path temporary = target;
  temporary += ".tmp";
  // A link or extra hard link goes first; a folder under the name stays and makes the exclusive
  // create fail.
  _drop_link_before_write(temporary);
  if (fs::is_regular_file(platform::symlink_status(temporary))) platform::remove(temporary);
  try {
    LocalFile file(temporary, LocalFile::Mode::create_new);
    file.write(bytes.data(), bytes.size());
    put_in_place(std::move(file), target);
  } catch (...) {
    std::error_code ignored;
    if (fs::is_regular_file(platform::symlink_status(temporary, ignored))) platform::remove(temporary, ignored);
    throw;
  }
}

}  // namespace ae::platform
