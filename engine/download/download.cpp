/*
 * Brings a phone file into the cache through a partial file that takes the final name only when
 * complete. fetch_part skips a file already there, makes its folder and repeats attempt until a
 * transfer succeeds or the tries run out; attempt picks the start byte, hashes the part kept and
 * streams in the rest. The caller gets the partial file still open and must sync and close it
 * before put_part_in_place; download does all of this in a row. LocalIOError passes straight
 * through the retry loop.
 */
#include "engine/download/download.h"

#include <stdexcept>
#include <utility>

#include "engine/device/chunk_copy.h"
#include "engine/device/partial_file.h"
#include "engine/download/local_errors.h"
#include "engine/download/remote_file.h"
#include "engine/download/retry_local.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/language.h"
#include "engine/frame/made_dirs.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr double RETRY_PAUSE = 1.0;

void make_folder(const fs::path& local) {
  const fs::path folder = local.parent_path();
  std::error_code ec;
  // A remembered folder is still looked up on the disk, so one that has vanished since is made
  // again.
  if (made_dirs().contains(folder.native()) && fs::is_directory(platform::status(folder, ec))) return;
  _retry_local([&] { platform::create_directories_durably(folder); }, local);
  made_dirs().insert(folder.native());
}

// Runs a write to `path`; a failure that retrying cannot fix ends the run as LocalIOError.
template <class Write>
auto fatal_ends_run(Write write, const fs::path& path) -> decltype(write()) {
  try {
    return write();
  } catch (const LocalIOError&) {
    throw;
  } catch (const std::system_error& e) {
    // Returns when the error is not fatal; the original then goes on to fetch_part, which may try
    // again.
    raise_if_fatal(e, path);
    throw;
  }
}

// One transfer into the partial file, which is returned open once it holds the whole file.
FetchedPart attempt(AfcClient& afc, const std::string& remote, const fs::path& local, std::uint64_t size) {
  const bool resumable = size >= RESUME_MIN;
  const fs::path part = partial_path(local);
  // The listing gives the size only: photos are not rewritten in place the way a database is.
  const FileStamp stamp{size, std::nullopt};
  std::uint64_t start = resumable ? resume_offset(part, stamp) : 0;
  _drop_link_before_write(part);
  std::error_code ec;
  // If the partial file's name was a link, the line above may have removed it, and the offset read
  // through it no longer stands for any bytes.
  if (start > 0 && !fs::exists(platform::status(part, ec))) start = 0;
  if (resumable && start == 0) fatal_ends_run([&] { start_afresh(part, stamp); }, size_file_path(part));
  // A fresh hash for every attempt: a failed one may have cut the partial file back.
  ContentHash hash;
  // The kept bytes never pass through the copy's callback, so they are fed from the disk first.
  // Resuming at 67108864, the hash takes that many bytes here and the streamed chunks after them,
  // and the digest covers the whole file.
  if (start > 0) hash_prefix(part, start, hash);
  platform::LocalFile partial = _retry_local([&] { return open_partial(part, start); }, part);
  FlushedMark mark(partial, start);
  const std::uint64_t got = fatal_ends_run(
      [&] {
        return copy_remote_file(afc, remote, partial, start, size, [&](std::string_view chunk, std::uint64_t length) {
          hash.update(chunk.data(), chunk.size());
          if (resumable) mark.after_chunk(chunk.size(), length);
        });
      },
      part);
  if (got != size) throw std::runtime_error(t("サイズ不一致", "size mismatch"));
  return FetchedPart{std::move(partial), hash.digest()};
}

}  // namespace

bool is_fetched(const fs::path& local, std::uint64_t size) {
  // Only the length is compared, not the content; a file whose size cannot be read counts as not
  // fetched.
  std::error_code ec;
  const auto have = platform::file_size(local, ec);
  return !ec && have == size;
}

void raise_if_fatal(const std::system_error& e, const fs::path& part) {
  if (_fatal_local(e)) throw local_io_error(e, part);
}

std::optional<FetchedPart> fetch_part(AfcClient& afc, const std::string& remote, const fs::path& local,
                                      std::uint64_t size, int retries) {
  if (is_fetched(local, size)) return std::nullopt;
  make_folder(local);
  for (int n = 1;; ++n) {
    try {
      return attempt(afc, remote, local, size);
    } catch (const LocalIOError&) {
      throw;
    } catch (const std::exception& e) {
      // With `retries` at 3, failures 1 and 2 are logged as "1/3" and "2/3" and followed by a
      // pause; the third goes to the caller.
      if (n >= retries) throw;
      const std::string shown = std::to_string(n) + "/" + std::to_string(retries) + ": " + asset_name(remote) +
                                " (" + e.what() + ")";
      log(t("   ⚠ 再試行 " + shown, "   ⚠ retry " + shown));
    }
    clock().sleep(RETRY_PAUSE);
  }
}

void part_in_place(const fs::path& local, std::uint64_t size) {
  // Smaller files never had a size file or a mark written for them, so there is nothing to remove.
  if (size >= RESUME_MIN) remove_resume_files(partial_path(local));
}

void put_part_in_place(const fs::path& local, std::uint64_t size) {
  try {
    _retry_local([&] { platform::rename_over(partial_path(local), local); }, local);
  } catch (const LocalIOError&) {
    throw;
  } catch (const std::system_error& e) {
    // Unlike raise_if_fatal, this turns any system error left after the retries into LocalIOError,
    // whether or not it counts as fatal.
    throw local_io_error(e, local);
  }
  part_in_place(local, size);
}

bool download(AfcClient& afc, const std::string& remote, const fs::path& local, std::uint64_t size, int retries,
              FileDigest* fetched) {
  auto part = fetch_part(afc, remote, local, size, retries);
  if (!part) return false;
  const fs::path partial = part->file.path();
  fatal_ends_run(
      [&] {
        // The data must reach the disk before the rename: otherwise a power cut could leave a file
        // of full length with holes under the final name, and is_fetched would accept it by its
        // size.
        part->file.sync();
        part->file.close();
      },
      partial);
  put_part_in_place(local, size);
  if (fetched) *fetched = part->digest;
  return true;
}

}  // namespace ae
