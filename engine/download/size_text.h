#pragma once
#include <cstdint>
#include <string>

namespace ae {

// A byte count in units of 1073741824 bytes with one decimal, as the listing and the pass show
// sizes ("GB"): 1610612736 → "1.5".
std::string gib_text(std::uint64_t bytes);

}  // namespace ae
