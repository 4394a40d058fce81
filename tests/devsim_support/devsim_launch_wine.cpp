// devsim for a test of the Windows build under Wine. Wine starts a Linux program that a Windows
// program names, but hands it neither pipes nor the means to wait for it, and Wine's sockets have
// no UNIX family: so devsim runs through /bin/sh, which sends its output to the log file, and serves
// both the phone and its one control connection on loopback TCP. devsim ends when that connection
// closes, so it also ends when the test dies.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <memory>
#include <stdexcept>

#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/command_line.h"

namespace ae::test {
namespace fs = std::filesystem;

namespace {

// One argument for the shell, in single quotes.
std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

SOCKET connect_loopback(const std::string& address) {
  const size_t colon = address.rfind(':');
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(std::stoi(address.substr(colon + 1))));
  inet_pton(AF_INET, address.substr(0, colon).c_str(), &addr.sin_addr);
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s != INVALID_SOCKET && ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::closesocket(s);
    s = INVALID_SOCKET;
  }
  return s;
}

}  // namespace

std::string Devsim::devsim_path(const fs::path& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) throw std::runtime_error("the simulated phone runs only under Wine");
  char* name = unix_name(fs::absolute(path).wstring().c_str());
  if (!name) throw std::runtime_error("no Linux path for " + path.string());
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

std::string Devsim::launch(std::vector<std::string> args) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) throw std::runtime_error("no sockets");
  args.insert(args.begin(), {DEVSIM_PATH, "--control-tcp", "127.0.0.1:0"});
  std::string script = "exec";
  for (const std::string& a : args) script += " " + shell_quoted(a);
  script += " >" + shell_quoted(devsim_path(dir_ / "devsim.log")) + " 2>&1";
  const std::u8string script_utf8(script.begin(), script.end());
  std::wstring command = L"Z:\\bin\\sh -c " + command_line_argument(fs::path(script_utf8).wstring());

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    throw std::runtime_error("cannot start devsim through Wine: error " + std::to_string(GetLastError()));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  const std::string control_line = "devsim: control on ";
  std::string address;
  const bool up = wait_until([&] {
    const std::string text = log();
    const size_t at = text.find(control_line);
    if (at == std::string::npos) return false;
    const size_t begin = at + control_line.size();
    address = text.substr(begin, text.find('\n', begin) - begin);
    return true;
  });
  if (!up) throw std::runtime_error("devsim did not come up: " + log());
  const SOCKET control = connect_loopback(address);
  if (control == INVALID_SOCKET) throw std::runtime_error("cannot reach devsim's control channel at " + address);
  control_fd_ = static_cast<std::intptr_t>(control);
  return {};  // the phone on loopback TCP, as the Windows device library reaches it
}

void Devsim::end_process() noexcept {
  if (control_fd_ == -1) return;
  ::closesocket(static_cast<SOCKET>(control_fd_));
  control_fd_ = -1;
  WSACleanup();
}

bool Devsim::exchange(const std::string& request, std::string& reply) {
  const auto control = static_cast<SOCKET>(control_fd_);
  if (control_fd_ == -1 || ::send(control, request.data(), static_cast<int>(request.size()), 0) !=
                               static_cast<int>(request.size()))
    return false;
  char c = 0;
  while (::recv(control, &c, 1, 0) == 1 && c != '\n') reply += c;
  return c == '\n';
}

}  // namespace ae::test
