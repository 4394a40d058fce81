#include "engine/backup/reconcile.h"

#include <exception>

namespace ae {

void reconcile(const std::filesystem::path& out, const CurrentAlbums& albums, StateRecord& prev) {
  std::exception_ptr failure;
  try {
    reconcile_special(out, prev);
    reconcile_renames(out, albums, prev);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    save_state_record(out, prev);
  } catch (...) {
    if (!failure) throw;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ae
