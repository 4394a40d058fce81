#pragma once
// Answers the next modal dialog from inside its own event loop, the way a user would.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace ae::test {

// Calls `act` with the modal dialog as soon as one is open; gives up after `limit_ms` (two seconds
// unless a job must end first), so that a dialog that never comes fails the test instead of
// hanging it.
inline void when_dialog_opens(std::function<void(QDialog*)> act, int waited_ms = 0, int limit_ms = 2000) {
  QTimer::singleShot(10, [act = std::move(act), waited_ms, limit_ms]() mutable {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      act(dialog);
    } else if (waited_ms < limit_ms) {
      when_dialog_opens(std::move(act), waited_ms + 10, limit_ms);
    }
  });
}

}  // namespace ae::test
