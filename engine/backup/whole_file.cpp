#include "engine/backup/whole_file.h"

#include <string>
#include <system_error>

#include "engine/platform/file_system.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"
#include "engine/platform/rename_over.h"

namespace ae {
namespace fs = std::filesystem;

void replace_whole_file(const fs::path& target, std::string_view text) {
  fs::path temporary = target;
  temporary += ".tmp";
  // A leftover of a failed write is ours to replace; a link or extra hard link goes first, and a
  // folder under the name stays and makes the exclusive create fail.
  _drop_link_before_write(temporary);
  if (fs::is_regular_file(platform::symlink_status(temporary))) platform::remove(temporary);
  try {
    platform::LocalFile file(temporary, platform::LocalFile::Mode::create_new);
    file.write(text.data(), text.size());
    file.sync();
    file.close();
    platform::rename_over(temporary, target);
  } catch (...) {
    std::error_code ignored;
    if (fs::is_regular_file(platform::symlink_status(temporary, ignored))) platform::remove(temporary, ignored);
    throw;
  }
}

}  // namespace ae
