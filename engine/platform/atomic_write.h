#pragma once
// Files that must never be half-written: written under a temporary name beside the target,
// put in place by the rule of engine/platform/final_name.h.
#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/platform/local_file.h"

namespace ae::platform {

// Writes `bytes` as the whole content of `target`. The temporary is the target's name followed
// by ".tmp"; a leftover of a failed write there is replaced, and a link under either name is
// never written through. Raises std::system_error or std::filesystem::filesystem_error; the old
// content of `target` then stays.
void write_atomically(const std::filesystem::path& target, std::string_view bytes);

// The same for the content that `write` writes into the temporary, in as many pieces as it likes,
// so that a large file is never held in memory whole.
void write_atomically(const std::filesystem::path& target, const std::function<void(LocalFile&)>& write);

}  // namespace ae::platform
