// Files at the edges of size: one past 4 GiB, where a 32-bit size or offset would wrap, and an
// empty one. The large one is resumed after the cable came out in it; both are placed in their
// album folders, recorded, and found complete by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/device/chunk_copy.h"
#include "engine/download/content_hash.h"
#include "engine/download/integrity_record.h"
#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t FOUR_GIB = std::uint64_t{1} << 32;
constexpr std::uint64_t LARGE_SIZE = FOUR_GIB + 12345;
constexpr std::size_t MARKED = 64 * 1024;  // bytes of pattern at the head and on both sides of 4 GiB

void write_at(const fs::path& file, std::uint64_t offset, const std::string& bytes) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + file.string());
}

std::string bytes_at(const fs::path& file, std::uint64_t offset, std::size_t length) {
  std::ifstream f(file, std::ios::binary);
  f.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(length, '\0');
  f.read(bytes.data(), static_cast<std::streamsize>(length));
  bytes.resize(static_cast<std::size_t>(f.gcount()));
  return bytes;
}

// A sparse file of LARGE_SIZE bytes: holes but for distinct patterns at its head and around the
// 4 GiB mark, so that bytes written at an offset cut to 32 bits land where the copy shows them.
void write_large_sparse(const fs::path& file) {
  std::ofstream(file, std::ios::binary | std::ios::trunc);
  fs::resize_file(file, LARGE_SIZE);
  write_at(file, 0, pattern_bytes(MARKED, 31));
  write_at(file, FOUR_GIB - MARKED, pattern_bytes(MARKED + (LARGE_SIZE - FOUR_GIB), 32));
}

// Bytes a file's head and tail regions hold, for comparing a copy with its source.
std::string marked_regions(const fs::path& file) {
  return bytes_at(file, 0, MARKED) + bytes_at(file, FOUR_GIB - MARKED, MARKED + (LARGE_SIZE - FOUR_GIB));
}

// The bytes of the database set, which a first backup reads before any photo.
std::uint64_t database_bytes(const fs::path& phone) {
  std::uint64_t total = 0;
  for (const char* member : {"Photos.sqlite", "Photos.sqlite-wal", "Photos.sqlite-shm"}) {
    std::error_code ec;
    const auto size = fs::file_size(phone / "PhotoData" / member, ec);
    if (!ec) total += size;
  }
  return total;
}

// The phone's DCIM files in the order a backup fetches them: as devsim lists them (each folder's
// names in byte order), folders walked depth first.
std::vector<fs::path> dcim_in_fetch_order(const fs::path& folder) {
  std::vector<fs::path> entries, files;
  for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path());
  std::ranges::sort(entries, {}, [](const fs::path& p) { return p.filename().string(); });
  for (const fs::path& e : entries) {
    if (!fs::is_directory(e)) {
      files.push_back(e);
      continue;
    }
    for (fs::path& below : dcim_in_fetch_order(e)) files.push_back(std::move(below));
  }
  return files;
}

// Photos on the phone in at least two albums (AssetPaths).
std::vector<std::string> in_two_albums(const AlbumIndex& library, const fs::path& phone) {
  std::map<std::string, std::size_t> albums_of;
  for (const auto& [path, members] : library.albums)
    for (const std::string_view m : members) ++albums_of[std::string(m)];
  std::vector<std::string> out;
  for (const auto& [asset, n] : albums_of)
    if (n >= 2 && fs::exists(phone / asset)) out.push_back(asset);
  return out;
}

class LargeFiles : public BackupRunTest {};

TEST_F(LargeFiles, PastFourGibAndEmptyAreFetchedResumedPlacedAndKept) {
  start_phone(small_phone());
  const AlbumIndex library = read_library();
  const std::vector<std::string> shared = in_two_albums(library, phone_);
  ASSERT_GE(shared.size(), 2u) << "the sample has too few photos in two albums";
  const std::string large = shared[0], empty = shared[1];
  write_large_sparse(phone_ / large);
  fs::resize_file(phone_ / empty, 0);

  // The cable comes out inside the large file's last chunk, past 4 GiB: that chunk is dropped and
  // the copy resumes at exactly 4 GiB, where an offset cut to 32 bits would be 0.
  std::uint64_t before_large = database_bytes(phone_), phone_bytes = before_large;
  bool reached = false;
  for (const fs::path& file : dcim_in_fetch_order(phone_ / "DCIM")) {
    reached = reached || file == phone_ / large;
    if (!reached) before_large += fs::file_size(file);
    phone_bytes += fs::file_size(file);
  }
  devsim().command("unplug 0 after-bytes " + std::to_string(before_large + FOUR_GIB + 6000) + " replug-after 1500");
  auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("🔌"), std::string::npos) << "the cable never came out: " << r.out;
  EXPECT_EQ(devsim().counter("unplugs"), 1u);
  EXPECT_EQ(devsim().counter("afc.FileRefSeek"), 1u) << "no download resumed";
  // Only the dropped part of the last chunk went out twice.
  const std::uint64_t read = devsim().counter("afc.read_payload_bytes");
  EXPECT_GE(read, phone_bytes);
  EXPECT_LT(read - phone_bytes, CHUNK) << "the large file was fetched again from its start";

  ASSERT_EQ(fs::file_size(cached(large)), LARGE_SIZE);
  EXPECT_EQ(marked_regions(cached(large)), marked_regions(phone_ / large));
  EXPECT_EQ(fs::file_size(cached(empty)), 0u);
  for (const auto& [path, members] : library.albums) {
    for (const std::string& asset : {large, empty}) {
      if (std::ranges::find(members, asset) != members.end()) {
        EXPECT_TRUE(files_in(out_ / path).contains(identity(cached(asset)))) << path << " lacks " << asset;
      }
    }
  }
  const LoadedRecord record = load_record(cache_);
  ASSERT_FALSE(record.damage);
  ASSERT_TRUE(record.entries.contains(large) && record.entries.contains(empty));
  EXPECT_EQ(record.entries.at(large), hash_file(phone_ / large));
  EXPECT_EQ(record.entries.at(empty), hash_file(phone_ / empty));

  // The next run finds both complete: nothing is read from the phone, not even the database.
  const auto written = fs::last_write_time(cached(large));
  const std::uint64_t read_before = devsim().counter("afc.read_payload_bytes");
  r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find(" 0 new downloads"), std::string::npos) << r.out;
  EXPECT_EQ(devsim().counter("afc.read_payload_bytes"), read_before);
  EXPECT_EQ(fs::last_write_time(cached(large)), written);
  EXPECT_EQ(fs::file_size(cached(empty)), 0u);

  // --verify reads the whole large copy against its record.
  r = program_.run({"--out", out_.string(), "--verify", "--lang", "en"});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
}

}  // namespace
}  // namespace ae::test
