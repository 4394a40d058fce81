#pragma once
// Bringing the output folder in line with the phone and the display language before anything is
// placed: special folders follow a language change, album folders follow renames and moves.
// Nothing is lost or overwritten (see moves.h); every recorded path passes the guards first.
#include <filesystem>

#include "engine/backup/current_albums.h"
#include "engine/backup/state_file.h"

namespace ae {

// What the run calls right after load_state and before the first placement: reconcile_special,
// then reconcile_renames, then the state file is saved at once with `prev` as they left it (the
// completed moves under their new paths, the new special names, every other entry as it was
// read). A run stopped later therefore never moves those folders back, which after an exchange of
// two albums' names would swap them back and mix them. The save happens also when a move failed;
// that failure is then raised, a failure of the save only when the moves succeeded.
void reconcile(const std::filesystem::path& out, const CurrentAlbums& albums, StateRecord& prev);

// Moves the unsorted root, the removed folder, the media-type root and the media-type folders
// from the names recorded in `prev` to the current language's names; only known special names are
// used. Once done, `prev.special` holds the current language's names.
void reconcile_special(const std::filesystem::path& out, StateRecord& prev);

// Moves each album's folder from its recorded path to its current path in two stages through the
// staging folder RENAME_TMP, so that exchanges, chains and letter-case changes come out right. A
// staging leftover of an earlier run under a current album's key is finished too. Each completed
// move records its new path in `prev.albums` (only for keys already there). Entries left in the
// staging folder are reported, also when a move failed; the failure then propagates.
void reconcile_renames(const std::filesystem::path& out, const CurrentAlbums& albums, StateRecord& prev);

}  // namespace ae
