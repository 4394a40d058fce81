/*
 * Walks the placed name and then its numbered collision names, comparing file identities rather
 * than contents, so a separate copy with equal bytes does not count as linked.
 */
#include "engine/backup/find_placed_name.h"

#include <system_error>

#include "engine/backup/placed_name.h"
#include "engine/platform/paths.h"

namespace ae {

PlacedNameFound find_placed_name(const platform::FileId& id, const std::filesystem::path& folder,
                                 const std::string& placed, std::string_view tag) {
  using State = PlacedNameFound::State;
  for (int i = 0; i <= COLLISION_NAMES; ++i) {
    const std::filesystem::path candidate = folder / platform::from_utf8(i == 0 ? placed : collision_name(placed, tag, i));
    std::error_code ec;
    const auto there = platform::file_id(candidate, ec);
    if (there && *there == id) return {State::linked, candidate};
    // No id and no error means a free name: at i = 0 nothing was placed, later other files hold
    // the names before it. An unreadable name does not end the search.
    if (!there && !ec) return {i == 0 ? State::missing : State::other, {}};
  }
  return {State::other, {}};
}

}  // namespace ae
