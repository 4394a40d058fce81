#pragma once
#include "tools/samplelib/library_model.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib {

// Counts and the expected albums of a planned library; the file totals are the DCIM writer's.
Summary summarize(const Library& library);

}  // namespace samplelib
