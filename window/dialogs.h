#pragma once
// The window's own secondary windows: a modal dialog for every question and message, and the
// non-modal notice shown while the engine waits for an unplugged device or drive. The window draws
// them itself so that they open over the main window, on its screen.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "window/symbols.h"

class QWidget;

namespace ae::gui {

using DialogValue = std::optional<bool>;

struct DialogButton {
  QString text;
  DialogValue value;
};

struct DialogContent {
  QString title;  // window title and heading
  QString message;
  Symbol symbol;
  QString symbol_name;  // what a screen reader says for the symbol
};

// Shows the dialog over `main` and waits for it while the event loop keeps running (timers fire,
// the queue is drained). Returns the value of the pressed button; Esc and the close box give the
// last button's value. With more than one button the first is the primary one, pressed by Enter.
DialogValue run_dialog(QWidget* main, const DialogContent& content, const std::vector<DialogButton>& buttons);

// Builds a notice placed over `main`, still hidden: the caller shows it when no modal dialog is open.
// Once shown it stays above the main window until it is closed; it deletes itself when closed, so
// hold it through a guarded pointer. The close button calls `on_close`.
QWidget* make_notice(QWidget* main, const DialogContent& content, const QString& close_text,
                     const std::function<void()>& on_close);

// Moves a dialog to its place over `main` (see dialog_position).
void center_on(QWidget* main, QWidget* dialog);

}  // namespace ae::gui
