/*
 * Tries a hard link first and copies only when linking is impossible or a dangling link holds the
 * name. The copy is completed under a temporary name beside the target and then renamed, so a
 * half-written file does not stand under the target name.
 */
#include "engine/backup/link_or_copy.h"

#include <string>
#include <system_error>

#include "engine/frame/random_id.h"
#include "engine/platform/file_copy.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/rename_no_replace.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// The status is taken through the link, so a link that leads to an existing file is not dangling
// and keeps its name.
bool dangling_link(const fs::path& p) {
  std::error_code ec;
  return is_linkish(p) && !fs::exists(platform::status(p, ec));
}

enum class Replace { nothing, dangling_link };

PutOutcome copy_through_temporary(const fs::path& src, const fs::path& target, Replace replace) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + text + ".copying".
  std::string suffix = ".";
  suffix += random_uuid_hex();
  suffix += ".copying";
  fs::path temporary = target;
  temporary += suffix;
  bool put = false;
  try {
    platform::copy_new_file(src, temporary);
    if (replace == Replace::dangling_link) {
      // The dangling link still holds the target name, so a rename that refuses to replace could
      // not succeed here.
      platform::rename_over(temporary, target);
      put = true;
    } else {
      put = platform::rename_no_replace(temporary, target);
    }
  } catch (...) {
    // The removal reports into a discarded code, so that the copy's or rename's own failure is the
    // one rethrown.
    std::error_code ignored;
    platform::remove(temporary, ignored);
    throw;
  }
  if (!put) {
    std::error_code ignored;
    platform::remove(temporary, ignored);  // a name appeared under the target meanwhile
  }
  return put ? PutOutcome::placed : PutOutcome::name_taken;
}

}  // namespace

PutOutcome link_or_copy(const fs::path& src, const fs::path& target) {
  switch (platform::make_hard_link(src, target)) {
    case platform::LinkOutcome::made:
      return PutOutcome::placed;
    case platform::LinkOutcome::impossible:
      return copy_through_temporary(src, target, Replace::nothing);
    case platform::LinkOutcome::name_taken:
      break;
  }
  if (dangling_link(target)) return copy_through_temporary(src, target, Replace::dangling_link);
  return PutOutcome::name_taken;
}

}  // namespace ae
