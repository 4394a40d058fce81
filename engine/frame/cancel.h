#pragma once
// The cancel flag: set by a front end when the user stops a job, read by the engine.

namespace ae {

void request_cancel();
void clear_cancel();
bool cancel_requested();
// Raises Cancelled when the flag is set.
void _check_cancel();

}  // namespace ae
