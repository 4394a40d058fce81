#pragma once
// The media types under which the phone's Photos app lists an item.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/library/sqlite_db.h"

namespace ae {

// The extension of a file name: from its last dot, the dot included; empty when there is no dot
// or nothing but dots stands before it.
std::string file_extension(std::string_view name);

// Every media type of an item, in listing order; empty for a plain photo.
std::vector<std::string_view> classify_media_all(const DbValue& kind, const DbValue& subtype, const DbValue& playback,
                                                 const DbValue& depth, const DbValue& camdev,
                                                 const std::optional<std::string>& filename);

}  // namespace ae
