#include "tests/backup_run/tree_snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace ae::test {
namespace fs = std::filesystem;

Tree snapshot(const fs::path& root) {
  struct Entry {
    std::string rel;
    struct stat st;
  };
  std::vector<Entry> entries;
  std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> names;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    Entry e{fs::relative(it->path(), root).generic_string(), {}};
    if (lstat(it->path().c_str(), &e.st) != 0) throw std::runtime_error("lstat " + it->path().string());
    if (S_ISDIR(e.st.st_mode)) continue;
    names[{e.st.st_dev, e.st.st_ino}].push_back(e.rel);
    entries.push_back(std::move(e));
  }
  Tree tree;
  for (const Entry& e : entries) {
    const auto& group = names[{e.st.st_dev, e.st.st_ino}];
    FileFacts f;
    f.size = static_cast<std::uintmax_t>(e.st.st_size);
    if (group.size() > 1) {
      f.link_group = *std::ranges::min_element(group);
      f.mtime_ns = e.st.st_mtim.tv_sec * 1000000000LL + e.st.st_mtim.tv_nsec;
    }
    tree[e.rel] = f;
  }
  return tree;
}

std::string tree_difference(const Tree& expected, const Tree& actual) {
  std::ostringstream s;
  for (const auto& [rel, f] : expected) {
    const auto it = actual.find(rel);
    if (it == actual.end()) s << "missing: " << rel << "\n";
    else if (!(it->second == f))
      s << "differs: " << rel << " size " << f.size << "/" << it->second.size << " group " << f.link_group << "/"
        << it->second.link_group << " mtime " << f.mtime_ns << "/" << it->second.mtime_ns << "\n";
  }
  for (const auto& [rel, f] : actual)
    if (!expected.contains(rel)) s << "extra: " << rel << "\n";
  return s.str();
}

}  // namespace ae::test
