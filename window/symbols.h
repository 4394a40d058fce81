#pragma once
// The window's symbols (the phone of the device card, the marks of the dialogs, the plug of a
// notice, the arrows of the panel heads, the marks that begin the log's lines), drawn with lines and shapes in the window's colours at
// whatever scale the screen has. They come from no font: an emoji or symbol font that a system
// lacks, or has only as bitmaps, would leave a box, or give a glyph whose width decides the
// layout of the whole window.
#include <QIcon>
#include <QWidget>

class QPainter;
class QRectF;

namespace ae::gui {

enum class Symbol {
  phone, plug, question, message, info, collapsed, expanded,
  // The log's marks.
  done, failed, warning, skipped, cloud, folder, bin, tag, note, disk, hourglass,
};

// Draws the symbol into the square `box`; greyed when `enabled` is false.
void draw_symbol(QPainter& painter, const QRectF& box, Symbol symbol, bool enabled = true);

// A symbol of a fixed size in the window's units; what a screen reader says for it is its
// accessible name.
class SymbolView : public QWidget {
 public:
  SymbolView(Symbol symbol, int side, QWidget* parent);
  Symbol symbol() const { return symbol_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Symbol symbol_;
};

// An icon for a checkable button: `off` while unchecked, `on` while checked.
QIcon symbol_icon(Symbol off, Symbol on);

}  // namespace ae::gui
