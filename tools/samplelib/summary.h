#pragma once
#include "tools/samplelib/library_model.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib {

// Counts and the expected albums of a planned library written as the given iOS version's; the file
// totals are the DCIM writer's.
Summary summarize(const Library& library, int ios);

}  // namespace samplelib
