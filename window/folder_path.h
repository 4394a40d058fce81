#pragma once
// The form in which a folder picked in the chooser is shown and stored.
#include <string>
#include <string_view>

namespace ae::gui {

enum class PathStyle { windows, posix };

#ifdef _WIN32
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::windows;
#else
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::posix;
#endif

// The path with the style's separator only ("\" on Windows, which also takes "/"), repeated
// separators and "." segments folded away and each ".." removing the segment before it; a ".." at
// the root is dropped. The root stays as it is written: "C:\", a network share "\\server\share",
// or "/". No separator is left at the end except the root's own.
std::string normalize_folder(std::string_view path, PathStyle style = NATIVE_PATH_STYLE);

// Whether a typed folder names one place wherever the program was started: a drive with its root
// ("C:\...") or a network share ("\\server\share...") on Windows, "/..." elsewhere. "C:photos"
// and "photos" would land under whatever folder the program happens to be working in.
bool is_full_path(std::string_view path, PathStyle style = NATIVE_PATH_STYLE);

}  // namespace ae::gui
