/*
 * Both widgets keep their full text and derive the fitted form from the current width each time
 * they paint, so a resize leaves nothing stale. The label's tool tip handler compares that same
 * elided form with the full text to decide whether to show anything. The check box uses one
 * line-breaking routine for both its height and its painting, so the room it asks for matches the
 * lines it draws.
 */
#include "window/fitting_text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace ae::gui {
namespace {

// The fewest characters a shortened text keeps before its ellipsis.
constexpr int SHORTEST = 4;
// The narrowest a wrapping text becomes, in average characters.
constexpr int NARROWEST_LINE = 8;

}  // namespace

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  // Markup characters in a name from outside stay ordinary characters.
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

QSize ElidingLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  const int shortest = fontMetrics().averageCharWidth() * SHORTEST;
  // The smaller width wins, so a text shorter than four average characters asks for no more room
  // than it needs.
  return {std::min(QLabel::sizeHint().width(), shortest + m.left() + m.right()),
          fontMetrics().height() + m.top() + m.bottom()};
}

QSize ElidingLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  return {fontMetrics().horizontalAdvance(text()) + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QString ElidingLabel::shown_text() const { return fontMetrics().elidedText(text(), mode_, contentsRect().width()); }

bool ElidingLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (shown_text() != text()) {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QLabel::event(event);
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shown_text(),
                        foregroundRole());
}

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // Preferred lets a layout squeeze the box below its one-line width, down to minimumSizeHint().
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrappingCheckBox::text_width(int width) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  // The style measures the width being asked about, which during layout may differ from the
  // current one; the result leaves out the indicator.
  option.rect = QRect(0, 0, width, height());
  return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
}

QString WrappingCheckBox::wrapped(int width) const {
  QTextLayout layout(text(), font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  // Keeps the line width positive even when the box is narrower than its indicator.
  const qreal line_width = std::max(1, text_width(width));
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(line_width);
    // Trimming drops the space at which a line was broken.
    lines << text().mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines.join('\n');
}

QSize WrappingCheckBox::minimumSizeHint() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QFontMetrics& fm = fontMetrics();
  const QSize narrowest =
      style()->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(fm.averageCharWidth() * NARROWEST_LINE, fm.height()), this);
  return narrowest.boundedTo(QCheckBox::sizeHint());
}

int WrappingCheckBox::heightForWidth(int width) const {
  // Three lines contain two breaks, so two line spacings are added to the one-line height.
  const auto extra_lines = static_cast<int>(wrapped(width).count('\n'));
  return QCheckBox::sizeHint().height() + extra_lines * fontMetrics().lineSpacing();
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Only the style option gets the broken text; text() stays whole, so the next width is wrapped
  // from the original.
  option.text = wrapped(width());
  painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace ae::gui
