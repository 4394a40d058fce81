/*
 * Produces repeatable pseudo-random numbers and UUIDs from a 64-bit state. Every draw goes through
 * next(), so the order of calls decides each result, and an added call shifts all later ones of
 * that generator.
 */
#include "tools/samplelib/seeded_random.h"

#include <cstdio>

namespace samplelib {

std::uint64_t SeededRandom::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t SeededRandom::below(std::uint64_t bound) {
  // Rejection keeps the result unbiased for bounds that do not divide 2^64.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  // For bound 10 the limit ends in 610 and the highest 64-bit value in 615, so those last six
  // values are drawn again.
  std::uint64_t v = next();
  while (v >= limit) v = next();
  return v % bound;
}

std::uint64_t SeededRandom::between(std::uint64_t lo, std::uint64_t hi) {
  // For the full range, hi - lo + 1 would wrap to 0 and below() would divide by zero.
  if (hi - lo == UINT64_MAX) return next();
  return lo + below(hi - lo + 1);
}

double SeededRandom::fraction() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::string SeededRandom::uuid() {
  const std::uint64_t hi = (next() & 0xFFFFFFFFFFFF0FFFULL) | 0x4000ULL;
  const std::uint64_t lo = (next() & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
  return text;
}

std::uint64_t derive_seed(std::uint64_t seed, std::uint64_t stream) {
  SeededRandom mixer(seed ^ (stream * 0xD1B54A32D192ED03ULL));
  return mixer.next();
}

}  // namespace samplelib
