/*
 * Writes and removes text reports in the output root. write_report uses the name of one language
 * only, so cleaning up takes the names from both_names, which also catches a report written while
 * the other language was set.
 */
#include "engine/download/reports.h"

#include "engine/frame/text_file.h"
#include "engine/platform/file_system.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

fs::path write_report(const fs::path& out, const TextPair& name, std::string_view header,
                      const std::vector<std::string>& lines) {
  const fs::path file = out / platform::from_utf8(name.pick());
  // Writing through a link would change the file it points to, perhaps outside the output root.
  _drop_link_before_write(file);
  TextFileWriter writer(file);
  writer.text(header);
  for (const std::string& line : lines) writer.line(line);
  writer.close();
  return file;
}

void _drop_stale_reports(const fs::path& out, const std::vector<std::string_view>& names) {
  for (const std::string_view name : names) {
    const fs::path file = out / platform::from_utf8(name);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing is still found
    // and removed.
    if (fs::exists(platform::symlink_status(file, ec))) platform::remove(file, ec);
  }
}

std::vector<std::string_view> both_names(const TextPair& name) { return {name.ja, name.en}; }

}  // namespace ae
