#pragma once
// Where the phone keeps what its Photos app shows of an edited item: the render of the edit in
// PhotoData/Mutations/<ZDIRECTORY>/<file stem>/Adjustments/, "FullSizeRender.jpg" or ".heic" for
// a photo, "FullSizeRender.mov" for a video and for the movie of an edited Live Photo. The recipe
// (Adjustments.plist) and the working files (PenultimateFullSizeRender.*) beside them are no
// photos and are never fetched.
#include <string>
#include <string_view>
#include <vector>

namespace ae {

inline constexpr std::string_view MUTATIONS_TREE = "PhotoData/Mutations";

// The folder of an item's renders: "PhotoData/Mutations/{directory}/{file stem}/Adjustments".
std::string edit_folder(std::string_view rel);

// Where the renders of an item may lie, in the order tried: the still (".jpg", ".heic"), then the
// movie (".mov").
std::vector<std::string> edit_renders(std::string_view rel);

// Whether a file name in an item's render folder is a render ("FullSizeRender.jpg", ".heic",
// ".mov" exactly as the phone writes them).
bool is_render_name(std::string_view name);

// Whether an AssetPath is a render in exactly that shape: a render name in an "Adjustments"
// folder at least three folders below PhotoData/Mutations, a plain path by the cache guard's rules.
bool is_edit_render(std::string_view rel);

}  // namespace ae
