#pragma once
// Paths longer than the 260 characters that Windows takes without the "\\?\" form, and files
// written and read there through the engine's own platform calls (the C++ library's do not reach
// them on Windows).
#include <filesystem>
#include <string>

namespace ae::test {

// `under` followed by eight folders of 40 letters each: over 300 characters whatever `under` is.
std::filesystem::path deep_folder(const std::filesystem::path& under);

// Writes the file (and its folders) and reads it back.
void write_deep_file(const std::filesystem::path& p, const std::string& bytes);
std::string read_deep_file(const std::filesystem::path& p);

}  // namespace ae::test
