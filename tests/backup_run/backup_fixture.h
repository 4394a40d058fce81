#pragma once
// Backups as a user runs them: the command-line program in a folder of its own, a sample phone
// served by devsim through the real client, an output folder on the real file system, and the
// phone's Photos app to change albums between runs.
#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/library/album_index.h"
#include "tests/backup_run/tree_snapshot.h"
#include "tests/cli/program_copy.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tools/photos_app/photos_app.h"
#include "tools/samplelib/sample_phone.h"

namespace ae::test {

class BackupRunTest : public DevsimTest {
 public:
  // A file's device and inode (links followed); zeros when it does not exist.
  std::pair<dev_t, ino_t> identity(const std::filesystem::path& file) const;

 protected:
  // Writes the sample phone and starts devsim serving it.
  void start_phone(const samplelib::Options& options);
  samplelib::Options small_phone() const;

  // album_export --out <out> --lang en <extra> (no --lang en when `extra` names a language).
  ProcessResult backup(const std::vector<std::string>& extra = {}, const std::filesystem::path& out = {});
  std::unique_ptr<StartedProgram> start_backup(const std::vector<std::string>& extra = {},
                                               const std::filesystem::path& out = {});
  samplelib::PhotosApp photos_app() const { return samplelib::PhotosApp(phone_); }
  // The phone's library as the engine reads it (album paths, members, dates).
  AlbumIndex read_library() const;

  // The sample's album with this title.
  const samplelib::ExpectedAlbum& album(std::string_view title) const;
  // Its members whose files are on the phone (not cloud-only).
  std::vector<std::string> on_phone(const samplelib::ExpectedAlbum& album) const;
  // File identities (device, inode) of the regular files directly in a folder.
  std::set<std::pair<dev_t, ino_t>> files_in(const std::filesystem::path& folder) const;
  // The same for the whole tree below a folder.
  std::set<std::pair<dev_t, ino_t>> files_below(const std::filesystem::path& folder) const;
  std::filesystem::path cached(const std::string& asset) const { return cache_ / asset; }

  ProgramCopy program_;
  const TempDir& dir_ = program_.dir();
  std::filesystem::path phone_ = dir_ / "phone";
  std::filesystem::path out_ = dir_ / "out";
  std::filesystem::path cache_ = out_ / "_cache_DCIM";
  samplelib::Summary summary_;
};

}  // namespace ae::test
