#pragma once

namespace ae {

// Switches standard output to UTF-8 where the platform needs it; a failure is ignored.
void use_utf8_console();

}  // namespace ae
