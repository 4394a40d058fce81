/*
 * Keeps one process-wide flag, atomic so that one thread can set it while another polls it; it
 * stays set until clear_cancel.
 */
#include "engine/frame/cancel.h"

#include <atomic>

#include "engine/frame/errors.h"

namespace ae {
namespace {
std::atomic<bool> cancel_flag{false};
}  // namespace

void request_cancel() { cancel_flag = true; }
void clear_cancel() { cancel_flag = false; }
bool cancel_requested() { return cancel_flag; }

void _check_cancel() {
  if (cancel_flag) throw Cancelled();
}

}  // namespace ae
