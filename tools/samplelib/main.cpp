// samplelib: writes a sample phone's media root for tests, benchmarks and the demo.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "tools/samplelib/sample_phone.h"

namespace {

void print_summary(const samplelib::Summary& s, bool show_albums) {
  std::cout << "items " << s.items << " (trashed " << s.trashed_items << ", cloud-only " << s.cloud_only_items
            << ", Live Photo pairs " << s.live_photo_pairs << ")\n"
            << "user albums " << s.user_albums << ", folders " << s.folders << ", smart albums " << s.smart_albums
            << ", join rows " << s.join_rows << "\n"
            << "files " << s.files_written << ", bytes " << s.bytes_written << "\n"
            << "iOS " << s.ios << " layout; as the Photos app shows it: library " << s.library.size() << ", hidden "
            << s.hidden_items << ", edited " << s.edited_items << ", favorites " << s.favorite_items << ", bursts "
            << s.bursts << " (" << s.burst_frames_set_aside << " frames set aside)\n";
  if (!show_albums) return;
  // A nested album prints as "Folder 0001 / Album 0002: 3 (and 1 hidden)"; one without folders
  // starts with its title. Hidden members are counted apart from the others.
  for (const samplelib::ExpectedAlbum& a : s.albums) {
    std::cout << "  ";
    for (const std::string& folder : a.folders) std::cout << folder << " / ";
    std::cout << a.title << ": " << a.members.size();
    if (!a.hidden_members.empty()) std::cout << " (and " << a.hidden_members.size() << " hidden)";
    std::cout << "\n";
  }
}

}  // namespace

// The exit status is 0 for success and for help, 1 when writing fails and 2 for a usage error.
// Most options are bound by reference to fields of o, so parse fills them in and
// write_sample_phone then reads them.
int main(int argc, char** argv) {
  CLI::App app{"Writes a sample phone: PhotoData/Photos.sqlite and a matching DCIM tree."};
  samplelib::Options o;
  std::string out;
  bool db_only = false;
  bool show_albums = false;
  app.add_option("--out", out, "Folder to write; must not exist or be empty")->required();
  // capture_default_str takes the field's value at this moment as the default in the help text, so
  // o must hold its defaults before the options are added.
  app.add_option("--seed", o.seed, "Seed; the same seed and options give the same bytes")->capture_default_str();
  app.add_option("--items", o.items, "Photos and videos in the database")->capture_default_str();
  app.add_option("--albums", o.albums, "User albums, the feature albums included")->capture_default_str();
  app.add_option("--folders", o.folders, "Album folders, the feature folders included")->capture_default_str();
  // With depth 2 the first generated folder lies in the root and the second inside the first; the
  // others hang in either the root or the first folder.
  app.add_option("--depth", o.depth, "Nesting depth of generated folders, 1 to 3")->capture_default_str();
  // A given total is spread evenly and the remainder goes to the first albums: 10 rows over 4
  // albums give 3, 3, 2 and 2. An album gets no more rows than there are items, and smart albums
  // get theirs on top of the total.
  app.add_option("--memberships", o.memberships, "Album membership rows; 0 gives three per album")->capture_default_str();
  app.add_option("--min-size", o.min_size, "Smallest file size in bytes")->capture_default_str();
  app.add_option("--max-size", o.max_size, "Largest file size in bytes")->capture_default_str();
  // This and the other shares are fractions, 0.05 for 5 percent; a value above 0 asks for at least
  // one item.
  app.add_option("--cloud-only", o.cloud_only_fraction, "Share of items with no file in DCIM")->capture_default_str();
  app.add_option("--trashed", o.trashed_fraction, "Share of items in the trash")->capture_default_str();
  app.add_option("--hidden", o.hidden_fraction, "Share of items that are hidden")->capture_default_str();
  app.add_option("--bursts", o.bursts, "Bursts of four photos, the first one the pick")->capture_default_str();
  app.add_option("--files-per-folder", o.files_per_folder, "Files per DCIM/1xxAPPLE folder")->capture_default_str();
  app.add_option("--icloud-photos", o.icloud_fraction,
                 "Share of items kept by iCloud Photos in PhotoData/CPLAssets under UUID names")
      ->capture_default_str();
  app.add_option("--shared-albums", o.shared_albums, "iCloud Shared Albums followed, with copies in "
                                                     "PhotoData/PhotoCloudSharingData")
      ->capture_default_str();
  app.add_option("--join-number", o.join_table_number, "The n of the join table Z_<n>ASSETS")->capture_default_str();
  // Range includes both ends. A version outside it fails in parse and so ends with status 2.
  app.add_option("--ios", o.ios, "iOS version whose database layout to write, " + std::to_string(samplelib::OLDEST_IOS) +
                                     " to " + std::to_string(samplelib::NEWEST_IOS) +
                                     " (up to 17 an edit is flagged in ZHASADJUSTMENTS, from 18 in ZADJUSTMENTSSTATE)")
      ->check(CLI::Range(samplelib::OLDEST_IOS, samplelib::NEWEST_IOS))
      ->capture_default_str();
  app.add_flag("--db-only", db_only, "Write the database only, no DCIM files");
  app.add_flag("--show-albums", show_albums, "List the albums a reader should find, with their member counts");
  try {
    // Throws for a help request too. app.exit prints the help or the error message and returns 0
    // only when the request ended well.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end well; any other parse error is a usage error, status 2 as usual.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // Has to follow parse, which sets db_only.
  o.write_files = !db_only;

  try {
    // The summary comes only after everything is written; a failure throws past it and leaves
    // standard output empty.
    print_summary(samplelib::write_sample_phone(out, o), show_albums);
  } catch (const std::exception& e) {
    std::cerr << "samplelib: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
