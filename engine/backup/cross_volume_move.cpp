#include "engine/backup/cross_volume_move.h"

#include <cerrno>
#include <system_error>

#include "engine/platform/error_numbers.h"
#include "engine/platform/file_copy.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/folder_walk.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// A copy of one file with its permission bits and times. A partial copy is removed; a name that
// was taken already is left alone.
void copy_one_file(const fs::path& from, const fs::path& to) {
  try {
    platform::copy_new_file(from, to);
  } catch (const std::system_error& e) {
    std::error_code ignored;
    if (platform::error_number(e.code()) != EEXIST) platform::remove(to, ignored);
    throw;
  }
}

// Creates `to` exclusively as a copy of the name `from` alone: a link as a link, a folder empty,
// a file with its content. EEXIST when the name is taken.
void copy_name(const fs::path& from, const fs::path& to) {
  if (is_linkish(from)) {
    fs::copy_symlink(from, to);
  } else if (!fs::is_directory(platform::symlink_status(from))) {
    copy_one_file(from, to);
  } else if (!platform::create_directory(to)) {
    throw std::system_error(EEXIST, std::generic_category(), platform::utf8(to));
  }
}

// Copies what lies below the folder `from` into the `to` that copy_name made, then gives `to` the
// folder's attributes.
void copy_below(const fs::path& from, const fs::path& to) {
  if (is_linkish(from) || !fs::is_directory(platform::symlink_status(from))) return;
  for (const platform::FolderEntry& entry : platform::list_folder(from)) {
    const fs::path source = from / entry.name;
    const fs::path target = to / entry.name;
    copy_name(source, target);
    if (entry.kind == platform::EntryKind::folder) copy_below(source, target);
  }
  platform::flush_folder(to);
  platform::copy_folder_attributes(from, to);
}

// Removes a tree without entering a link or junction: those go as names only.
void remove_tree(const fs::path& p) {
  if (!is_linkish(p) && fs::is_directory(platform::symlink_status(p)))
    for (const platform::FolderEntry& entry : platform::list_folder(p)) remove_tree(p / entry.name);
  platform::remove(p);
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
  // The copy's names on the disk before the original goes (its files' data is already).
  platform::flush_folder(to.parent_path());
  remove_tree(from);
}

}  // namespace ae
