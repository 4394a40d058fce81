/*
 * Keeps a local copy of the phone's Photos database and its two companion files in step with the
 * phone. pull_photos_db finds the database, compares the size and recorded stamp of each member
 * with the phone's, and either reuses the whole set or passes each member present on the phone to
 * pull_one. pull_one copies into a partial file, puts it in place, then records the stamp, in that
 * order, so that a stamp is written after the copy it vouches for. A transfer that breaks off
 * leaves its resume files for the next call.
 */
#include "engine/device/db_fetch.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/platform/atomic_write.h"
#include "engine/platform/file_system.h"
#include "engine/platform/link_guards.h"
#include "engine/device/chunk_copy.h"
#include "engine/device/partial_file.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/number_text.h"
#include "engine/platform/local_file.h"
#include "engine/platform/paths.h"
#include "engine/platform/final_name.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// The empty suffix is the main file and must stay first: the loops below treat index 0, or an
// empty suffix, as the member that has to exist.
constexpr std::array<const char*, 3> SET_MEMBERS = {"", "-wal", "-shm"};
constexpr double MIB = 1048576.0;

// Appends to the full name instead of replacing the extension: "Photos.sqlite" with "-wal" becomes
// "Photos.sqlite-wal".
fs::path with_suffix(const fs::path& p, const std::string& suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Divides by size, which must not be 0; pull_one calls it for files above LARGE_FILE. For 31457280
// of 62914560 bytes it shows 30.0/60.0 MB (50.0%).
std::string progress_line(const std::string& label, std::uint64_t done, std::uint64_t size) {
  return "\r   " + label + ": " + fixed_text(static_cast<double>(done) / MIB, "%8.1f") + "/" +
         fixed_text(static_cast<double>(size) / MIB, "%8.1f") + " MB (" +
         fixed_text(static_cast<double>(done) / static_cast<double>(size) * 100.0, "%5.1f") + "%)";
}

FileStamp phone_stamp(AfcClient& afc, const std::string& remote) {
  const DeviceStat st = afc.stat(remote);
  return {st.size, st.mtime};
}

// Beside a complete copy: the stamp of the phone file it was copied from. A copy without one
// (from an older version) matches nothing and is fetched again.
fs::path stamp_path(const fs::path& local) { return with_suffix(local, ".stamp"); }

// Looks at the name itself rather than a link's target, so a dangling link is found too. The log
// line appears when something was really removed.
void remove_stale(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(platform::symlink_status(file, ec)) || !platform::remove(file, ec) || ec) return;
  const std::string name = platform::utf8(file.filename());
  log(t("   古い " + name + " を削除しました", "   removed stale " + name));
}

}  // namespace

// Yields five paths for each member in a fixed order, 15 in all. adopt_shared_copy pairs two such
// lists by index, so the order must not depend on what exists on disk.
std::vector<fs::path> database_set_files(const fs::path& local) {
  std::vector<fs::path> files;
  for (const char* member : SET_MEMBERS) {
    const fs::path file = with_suffix(local, member);
    const fs::path part = partial_path(file);
    for (const fs::path& f : {file, stamp_path(file), part, size_file_path(part), flushed_mark_path(part)})
      files.push_back(f);
  }
  return files;
}

void pull_one(AfcClient& afc, const std::string& remote, const fs::path& local, const std::string& label) {
  const FileStamp stamp = phone_stamp(afc, remote);
  const std::uint64_t size = stamp.size;
  const fs::path part = partial_path(local);

  std::uint64_t offset = resume_offset(part, stamp);
  if (offset > 0) {
    const std::string mb = with_thousands(static_cast<long long>(std::nearbyint(static_cast<double>(offset) / MIB)));
    log(t("   " + label + ": 前回の続き（" + mb + " MB）から再開します", "   " + label + ": resuming from " + mb + " MB"));
  } else {
    start_afresh(part, stamp);
  }
  _drop_link_before_write(part);
  std::error_code ec;
  // The partial file may be gone after the call above. Its old offset would then leave the
  // beginning of the copy missing, so the transfer starts from 0.
  if (offset > 0 && !fs::exists(platform::status(part, ec))) offset = 0;

  const auto source = afc.open_read(remote);
  if (offset > 0) source->seek(offset);
  const double start = clock().now();
  const bool large = size > LARGE_FILE;
  platform::LocalFile partial = open_partial(part, offset);
  FlushedMark mark(partial, offset);
  // The source and the partial file must both stand at the same offset here. The mark is advanced
  // for small files too; the progress output alone is limited to large ones.
  const std::uint64_t fetched = copy_device_file(*source, partial, offset, size, [&](std::string_view chunk, std::uint64_t done) {
    mark.after_chunk(chunk.size(), done);
    if (!large) return;
    log(progress_line(label, done, size), "");
    _progress("db", done, size, done, size, label);
  });
  // Catches a phone file that ended before its listed size; data beyond that size has already
  // raised inside copy_device_file.
  if (fetched != size)
    throw std::runtime_error(t(label + ": サイズ不一致 (" + std::to_string(fetched) + "/" + std::to_string(size) + ")",
                               label + ": size mismatch (" + std::to_string(fetched) + "/" + std::to_string(size) + ")"));
  platform::put_in_place(std::move(partial), local);
  // Durable as the copy is: a stamp lost to a power cut would have the next run fetch it again.
  platform::write_atomically(stamp_path(local), stamp_text(stamp));
  // Comes last: until the copy and its stamp are both in place, the resume files are still there.
  remove_resume_files(part);
  if (large) {
    const std::string secs = rounded_text(clock().now() - start);
    log(t("  完了 " + secs + "秒", "  done in " + secs + "s"));
  }
}

bool db_place_shown(AfcClient& afc, const std::string& path) {
  try {
    return afc.exists(path);
  } catch (const DeviceError& e) {
    // A refusal lets the next candidate be tried. Other faults, such as a lost connection, must
    // not be reported as a missing database and are passed on.
    if (e.fault() == DeviceFault::denied) return false;
    throw;
  }
}

fs::path pull_photos_db(AfcClient& afc, const fs::path& dbdir, bool refresh) {
  const char* remote = nullptr;
  for (const char* candidate : DB_CANDIDATES)
    if (db_place_shown(afc, candidate)) {
      remote = candidate;
      break;
    }
  if (!remote)
    throw RunAborted(t("写真DB(Photos.sqlite)に届きません。先に probe を実行して判定してください。",
                       "Cannot reach the Photos database (Photos.sqlite). Run probe first."));
  platform::create_directories_durably(dbdir);
  const fs::path local = dbdir / DB_FILE;

  std::array<std::optional<FileStamp>, SET_MEMBERS.size()> on_phone;
  for (std::size_t i = 0; i < SET_MEMBERS.size(); ++i) {
    const std::string path = std::string(remote) + SET_MEMBERS[i];
    if (afc.exists(path)) on_phone[i] = phone_stamp(afc, path);
  }
  // One differing member marks the whole set for fetching, since the main file and its companions
  // describe one database state together.
  bool needed = refresh;
  std::error_code ec;
  for (std::size_t i = 0; i < SET_MEMBERS.size(); ++i) {
    const fs::path mine = with_suffix(local, SET_MEMBERS[i]);
    const bool have = fs::exists(platform::status(mine, ec));
    // A companion present on one side alone is a difference, even though it has no counterpart to
    // compare sizes with.
    if (i > 0 && have != on_phone[i].has_value()) needed = true;
    // The size alone cannot tell an edited database from the copy: pages are rewritten in place.
    if (on_phone[i] && (!have || platform::file_size(mine, ec) != on_phone[i]->size || ec ||
                        recorded_stamp(stamp_path(mine)) != *on_phone[i]))
      needed = true;
  }
  if (!needed) {
    log(t("   写真データベース: 取得済みを再利用（再取得するには『アルバム情報を取り直す』）",
          "   Photos database: reusing the previous copy (tick 'Refresh album info' to fetch again)"));
    return local;
  }
  for (std::size_t i = 0; i < SET_MEMBERS.size(); ++i) {
    const std::string suffix = SET_MEMBERS[i];
    const fs::path mine = with_suffix(local, suffix);
    if (on_phone[i]) {
      pull_one(afc, std::string(remote) + suffix, mine, t("写真データベース", "Photos database") + suffix);
    } else if (!suffix.empty()) {
      // SQLite would read an old "-wal" file as part of the newly fetched database, so companions
      // the phone no longer has are removed along with their partial files.
      for (const char* leftover : {"", ".part", ".part.size", ".part.flushed"}) remove_stale(with_suffix(mine, leftover));
      platform::remove(stamp_path(mine), ec);
    }
  }
  return local;
}

}  // namespace ae
