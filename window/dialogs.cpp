/*
 * Builds two kinds of window over the main one: a modal dialog that returns the value of the
 * button pressed, and a notice that leaves the main window usable. Both stack a symbol, a title
 * and a message from the same helpers, take their final size from the layout, and are then placed
 * on the screen that holds the main window. run_dialog blocks its caller until an answer is there,
 * whereas make_notice returns a hidden widget that the caller has to show.
 */
#include "window/dialogs.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "window/cards.h"
#include "window/dialog_position.h"
#include "window/theme.h"
#include "window/win_shell.h"

namespace ae::gui {
namespace {

// Widest a message may grow before its lines wrap.
constexpr int MESSAGE_WIDTH_MAX = 460;
// The symbols' sides: a dialog's, and the larger one of a notice, which must catch the eye.
constexpr int SYMBOL_SIDE = 36;
constexpr int NOTICE_SYMBOL_SIDE = 40;

SymbolView* make_symbol_view(const DialogContent& content, int side, QWidget* parent) {
  auto* view = new SymbolView(content.symbol, side, parent);
  view->setObjectName("symbol");
  view->setAccessibleName(content.symbol_name);
  return view;
}

// A message block: lines justified to the left, as wide as its longest line up to a limit.
QLabel* message_label(const QString& message, QWidget* parent) {
  auto* label = make_label(message, "body", "ink", parent);
  label->setObjectName("message");
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Applies the style sheet's font first; without it the widths below would be measured in the
  // default font.
  label->ensurePolished();
  int widest = 0;
  for (const auto& line : message.split('\n')) widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
  // Measured line by line: a longest line of 460 keeps its natural width, and one of 461 makes the
  // block wrap at a fixed 460.
  if (widest > MESSAGE_WIDTH_MAX) {
    label->setWordWrap(true);
    label->setFixedWidth(MESSAGE_WIDTH_MAX);
  }
  return label;
}

QRect screen_area_of(QWidget* main) {
  // screenAt gives null when the window's centre lies on no screen, for instance when it is
  // dragged mostly off the edge; the screen Qt assigns to the window then serves.
  QScreen* screen = QGuiApplication::screenAt(main->frameGeometry().center());
  if (!screen) screen = main->screen();
  return screen->availableGeometry();
}

void stack_centred(QVBoxLayout* layout, QWidget* widget, int above, int below) {
  layout->addSpacing(above);
  layout->addWidget(widget, 0, Qt::AlignHCenter);
  layout->addSpacing(below);
}

// The result starts as the last button's value, so closing the dialog by its title bar or Esc
// counts as that button. Callers therefore put the declining answer last; with no buttons it is an
// empty DialogValue.
class WindowDialog : public QDialog {
 public:
  WindowDialog(QWidget* main, const DialogContent& content, const std::vector<DialogButton>& buttons)
      : QDialog(main, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
        result_(buttons.empty() ? DialogValue() : buttons.back().value) {
    setWindowTitle(content.title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog's size to its content, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(30, 0, 30, 20);
    layout->setSpacing(0);
    stack_centred(layout, make_symbol_view(content, SYMBOL_SIDE, this), 20, 2);
    stack_centred(layout, make_label(content.title, "h2", "ink", this), 0, 0);
    stack_centred(layout, message_label(content.message, this), 14, 14);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      // The first button is the default and takes the focus. It gets the primary look only beside
      // others; a lone button looks secondary but still answers Enter.
      const bool primary = i == 0;
      auto* button = make_button(buttons[i].text, primary && buttons.size() > 1 ? "primary" : "secondary", "body", this);
      button->setObjectName(QStringLiteral("dialog_button_%1").arg(i));
      button->setFixedSize(130, 36);
      button->setAutoDefault(primary);
      button->setDefault(primary);
      // Copied into the closure, which then doesn't depend on the caller's vector.
      const DialogValue value = buttons[i].value;
      QObject::connect(button, &QPushButton::clicked, this, [this, value] {
        // Stored before accept(), which ends exec().
        result_ = value;
        accept();
      });
      row->addWidget(button);
      if (primary) button->setFocus();
    }
    layout->addLayout(row);
    layout->setAlignment(row, Qt::AlignHCenter);
  }

  DialogValue result_value() const { return result_; }

 private:
  DialogValue result_;
};

}  // namespace

void center_on(QWidget* main, QWidget* dialog) {
  // The position is worked out from the size, so the layout has to settle first.
  dialog->adjustSize();
  dialog->move(dialog_position(main->geometry(), dialog->size(), screen_area_of(main)));
}

DialogValue run_dialog(QWidget* main, const DialogContent& content, const std::vector<DialogButton>& buttons) {
  WindowDialog dialog(main, content, buttons);
  center_on(main, &dialog);
  dialog.show();
  dialog.raise();
  // Above every program for a moment, so it is seen even when another program has the front.
  const auto native = static_cast<unsigned long long>(dialog.winId());
  set_topmost(native, true);
  // The dialog is the timer's context, so if it is answered within 200 ms the call is dropped and
  // the handle isn't used after its window is gone.
  QTimer::singleShot(200, &dialog, [native] { set_topmost(native, false); });
  dialog.activateWindow();
  // Runs its own event loop, so the main window's timers go on firing and its state may have
  // changed by the time this returns.
  dialog.exec();
  return dialog.result_value();
}

QWidget* make_notice(QWidget* main, const DialogContent& content, const QString& close_text,
                     const std::function<void()>& on_close) {
  auto* notice = new QWidget(main, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint);
  notice->setObjectName("notice");
  // Closing destroys the widget, so a pointer the caller keeps is good only until then.
  notice->setAttribute(Qt::WA_DeleteOnClose);
  notice->setAttribute(Qt::WA_StyledBackground);
  notice->setWindowTitle(content.title);
  auto* layout = new QVBoxLayout(notice);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(28, 0, 28, 18);
  layout->setSpacing(0);
  stack_centred(layout, make_symbol_view(content, NOTICE_SYMBOL_SIDE, notice), 18, 4);
  stack_centred(layout, make_label(content.title, "h2", "ink", notice), 0, 0);
  stack_centred(layout, message_label(content.message, notice), 12, 12);
  auto* close = make_button(close_text, "primary", "body", notice);
  close->setObjectName("notice_close");
  close->setFixedSize(120, 36);
  // The button only calls on_close, which has to close the notice itself. The title bar's close
  // button doesn't go through this callback.
  QObject::connect(close, &QPushButton::clicked, notice, [on_close] { on_close(); });
  layout->addWidget(close, 0, Qt::AlignHCenter);
  notice->adjustSize();
  // Uses the outer frame of the main window, unlike center_on, which uses its inner area.
  notice->move(notice_position(main->frameGeometry(), notice->size(), screen_area_of(main)));
  return notice;
}

}  // namespace ae::gui
