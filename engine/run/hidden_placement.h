#pragma once
// Hidden photos in a backup: only in the hidden folder, which Explorer does not show; taken out of
// the folders that showed them before they were hidden; and, when the backup leaves them out, the
// hidden folder of earlier backups retired into the removed folder.
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/run/placing.h"

namespace ae {

// Places every hidden item into the hidden folder; the folder is hidden, as the cache is, when this
// run made it. Returns the items that now stand in it.
std::unordered_set<std::string_view> place_hidden(Placing& p, PlacementTargets& targets);

// Takes each hidden item's names out of the folders that would show it (albums, the unsorted tree,
// the media-type folders of `media_types`, the favourites folder when `favorites`, its burst's
// folder). Where the hidden folder holds the item (`kept`) the names go: each is a hard link of a
// file that stays. Otherwise they move into the removed folder, so nothing is lost.
void withdraw_hidden(Placing& p, const std::unordered_set<std::string_view>& kept,
                     const std::vector<std::string_view>& media_types, bool favorites);

// With hidden items left out, a hidden folder of earlier backups goes into the removed folder.
void retire_hidden_folder(const Placing& p);

}  // namespace ae
