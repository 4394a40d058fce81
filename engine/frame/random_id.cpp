/*
 * Draws 128 bits from a generator that each thread seeds once from the random device, then writes
 * them as hexadecimal without hyphens.
 */
#include "engine/frame/random_id.h"

#include <array>
#include <cstdint>
#include <random>

namespace ae {

std::string random_uuid_hex() {
  thread_local std::mt19937_64 gen{[] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }()};
  std::array<std::uint8_t, 16> b{};
  for (std::size_t i = 0; i < b.size(); i += 8) {
    const std::uint64_t v = gen();
    for (std::size_t k = 0; k < 8; ++k) b[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  // Version 4 goes into the high half of byte 6, making the 13th digit a 4; the top two bits of
  // byte 8 become the variant, binary 10.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (const auto x : b) {
    out += HEX[x >> 4];
    out += HEX[x & 15];
  }
  return out;
}

}  // namespace ae
