#pragma once
// One independent random stream per part of the sample, so that changing the number of albums does
// not change the items, and so on.
#include <cstdint>

namespace samplelib {

enum class Stream : std::uint64_t { assets = 1, albums = 2, memberships = 3, file_contents = 4, decoys = 5, shared = 6 };

}  // namespace samplelib
