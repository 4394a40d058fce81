#pragma once
// The question of step 1 when several phones are attached: which one the window is to use.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

class QWidget;

namespace ae::gui {

struct PhoneChoiceTexts {
  QString title;
  QString message;
  QString use;
  QString cancel;
};

// Shows one choice per phone over `main`, the `preselected` one ticked, and waits. The index of
// the chosen phone, or nothing when the user cancelled (Esc and the close box cancel too).
std::optional<std::size_t> choose_phone(QWidget* main, const PhoneChoiceTexts& texts, const QStringList& phones,
                                        std::size_t preselected);

}  // namespace ae::gui
