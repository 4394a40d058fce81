#pragma once
// Hiding the cache folder that a run has just created, on Windows.
#include <filesystem>

namespace ae {

// Sets the hidden attribute on the folder itself and on nothing inside it: a cached file shares
// its attributes with every placed name of the photo, so hiding it would hide the photo in every
// album. True when the attribute was set; false on any failure and on every platform other than
// Windows. Never raises, logs nothing: hiding is cosmetic.
bool _hide_folder_only(const std::filesystem::path& path) noexcept;

}  // namespace ae
