/*
 * Reads a file's two times through a Windows handle or through stat and brings both to seconds and
 * nanoseconds since 1970, so that stamps can be compared field by field.
 */
#include "tests/support/file_stamps.h"

#include "engine/platform/win32_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ae::test {

#ifdef _WIN32

namespace {

// FILETIME counts 100-nanosecond ticks from 1601-01-01.
Stamp from_filetime(const FILETIME& ft) {
  constexpr std::int64_t TICKS_PER_SECOND = 10000000, FROM_1601 = 11644473600;
  const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  const std::int64_t since_1970 = ticks - FROM_1601 * TICKS_PER_SECOND;
  std::int64_t seconds = since_1970 / TICKS_PER_SECOND, rest = since_1970 % TICKS_PER_SECOND;
  // Division truncates toward zero, so a time before 1970 can leave a negative rest. One tick
  // before 1970 gives 0 and -1, which becomes -1 second and 9999999 ticks, or 999999900
  // nanoseconds.
  if (rest < 0) {
    seconds -= 1;
    rest += TICKS_PER_SECOND;
  }
  return {seconds, rest * 100};
}

}  // namespace

std::optional<FileStamps> file_stamps(const std::filesystem::path& p) {
  const platform::win32::FileHandle file = platform::win32::open_for_attributes(p, true);
  FILETIME accessed{}, modified{};
  // The null leaves out the creation time.
  if (!file.valid() || !GetFileTime(file.get(), nullptr, &accessed, &modified)) return std::nullopt;
  return FileStamps{from_filetime(modified), from_filetime(accessed)};
}

#else

std::optional<FileStamps> file_stamps(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return FileStamps{{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}, {st.st_atim.tv_sec, st.st_atim.tv_nsec}};
}

#endif

}  // namespace ae::test
