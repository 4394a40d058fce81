#pragma once
// The folders that placement writes into, judged by the link guards once each for a run.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/backup/run_mode.h"

namespace ae {

class TargetFolders {
 public:
  // With an output root every folder must lie under it with no link or junction between the root
  // and it; without one, no link or junction may stand anywhere from the folder up to the top of
  // the drive. In both cases the folder itself must not be a link or junction (which also refuses
  // the root when it is one).
  // A dry run judges the folders alike but creates none.
  explicit TargetFolders(std::optional<std::filesystem::path> out_root = std::nullopt,
                         RunMode mode = RunMode::backup);

  // The folder ready to take files (created with its missing parents, in absolute form), or
  // nothing once the refusal line naming `dst_dir` as passed has been logged. A folder's verdict
  // is kept for the life of this object: a later call for it tests and creates nothing, and a
  // refused folder logs its line again on every call. Throws std::filesystem::filesystem_error
  // when the folder cannot be created.
  std::optional<std::filesystem::path> open(const std::filesystem::path& dst_dir);

  // Notes that names were made or removed in `folder` (as open() gave it), which flush_changed()
  // then forces to the disk.
  void changed(const std::filesystem::path& folder);
  // Forces the entries of every folder changed since the last call to the disk, each folder once
  // however many names it received, and of every folder that received a folder open() created:
  // a hard link's name is no rename, which the system makes durable by itself on no platform. A
  // folder that cannot be flushed costs the run one warning line.
  void flush_changed();

 private:
  enum class Refusal { none, outside_or_through_link, through_link, is_link };
  struct Verdict {
    Refusal refusal = Refusal::none;
    std::filesystem::path folder;  // when accepted
  };
  Verdict judge(const std::filesystem::path& dst_dir) const;
  // Creates the folder with its missing parents, each one's parent noted as changed.
  void create(const std::filesystem::path& folder);

  std::optional<std::filesystem::path> out_root_;
  RunMode mode_;
  std::unordered_map<std::filesystem::path::string_type, Verdict> verdicts_;  // by the folder as passed
  std::set<std::filesystem::path> changed_;
};

}  // namespace ae
