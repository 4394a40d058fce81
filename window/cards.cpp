/*
 * Builds the basic widgets and tags them with dynamic properties such as kind, fontRole and tone,
 * which style sheet rules can select on. make_panel combines a card, a vertical layout and a head
 * button, and returns all three so that the caller can add rows below the head.
 */
#include "window/cards.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ae::gui {

QFrame* make_card(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setProperty("kind", "card");
  return card;
}

QLabel* make_label(const QString& text, const char* font_role, const char* tone, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Set before the text: a QLabel's default format guesses whether a text is markup, and plain
  // text turns that guess off.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setProperty("fontRole", font_role);
  label->setProperty("tone", tone);
  return label;
}

QPushButton* make_button(const QString& text, const char* kind, const char* font_role, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("kind", kind);
  button->setProperty("fontRole", font_role);
  button->setCursor(Qt::PointingHandCursor);
  // Inside a QDialog push buttons are auto-default unless told otherwise, and Enter could press
  // them. A dialog that wants this turns it on again for its chosen button.
  button->setAutoDefault(false);
  return button;
}

Panel make_panel(const char* card_name, const char* head_name, int head_height, const QString& name) {
  // The card starts without a parent, so whoever receives the panel has to place it in a layout or
  // give it one.
  auto* card = make_card(nullptr);
  card->setObjectName(card_name);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(0);
  auto* head = make_button({}, "head", "body", card);
  head->setObjectName(head_name);
  head->setFixedHeight(head_height);
  head->setAccessibleName(name);
  layout->addWidget(head);
  return {card, layout, head};
}

QCheckBox* make_check(const QString& text, bool ticked, int box, const char* font_role, QWidget* parent) {
  auto* check = new QCheckBox(text, parent);
  check->setChecked(ticked);
  check->setProperty("boxSize", box);
  check->setProperty("fontRole", font_role);
  check->setCursor(Qt::PointingHandCursor);
  return check;
}

}  // namespace ae::gui
