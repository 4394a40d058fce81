#pragma once
// Edits a sample phone's Photos database the way the phone's Photos app does when its user renames,
// moves or deletes an album, takes a photo out of one, hides a photo or marks it as a favourite, so
// that tests read like what a user did.
//
// Albums and folders are named by their title path from the top level down, joined by "/"
// ("旅行/ヨーロッパ/ローマ"); only items that are not in the trash are found. A name that matches
// no album or more than one throws std::runtime_error, as does a database that cannot be written.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
  // Takes one photo (its AssetPath) out of the album; the photo stays in the library.
  void remove_from_album(std::string_view album, std::string_view asset_path);
  // Puts one photo (its AssetPath) into the album, after its last member.
  void add_to_album(std::string_view album, std::string_view asset_path);
  // A new, empty folder; returns its title path.
  std::string create_folder(std::string_view parent, const std::string& title);
  // A new, empty album in a folder ("" for the top level); returns its title path.
  std::string create_album(std::string_view folder, const std::string& title);
  void rename_folder(std::string_view folder, const std::string& new_title);
  // Moves an item's file, and its Live Photo movie, from DCIM to PhotoData/CPLAssets/group<N>
  // under its UUID, as iCloud Photos keeps a photo that it brought back onto a phone (a restore
  // from iCloud); the library records the new place and keeps the original file name. Returns the
  // new AssetPath.
  std::string restore_from_icloud(std::string_view asset_path);
  // Puts a photo into the iCloud Shared Album with this title (made when there is none), as a
  // shared album the user follows shows it: a copy of its own, with an asset row of its own, in
  // PhotoData/PhotoCloudSharingData/<person>/<album>/100CLOUD. Returns the copy's AssetPath.
  std::string add_to_shared_album(const std::string& title, std::string_view asset_path);
  // Gives the iCloud Shared Album with this title a new title, as its owner does.
  void rename_shared_album(std::string_view title, const std::string& new_title);
  // The iCloud Shared Album with this title leaves the phone, as when the user unsubscribes from it
  // or its owner deletes it: the album's row, its copies' rows and their files go.
  void leave_shared_album(std::string_view title);
  // Hides one photo (its DCIM/... path), or shows it again: a hidden photo is only in the Hidden
  // album, wherever else it belongs.
  void set_hidden(std::string_view asset_path, bool hidden);
  void set_favorite(std::string_view asset_path, bool favorite);
  // Edits one photo or video as the app does: writes its render (an edited Live Photo's movie
  // render too) and recipe under PhotoData/Mutations, flags the edit and moves the adjustment time
  // on. The render's bytes come from `look`, so an edit of the same length has the same size.
  // Returns the renders' paths on the phone.
  std::vector<std::filesystem::path> edit(std::string_view asset_path, const std::string& look);
  // Reverts an edit: the renders go, the flag and the adjustment time are cleared.
  void revert(std::string_view asset_path);

  // What a user sees in the app: every album and folder that is not in the trash and can be reached
  // from the top level through titled folders, parents before their children.
  struct Entry {
    std::string path;  // title path
    bool folder = false;
    std::vector<std::string> members;  // an album's AssetPaths neither in the trash nor hidden, in album order
  };
  std::vector<Entry> contents();
  // AssetPaths of every photo and video not in the trash.
  std::vector<std::string> library_items();
  // Those of them that are hidden.
  std::vector<std::string> hidden_items();
  // Those of them that are edited.
  std::vector<std::string> edited_items();

 private:
  std::int64_t find(std::string_view title_path, bool folder);
  std::int64_t root_folder();
  std::string join_table();
  std::string album_column();
  std::int64_t find_asset(std::string_view asset_path);
  std::vector<std::int64_t> shared_albums_titled(std::string_view title);
  std::filesystem::path render_folder(std::string_view asset_path) const;
  std::set<std::string> asset_columns();
  void add_member(std::int64_t album, std::int64_t asset, std::string_view what);
  std::string insert_album(std::string_view parent, const std::string& title, int kind, const std::string& uuid_prefix);

  std::filesystem::path root_;
  Database db_;
};

}  // namespace samplelib
