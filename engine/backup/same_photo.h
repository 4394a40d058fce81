#pragma once
// A photo that the phone moved: iCloud Photos takes a photo that it brings back onto a phone (a
// restore from iCloud) out of DCIM and keeps it in PhotoData/CPLAssets under another name. The
// backup then caches the same bytes a second time under the new AssetPath, and the album folders
// still show the old cached file under the photo's name.
#include <filesystem>

namespace ae {

// Whether `name`, another file than `src`, shows the same photo from another cached file: a
// regular file, itself no link, with a hard link besides this name (the cached file it was placed
// from), and byte for byte the content of `src`. False when either cannot be read.
bool same_photo_elsewhere(const std::filesystem::path& name, const std::filesystem::path& src);

// Makes `name` a hard link to `src` in one step: a link under a scratch name beside it, renamed
// over `name`. False, with nothing changed, where no link can be made; raises on other failures,
// the scratch name removed first.
bool relink(const std::filesystem::path& src, const std::filesystem::path& name);

}  // namespace ae
