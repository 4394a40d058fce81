#pragma once
// The POSIX error number behind a failure that the system or the C++ library reported, so that
// callers can sort failures by number on every platform.
#include <optional>
#include <system_error>

namespace ae::platform {

// The error number of the code. On Windows the system's own codes are mapped: sharing and lock
// violations and access denial become EACCES, a full disk or an exceeded quota ENOSPC, a
// write-protected medium EROFS, a taken name EEXIST, another drive EXDEV, and a few more. Empty
// for codes without such a number.
std::optional<int> error_number(const std::error_code& ec);

}  // namespace ae::platform
