#pragma once
// A small seeded generator whose output is the same on every platform and library version
// (std distributions are not), so that one seed always gives the same sample phone.
#include <cstdint>
#include <string>

namespace samplelib {

// splitmix64: tiny, fast and good enough for test data.
class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next();
  // Uniform in [0, bound); bound must be positive.
  std::uint64_t below(std::uint64_t bound);
  // Uniform in [lo, hi]; lo must not exceed hi.
  std::uint64_t between(std::uint64_t lo, std::uint64_t hi);
  // Uniform in [0, 1).
  double fraction();
  // A version 4 UUID in the upper-case 8-4-4-4-12 form that the Photos database stores.
  std::string uuid();

 private:
  std::uint64_t state_;
};

// A seed for an independent stream, so that one part of the sample (say the file contents) does not
// shift when another part (say the number of albums) changes.
std::uint64_t derive_seed(std::uint64_t seed, std::uint64_t stream);

}  // namespace samplelib
