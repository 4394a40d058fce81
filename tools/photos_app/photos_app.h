#pragma once
// Edits a sample phone's Photos database the way the phone's Photos app does when its user renames,
// moves or deletes an album, or takes a photo out of one, so that tests read like what a user did.
//
// Albums and folders are named by their title path from the top level down, joined by "/"
// ("旅行/ヨーロッパ/ローマ"); only items that are not in the trash are found. A name that matches
// no album or more than one throws std::runtime_error, as does a database that cannot be written.
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/samplelib/sqlite_handle.h"

namespace samplelib {

class PhotosApp {
 public:
  // Opens PhotoData/Photos.sqlite under the phone's media root.
  explicit PhotosApp(const std::filesystem::path& phone_root);

  void rename_album(std::string_view album, const std::string& new_title);
  // Moves an album into a folder; an empty folder path means the top level.
  void move_album(std::string_view album, std::string_view folder);
  // Deletes the album (it goes to the trash, as on the phone); its photos stay in the library.
  void delete_album(std::string_view album);
  // Takes one photo (its DCIM/... path) out of the album; the photo stays in the library.
  void remove_from_album(std::string_view album, std::string_view asset_path);
  // A new, empty folder; returns its title path.
  std::string create_folder(std::string_view parent, const std::string& title);

 private:
  std::int64_t find(std::string_view title_path, bool folder);
  std::int64_t root_folder();
  std::string join_table();

  Database db_;
};

}  // namespace samplelib
