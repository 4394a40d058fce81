/*
 * Sets the Windows console's output code page to UTF-8; elsewhere does nothing.
 */
#include "engine/frame/console.h"

#include "engine/platform/windows_api.h"

namespace ae {

void use_utf8_console() {
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace ae
