#pragma once
// The probe before the download that tells the user whether hard links will work between the
// cache and the output folder.
#include <filesystem>

namespace ae {

// Creates both folders (with parents; a failure here throws std::filesystem::filesystem_error),
// then tries a hard link from a fresh probe file ".iab_linktest_{32 hex digits}" in the cache to
// the same name followed by ".link" in the output folder. Logs the verdict (one line, or three
// when links do not work) and returns it. The probe names are removed again, and only when this
// call created them: an existing file under a probe name is never touched.
bool check_hardlink(const std::filesystem::path& cache, const std::filesystem::path& out);

}  // namespace ae
