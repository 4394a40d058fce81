#pragma once
// What a verify found wrong with a backup.
#include <string>
#include <vector>

namespace ae {

enum class FindingKind {
  missing,   // a recorded cached file, or a placed name, is gone
  changed,   // a cached file differs from its record (content, size, or no longer a plain file)
  unlinked,  // a placed name holds another file than the cached one (a copy, an edited file)
  unknown,   // a file in the cache that the record does not know
};

struct Finding {
  FindingKind kind;
  std::string what;  // the AssetPath, or the name's path below the output root
  std::string why;   // in the current language
};

using Findings = std::vector<Finding>;

}  // namespace ae
