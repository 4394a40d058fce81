#include "window/symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "window/theme.h"

namespace ae::gui {
namespace {

// Every symbol is drawn in a square of side 1, scaled to its box.
QPen round_pen(const QColor& colour, qreal width) { return {colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin}; }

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
      hook.arcMoveTo(bow, 160);
      hook.arcTo(bow, 160, -220);
      hook.lineTo(0.5, 0.6);
      p.drawPath(hook);
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawEllipse(QPointF(0.5, 0.77), dot, dot);
      break;
    }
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

// Draws the icon's symbol on demand, so that it is sharp at every scale.
class SymbolIconEngine : public QIconEngine {
 public:
  SymbolIconEngine(Symbol off, Symbol on) : off_(off), on_(on) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF box(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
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
  painter.translate(box.topLeft());
  painter.scale(box.width(), box.height());
  const auto colour = [enabled](const char* normal) { return QColor(enabled ? normal : LINE); };
  switch (symbol) {
    case Symbol::phone: draw_phone(painter, colour(ACCENT)); break;
    case Symbol::plug: draw_plug(painter, colour(WARN)); break;
    case Symbol::question: draw_disc(painter, colour(ACCENT), symbol); break;
    case Symbol::message: draw_disc(painter, colour(WARN), symbol); break;
    case Symbol::info: draw_disc(painter, colour(ACCENT), symbol); break;
    case Symbol::collapsed: draw_arrow(painter, colour(INK), false); break;
    case Symbol::expanded: draw_arrow(painter, colour(INK), true); break;
  }
  painter.restore();
}

SymbolView::SymbolView(Symbol symbol, int side, QWidget* parent) : QWidget(parent), symbol_(symbol) {
  setFixedSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw_symbol(painter, QRectF(rect()), symbol_, isEnabled());
}

QIcon symbol_icon(Symbol off, Symbol on) { return QIcon(new SymbolIconEngine(off, on)); }

}  // namespace ae::gui
