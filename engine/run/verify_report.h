#pragma once
// The verdict of a verify: every finding, grouped by kind, and the summary line.
#include <cstddef>

#include "engine/run/verify_findings.h"

namespace ae {

// Logs the findings (missing, changed, unlinked, then unknown, each in the order found) and the
// summary with the counts. True when there is none: the backup is intact.
bool report_findings(const Findings& findings, std::size_t files_read, std::size_t names_checked);

}  // namespace ae
