#pragma once
// Whether a name in a target folder already shows a cached file.
#include <filesystem>

namespace ae {

// True when `name` is the same file as `src` (one file under two names, links followed), or when
// it is a copy that an earlier placement made where no link was possible: a regular file, itself
// no link and with no other hard link, of the source's size and with its modification time within
// 2 seconds (the resolution of FAT). Without the second rule every run on such a drive would add
// another full copy under the next collision name. False when `name` does not exist or cannot be
// read.
bool already_placed(const std::filesystem::path& name, const std::filesystem::path& src);

}  // namespace ae
