#include "engine/download/content_hash.h"

#include <xxhash.h>
#ifdef AE_XXH3_DISPATCH
#include <xxh_x86dispatch.h>  // the same hashes, by the widest vector unit the processor has
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/platform/sequential_read.h"

namespace ae {

struct ContentHash::State {
  State() : xxh(XXH3_createState()) {
    if (!xxh) throw std::bad_alloc();
    // XXH3 needs this reset before the first update.
    XXH3_128bits_reset(xxh);
  }
  ~State() { XXH3_freeState(xxh); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  XXH3_state_t* xxh;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {}
ContentHash::~ContentHash() = default;

void ContentHash::update(const char* data, std::size_t n) {
  XXH3_128bits_update(state_->xxh, data, n);
  size_ += n;
}

FileDigest ContentHash::digest() const {
  const XXH128_hash_t h = XXH3_128bits_digest(state_->xxh);
  return {size_, {h.high64, h.low64}};
}

std::string hex_text(const Digest128& digest) {
  // Two halves of 16 digits and the terminating zero.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(digest.high),
                static_cast<unsigned long long>(digest.low));
  return text;
}

std::optional<Digest128> parse_hex(std::string_view text) {
  // Checked before converting, because stoull itself would accept leading white space, a sign or
  // "0x". Sixteen hexadecimal digits just fill 64 bits, so neither half can overflow.
  if (text.size() != 32 || text.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
  const auto half = [&](std::size_t at) { return std::stoull(std::string(text.substr(at, 16)), nullptr, 16); };
  return Digest128{half(0), half(16)};
}

std::string line_check(std::string_view line) {
  char text[9];
  std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(XXH3_64bits(line.data(), line.size()) & 0xffffffffULL));
  return text;
}

namespace {

// One buffer per thread, kept from file to file: a fresh one for every small photo would cost a
// page fault per page. It starts on a page boundary: the system copies a file's bytes into memory
// off a 64-byte boundary at a fifth of the speed (2.6 against 13.4 GB/s from the page cache, AMD
// EPYC), and a vector's large block starts 16 bytes into a page.
char* block_buffer() {
  constexpr std::size_t PAGE = 4096;
  static thread_local std::vector<char> buffer(READ_BLOCK + PAGE);
  void* start = buffer.data();
  std::size_t space = buffer.size();
  return static_cast<char*>(std::align(PAGE, READ_BLOCK, start, space));
}

}  // namespace

void hash_prefix(const std::filesystem::path& path, std::uint64_t length, ContentHash& hash) {
  char* buffer = block_buffer();
  platform::SequentialReader in(path);
  for (std::uint64_t left = length; left > 0;) {
    const std::size_t got = in.read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(READ_BLOCK, left)));
    if (got == 0) throw std::runtime_error("shorter than expected: " + platform::utf8(path));
    hash.update(buffer, got);
    left -= got;
  }
}

FileDigest hash_file(const std::filesystem::path& path, const std::function<void(std::size_t)>& after_block) {
  char* buffer = block_buffer();
  platform::SequentialReader in(path);
  ContentHash hash;
  while (const std::size_t got = in.read(buffer, READ_BLOCK)) {
    hash.update(buffer, got);
    if (after_block) after_block(got);
  }
  return hash.digest();
}

}  // namespace ae
