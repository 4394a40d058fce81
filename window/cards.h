#pragma once
// Small builders for the widgets the window is made of; their look comes from the style sheet
// (theme.h) through the properties they set.
#include <QString>
#include <Qt>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ae::gui {

// A card: white, rounded, with a thin border.
QFrame* make_card(QWidget* parent);
// A label that shows its text as plain text, never as markup: device names, file names and
// messages come from outside.
QLabel* make_label(const QString& text, const char* font_role, const char* tone, QWidget* parent);
// The same on one line that shortens with an ellipsis where its row is too narrow (fitting_text.h).
QLabel* make_eliding_label(Qt::TextElideMode mode, const char* font_role, const char* tone, QWidget* parent);
QPushButton* make_button(const QString& text, const char* kind, const char* font_role, QWidget* parent);
// A collapsible panel: a card whose first row is a flat head button across it, checked while the
// panel is open.
struct Panel {
  QFrame* card;
  QVBoxLayout* layout;
  QPushButton* head;
};
Panel make_panel(const char* card_name, const char* head_name, int head_height, const QString& name);

// A check box with a square box of the given size, its text wrapping where its row is too narrow.
QCheckBox* make_check(const QString& text, bool ticked, int box, const char* font_role, QWidget* parent);

}  // namespace ae::gui
