/*
 * Lists one folder at a time and builds a whole-tree walk on that listing. walk_folder keeps a
 * stack of folders still to be listed, as paths relative to the root, and pushes back just the
 * entries classified as plain folders. A link is reported to the visitor but not descended into,
 * so a link cycle cannot loop the walk.
 */
#include "engine/platform/folder_walk.h"

#include <system_error>

#include "engine/platform/links.h"

#ifdef _WIN32
#include "engine/platform/win32_file.h"
#endif

namespace ae::platform {
namespace fs = std::filesystem;

// The reparse bit is tested first because a junction carries the directory bit too: 0x410 is a
// link, 0x10 a folder.
EntryKind entry_kind(std::uint32_t attributes) {
  if ((attributes & ATTR_REPARSE_POINT) != 0) return EntryKind::link;
  return (attributes & ATTR_DIRECTORY) != 0 ? EntryKind::folder : EntryKind::file;
}

#ifdef _WIN32

namespace {

struct FindHandle {
  HANDLE h;
  ~FindHandle() {
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
};

[[noreturn]] void raise_listing_error(const fs::path& folder, DWORD err) {
  throw fs::filesystem_error("cannot list the folder", folder,
                             std::error_code(static_cast<int>(err), std::system_category()));
}

}  // namespace

std::vector<FolderEntry> list_folder(const fs::path& folder) {
  std::wstring pattern = long_path(folder).native();
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data{};
  const FindHandle find{FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH)};
  if (find.h == INVALID_HANDLE_VALUE) raise_listing_error(folder, GetLastError());
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({fs::path(name), entry_kind(data.dwFileAttributes)});
  } while (FindNextFileW(find.h, &data));
  // FindNextFileW returns zero both at the end and on failure; without this test a listing broken
  // off halfway would pass for complete.
  if (const DWORD err = GetLastError(); err != ERROR_NO_MORE_FILES) raise_listing_error(folder, err);
  return entries;
}

#else

std::vector<FolderEntry> list_folder(const fs::path& folder) {
  std::vector<FolderEntry> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    // Following the link here would class a link to a directory as a folder, and the walk would
    // enter it.
    const fs::file_status status = e.symlink_status();
    const EntryKind kind = fs::is_symlink(status) ? EntryKind::link
                           : fs::is_directory(status) ? EntryKind::folder
                                                      : EntryKind::file;
    entries.push_back({e.path().filename(), kind});
  }
  return entries;
}

#endif

void walk_folder(const fs::path& root, const std::function<void(const fs::path&, EntryKind)>& visit) {
  std::vector<fs::path> pending{fs::path()};
  while (!pending.empty()) {
    // The last folder pushed is listed first: with folders a and b found in that order, both are
    // visited, then the contents of b, then those of a.
    const fs::path relative = std::move(pending.back());
    pending.pop_back();
    for (const FolderEntry& e : list_folder(relative.empty() ? root : root / relative)) {
      const fs::path path = relative / e.name;
      visit(path, e.kind);
      if (e.kind == EntryKind::folder) pending.push_back(path);
    }
  }
}

}  // namespace ae::platform
