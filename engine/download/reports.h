#pragma once
// The plain-text reports in the output root. Each is rewritten when a run has something to report
// and removed when it has nothing, so that an earlier run's report is never taken for this one's.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/language.h"

namespace ae {

// Writes the report under its name in the current language: the header (its line breaks become
// the platform's), then one line per item. Any link at that name is dropped first. Returns the
// report's path; a failure to write propagates.
std::filesystem::path write_report(const std::filesystem::path& out, const TextPair& name, std::string_view header,
                                   const std::vector<std::string>& lines);

// Removes whatever exists under each name in the output root; failures are ignored.
void _drop_stale_reports(const std::filesystem::path& out, const std::vector<std::string_view>& names);

// Both language forms of a report's name.
std::vector<std::string_view> both_names(const TextPair& name);

}  // namespace ae
