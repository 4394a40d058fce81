#include "tests/backup_run/soak_model.h"

#include <cmath>
#include <ctime>
#include <utility>
#include <vector>

namespace ae::test {
namespace fs = std::filesystem;

std::string date_prefix_of(double capture_time) {
  const std::time_t t = static_cast<std::time_t>(std::floor(capture_time));
  std::tm tm{};
  if (gmtime_r(&t, &tm) == nullptr) return {};
  char text[32];
  return std::strftime(text, sizeof text, "%Y%m%d_%H%M%S_", &tm) ? std::string(text) : std::string();
}

namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string base_name(const std::string& asset) { return asset.substr(asset.rfind('/') + 1); }

bool in_dcim(const std::string& asset) { return asset.starts_with("DCIM/"); }

// The name a user knows the file by: its own in DCIM; outside, where iCloud Photos keeps it under
// its UUID, the original name that the library records (the sample's need no sanitizing), with
// the file's own extension.
std::string shown_name(const AlbumIndex& library, const std::string& asset) {
  const std::string own = base_name(asset);
  const auto original = library.original_names.find(asset);
  if (in_dcim(asset) || original == library.original_names.end()) return own;
  return original->second.substr(0, original->second.rfind('.')) + own.substr(own.rfind('.'));
}

// The Live Photo movie next to a still on the phone, or "": {stem}.MOV or .mov, and outside DCIM
// also {stem}_3.mov.
std::string companion_of(const std::string& asset, const fs::path& phone) {
  const auto dot = asset.rfind('.');
  if (dot == std::string::npos || asset.find('/', dot) != std::string::npos) return {};
  const std::string ext = upper(asset.substr(dot));
  if (ext != ".HEIC" && ext != ".JPG" && ext != ".JPEG") return {};
  for (const char* movie : {".MOV", ".mov", "_3.mov"}) {
    if (std::string(movie) == "_3.mov" && in_dcim(asset)) break;
    const std::string candidate = asset.substr(0, dot) + movie;
    if (fs::is_regular_file(phone / candidate)) return candidate;
  }
  return {};
}

// The renders of an edited item on the phone, each with the name of the file it shows: the still
// (or the video) its own, a Live Photo's movie render the movie's (a photo without one, its stem
// with ".mov").
std::vector<std::pair<std::string, std::string>> renders_of(const std::string& asset, const std::string& name,
                                                            const std::string& movie) {
  const std::string folder = "PhotoData/Mutations/" + asset.substr(0, asset.rfind('.')) + "/Adjustments/";
  const bool video = upper(asset.substr(asset.rfind('.'))) == ".MOV";
  const std::string movie_name = name.substr(0, name.rfind('.')) + (movie.empty() ? ".mov" : movie.substr(movie.rfind('.')));
  std::vector<std::pair<std::string, std::string>> renders;
  for (const char* ext : {".jpg", ".heic", ".mov"})
    renders.emplace_back(folder + "FullSizeRender" + ext, std::string(ext) == ".mov" && !video ? movie_name : name);
  return renders;
}

// "{stem}_edited{ext}" of the name shown, with the render's extension unless it is the same in
// another letter case.
std::string edited_as(const std::string& shown, const std::string& render) {
  const std::string own = shown.substr(shown.rfind('.')), ext = render.substr(render.rfind('.'));
  return shown.substr(0, shown.rfind('.')) + "_edited" + (upper(own) == upper(ext) ? own : ext);
}

// The device folder of an item: the segment before its file name.
std::string device_folder(const std::string& item) {
  const auto slash = item.rfind('/');
  if (slash == std::string::npos) return "x";
  const auto before = item.rfind('/', slash - 1);
  return item.substr(before == std::string::npos ? 0 : before + 1, slash - (before == std::string::npos ? 0 : before + 1));
}

// "{stem}_{tag}{ext}" of a name.
std::string collision_name_of(const std::string& name, const std::string& tag) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "_" + tag;
  return name.substr(0, dot) + "_" + tag + name.substr(dot);
}

// One folder's expected files as they are added, item by item.
class FolderModel {
 public:
  explicit FolderModel(FolderContents& folder) : folder_(folder) {}

  // The file `asset` of the item `item` (the file itself, or its movie or render) under `name`.
  void expect(const std::string& name, const std::string& asset, const std::string& item) {
    const std::string tagged = collision_name_of(name, device_folder(item));
    if (const auto shared = folder_.shared.find(name); shared != folder_.shared.end()) {
      shared->second.emplace(asset, tagged);
      return;
    }
    const auto [it, added] = folder_.files.emplace(name, asset);
    if (added) tagged_.emplace(name, tagged);
    if (added || it->second == asset) return;
    // The file that had the name so far is now one of those that share it.
    auto& takers = folder_.shared[name];
    takers.emplace(it->second, tagged_.at(name));
    takers.emplace(asset, tagged);
    folder_.files.erase(it);
  }

 private:
  FolderContents& folder_;
  std::map<std::string, std::string> tagged_;  // name -> collision name of the file under it
};

}  // namespace

ExpectedAlbums expected_albums(const AlbumIndex& library, const fs::path& phone, bool date_prefix, bool edits,
                               const fs::path* cache_only) {
  const auto available = [&](const std::string& file) {
    return fs::is_regular_file(phone / file) && (!cache_only || fs::is_regular_file(*cache_only / file));
  };
  ExpectedAlbums out;
  for (const auto& [path, key] : library.album_keys) {
    out.path_of_key[key] = path;
    out.folders.try_emplace(path);  // an album without members: an empty folder, or none
  }
  for (const auto& [path, members] : library.albums) {
    FolderModel folder(out.folders[path]);
    for (const std::string_view member : members) {
      const std::string asset(member);
      if (!available(asset)) continue;
      std::string prefix;
      if (const auto date = library.dates.find(asset); date_prefix && date != library.dates.end())
        prefix = date_prefix_of(date->second);
      const std::string name = shown_name(library, asset);
      folder.expect(prefix + name, asset, asset);
      const std::string movie = companion_of(asset, phone);
      if (!movie.empty() && available(movie))
        folder.expect(prefix + name.substr(0, name.rfind('.')) + movie.substr(movie.rfind('.')), movie, asset);
      if (!edits || !library.edited.contains(asset)) continue;
      for (const auto& [render, shown] : renders_of(asset, name, available(movie) ? movie : std::string()))
        if (available(render)) folder.expect(prefix + edited_as(shown, render), render, asset);
    }
  }
  return out;
}

}  // namespace ae::test
