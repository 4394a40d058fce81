#include "engine/platform/atomic_write.h"

#include <utility>

#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"

namespace ae::platform {
namespace fs = std::filesystem;

void write_atomically(const fs::path& target, std::string_view bytes) {
  write_atomically(target, [&](LocalFile& file) { file.write(bytes.data(), bytes.size()); });
}

void write_atomically(const fs::path& target, const std::function<void(LocalFile&)>& write) {
  fs::path temporary = target;
  temporary += ".tmp";
  // A link or extra hard link goes first; a folder under the name stays and makes the exclusive
  // create fail.
  _drop_link_before_write(temporary);
  if (fs::is_regular_file(platform::symlink_status(temporary))) platform::remove(temporary);
  try {
    LocalFile file(temporary, LocalFile::Mode::create_new);
    write(file);
    put_in_place(std::move(file), target);
  } catch (...) {
    std::error_code ignored;
    if (fs::is_regular_file(platform::symlink_status(temporary, ignored))) platform::remove(temporary, ignored);
    throw;
  }
}

}  // namespace ae::platform
