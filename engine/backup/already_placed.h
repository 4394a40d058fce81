#pragma once
// Whether a name in a target folder already shows a cached file as a copy.
#include <filesystem>

namespace ae {

// True when `name`, another file than `src`, is a copy that an earlier placement made where no
// link was possible: a regular file, itself no link and with no other hard link, of the source's
// size and with its modification time within 2 seconds (the resolution of FAT). Without this
// every run on such a drive would add another full copy under the next collision name. False when
// `name` cannot be read.
bool placed_copy(const std::filesystem::path& name, const std::filesystem::path& src);

}  // namespace ae
