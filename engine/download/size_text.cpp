/*
 * Formats byte counts, dividing as double so that the fraction survives.
 */
#include "engine/download/size_text.h"

#include "engine/frame/number_text.h"

namespace ae {

std::string gib_text(std::uint64_t bytes) { return fixed_text(static_cast<double>(bytes) / 1073741824.0, "%.1f"); }

}  // namespace ae
