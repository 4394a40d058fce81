#pragma once
// Waiting for a destination drive that went away (an external drive that went to sleep or came
// loose), instead of failing every file that follows.
#include <filesystem>

namespace ae {

inline constexpr double DESTINATION_TIMEOUT = 1800;
inline constexpr double DESTINATION_INTERVAL = 5;

// Looks for the folder every `interval` seconds, stoppable every half second. Returns true once
// it is a folder again (forgetting the cache folders known to exist); LocalIOError without an
// error number when `timeout` seconds have passed.
bool _wait_for_destination(const std::filesystem::path& path, double timeout = DESTINATION_TIMEOUT,
                           double interval = DESTINATION_INTERVAL);

}  // namespace ae
