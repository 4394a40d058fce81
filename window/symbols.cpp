/*
 * Paints the window's symbols as vector shapes. Both users, the SymbolView widget and the icon
 * engine behind symbol_icon, go through draw_symbol, which maps the unit square onto the target
 * box, picks the colours and hands over to one drawing helper. The helpers therefore give
 * positions and pen widths as fractions of the box's side. They leave their pen and brush set on
 * the painter, and draw_symbol's save and restore keep that from reaching the caller.
 */
#include "window/symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

#include "window/theme.h"

namespace ae::gui {
namespace {

// Every symbol is drawn in a square of side 1, scaled to its box.
QPen round_pen(const QColor& colour, qreal width) { return {colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin}; }

// Painted back to front: the body, the screen over it, then the two short lines in the margins
// above and below the screen. The FAINT parts keep their colour when the symbol is greyed.
void draw_phone(QPainter& p, const QColor& body) {
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawRoundedRect(QRectF(0.25, 0.04, 0.5, 0.92), 0.1, 0.1);
  p.setBrush(QColor(FAINT));
  p.drawRoundedRect(QRectF(0.3, 0.15, 0.4, 0.66), 0.03, 0.03);
  p.setPen(round_pen(QColor(FAINT), 0.035));
  p.drawLine(QPointF(0.44, 0.095), QPointF(0.56, 0.095));  // the speaker
  p.drawLine(QPointF(0.42, 0.88), QPointF(0.58, 0.88));    // the home bar
}

void draw_plug(QPainter& p, const QColor& colour) {
  p.setPen(round_pen(colour, 0.07));
  p.drawLine(QPointF(0.4, 0.08), QPointF(0.4, 0.3));  // the prongs
  p.drawLine(QPointF(0.6, 0.08), QPointF(0.6, 0.3));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPainterPath head;
  head.moveTo(0.24, 0.3);
  head.lineTo(0.76, 0.3);
  head.lineTo(0.76, 0.46);
  head.quadTo(0.76, 0.66, 0.5, 0.66);
  head.quadTo(0.24, 0.66, 0.24, 0.46);
  head.closeSubpath();
  p.drawPath(head);
  QPainterPath cable;
  // The cable starts at 0.64, inside the head, whose lowest point is 0.66, so no gap shows between
  // them. Its round cap reaches 0.96 + 0.035 = 0.995, still within the square.
  cable.moveTo(0.5, 0.64);
  cable.cubicTo(0.5, 0.84, 0.72, 0.8, 0.72, 0.96);
  p.setPen(round_pen(colour, 0.07));
  p.setBrush(Qt::NoBrush);
  p.drawPath(cable);
}

// A white mark on a filled disc.
void draw_disc(QPainter& p, const QColor& fill, Symbol mark) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QRectF(0.02, 0.02, 0.96, 0.96));
  const QColor white(WHITE);
  const qreal stroke = 0.11;
  const qreal dot = 0.065;
  p.setBrush(Qt::NoBrush);
  p.setPen(round_pen(white, stroke));
  switch (mark) {
    case Symbol::question: {
      QPainterPath hook;
      const QRectF bow(0.37, 0.22, 0.26, 0.26);
      // Moves to the start of the arc first; otherwise arcTo would join it to the path's origin
      // with a stray line.
      hook.arcMoveTo(bow, 160);
      // Qt counts angles counterclockwise from three o'clock, so the negative sweep runs
      // clockwise: from 160 degrees at the upper left, over the top, to -60 degrees at the lower
      // right. The line that follows leads back to the middle, above the dot.
      hook.arcTo(bow, 160, -220);
      hook.lineTo(0.5, 0.6);
      p.drawPath(hook);
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawEllipse(QPointF(0.5, 0.77), dot, dot);
      break;
    }
    // A long bar above a dot, an exclamation mark; the info case below turns this around, with the
    // dot above the bar.
    case Symbol::message:
      p.drawLine(QPointF(0.5, 0.24), QPointF(0.5, 0.57));
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawEllipse(QPointF(0.5, 0.75), dot, dot);
      break;
    default:  // info
      p.drawLine(QPointF(0.5, 0.45), QPointF(0.5, 0.76));
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawEllipse(QPointF(0.5, 0.27), dot, dot);
      break;
  }
}

// Open points down, closed points right.
void draw_arrow(QPainter& p, const QColor& colour, bool open) {
  QPainterPath arrow;
  if (open) {
    arrow.moveTo(0.15, 0.3);
    arrow.lineTo(0.85, 0.3);
    arrow.lineTo(0.5, 0.75);
  } else {
    arrow.moveTo(0.3, 0.15);
    arrow.lineTo(0.75, 0.5);
    arrow.lineTo(0.3, 0.85);
  }
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(arrow);
}

// A white tick or cross on a filled disc.
void draw_verdict(QPainter& p, const QColor& fill, bool done) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QRectF(0.02, 0.02, 0.96, 0.96));
  p.setPen(round_pen(QColor(WHITE), 0.12));
  if (done) {
    p.drawPolyline(QPolygonF({QPointF(0.27, 0.52), QPointF(0.43, 0.68), QPointF(0.73, 0.34)}));
  } else {
    p.drawLine(QPointF(0.33, 0.33), QPointF(0.67, 0.67));
    p.drawLine(QPointF(0.67, 0.33), QPointF(0.33, 0.67));
  }
}

void draw_warning(QPainter& p, const QColor& fill) {
  // The outline has the fill's own colour, so it rounds the corners and widens the triangle by
  // half its width, 0.05: the tip at 0.1 reaches 0.05 and the base at 0.87 reaches 0.92.
  p.setPen(QPen(fill, 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPolygon(QPolygonF({QPointF(0.5, 0.1), QPointF(0.93, 0.87), QPointF(0.07, 0.87)}));
  const QColor white(WHITE);
  p.setPen(round_pen(white, 0.1));
  p.drawLine(QPointF(0.5, 0.38), QPointF(0.5, 0.6));
  p.setPen(Qt::NoPen);
  p.setBrush(white);
  p.drawEllipse(QPointF(0.5, 0.75), 0.055, 0.055);
}

// A bare cross without a disc, which tells it apart from the failed mark although draw_symbol
// gives both the same colour.
void draw_skipped(QPainter& p, const QColor& colour) {
  p.setPen(round_pen(colour, 0.13));
  p.drawLine(QPointF(0.24, 0.24), QPointF(0.76, 0.76));
  p.drawLine(QPointF(0.76, 0.24), QPointF(0.24, 0.76));
}

void draw_cloud(QPainter& p, const QColor& colour) {
  QPainterPath cloud;
  // The three shapes overlap; under the default odd-even rule the overlaps would come out as
  // holes. simplified() then merges them into one outline.
  cloud.setFillRule(Qt::WindingFill);
  cloud.addEllipse(QPointF(0.32, 0.56), 0.22, 0.22);
  cloud.addEllipse(QPointF(0.6, 0.44), 0.3, 0.3);
  cloud.addRoundedRect(QRectF(0.04, 0.5, 0.92, 0.32), 0.16, 0.16);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(cloud.simplified());
}

void draw_folder(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(0.06, 0.16, 0.38, 0.2), 0.05, 0.05);  // the tab
  // Overlaps the tab from 0.26 to 0.36, which covers the tab's rounded lower corners and makes one
  // silhouette.
  p.drawRoundedRect(QRectF(0.06, 0.26, 0.88, 0.58), 0.07, 0.07);
}

void draw_bin(QPainter& p, const QColor& colour) {
  p.setPen(round_pen(colour, 0.08));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(0.18, 0.24), QPointF(0.82, 0.24));           // the lid
  p.drawPolyline(QPolygonF({QPointF(0.4, 0.22), QPointF(0.42, 0.1), QPointF(0.58, 0.1), QPointF(0.6, 0.22)}));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // Narrows from 0.5 wide at the top to 0.4 at the bottom. It starts at 0.32, while the lid's
  // stroke ends at 0.24 + 0.04 = 0.28, so a thin gap separates the two.
  p.drawPolygon(QPolygonF({QPointF(0.25, 0.32), QPointF(0.75, 0.32), QPointF(0.7, 0.92), QPointF(0.3, 0.92)}));
}

void draw_tag(QPainter& p, const QColor& colour) {
  QPainterPath tag;
  tag.moveTo(0.08, 0.08);
  tag.lineTo(0.5, 0.08);
  tag.lineTo(0.93, 0.51);
  tag.lineTo(0.51, 0.93);
  tag.lineTo(0.08, 0.5);
  tag.closeSubpath();
  tag.addEllipse(QPointF(0.3, 0.3), 0.08, 0.08);  // the hole, left open by the odd-even fill
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(tag);
}

// A sheet with lines of writing and a pencil across it.
void draw_note(QPainter& p, const QColor& sheet, const QColor& pencil) {
  // The sheet colour is used for the border and the writing; the paper itself is white.
  p.setPen(QPen(sheet, 0.07));
  p.setBrush(QColor(WHITE));
  p.drawRect(QRectF(0.14, 0.08, 0.6, 0.84));
  p.setPen(round_pen(sheet, 0.06));
  for (const qreal y : {0.3, 0.47, 0.64}) p.drawLine(QPointF(0.27, y), QPointF(0.5, y));
  // Drawn last so that the pencil lies over the sheet and crosses its right edge at 0.74.
  p.setPen(round_pen(pencil, 0.14));
  p.drawLine(QPointF(0.5, 0.78), QPointF(0.86, 0.3));
}

void draw_disk(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The body has to come first, as the label and the shutter are painted on top of it.
  p.drawRoundedRect(QRectF(0.08, 0.08, 0.84, 0.84), 0.08, 0.08);
  p.setBrush(QColor(WHITE));
  p.drawRect(QRectF(0.24, 0.52, 0.52, 0.3));  // the label
  p.setBrush(QColor(FAINT));
  p.drawRect(QRectF(0.3, 0.08, 0.36, 0.24));  // the shutter
}

void draw_hourglass(QPainter& p, const QColor& colour) {
  p.setPen(round_pen(colour, 0.08));
  p.drawLine(QPointF(0.2, 0.08), QPointF(0.8, 0.08));
  p.drawLine(QPointF(0.2, 0.92), QPointF(0.8, 0.92));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The two triangles meet at the centre to form the waist. Each bar is 0.08 thick, so the upper
  // one ends at 0.12, exactly where this triangle begins; the lower half mirrors it.
  p.drawPolygon(QPolygonF({QPointF(0.26, 0.12), QPointF(0.74, 0.12), QPointF(0.5, 0.5)}));
  p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(0.74, 0.88), QPointF(0.26, 0.88)}));
}

// Draws the icon's symbol on demand, so that it is sharp at every scale.
class SymbolIconEngine : public QIconEngine {
 public:
  SymbolIconEngine(Symbol off, Symbol on) : off_(off), on_(on) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal side = std::min(rect.width(), rect.height());
    // Centres the largest square that fits: a 40 by 20 rectangle gives side 20 with 10 free on the
    // left and right. Without this, draw_symbol would stretch the symbol.
    const QRectF box(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    // Only the disabled mode changes the look; the active and selected modes are drawn like the
    // normal one.
    draw_symbol(*painter, box, state == QIcon::On ? on_ : off_, mode != QIcon::Disabled);
  }
  // Qt's own version leaves the pixmap unfilled, black where nothing is drawn.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return picture;
  }
  QIconEngine* clone() const override { return new SymbolIconEngine(off_, on_); }

 private:
  Symbol off_;
  Symbol on_;
};

}  // namespace

void draw_symbol(QPainter& painter, const QRectF& box, Symbol symbol, bool enabled) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Translate must precede scale, so that the offset stays in the caller's units. For a box of
  // side 16 at (10, 20), the point (0.5, 0.5) lands on (18, 28).
  painter.translate(box.topLeft());
  painter.scale(box.width(), box.height());
  // Greying replaces the colours handed to the helpers with LINE; the WHITE and FAINT details they
  // choose themselves stay the same.
  const auto colour = [enabled](const char* normal) { return QColor(enabled ? normal : LINE); };
  // Has no default, so a compiler that checks enum switches can point out a new symbol that lacks
  // a case here.
  switch (symbol) {
    case Symbol::phone: draw_phone(painter, colour(ACCENT)); break;
    case Symbol::plug: draw_plug(painter, colour(WARN)); break;
    case Symbol::question: draw_disc(painter, colour(ACCENT), symbol); break;
    case Symbol::message: draw_disc(painter, colour(WARN), symbol); break;
    case Symbol::info: draw_disc(painter, colour(ACCENT), symbol); break;
    case Symbol::collapsed: draw_arrow(painter, colour(INK), false); break;
    case Symbol::expanded: draw_arrow(painter, colour(INK), true); break;
    case Symbol::done: draw_verdict(painter, colour(OK), true); break;
    case Symbol::failed: draw_verdict(painter, colour(STOP), false); break;
    case Symbol::warning: draw_warning(painter, colour(WARN)); break;
    case Symbol::skipped: draw_skipped(painter, colour(STOP)); break;
    case Symbol::cloud: draw_cloud(painter, colour(ACCENT)); break;
    case Symbol::folder: draw_folder(painter, colour(WARN)); break;
    case Symbol::bin: draw_bin(painter, colour(MUTED)); break;
    case Symbol::tag: draw_tag(painter, colour(ACCENT)); break;
    case Symbol::note: draw_note(painter, colour(MUTED), colour(ACCENT)); break;
    case Symbol::disk: draw_disk(painter, colour(ACCENT)); break;
    case Symbol::hourglass: draw_hourglass(painter, colour(WARN)); break;
  }
  painter.restore();
}

SymbolView::SymbolView(Symbol symbol, int side, QWidget* parent) : QWidget(parent), symbol_(symbol) {
  // The fixed size keeps a layout from stretching the widget, so the box passed for painting stays
  // square.
  setFixedSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // isEnabled() is also false when a parent is disabled, so the symbol greys along with its
  // surroundings.
  draw_symbol(painter, QRectF(rect()), symbol_, isEnabled());
}

// The QIcon takes ownership of the engine.
QIcon symbol_icon(Symbol off, Symbol on) { return QIcon(new SymbolIconEngine(off, on)); }

}  // namespace ae::gui
