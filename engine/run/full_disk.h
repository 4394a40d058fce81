#pragma once
// A drive that fills up while the backup writes: whatever the write (a download, a placement, the
// state file, a move into the removed folder), the run ends with what to free and that the next
// run resumes, instead of a bare system message.
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/frame/errors.h"

namespace ae {

// The LocalIOError for a failure that ran out of space, naming the name being written (the last
// path the error carries) or else `destination`; nothing for any other failure.
std::optional<LocalIOError> out_of_space_error(const std::system_error& e, const std::filesystem::path& destination);

// Runs `steps`; a failure for lack of space on the way ends the run as LocalIOError.
template <class Steps>
void out_of_space_ends_run(const std::filesystem::path& destination, Steps steps) {
  try {
    steps();
  } catch (const LocalIOError&) {
    throw;
  } catch (const std::system_error& e) {
    if (auto full = out_of_space_error(e, destination)) throw *full;
    throw;
  }
}

}  // namespace ae
