#pragma once
// Finding the name that a cached file took in a folder: the search that placing makes, as a
// verify and the withdrawal of a hidden item's names repeat it.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/links.h"

namespace ae {

struct PlacedNameFound {
  enum class State {
    linked,   // `path` is a name of the file
    missing,  // nothing stands under the placed name
    other,    // other files hold the placed name and every collision name up to the first free one
  } state;
  std::filesystem::path path;  // the name that links to the file, when linked
};

// Looks for the file `id` in `folder` under `placed` (date prefix and file name), then under its
// collision names with `tag`, up to the first name that is free.
PlacedNameFound find_placed_name(const platform::FileId& id, const std::filesystem::path& folder,
                                 const std::string& placed, std::string_view tag);

}  // namespace ae
