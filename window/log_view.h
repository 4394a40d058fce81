#pragma once
// The log panel. The engine's lines begin with marks (✅ ❌ ⚠ ☁ 📁 ✗ ...) that many systems have
// no font for: the view draws each as one of the window's symbols, in the space of the character,
// which stays in the text, so that copying the log and a screen reader still give the marks.
#include <QPlainTextEdit>
#include <QRectF>
#include <QStringView>
#include <optional>
#include <vector>

#include "window/symbols.h"

namespace ae::gui {

// The symbol the log draws for a mark (one character as the engine writes it), if it draws one.
std::optional<Symbol> log_mark_symbol(char32_t mark);

// A mark in one line of the log: its place in the line's UTF-16 text (a variation selector after
// it belongs to it) and the symbol drawn for it.
struct MarkAt {
  qsizetype start = 0;
  qsizetype length = 0;
  Symbol symbol = Symbol::info;
};
std::vector<MarkAt> marks_in(QStringView line);

class LogView : public QPlainTextEdit {
 public:
  explicit LogView(QWidget* parent);

  // The symbols of the lines in sight and the boxes they are drawn in, in the viewport's terms.
  std::vector<std::pair<QRectF, Symbol>> drawn_marks() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Gives the marks of the blocks from `from` to `from + length` their room and hides their glyphs.
  void hide_marks_in(int from, int length);

  bool hiding_ = false;
};

}  // namespace ae::gui
