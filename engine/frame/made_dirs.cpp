/*
 * One set for the whole process, created at the first call; callers share and change it through
 * the reference.
 */
#include "engine/frame/made_dirs.h"

namespace ae {

std::unordered_set<std::filesystem::path::string_type>& made_dirs() {
  static std::unordered_set<std::filesystem::path::string_type> dirs;
  return dirs;
}

}  // namespace ae
