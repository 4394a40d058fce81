#pragma once
#include <cstdint>
#include <filesystem>

#include "tools/samplelib/library_model.h"

namespace samplelib {

// Writes the library as a Photos database of the given iOS version into a new file. The same
// library gives the same bytes: every statement and row comes in a fixed order and nothing depends
// on the time.
void write_photos_db(const std::filesystem::path& file, const Library& library, int album_entity, int ios,
                     std::uint64_t seed);

}  // namespace samplelib
