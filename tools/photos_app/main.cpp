// photos_app: edits a sample phone's Photos database as the phone's Photos app would.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "tools/photos_app/photos_app.h"

// Declares the subcommands, parses the line, then opens the database and runs the chosen edit. The
// exit status is 0 on success or after help, 2 for a bad command line and 1 when the edit itself
// fails.
int main(int argc, char** argv) {
  CLI::App app{"Edits a sample phone's Photos database the way the Photos app does."};
  // The subcommands share these variables. That works because one subcommand runs per call, so no
  // two of them compete for a value.
  std::string phone, album, title, folder, asset;
  app.add_option("--phone", phone, "The phone's media root (holding PhotoData/Photos.sqlite)")->required();
  // Exactly one subcommand must be given; the chain of tests further down relies on it.
  app.require_subcommand(1);
  auto* rename = app.add_subcommand("rename", "Give an album a new title");
  rename->add_option("album", album, "Title path of the album, e.g. Travel/Rome")->required();
  rename->add_option("title", title, "The new title")->required();
  auto* move = app.add_subcommand("move", "Move an album into a folder (\"\" for the top level)");
  move->add_option("album", album)->required();
  // Required, yet it may be the empty string: move_album takes that as the top level, so it has to
  // be passed explicitly.
  move->add_option("folder", folder)->required();
  auto* remove = app.add_subcommand("delete", "Delete an album (its photos stay)");
  remove->add_option("album", album)->required();
  auto* take_out = app.add_subcommand("take-out", "Take a photo out of an album");
  take_out->add_option("album", album)->required();
  // The path is relative to the phone's root and must match the directory and file name stored in
  // the database.
  take_out->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  auto* add = app.add_subcommand("add", "Put a photo into an album");
  add->add_option("album", album)->required();
  add->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  auto* new_album = app.add_subcommand("new-album", "Create an empty album in a folder (\"\" for the top level)");
  new_album->add_option("folder", folder)->required();
  new_album->add_option("title", title)->required();
  auto* rename_folder = app.add_subcommand("rename-folder", "Give a folder a new title");
  rename_folder->add_option("folder", folder)->required();
  rename_folder->add_option("title", title)->required();
  auto* new_folder = app.add_subcommand("new-folder", "Create a folder inside another (\"\" for the top level)");
  // Stored in `folder`, though the command line calls it parent, so new-folder and new-album pass
  // their arguments on in the same way.
  new_folder->add_option("parent", folder)->required();
  new_folder->add_option("title", title)->required();
  auto* restore = app.add_subcommand("restore-from-icloud",
                                     "Move a photo from DCIM to PhotoData/CPLAssets, as a restore from iCloud does");
  restore->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  auto* share = app.add_subcommand("add-shared", "Put a copy of a photo into an iCloud Shared Album (made when missing)");
  // A bare title, not a path: shared albums are looked up by title alone, so a slash here is part
  // of the name.
  share->add_option("title", title, "The shared album's title")->required();
  share->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  auto* rename_shared = app.add_subcommand("rename-shared", "Give an iCloud Shared Album a new title");
  rename_shared->add_option("album", album, "The shared album's title")->required();
  rename_shared->add_option("title", title, "The new title")->required();
  auto* leave_shared = app.add_subcommand("leave-shared", "Leave an iCloud Shared Album (its copies go from the phone)");
  leave_shared->add_option("album", album, "The shared album's title")->required();
  auto* hide = app.add_subcommand("hide", "Hide a photo (only the Hidden album shows it)");
  hide->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  auto* unhide = app.add_subcommand("unhide", "Show a hidden photo again");
  unhide->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  auto* favorite = app.add_subcommand("favorite", "Mark a photo as a favourite");
  favorite->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  auto* unfavorite = app.add_subcommand("unfavorite", "Take a photo out of the favourites");
  unfavorite->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  // The default stands when `look` is left out, as that option is not required.
  std::string look = "edited";
  auto* edit = app.add_subcommand("edit", "Edit a photo or video (writes its render, moves the adjustment time on)");
  edit->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  edit->add_option("look", look, "What the edit looks like (the render's bytes)");
  auto* revert = app.add_subcommand("revert", "Revert an edit to the original (its render goes)");
  revert->add_option("asset", asset, "DCIM/1xxAPPLE/IMG_nnnn.EXT")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help text or the error and returns 0 for a help request; every other parse
    // result becomes status 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  try {
    // The database is opened only after a successful parse, so asking for help or mistyping a
    // command does not touch the phone's folder.
    samplelib::PhotosApp photos(phone);
    if (rename->parsed()) photos.rename_album(album, title);
    if (move->parsed()) photos.move_album(album, folder);
    if (remove->parsed()) photos.delete_album(album);
    if (take_out->parsed()) photos.remove_from_album(album, asset);
    if (add->parsed()) photos.add_to_album(album, asset);
    // Commands that create or relocate something print its new path, which a script can pass to
    // the next call.
    if (new_album->parsed()) std::cout << photos.create_album(folder, title) << "\n";
    if (rename_folder->parsed()) photos.rename_folder(folder, title);
    if (new_folder->parsed()) std::cout << photos.create_folder(folder, title) << "\n";
    // The photo has a new directory and file name after this, so the path given on the command
    // line no longer finds it.
    if (restore->parsed()) std::cout << photos.restore_from_icloud(asset) << "\n";
    if (share->parsed()) std::cout << photos.add_to_shared_album(title, asset) << "\n";
    if (rename_shared->parsed()) photos.rename_shared_album(album, title);
    if (leave_shared->parsed()) photos.leave_shared_album(album);
    // One call serves both subcommands: with unhide given, hide->parsed() is false, and that is
    // the value to set. The favourite pair below works the same way.
    if (hide->parsed() || unhide->parsed()) photos.set_hidden(asset, hide->parsed());
    if (favorite->parsed() || unfavorite->parsed()) photos.set_favorite(asset, favorite->parsed());
    if (edit->parsed())
      for (const auto& render : photos.edit(asset, look)) std::cout << render.string() << "\n";
    if (revert->parsed()) photos.revert(asset);
  } catch (const std::exception& e) {
    // Errors go to standard error, which keeps standard output to paths alone.
    std::cerr << "photos_app: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
