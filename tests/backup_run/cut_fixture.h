#pragma once
// Backups cut off after a chosen file-system change (the crash hook, engine/platform/crash_hook.h),
// from a starting tree copied afresh for every cut, and what is needed to compare the run that
// follows with an uninterrupted one: where every file went, and which names are the engine's
// scratch.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {

// The hook's variable for one run of the program, unset again afterwards.
class CrashAfter {
 public:
  explicit CrashAfter(const std::string& value);
  ~CrashAfter();
  CrashAfter(const CrashAfter&) = delete;
  CrashAfter& operator=(const CrashAfter&) = delete;
};

// Whether the name is one of the engine's scratch names, meant to be gone after a complete run.
bool is_scratch(const std::string& rel);

// Up to `most` change numbers from 1 to `n`, spread evenly.
std::vector<std::size_t> cut_points(std::size_t n, std::size_t most);

class CutRunTest : public BackupRunTest {
 protected:
  using FileIdentity = std::pair<dev_t, ino_t>;
  // For every name of a starting tree, the names its file has now.
  using Followed = std::map<std::string, std::set<std::string>>;

  // A first backup in Japanese, then a phone whose albums changed in every way a rerun has to
  // follow (renamed, exchanged, cycled, moved and deleted albums, a photo taken out of one), a
  // user's file in an album folder and a hard-link probe cut off in an earlier run; the changed
  // database fetched once. The folder then becomes the starting tree.
  void prepare_rerun_with_changes();

  // Every file below the root by its relative path, with its identity.
  std::map<std::string, FileIdentity> files(const std::filesystem::path& root) const;
  // Where each file of a starting tree ended up after the runs in `root`. Files at the top of the
  // output folder and of the cache are the engine's own (state, reports, records), rewritten by
  // every run.
  Followed followed(const std::map<std::string, FileIdentity>& before, const std::filesystem::path& root) const;

  // A fresh copy of the starting tree, hard links and times kept.
  void copy_start(const std::filesystem::path& to) const;
  // The backup of the test in `out` with `extra` options, ended after change `k` (none: not ended).
  ProcessResult backup_ended(const std::filesystem::path& out, std::optional<std::size_t> k,
                             const std::vector<std::string>& extra = {"--prune"});
  // The number of changes of an uninterrupted run from the starting tree: the largest k after
  // which the run is ended.
  std::size_t count_changes(const std::filesystem::path& scratch, const std::vector<std::string>& extra = {"--prune"});

  std::filesystem::path start_ = dir_ / "start";
};

}  // namespace ae::test
