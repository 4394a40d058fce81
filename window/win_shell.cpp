/*
 * Passes plain strings and numbers on to the Windows shell and window manager, with an empty
 * set_topmost for other systems.
 */
#include "window/win_shell.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace ae::gui {

void open_folder(const std::wstring& folder) {
  ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void set_topmost(unsigned long long native_window, bool on) {
  // The flags make Windows ignore the zero position and size and leave the focus where it is.
  SetWindowPos(reinterpret_cast<HWND>(static_cast<UINT_PTR>(native_window)), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
               0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace ae::gui
#else
namespace ae::gui {

void set_topmost(unsigned long long, bool) {}

}  // namespace ae::gui
#endif
