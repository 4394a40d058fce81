#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/samplelib/library_model.h"

namespace samplelib {

struct FileTotals {
  std::int64_t files = 0;
  std::uint64_t bytes = 0;
};

// Writes the DCIM tree under `root`: a file for every item that is not cloud-only (items in the
// trash included, as a phone keeps them until the trash is emptied), and the movie beside every
// Live Photo, and for an edited item its renders under PhotoData/Mutations (not counted in the
// totals). Contents are seeded noise behind a short readable header.
FileTotals write_dcim_files(const std::filesystem::path& root, const Library& library, std::uint64_t seed);

// The file name of the render that the Photos app writes for an edit of the file `filename`:
// "FullSizeRender.mov" for a video, ".heic" for a HEIF photo, ".jpg" for any other photo (a JPEG,
// a PNG screenshot, a GIF).
std::string render_name(const std::string& filename);

}  // namespace samplelib
