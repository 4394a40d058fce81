#pragma once
// Random edits in the phone's Photos app, drawn from a seeded generator: the albums and folders
// are picked from what the app shows, and new titles often repeat an existing one, so that names
// meet in the backup folder.
#include <string>

#include "tools/photos_app/photos_app.h"
#include "tools/samplelib/seeded_random.h"

namespace ae::test {

struct SoakEdit {
  std::string kind;     // the photos_app command: rename, move, delete, take-out, add, ...
  std::string command;  // the whole photos_app command line after --phone, for a replay
};

// Makes one edit and says what it was.
SoakEdit random_edit(samplelib::PhotosApp& app, samplelib::SeededRandom& random);

}  // namespace ae::test
