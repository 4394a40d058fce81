#pragma once
// Putting a cached file under a free name: a hard link where one can be made, a copy elsewhere.
#include <filesystem>

namespace ae {

enum class PutOutcome {
  placed,      // `target` now shows the file
  name_taken,  // a file appeared under `target` in the meantime; nothing was changed
};

// Makes `target` a hard link to `src`. Where no link can be made (another drive, no link support,
// the link limit, a refused link) the file is copied instead, through the temporary name
// "{target}.{32 hex digits}.copying" in the same folder, which then takes the target name without
// replacing anything. A dangling symbolic link under `target` is the one thing replaced: by a
// copy. Throws on every other failure, the temporary removed first.
PutOutcome link_or_copy(const std::filesystem::path& src, const std::filesystem::path& target);

}  // namespace ae
