#include "engine/frame/console.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace ae {

void use_utf8_console() {
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace ae
