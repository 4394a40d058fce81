#pragma once
// Which media-type folders a backup builds, and the date folder of an item inside a tree.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ae {

// The wanted media-type keys, in MEDIA_TYPES order: "all" is every key, "none" no key, any other
// text a comma-separated list of keys (each piece trimmed of white space), a list its keys. Pieces
// that are no key are ignored.
std::vector<std::string_view> wanted_media_types(const std::variant<std::string, std::vector<std::string>>& option);

// The folder below a tree's root for an item with this capture time: "YYYY/YYYY-MM" from its UTC
// breakdown, or the no-date name when it has none (absent, exactly 0, or out of the calendar).
std::filesystem::path date_folder(std::optional<double> capture_time);
// The same with the no-date name given (that of the language a backup ran in).
std::filesystem::path date_folder(std::optional<double> capture_time, std::string_view nodate);

}  // namespace ae
