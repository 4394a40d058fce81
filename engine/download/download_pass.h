#pragma once
// The download pass: every file of the phone's listing into the cache, one at a time, in order.
// One failed file never stops the pass; it is listed in the failed-downloads report and retried
// by the next run. A destination drive or a phone that went away is waited for instead, and the
// pass carries on with the same file.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/device/device_services.h"
#include "engine/download/integrity_log.h"
#include "engine/download/remote_file.h"

namespace ae {

// Downloads `files` into `cache` and writes or removes the failed-downloads report in `out`.
// Without `reconnect` a lost phone ends the pass with ConnectionLost; with it the pass waits for
// the phone (closing dead reconnections with `close_dead`) and goes on with the new client.
// Every file fetched goes into `record`, when given, with its size and hash. Returns the number of
// failed files.
std::size_t download_pass(AfcClient& afc, const std::filesystem::path& cache, const std::vector<RemoteFile>& files,
                      const std::filesystem::path& out, const std::function<AfcClient&()>& reconnect = {},
                      const std::function<void()>& close_dead = {}, IntegrityLog* record = nullptr);

}  // namespace ae
