/*
 * Sets the access and modification times of a path to the same moment, given in seconds since 1970
 * with fractions. Values outside the accepted range, like system failures, give false, not an
 * exception.
 */
#include "engine/platform/file_times.h"

#include <cmath>
#include <cstdint>

#include "engine/platform/win32_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace ae::platform {
namespace {

// About 31 million years either way: far beyond any calendar date, and safe to convert to
// nanoseconds or 100-nanosecond ticks in 64 bits.
constexpr double LIMIT = 1e15;

}  // namespace

#ifdef _WIN32

bool set_file_times(const std::filesystem::path& p, double seconds) noexcept {
  // Windows counts 100-nanosecond ticks from 1601-01-01.
  constexpr double FROM_1601 = 11644473600.0;
  if (!std::isfinite(seconds) || seconds < -FROM_1601 || seconds > LIMIT / 1e3) return false;
  // Second 0 becomes 116444736000000000 ticks, which FILETIME takes as two 32-bit halves.
  const auto ticks = static_cast<std::uint64_t>(std::llround((seconds + FROM_1601) * 1e7));
  FILETIME ft{static_cast<DWORD>(ticks & 0xffffffffu), static_cast<DWORD>(ticks >> 32)};
  const HANDLE h = CreateFileW(long_path(p).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const win32::FileHandle handle(h);
  return handle.valid() && SetFileTime(handle.get(), nullptr, &ft, &ft);
}

#else

bool set_file_times(const std::filesystem::path& p, double seconds) noexcept {
  if (!std::isfinite(seconds) || std::fabs(seconds) > LIMIT) return false;
  // Rounds down, so the nanosecond part is never negative: -1.25 becomes -2 seconds and
  // 750,000,000 nanoseconds.
  const double whole = std::floor(seconds);
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(whole);
  ts.tv_nsec = static_cast<long>(std::llround((seconds - whole) * 1e9));
  // Rounding can fill a whole second: a fraction of 0.9999999999 gives 1,000,000,000 nanoseconds,
  // which utimensat refuses, so it is carried over.
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  const struct timespec times[2] = {ts, ts};
  // Without AT_SYMLINK_NOFOLLOW a link is followed, and its target gets the times.
  return ::utimensat(AT_FDCWD, p.c_str(), times, 0) == 0;
}

#endif

}  // namespace ae::platform
