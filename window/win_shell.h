#pragma once
// The few Windows calls the window makes, kept apart from Qt so that the mingw check compiles
// them. Only keep_awake exists on other systems, where it does nothing.
namespace ae::gui {

// Keeps the PC from sleeping while a backup runs (on), or lets it sleep again (off).
void keep_awake(bool on);

}  // namespace ae::gui

#ifdef _WIN32
#include <string>

namespace ae::gui {

// Opens the folder in Explorer through the shell's open action. A failure is ignored.
void open_folder(const std::wstring& folder);

}  // namespace ae::gui
#endif
