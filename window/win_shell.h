#pragma once
// The few Windows calls the window makes, kept apart from Qt so that the mingw check compiles
// them. set_topmost exists on other systems too, where it does nothing. Keeping the PC awake is
// the engine's platform layer's (engine/platform/keep_awake.h), shared with the command line.
namespace ae::gui {

// Puts a top-level window above every other program's windows (on), or back among them (off).
// A dialog that opens behind another program would otherwise leave the window waiting unseen.
void set_topmost(unsigned long long native_window, bool on);

}  // namespace ae::gui

#ifdef _WIN32
#include <string>

namespace ae::gui {

// Opens the folder in Explorer through the shell's open action. A failure is ignored.
void open_folder(const std::wstring& folder);

}  // namespace ae::gui
#endif
