// --dry-run: the plan it prints is what the next backup then does, and it changes nothing under
// the output folder or the cache.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/frame/number_text.h"
#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

// Everything a change below a folder would leave a trace in: every entry's kind, inode, link
// count, size and modification and change times, the folder itself included.
struct EntryFacts {
  mode_t type = 0;
  ino_t inode = 0;
  nlink_t links = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  bool operator==(const EntryFacts&) const = default;
};
using ExactTree = std::map<std::string, EntryFacts>;

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

ExactTree exact_tree(const fs::path& root) {
  ExactTree tree;
  const auto add = [&](const fs::path& p) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return;
    tree[fs::relative(p, root).generic_string()] = {st.st_mode & S_IFMT, st.st_ino, st.st_nlink, st.st_size,
                                                    nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
  };
  if (!fs::exists(root)) return tree;
  add(root);
  for (const auto& e : fs::recursive_directory_iterator(root)) add(e.path());
  return tree;
}

std::string changes(const ExactTree& before, const ExactTree& after) {
  std::ostringstream shown;
  for (const auto& [path, facts] : before)
    if (!after.contains(path) || after.at(path) != facts) shown << "changed or gone: " << path << "\n";
  for (const auto& [path, facts] : after)
    if (!before.contains(path)) shown << "new: " << path << "\n";
  return shown.str();
}

// The rest of every line of `log` that starts with `prefix`, in order.
std::vector<std::string> lines_after(const std::string& log, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
  return found;
}

// The number that opens the one line of `log` that starts with `prefix` and holds `marker`; -1
// without exactly one such line.
std::size_t number_after(const std::string& log, const std::string& prefix, const std::string& marker = "") {
  std::vector<std::string> found;
  for (const std::string& rest : lines_after(log, prefix))
    if (rest.find(marker) != std::string::npos) found.push_back(rest);
  return found.size() == 1 ? std::stoul(found.front()) : static_cast<std::size_t>(-1);
}

class DryRun : public BackupRunTest {
 protected:
  // Files that the backup placed: everything in a folder of the output root but the cache and
  // the removed folder.
  std::size_t placed_names() const {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(out_)) {
      const fs::path rel = fs::relative(e.path(), out_);
      const std::string top = rel.begin()->string();
      if (e.is_regular_file() && top != rel.string() && top != "_cache_DCIM" && top != "_Removed") ++n;
    }
    return n;
  }
  std::size_t files_below_removed() const {
    std::size_t n = 0;
    if (fs::exists(out_ / "_Removed"))
      for (const auto& e : fs::recursive_directory_iterator(out_ / "_Removed")) n += e.is_regular_file();
    return n;
  }
  // The photo as if the backup had never fetched it: its cached file and every name of it go.
  std::uintmax_t forget(const std::string& asset) {
    const auto id = identity(cached(asset));
    const std::uintmax_t size = fs::file_size(cached(asset));
    std::vector<fs::path> names;
    for (const auto& e : fs::recursive_directory_iterator(out_))
      if (e.is_regular_file() && identity(e.path()) == id) names.push_back(e.path());
    for (const fs::path& name : names) fs::remove(name);
    return size;
  }
};

TEST_F(DryRun, PrintsWhatTheBackupThenDoesAndChangesNothing) {
  start_phone(small_phone());

  // A folder that never held a backup: every phone file is to be fetched, and not even the
  // output folder is made.
  std::size_t phone_files = 0;
  std::uintmax_t phone_bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(phone_ / "DCIM"))
    if (e.is_regular_file()) ++phone_files, phone_bytes += e.file_size();
  // and the renders of the edited photos, not the edits' recipes and working files
  for (const auto& e : fs::recursive_directory_iterator(phone_ / "PhotoData" / "Mutations"))
    if (e.is_regular_file() && e.path().stem() == "FullSizeRender") ++phone_files, phone_bytes += e.file_size();
  auto r = backup({"--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_EQ(number_after(r.out, "   would download "), phone_files) << r.out;
  EXPECT_NE(r.out.find(" files (" + with_thousands(static_cast<long long>(phone_bytes)) + " bytes, "),
            std::string::npos)
      << r.out;
  const std::size_t first_plan = number_after(r.out, "   would place ");
  r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(lines_after(r.out, "   " + std::to_string(phone_files) + " new downloads").size(), 1u) << r.out;
  EXPECT_EQ(placed_names(), first_plan);

  // On the phone: a rename, two albums that swap names, a deleted album and a photo taken out of
  // an album; two photos the backup does not have yet.
  const auto rome = on_phone(album("ローマ"));
  ASSERT_FALSE(rome.empty());
  auto app = photos_app();
  app.rename_album("Family/Kids", "Kinder");
  app.rename_album("家族旅行", "tmp");
  app.rename_album("🐶 Dogs 🐾", "家族旅行");
  app.rename_album("tmp", "🐶 Dogs 🐾");
  app.delete_album("Trip");
  app.remove_from_album("旅行/ヨーロッパ/ローマ", rome.front());
  std::vector<std::string> fresh;
  for (const std::string& asset : on_phone(album("Kids")))
    if (std::ranges::find(rome, asset) == rome.end()) fresh.push_back(asset);
  ASSERT_GE(fresh.size(), 2u);
  const std::uintmax_t fresh_bytes = forget(fresh[0]) + forget(fresh[1]);

  const ExactTree before = exact_tree(out_);
  const std::size_t names_before = placed_names();
  r = backup({"--refresh-db", "--prune", "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(changes(before, exact_tree(out_)), "");
  const std::string plan = r.out;

  EXPECT_EQ(number_after(plan, "   would download "), 2u) << plan;
  EXPECT_NE(plan.find("   would download 2 files (" + with_thousands(static_cast<long long>(fresh_bytes)) + " bytes"),
            std::string::npos);
  const auto moves = lines_after(plan, "   📝 would rename/move: ");
  for (const std::string move : {"Family/Kids → Family/Kinder", "家族旅行 → 🐶 Dogs 🐾", "🐶 Dogs 🐾 → 家族旅行"})
    EXPECT_NE(std::ranges::find(moves, move), moves.end()) << move << "\n" << plan;
  EXPECT_NE(plan.find("   🗑 album gone, would move → _Removed\\Trip\n"), std::string::npos) << plan;
  const auto pruned = lines_after(plan, "   🗑 would move: ");
  EXPECT_NE(std::ranges::find_if(pruned, [](const std::string& l) { return l.starts_with("旅行/ヨーロッパ/ローマ/"); }),
            pruned.end())
      << plan;
  const std::size_t would_move = number_after(plan, "   🗑 ", " items would be moved to _Removed (nothing deleted)");
  EXPECT_GT(would_move, pruned.size());  // the files, and the deleted album's folder
  const std::size_t would_place = number_after(plan, "   would place ");

  // The backup does what the plan said.
  r = backup({"--prune"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(lines_after(r.out, "   📝 renamed/moved: "), moves) << r.out;
  EXPECT_EQ(lines_after(r.out, "   2 new downloads").size(), 1u) << r.out;
  EXPECT_NE(r.out.find("   🗑 album gone → _Removed\\Trip\n"), std::string::npos) << r.out;
  EXPECT_EQ(number_after(r.out, "   🗑 ", " items moved to _Removed (nothing deleted)"), would_move) << r.out;
  for (const std::string& line : pruned) {
    const fs::path file = line.substr(0, line.find(" → "));
    EXPECT_FALSE(fs::exists(out_ / file)) << file;
    EXPECT_TRUE(fs::exists(out_ / "_Removed" / file)) << file;
  }
  EXPECT_EQ(placed_names() - names_before + files_below_removed(), would_place);
}

// A new edit of the same size: the plan fetches its render again and, with the prune, moves the
// old edit's names away, as the backup then does.
TEST_F(DryRun, PlansANewEditAsTheBackupThenFetchesItAndMovesTheOldOneAway) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  std::string photo;
  const AlbumIndex index = read_library();
  for (const std::string_view item : index.edited)
    if (!index.hidden.contains(item) && item.ends_with(".HEIC") && fs::exists(cached(std::string(item))) &&
        (photo.empty() || item < photo))
      photo = item;
  ASSERT_FALSE(photo.empty());
  std::size_t folders = 0;
  for (const auto& e : fs::recursive_directory_iterator(out_))
    folders += e.is_regular_file() && !e.path().string().starts_with(cache_.string()) &&
               identity(e.path()) == identity(cached(photo));
  ASSERT_GT(folders, 0u);
  // Its renders: the still's, and a Live Photo's movie's.
  const std::size_t renders = photos_app().edit(photo, "look one").size();
  ASSERT_EQ(backup({"--refresh-db", "--prune"}).status, 0);
  photos_app().edit(photo, "look two");
  const std::size_t names = folders * renders;

  const ExactTree before = exact_tree(out_);
  const std::size_t names_before = placed_names(), removed_before = files_below_removed();
  auto r = backup({"--refresh-db", "--prune", "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(changes(before, exact_tree(out_)), "");
  EXPECT_EQ(number_after(r.out, "   would download "), renders) << r.out;
  EXPECT_EQ(number_after(r.out, "   of them ", " new edits of photos/videos edited before"), renders) << r.out;
  EXPECT_EQ(number_after(r.out, "   would place "), names) << r.out;
  const std::size_t would_move = number_after(r.out, "   🗑 ", " items would be moved to _Removed (nothing deleted)");
  EXPECT_EQ(would_move, names) << r.out;
  const auto pruned = lines_after(r.out, "   🗑 would move: ");
  EXPECT_EQ(pruned.size(), names) << r.out;
  for (const std::string& line : pruned) EXPECT_NE(line.find("_edited."), std::string::npos) << line;

  r = backup({"--prune"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(lines_after(r.out, "   " + std::to_string(renders) + " new downloads").size(), 1u) << r.out;
  EXPECT_EQ(number_after(r.out, "   🗑 ", " items moved to _Removed (nothing deleted)"), would_move) << r.out;
  EXPECT_EQ(placed_names(), names_before);
  EXPECT_EQ(files_below_removed() - removed_before, names);
}

}  // namespace
}  // namespace ae::test
