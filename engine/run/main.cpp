// The command line's entry point.
#include "engine/platform/broken_pipe.h"
#include "engine/run/cli.h"

#ifdef _WIN32
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/paths.h"

// Windows hands narrow arguments over in the ANSI code page (CP932 on a Japanese system), which
// cannot hold every folder name: read them as UTF-16 and pass them on as UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(ae::platform::utf8(std::filesystem::path(argv[i])));
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return ae::cli_main(argc, pointers.data());
}
#else
int main(int argc, char** argv) {
  ae::platform::ignore_broken_pipe();
  return ae::cli_main(argc, argv);
}
#endif
