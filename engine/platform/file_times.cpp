#include "engine/platform/file_times.h"

#include <cmath>
#include <cstdint>
#include <optional>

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

namespace {

// Windows counts 100-nanosecond ticks from 1601-01-01.
std::optional<FILETIME> file_time(double seconds) {
  constexpr double FROM_1601 = 11644473600.0;
  if (!std::isfinite(seconds) || seconds < -FROM_1601 || seconds > LIMIT / 1e3) return std::nullopt;
  const auto ticks = static_cast<std::uint64_t>(std::llround((seconds + FROM_1601) * 1e7));
  return FILETIME{static_cast<DWORD>(ticks & 0xffffffffu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

bool modified_at(const std::filesystem::path& p, double seconds) noexcept {
  const auto ft = file_time(seconds);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!ft || !GetFileAttributesExW(long_path(p).c_str(), GetFileExInfoStandard, &data)) return false;
  return data.ftLastWriteTime.dwLowDateTime == ft->dwLowDateTime &&
         data.ftLastWriteTime.dwHighDateTime == ft->dwHighDateTime;
}

bool set_file_times(const std::filesystem::path& p, double seconds) noexcept {
  const auto time = file_time(seconds);
  if (!time) return false;
  FILETIME ft = *time;
  const HANDLE h = CreateFileW(long_path(p).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const win32::FileHandle handle(h);
  return handle.valid() && SetFileTime(handle.get(), nullptr, &ft, &ft);
}

#else

namespace {

std::optional<struct timespec> file_time(double seconds) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > LIMIT) return std::nullopt;
  const double whole = std::floor(seconds);
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(whole);
  ts.tv_nsec = static_cast<long>(std::llround((seconds - whole) * 1e9));
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

}  // namespace

bool modified_at(const std::filesystem::path& p, double seconds) noexcept {
  const auto ts = file_time(seconds);
  struct stat st {};
  if (!ts || ::stat(p.c_str(), &st) != 0) return false;
  return st.st_mtim.tv_sec == ts->tv_sec && st.st_mtim.tv_nsec == ts->tv_nsec;
}

bool set_file_times(const std::filesystem::path& p, double seconds) noexcept {
  const auto time = file_time(seconds);
  if (!time) return false;
  const struct timespec ts = *time;
  const struct timespec times[2] = {ts, ts};
  return ::utimensat(AT_FDCWD, p.c_str(), times, 0) == 0;
}

#endif

}  // namespace ae::platform
