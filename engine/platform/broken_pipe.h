#pragma once
// A write to a connection that the phone closed must be an error the engine handles. The device
// library writes its TLS records with plain write(), which on POSIX raises SIGPIPE and ends the
// process; a program that talks to phones ignores that signal from its start.

namespace ae::platform {

// Ignores SIGPIPE for the whole process (nothing to do on Windows, which has no such signal).
void ignore_broken_pipe();

}  // namespace ae::platform
