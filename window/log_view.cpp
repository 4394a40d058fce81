#include "window/log_view.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace ae::gui {
namespace {

constexpr std::pair<char32_t, Symbol> LOG_MARKS[] = {
    {U'✅', Symbol::done}, {U'❌', Symbol::failed},  {U'⚠', Symbol::warning}, {U'✗', Symbol::skipped},
    {U'☁', Symbol::cloud}, {U'📁', Symbol::folder}, {U'🗑', Symbol::bin},     {U'🏷', Symbol::tag},
    {U'📝', Symbol::note}, {U'💾', Symbol::disk},   {U'⏳', Symbol::hourglass}, {U'📱', Symbol::phone},
    {U'🔌', Symbol::plug},
};

// A mark takes the same room whatever font the system finds for it (an emoji is wider than a
// box): the symbol is an em square, with a little air on its left and more on its right.
constexpr qreal MARK_ADVANCE = 1.3;
constexpr qreal MARK_LEFT = 0.1;

qreal em_of(const QFont& font) { return QFontInfo(font).pixelSize(); }

// Hides each mark's own glyph, shrunk to a pixel and transparent, and gives it the symbol's room.
// The formats go on the block's layout, as a syntax highlighter's do, so the text stays as it is.
void hide_marks(QTextDocument& document, const QTextBlock& block) {
  const QFont base = document.defaultFont();
  QFont tiny = base;
  tiny.setPixelSize(1);
  const QFontMetricsF tiny_metrics(tiny);
  const QString line = block.text();
  QList<QTextLayout::FormatRange> ranges;
  for (const MarkAt& mark : marks_in(line)) {
    QTextCharFormat hidden;
    hidden.setFont(tiny, QTextCharFormat::FontPropertiesSpecifiedOnly);
    hidden.setForeground(Qt::transparent);
    hidden.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    const qreal own = tiny_metrics.horizontalAdvance(line.mid(mark.start, mark.length));
    hidden.setFontLetterSpacing(std::max(0.0, MARK_ADVANCE * em_of(base) - own));
    ranges.push_back({static_cast<int>(mark.start), static_cast<int>(mark.length), hidden});
  }
  if (ranges.isEmpty() && block.layout()->formats().isEmpty()) return;
  block.layout()->setFormats(ranges);
  document.markContentsDirty(block.position(), block.length());
}

}  // namespace

std::optional<Symbol> log_mark_symbol(char32_t mark) {
  for (const auto& [character, symbol] : LOG_MARKS)
    if (character == mark) return symbol;
  return std::nullopt;
}

std::vector<MarkAt> marks_in(QStringView line) {
  std::vector<MarkAt> marks;
  for (qsizetype i = 0; i < line.size();) {
    const bool pair = i + 1 < line.size() && line[i].isHighSurrogate() && line[i + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(line[i], line[i + 1]) : line[i].unicode();
    const qsizetype start = i;
    i += pair ? 2 : 1;
    const auto symbol = log_mark_symbol(c);
    if (!symbol) continue;
    if (i < line.size() && line[i] == QChar(0xFE0F)) ++i;
    marks.push_back({start, i - start, *symbol});
  }
  return marks;
}

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int from, int, int added) { hide_marks_in(from, added); });
}

void LogView::hide_marks_in(int from, int length) {
  if (hiding_) return;  // marking the blocks dirty reports a change of its own
  hiding_ = true;
  const QTextBlock last = document()->findBlock(from + length);
  for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
    hide_marks(*document(), block);
    if (block == last) break;
  }
  hiding_ = false;
}

std::vector<std::pair<QRectF, Symbol>> LogView::drawn_marks() const {
  std::vector<std::pair<QRectF, Symbol>> drawn;
  const qreal em = em_of(font());
  const qreal bottom = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF place = blockBoundingGeometry(block).translated(contentOffset());
    if (place.top() > bottom) break;
    const QTextLayout* layout = block.layout();
    for (const MarkAt& mark : marks_in(block.text())) {
      const QTextLine line = layout->lineForTextPosition(static_cast<int>(mark.start));
      if (!line.isValid()) continue;
      const qreal left = place.left() + line.cursorToX(static_cast<int>(mark.start)) + MARK_LEFT * em;
      // The symbol stands where a kanji does: from a little above the capitals to the baseline.
      const qreal top = place.top() + line.y() + line.ascent() - 0.88 * em;
      drawn.emplace_back(QRectF(left, top, em, em), mark.symbol);
    }
  }
  return drawn;
}

void LogView::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  for (const auto& [box, symbol] : drawn_marks()) draw_symbol(painter, box, symbol, isEnabled());
}

void LogView::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // The marks' room is measured in the log's font.
  if (event->type() == QEvent::FontChange) hide_marks_in(0, document()->characterCount());
}

}  // namespace ae::gui
