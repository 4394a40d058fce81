/*
 * Turns a map of paths into files and folders and back, so a test can compare two maps. A folder
 * with something in it gets no entry when read back: "a/" and "a/b" come back as "a/b" alone.
 */
#include "tests/backup/file_tree.h"

#include "engine/platform/paths.h"
#include "tests/support/temp_dir.h"

namespace ae::test {
namespace fs = std::filesystem;

void make_tree(const fs::path& root, const Tree& tree) {
  for (const auto& [rel, content] : tree) {
    const fs::path p = root / platform::from_utf8(rel);
    if (rel.ends_with('/'))
      fs::create_directories(p);
    else
      write_file(p, content);
  }
}

Tree read_tree(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(root).generic_string();
    // Links come first because is_directory and is_regular_file follow them and would report the
    // target's kind.
    if (it->is_symlink())
      tree[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory() && fs::is_empty(it->path()))
      tree[rel + "/"] = "";
    else if (it->is_regular_file())
      tree[rel] = read_file(it->path());
  }
  return tree;
}

}  // namespace ae::test
