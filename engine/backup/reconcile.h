#pragma once
// Bringing the output folder in line with the phone and the display language before anything is
// placed: special folders follow a language change, album folders follow renames and moves.
// Nothing is lost or overwritten (see moves.h); every recorded path passes the guards first.
#include <filesystem>

#include "engine/backup/current_albums.h"
#include "engine/backup/move_journal.h"
#include "engine/backup/state_file.h"

namespace ae {

// What the run calls right after load_state and before the first placement. First the moves of a
// run that was cut off are finished from its journal (move_journal.h). Then the moves for a
// language change and for renamed albums are planned, written to the journal, made one by one,
// and recorded in the state file, which is saved at once with `prev` as they left it (the
// completed moves under their new paths, the new special names, every other entry as it was
// read); only then does the journal go. A run stopped at any point therefore never takes a folder
// that already stands under another album's former name for that album. When a move fails, the
// completed ones are saved and the journal stays for the next run; the failure is then raised.
void reconcile(const std::filesystem::path& out, const CurrentAlbums& albums, StateRecord& prev);

// What reconcile() would do, for a dry run: the remaining moves of an unfinished journal, then the
// moves planned now, each shown move logged as one that would be made. Nothing is moved, written
// or removed. The result holds the moves in the order they would be made.
MovePlan preview_reconcile(const std::filesystem::path& out, const CurrentAlbums& albums, const StateRecord& prev);

// Adds the moves of the unsorted root, the removed folder, the media-type root, the media-type
// folders and the hidden and favourites folders from the names recorded in `prev` to the current language's names; only known special
// names are used. The plan records the current language's names.
void plan_special_moves(const std::filesystem::path& out, const StateRecord& prev, MovePlan& plan);

// Adds the moves of each album's folder from its recorded path to its current path in two stages
// through the staging folder RENAME_TMP (every folder leaves its old place before any folder
// enters its new one), so that exchanges, chains and letter-case changes come out right. A staging
// leftover of an earlier run under a current album's key is finished too. The iCloud Shared
// Albums are followed alike, from the names "shared_albums" records; a folder is looked for where
// the moves already in `plan` (a language switch's) leave it.
void plan_album_moves(const std::filesystem::path& out, const CurrentAlbums& albums, const StateRecord& prev,
                      MovePlan& plan);

// Makes the plan's remaining moves, keeping the journal up to date after each, then records the
// arrivals and the special names in `prev` and saves it. Entries left in the staging folder are
// reported, also when a move failed.
void carry_out(const std::filesystem::path& out, MovePlan& plan, StateRecord& prev);

}  // namespace ae
