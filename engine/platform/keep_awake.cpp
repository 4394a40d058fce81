/*
 * Each request carries ES_CONTINUOUS, so it lasts until replaced; that flag alone withdraws it.
 */
#include "engine/platform/keep_awake.h"

#include "engine/platform/windows_api.h"

namespace ae::platform {

#ifdef _WIN32
void keep_awake(bool on) { SetThreadExecutionState(on ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS); }
#else
void keep_awake(bool) {}
#endif

}  // namespace ae::platform
