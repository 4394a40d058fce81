#pragma once
// The form of a path that the system takes past the classic 260-character limit on Windows.
#include <filesystem>
#include <string>
#include <string_view>

namespace ae::platform {

// The Windows rule, as a pure function of the text so that it runs, and is tested, everywhere:
// `path` made absolute against `working_dir` (an absolute Windows path) and prefixed with "\\?\"
// ("\\?\UNC\server\share\..." for a network share). Such a path is taken literally by the system,
// so every "/" becomes "\", repeated separators collapse, "." segments drop out and a ".." segment
// removes the one before it (never climbing above the drive or the share). A path that carries a
// "\\?\" or "\\.\" prefix already is returned as it is.
std::wstring long_path_form(std::wstring_view path, std::wstring_view working_dir);

// The path to hand to the system: on Windows long_path_form against the working directory;
// elsewhere the path itself, which the system takes at any length.
std::filesystem::path long_path(const std::filesystem::path& p);

}  // namespace ae::platform
