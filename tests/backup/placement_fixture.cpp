/*
 * Puts files into a test's cache, reads back link counts and folder listings from disk, and finds
 * a second device for links that have to fail.
 */
#include "tests/backup/placement_fixture.h"

#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "engine/frame/language.h"
#include "engine/platform/links.h"

namespace ae::test {
namespace fs = std::filesystem;

// The language is process-wide, so one chosen inside a test must not carry over into the next.
PlacementTest::~PlacementTest() { set_language_default(); }

fs::path PlacementTest::cached(const std::string& rel, const std::string& bytes) {
  const fs::path p = cache / rel;
  write_file(p, bytes);
  return p;
}

std::uint64_t link_count(const fs::path& file) {
  std::error_code ec;
  const auto status = platform::name_status(file, ec);
  // Zero covers both a missing name and a failed query, because the error code is dropped here.
  return status ? status->link_count : 0;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::unique_ptr<TempDir> other_file_system_dir() {
#ifdef _WIN32
  return nullptr;
#else
  const fs::path shm = "/dev/shm";
  struct stat a {}, b {};
  // Only two different device numbers prove a second file system; a failed stat counts as having
  // none.
  if (::stat(shm.c_str(), &a) != 0 || ::stat(fs::temp_directory_path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
    return nullptr;
  return std::make_unique<TempDir>(shm);
#endif
}

}  // namespace ae::test
