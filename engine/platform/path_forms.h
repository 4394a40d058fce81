#pragma once
// The written forms of a path that the guards compare: absolute, resolved and case-normalized,
// with Windows drives, UNC shares, letter case and both separators taken into account.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ae::platform {

// The path made absolute against the working directory and normalized without consulting the
// disk: repeated separators collapse, "." segments drop out, a ".." segment removes the one before
// it (and is dropped at the top), no trailing separator is kept, and on Windows every "/" becomes
// "\". Throws std::filesystem::filesystem_error when the working directory is needed and cannot be
// read.
std::filesystem::path absolute_form(const std::filesystem::path& p);

// The absolute form with every link and junction in the part of the path that exists followed to
// its target; the part that does not exist yet, or that the system cannot resolve, is appended
// unchanged. Throws as absolute_form does.
std::filesystem::path resolved_form(const std::filesystem::path& p);

// The text by which two paths are compared: on Windows lower case with "\" as the only separator,
// elsewhere the path's own text.
std::string case_key(const std::filesystem::path& p);

// Whether the segments of `root` are a leading run of the segments of `path` (equal paths
// included), compared through case_key. Both are expected in absolute form. Paths on different
// drives, or an absolute and a relative one, never lie under each other.
bool lies_under(const std::filesystem::path& path, const std::filesystem::path& root);

// The path of `path` relative to `root`, both taken in absolute form, worked out from the written
// segments alone: std::filesystem::relative follows links, which would let a link inside the root
// pass for an ordinary folder. A path outside the root gives ".." segments; paths on different
// drives have no relative path and give nothing. Throws as absolute_form does.
std::optional<std::filesystem::path> relative_form(const std::filesystem::path& path,
                                                   const std::filesystem::path& root);

// The drive part of a written Windows path, upper-cased: "C:" for a drive letter, "\\SERVER\SHARE"
// for a network path (either separator, also behind the "\\?\" prefixes); empty for anything
// else. A pure function of the text, so it behaves alike on every platform.
std::string windows_drive_part(std::string_view path);

// The drive part of a path on this platform: windows_drive_part on Windows; elsewhere there are
// no drives and it is always empty.
std::string drive_part(const std::filesystem::path& p);

}  // namespace ae::platform
