#pragma once
// Each phone's Photos database copy lives in a folder of its own inside _photos_db, named by the
// phone's UDID, so that backing up a second phone never replaces the first one's copy (which its
// backups reuse, and which a verify of its folder reads).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ae {

// The two forms a phone's UDID takes: 40 hexadecimal digits, or 8 and 16 of them joined by a dash.
bool is_udid(std::string_view text);

// The folder of the phone's copy inside `db_root`. RunAborted, before anything is written, when
// the phone reports no UDID or one of neither form: it never becomes part of a path.
std::filesystem::path phone_db_folder(const std::filesystem::path& db_root, const std::optional<std::string>& udid);

// A copy from before copies were kept per phone lies in `db_root` itself. The phone whose run
// comes next takes it over, as it does a backup folder that recorded no phone: it is moved into
// `folder` when that holds no set of its own yet (the fetch then tells whether it is this phone's
// and fetches again when not). Otherwise it stays for the next phone.
void adopt_shared_copy(const std::filesystem::path& db_root, const std::filesystem::path& folder);

// The UDID of the phone folder that holds `database` (a main file right inside a folder named by a
// UDID inside a _photos_db folder); none for any other place.
std::optional<std::string> phone_of_copy(const std::filesystem::path& database);

// Whether `database` is a copy from before copies were kept per phone: the main file right inside a
// _photos_db folder.
bool is_shared_copy(const std::filesystem::path& database);

}  // namespace ae
