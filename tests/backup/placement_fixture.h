#pragma once
// Output root and cache in a fresh temporary folder, with helpers to put files into the cache and
// to read back what a folder holds; and a folder on a second file system where the machine has one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace ae::test {

class PlacementTest : public ::testing::Test {
 protected:
  ~PlacementTest() override;

  // Writes a cached file under its AssetPath and returns its path.
  std::filesystem::path cached(const std::string& rel, const std::string& bytes);

  TempDir tmp;
  const std::filesystem::path base = std::filesystem::canonical(tmp.path());
  const std::filesystem::path out = base / "out";
  const std::filesystem::path cache = out / "_cache_DCIM";
  ChannelCapture channels;
};

// How many names the file has (std::filesystem says 1 for every file on Windows).
std::uint64_t link_count(const std::filesystem::path& file);

// The names in a folder, sorted.
std::set<std::string> names_in(const std::filesystem::path& folder);

// A temporary folder on another file system than the system's temporary folder (the tmpfs at
// /dev/shm), or null when the machine has none there or is not Linux.
std::unique_ptr<TempDir> other_file_system_dir();

inline constexpr const char* NO_SECOND_FILE_SYSTEM =
    "no second file system: /dev/shm is missing or on the same device as the temporary folder, so "
    "no link can be refused for real here";

}  // namespace ae::test
