// Programs started by a test of the Windows build: their output goes to files, as on Linux.
#include <windows.h>

#include <stdexcept>

#include "tests/support/command_line.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace ae::test {

namespace {

// Owns one handle and closes it at the end of its scope. CreateFileW reports failure as
// INVALID_HANDLE_VALUE and an unset handle is null, so neither is closed.
struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};

// The child can write here only because the handle is inheritable. Read sharing lets run_program
// open the file while this handle is still open.
HANDLE inheritable_output(const std::filesystem::path& file) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workdir) {
  // Outlives the inner block, so the handles below are closed before the folder is removed;
  // Windows would refuse to delete the files while they are open.
  TempDir capture;
  std::wstring command = command_line_argument(program.wstring());
  for (const std::string& a : args) {
    // The char8_t text makes path decode the argument as UTF-8.
    const std::u8string utf8(a.begin(), a.end());
    command += L" " + command_line_argument(std::filesystem::path(utf8).wstring());
  }
  {
    Handle out{inheritable_output(capture / "out")};
    Handle err{inheritable_output(capture / "err")};
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle in{CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr)};
    if (out.h == INVALID_HANDLE_VALUE || err.h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot capture output");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.h;
    startup.hStdOutput = out.h;
    startup.hStdError = err.h;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, hence the mutable buffer. The TRUE lets the
    // child inherit the three standard handles.
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        workdir.c_str(), &startup, &process))
      throw std::runtime_error("cannot start " + program.string() + ": error " + std::to_string(GetLastError()));
    Handle thread{process.hThread};
    Handle running{process.hProcess};
    WaitForSingleObject(running.h, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(running.h, &code);
    return {static_cast<int>(code), read_file(capture / "out"), read_file(capture / "err")};
  }
}

}  // namespace ae::test
