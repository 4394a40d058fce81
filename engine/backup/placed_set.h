#pragma once
// The comparison keys (_pkey) of every file that phase 4 placed or found in place during one run.
// The prune takes a file in a managed folder whose key is missing here as no longer wanted.
#include <string>
#include <unordered_set>

namespace ae {

using PlacedSet = std::unordered_set<std::string>;

}  // namespace ae
