#pragma once
// Files that must never be half-written: written under a temporary name beside the target,
// put in place by the rule of engine/platform/final_name.h.
#include <filesystem>
#include <string_view>

namespace ae::platform {

// Writes `bytes` as the whole content of `target`. The temporary is the target's name followed
// by ".tmp"; a leftover of a failed write there is replaced, and a link under either name is
// never written through. Raises std::system_error or std::filesystem::filesystem_error; the old
// content of `target` then stays.
void write_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace ae::platform
