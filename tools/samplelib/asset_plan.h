#pragma once
#include <vector>

#include "tools/samplelib/library_model.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib {

// The photos and videos of the sample, Z_PK 1 to options.items, numbered in the order of their
// capture dates as a phone numbers them. The first item of every media kind is on the phone and not
// in the trash, so that every kind shows.
std::vector<Asset> plan_assets(const Options& options);

}  // namespace samplelib
