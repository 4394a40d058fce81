#pragma once
// A hard stop after a chosen number of file-system changes, so that tests can cut the power at
// every step of a backup and check that the next run ends as an uninterrupted one would.
//
// Every change that the engine makes to a disk goes through this layer's wrappers (create, link,
// rename, move, remove, a file created or emptied); each calls count_change() once it succeeded.
// Builds without AE_CRASH_HOOK carry none of it.
#include <string_view>

namespace ae::platform {

// The variable that arms the hook: a positive decimal number N ends the process right after its
// Nth change.
inline constexpr std::string_view CRASH_HOOK_VARIABLE = "ALBUM_EXPORT_TEST_CRASH_AFTER_CHANGES";

#ifdef AE_CRASH_HOOK
// Reads CRASH_HOOK_VARIABLE once, at the program's start. A value that is not a positive decimal
// number is ignored with a warning on standard error.
void arm_crash_hook_from_environment();
// Counts one change; the Nth ends the process at once, as kill -9 would: no destructor runs and
// nothing buffered is flushed.
void count_change();
#else
inline void arm_crash_hook_from_environment() {}
inline void count_change() {}
#endif

}  // namespace ae::platform
