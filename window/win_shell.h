#pragma once
// The few Windows calls the window makes, kept apart from Qt so that the mingw check compiles
// them. Nothing here on other systems.
#ifdef _WIN32
#include <string>

namespace ae::gui {

// Opens the folder in Explorer through the shell's open action. A failure is ignored.
void open_folder(const std::wstring& folder);

}  // namespace ae::gui
#endif
