#pragma once
// The fixed albums and folders that every sample holds, each showing one thing a reader of the
// Photos database has to get right.
#include <optional>
#include <span>
#include <string_view>

namespace samplelib {

inline constexpr int TOP_LEVEL = -1;

struct FeatureNode {
  std::optional<std::string_view> title;  // none: an untitled folder
  bool folder;
  int parent;  // index of the enclosing folder in feature_nodes(), or TOP_LEVEL
  bool trashed;
  bool empty;  // an album without members
};

// Folders first, so that every parent comes before its children.
std::span<const FeatureNode> feature_nodes();

}  // namespace samplelib
