#pragma once
// Making a second name for a file, with the failures that mean "no link can be made here" told
// apart from the ones that end the work.
#include <filesystem>

namespace ae::platform {

enum class LinkOutcome {
  made,        // `link` now names the same file as `existing`
  name_taken,  // something already stands under `link` (a dangling symbolic link too)
  impossible,  // no link here: another drive, no link support, the file's link limit, or refused
};

// Creates `link` as a hard link to `existing`. Throws std::system_error (with the system's own
// code) for every other failure, such as a missing source or a full disk.
LinkOutcome make_hard_link(const std::filesystem::path& existing, const std::filesystem::path& link);

}  // namespace ae::platform
