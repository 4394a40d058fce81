/*
 * Keeps one process-wide set, built on first call and shared by reference.
 */
#include "engine/frame/made_dirs.h"

namespace ae {

std::set<std::filesystem::path>& made_dirs() {
  static std::set<std::filesystem::path> dirs;
  return dirs;
}

}  // namespace ae
