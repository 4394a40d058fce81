#pragma once
// The 128-bit XXH3 hash of a file's bytes: computed while a file streams in from the phone, and
// again whenever a cached file is re-read to prove it unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ae {

struct Digest128 {
  std::uint64_t high = 0, low = 0;
  bool operator==(const Digest128&) const = default;
};

// 32 lower-case hexadecimal digits, the high half first.
std::string hex_text(const Digest128& digest);
// The digest that hex_text wrote; none for anything else.
std::optional<Digest128> parse_hex(std::string_view text);

// A file's length and hash, as the integrity record keeps them.
struct FileDigest {
  std::uint64_t size = 0;
  Digest128 hash;
  bool operator==(const FileDigest&) const = default;
};

// A hash fed in pieces.
class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  void update(const char* data, std::size_t n);
  // The hash of everything fed so far, and its length.
  FileDigest digest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::uint64_t size_ = 0;
};

// A short check of one line of text (8 hexadecimal digits), so that a record line changed by
// hand does not pass for one that this program wrote.
std::string line_check(std::string_view line);

// The block size for reading whole files: the system's read-ahead window, so that each read finds
// its data already on the way. Reads of 1 MiB waited for the disk themselves and were slower than
// cat from a cold page cache.
inline constexpr std::size_t READ_BLOCK = 131072;

// Feeds the first `length` bytes of `path` into `hash`. Raises std::system_error when the file
// cannot be read and std::runtime_error when it is shorter.
void hash_prefix(const std::filesystem::path& path, std::uint64_t length, ContentHash& hash);

// The hash of a whole file, read front to back in READ_BLOCK blocks; `after_block`, when given,
// runs with the length of every block read. Raises std::system_error when it cannot be read; a
// link at the name is not followed (POSIX).
FileDigest hash_file(const std::filesystem::path& path, const std::function<void(std::size_t)>& after_block = {});

}  // namespace ae
