/*
 * Builds the window's basic widgets and tags them with dynamic properties such as kind, fontRole
 * and tone, by which the style sheet picks their look. The simple makers return a widget that
 * belongs to the given parent, and make_panel combines a card, a layout and a head button from
 * them. Nothing here connects signals, so behaviour is up to the caller.
 */
#include "window/cards.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "window/fitting_text.h"
#include "window/symbols.h"

namespace ae::gui {

QFrame* make_card(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setProperty("kind", "card");
  return card;
}

namespace {

// A panel head's arrow, with a little room beside it before the title.
constexpr int HEAD_ARROW_SIDE = 12;
constexpr int HEAD_ARROW_ROOM = 16;

// Qt matches property selectors when it polishes a widget, so the properties are set right at
// creation; changing one later needs the style applied again.
QLabel* with_look(QLabel* label, const char* font_role, const char* tone) {
  label->setProperty("fontRole", font_role);
  label->setProperty("tone", tone);
  return label;
}

}  // namespace

QLabel* make_label(const QString& text, const char* font_role, const char* tone, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Set before the text, so Qt never guesses whether it is markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return with_look(label, font_role, tone);
}

QLabel* make_eliding_label(Qt::TextElideMode mode, const char* font_role, const char* tone, QWidget* parent) {
  return with_look(new ElidingLabel(mode, parent), font_role, tone);
}

QPushButton* make_button(const QString& text, const char* kind, const char* font_role, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("kind", kind);
  button->setProperty("fontRole", font_role);
  button->setCursor(Qt::PointingHandCursor);
  // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could press
  // it. WindowDialog turns this back on for its first button.
  button->setAutoDefault(false);
  return button;
}

Panel make_panel(const char* card_name, const char* head_name, int head_height, const QString& name) {
  // Has no parent yet; the caller places the card, and its head and layout go with it.
  auto* card = make_card(nullptr);
  card->setObjectName(card_name);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(0);
  auto* head = make_button({}, "head", "body", card);
  head->setObjectName(head_name);
  head->setFixedHeight(head_height);
  head->setAccessibleName(name);
  // Checked while the panel is open; the arrow shows which.
  head->setCheckable(true);
  head->setIcon(symbol_icon(Symbol::collapsed, Symbol::expanded));
  // The icon area is 16 wide for an arrow of 12, which leaves 4 pixels of room.
  head->setIconSize(QSize(HEAD_ARROW_ROOM, HEAD_ARROW_SIDE));
  layout->addWidget(head);
  return {card, layout, head};
}

QCheckBox* make_check(const QString& text, bool ticked, int box, const char* font_role, QWidget* parent) {
  auto* check = new WrappingCheckBox(text, parent);
  check->setChecked(ticked);
  check->setProperty("boxSize", box);
  check->setProperty("fontRole", font_role);
  check->setCursor(Qt::PointingHandCursor);
  return check;
}

}  // namespace ae::gui
