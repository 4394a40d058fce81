#pragma once
// Widgets whose text fits the width their row gives them instead of widening the row: a label
// that shortens its one line with an ellipsis, and a check box whose text wraps onto more lines.
// Texts from outside (a phone's name, a file name) and long option texts in a wide font would
// otherwise push the whole window wider than the screen.
#include <QCheckBox>
#include <QLabel>

namespace ae::gui {

// One line; what does not fit is replaced by "…" (at the end, or in the middle for file names,
// whose ends tell them apart). text() is always the whole text, and so is the tool tip once the
// text is shortened.
class ElidingLabel : public QLabel {
 public:
  ElidingLabel(Qt::TextElideMode mode, QWidget* parent);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The text as far as it fits.
  QString shown_text() const;
  Qt::TextElideMode mode_;
};

// The whole box is the click target, its text wraps at word boundaries (or between any two
// characters of Japanese) to the width it is given.
class WrappingCheckBox : public QCheckBox {
 public:
  WrappingCheckBox(const QString& text, QWidget* parent);
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  // The text broken into lines for a box of the given width.
  QString wrapped(int width) const;
  int text_width(int width) const;
};

}  // namespace ae::gui
