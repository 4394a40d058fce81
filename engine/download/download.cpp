#include "engine/download/download.h"

#include <stdexcept>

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
#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"
#include "engine/platform/rename_over.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr double RETRY_PAUSE = 1.0;

void make_folder(const fs::path& local) {
  const fs::path folder = local.parent_path();
  std::error_code ec;
  if (made_dirs().contains(folder) && fs::is_directory(platform::status(folder, ec))) return;
  _retry_local([&] { platform::create_directories(folder); }, local);
  made_dirs().insert(folder);
}

// Runs a write to `path`; a failure that retrying cannot fix ends the run as LocalIOError.
template <class Write>
auto fatal_ends_run(Write write, const fs::path& path) -> decltype(write()) {
  try {
    return write();
  } catch (const LocalIOError&) {
    throw;
  } catch (const std::system_error& e) {
    if (_fatal_local(e)) throw local_io_error(e, path);
    throw;
  }
}

// Bytes from the phone into the partial file, from `start` on, each also into `hash`; returns
// what the file then holds.
std::uint64_t fill_partial(AfcClient& afc, const std::string& remote, const fs::path& part, std::uint64_t start,
                           std::uint64_t size, ContentHash& hash) {
  const auto mode = start > 0 ? platform::LocalFile::Mode::append : platform::LocalFile::Mode::truncate;
  platform::LocalFile partial = _retry_local([&] { return platform::LocalFile(part, mode); }, part);
  return copy_remote_file(afc, remote, partial, start, size,
                          [&](std::string_view chunk, std::uint64_t) { hash.update(chunk.data(), chunk.size()); });
}

// One transfer into the partial file and, once it is whole, onto the target's name. Returns the
// file's size and hash.
FileDigest attempt(AfcClient& afc, const std::string& remote, const fs::path& local, std::uint64_t size) {
  const bool resumable = size >= RESUME_MIN;
  const fs::path part = partial_path(local);
  // The listing gives the size only: photos are not rewritten in place the way a database is.
  const FileStamp stamp{size, std::nullopt};
  std::uint64_t start = resumable ? resume_offset(part, stamp) : 0;
  _drop_link_before_write(part);
  std::error_code ec;
  if (start > 0 && !fs::exists(platform::status(part, ec))) start = 0;
  if (resumable && start == 0) fatal_ends_run([&] { write_size_file(part, stamp); }, size_file_path(part));
  // A fresh hash for every attempt: a failed one may have cut the partial file back.
  ContentHash hash;
  if (start > 0) hash_prefix(part, start, hash);
  if (fatal_ends_run([&] { return fill_partial(afc, remote, part, start, size, hash); }, part) != size)
    throw std::runtime_error(t("サイズ不一致", "size mismatch"));
  try {
    _retry_local([&] { platform::rename_over(part, local); }, local);
  } catch (const LocalIOError&) {
    throw;
  } catch (const std::system_error& e) {
    throw local_io_error(e, local);
  }
  if (resumable) platform::remove(size_file_path(part), ec);
  return hash.digest();
}

}  // namespace

bool is_fetched(const fs::path& local, std::uint64_t size) {
  std::error_code ec;
  const auto have = platform::file_size(local, ec);
  return !ec && have == size;
}

bool download(AfcClient& afc, const std::string& remote, const fs::path& local, std::uint64_t size, int retries,
              FileDigest* fetched) {
  if (is_fetched(local, size)) return false;
  make_folder(local);
  for (int n = 1;; ++n) {
    try {
      const FileDigest digest = attempt(afc, remote, local, size);
      if (fetched) *fetched = digest;
      return true;
    } catch (const LocalIOError&) {
      throw;
    } catch (const std::exception& e) {
      if (n >= retries) throw;
      const std::string shown = std::to_string(n) + "/" + std::to_string(retries) + ": " + asset_name(remote) +
                                " (" + e.what() + ")";
      log(t("   ⚠ 再試行 " + shown, "   ⚠ retry " + shown));
    }
    clock().sleep(RETRY_PAUSE);
  }
}

}  // namespace ae
