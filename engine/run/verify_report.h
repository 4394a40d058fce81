#pragma once
// The verdict of a verify: every finding, grouped by kind, and the summary line.
#include <cstddef>
#include <optional>

#include "engine/run/verify_findings.h"

namespace ae {

// Logs the findings (missing, changed, unlinked, then unknown, each in the order found) and the
// summary with the counts. True when there is none: the backup is intact, or, when its names
// could not be checked (no count), what was checked of it.
bool report_findings(const Findings& findings, std::size_t files_read, std::optional<std::size_t> names_checked);

}  // namespace ae
