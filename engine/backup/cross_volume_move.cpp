#include "engine/backup/cross_volume_move.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t COPY_CHUNK = 1 << 20;

void copy_file_content(const fs::path& from, const fs::path& to) {
  platform::LocalFile out(to, platform::LocalFile::Mode::create_new);
  try {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::system_error(errno ? errno : EIO, std::generic_category(), platform::utf8(from));
    std::vector<char> chunk(COPY_CHUNK);
    while (in) {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      out.write(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), platform::utf8(from));
    out.close();
  } catch (...) {
    std::error_code ignored;
    fs::remove(to, ignored);  // created by this call
    throw;
  }
}

// Creates `to` exclusively as a copy of the name `from` alone: a link as a link, a folder empty,
// a file with its content. EEXIST when the name is taken.
void copy_name(const fs::path& from, const fs::path& to) {
  if (is_linkish(from)) {
    fs::copy_symlink(from, to);
  } else if (!fs::is_directory(fs::symlink_status(from))) {
    copy_file_content(from, to);
  } else if (!fs::create_directory(to)) {
    throw std::system_error(EEXIST, std::generic_category(), platform::utf8(to));
  }
}

// Copies what lies below `from` into the `to` that copy_name made, then gives `to` the source's
// permission bits and modification time.
void copy_below(const fs::path& from, const fs::path& to) {
  if (is_linkish(from)) return;
  if (fs::is_directory(fs::symlink_status(from)))
    for (const auto& entry : fs::directory_iterator(from)) {
      const fs::path target = to / entry.path().filename();
      copy_name(entry.path(), target);
      copy_below(entry.path(), target);
    }
  fs::permissions(to, fs::status(from).permissions());
  fs::last_write_time(to, fs::last_write_time(from));
}

// Removes a tree without entering a link or junction: those go as names only.
void remove_tree(const fs::path& p) {
  if (!is_linkish(p) && fs::is_directory(fs::symlink_status(p)))
    for (const auto& entry : fs::directory_iterator(p)) remove_tree(entry.path());
  fs::remove(p);
}

}  // namespace

void copy_then_remove(const fs::path& from, const fs::path& to) {
  copy_name(from, to);
  try {
    copy_below(from, to);
  } catch (...) {
    try {
      remove_tree(to);
    } catch (const std::exception&) {
      // the copy's own failure is the one to report
    }
    throw;
  }
  remove_tree(from);
}

}  // namespace ae
