#pragma once
// Links, junctions, link counts and file identity, read the way std::filesystem cannot on every
// platform: without following the name, and with Windows junctions told apart.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace ae::platform {

enum class LinkKind { none, symlink, junction };

// Windows attribute and reparse-tag values that decide the link kind. They carry the numbers of
// the system's own constants under other names, so that the decision needs no system header and
// runs, and is tested, on every platform.
inline constexpr std::uint32_t ATTR_DIRECTORY = 0x10;
inline constexpr std::uint32_t ATTR_REPARSE_POINT = 0x400;
inline constexpr std::uint32_t TAG_MOUNT_POINT = 0xA0000003;
inline constexpr std::uint32_t TAG_SYMLINK = 0xA000000C;

// The link kind that a name's Windows attributes and reparse tag make: a reparse point with the
// symbolic-link tag, or with no tag at all (as Wine shows a host's link), is a symlink; a directory
// reparse point with the mount-point tag is a junction.
// Every other reparse point (cloud-file placeholders, deduplicated files and the like) is no link.
LinkKind link_kind(std::uint32_t attributes, std::uint32_t reparse_tag);

// The name itself, read without following it.
struct NameStatus {
  LinkKind link = LinkKind::none;
  std::uintmax_t link_count = 0;  // hard links of the name itself, not of a link's target
};

// The status of the name itself. Empty with `ec` clear when the name does not exist; empty with
// `ec` set when the status cannot be read.
std::optional<NameStatus> name_status(const std::filesystem::path& p, std::error_code& ec);

// Whether the path leads to a directory, following links and junctions. Errors count as false.
bool leads_to_directory(const std::filesystem::path& p);

// The identity of a file: its device (volume) and its file number there.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool operator==(const FileId&) const = default;
};

// The identity of the file that a name leads to, following links. Empty with `ec` clear when
// nothing exists there (a dangling link included); empty with `ec` set when it cannot be read.
std::optional<FileId> file_id(const std::filesystem::path& p, std::error_code& ec);

// Whether two names are one file (the same device and file number), following links. Errors,
// a missing name included, count as false.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace ae::platform
