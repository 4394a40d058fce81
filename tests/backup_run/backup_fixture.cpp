/*
 * Writes a sample phone, serves it through devsim and runs the backup program against it, so that
 * tests can compare the output folder with what the phone holds. start_phone comes first, since it
 * fills both the phone's folder and the summary that album lookups search. Files are compared by
 * device and inode, which tells a moved or linked file from a fresh copy with the same content.
 */
#include "tests/backup_run/backup_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "engine/library/parse_albums.h"
#include "tests/support/capture.h"

namespace ae::test {
namespace fs = std::filesystem;

samplelib::Options BackupRunTest::small_phone() const {
  samplelib::Options o;
  o.items = 40;
  o.albums = 22;
  o.folders = 6;
  return o;
}

void BackupRunTest::start_phone(const samplelib::Options& options) {
  summary_ = samplelib::write_sample_phone(phone_, options);
  start_devsim({trusted_phone(phone_)});  // a phone that trusted this PC before
}

namespace {
// English is added only when the caller names no language, so the option is never given twice:
// {"--prune"} becomes --out OUT --lang en --prune.
std::vector<std::string> backup_args(const fs::path& out, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--out", out.string()};
  if (std::ranges::find(extra, "--lang") == extra.end()) args.insert(args.end(), {"--lang", "en"});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}
}  // namespace

ProcessResult BackupRunTest::backup(const std::vector<std::string>& extra, const fs::path& out) {
  return program_.run(backup_args(out.empty() ? out_ : out, extra));
}

std::unique_ptr<StartedProgram> BackupRunTest::start_backup(const std::vector<std::string>& extra,
                                                            const fs::path& out) {
  return program_.start(backup_args(out.empty() ? out_ : out, extra));
}

AlbumIndex BackupRunTest::read_library() const {
  ChannelCapture quiet;  // the reader's lines belong to the program's runs, not to the test's
  return parse_albums(phone_ / "PhotoData" / "Photos.sqlite");
}

// The summary describes the phone as it was first written, so a title changed later in the Photos
// app is still found under its old name. The reference points into summary_ and does not outlast
// another start_phone.
const samplelib::ExpectedAlbum& BackupRunTest::album(std::string_view title) const {
  const auto it = std::ranges::find(summary_.albums, title, &samplelib::ExpectedAlbum::title);
  if (it == summary_.albums.end()) throw std::runtime_error("no album " + std::string(title));
  return *it;
}

std::vector<std::string> BackupRunTest::on_phone(const samplelib::ExpectedAlbum& a) const {
  std::vector<std::string> out;
  for (const std::string& m : a.members)
    if (fs::exists(phone_ / m)) out.push_back(m);
  return out;
}

std::pair<dev_t, ino_t> BackupRunTest::identity(const fs::path& file) const {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return {0, 0};
  return {st.st_dev, st.st_ino};
}

namespace {
// Several hard links to one file count once, as they share an inode. A folder that cannot be
// opened gives an empty set, because the error code keeps the iterator's constructor from
// throwing.
template <class Iterator>
std::set<std::pair<dev_t, ino_t>> identities(const BackupRunTest& test, const fs::path& folder) {
  std::set<std::pair<dev_t, ino_t>> ids;
  std::error_code ec;
  for (const auto& e : Iterator(folder, ec))
    if (e.is_regular_file()) ids.insert(test.identity(e.path()));
  return ids;
}
}  // namespace

std::set<std::pair<dev_t, ino_t>> BackupRunTest::files_below(const fs::path& folder) const {
  return identities<fs::recursive_directory_iterator>(*this, folder);
}

std::set<std::pair<dev_t, ino_t>> BackupRunTest::files_in(const fs::path& folder) const {
  return identities<fs::directory_iterator>(*this, folder);
}

}  // namespace ae::test
