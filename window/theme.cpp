/*
 * Gives the whole program one light look, built in layers. apply_theme installs WindowStyle, which
 * paints the check boxes and leaves other drawing to Fusion, then a palette, a default font and
 * the style sheet. The sheet picks many of its rules by dynamic properties, and set_look changes
 * such a property on a living widget and has the style match its rules again. Palette, sheet and
 * check boxes share the colour constants of theme.h, apart from the grey of disabled text, which
 * palette and sheet each spell out.
 */
#include "window/theme.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace ae::gui {
namespace {

// Fusion with check boxes filled in the accent colour when ticked.
class WindowStyle : public QProxyStyle {
 public:
  // The proxy takes ownership of the Fusion style created here and deletes it with itself.
  WindowStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

  // Both indicator metrics get the same answer, so the box is square: 20 pixels, or the widget's
  // dynamic property "boxSize" if it has one. A widget with boxSize 28 gets a 28 by 28 box. The
  // widget may be null, hence the test before the property is read.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) {
      return widget && widget->property("boxSize").isValid() ? widget->property("boxSize").toInt() : 20;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_IndicatorCheckBox) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const bool ticked = option->state & State_On;
    const bool enabled = option->state & State_Enabled;
    const bool hover = option->state & State_MouseOver;
    // The one-pixel outline is centred on the rectangle's edge, so moving the edge in by half a
    // pixel lets the line fill whole pixels and stay inside the rectangle. A 20 pixel rectangle
    // starting at 0 becomes 0.5 to 19.5, 19 wide.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The painter belongs to the caller, so the pen, brush and antialiasing set below must be
    // undone by the restore at the end. A return added in between would have to restore too.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (ticked) {
      // Disabled is tested first, so a greyed box does not light up under the mouse.
      const QColor fill(!enabled ? LINE : hover ? ACCENT_HOVER : ACCENT);
      painter->setPen(fill);
      painter->setBrush(fill);
      painter->drawRoundedRect(box, 4, 4);
      QPainterPath tick;
      // The three points are fractions of the box, so the tick scales with boxSize. In the default
      // box, 19 wide from 0.5, it runs from about (5.1, 10.4) down to (8.7, 13.8) and up to (15.1,
      // 6.6).
      tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
      tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
      tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
      // The stroke scales as well: 19 / 9 gives about 2.1 pixels in the default box.
      painter->setPen(QPen(QColor(!enabled ? MUTED : WHITE), box.width() / 9.0, Qt::SolidLine, Qt::RoundCap,
                           Qt::RoundJoin));
      painter->setBrush(Qt::NoBrush);
      painter->drawPath(tick);
    } else {
      painter->setPen(QColor(enabled && hover ? ACCENT : enabled ? MUTED : LINE));
      painter->setBrush(QColor(enabled ? SURFACE : BG));
      painter->drawRoundedRect(box, 4, 4);
    }
    // The focus ring is drawn last, for ticked and unticked boxes alike. It lies 2 pixels outside
    // the box and so reaches beyond option->rect, into the room around the indicator.
    if (option->state & State_HasFocus) {
      painter->setPen(QPen(QColor(INK), 1.5));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(box.adjusted(-2, -2, 2, 2), 5, 5);
    }
    painter->restore();
  }
};

// Colours the widgets and parts of widgets that the style sheet has no rule for. setColor without
// a group sets the active, inactive and disabled colours together.
QPalette light_palette() {
  QPalette p;
  const QColor ink(INK), muted(MUTED), surface(SURFACE), bg(BG), line(LINE), accent(ACCENT);
  p.setColor(QPalette::Window, bg);
  p.setColor(QPalette::WindowText, ink);
  p.setColor(QPalette::Base, surface);
  p.setColor(QPalette::AlternateBase, bg);
  p.setColor(QPalette::Text, ink);
  p.setColor(QPalette::Button, surface);
  p.setColor(QPalette::ButtonText, ink);
  p.setColor(QPalette::Highlight, accent);
  p.setColor(QPalette::HighlightedText, QColor(WHITE));
  p.setColor(QPalette::ToolTipBase, surface);
  p.setColor(QPalette::ToolTipText, ink);
  p.setColor(QPalette::PlaceholderText, muted);
  p.setColor(QPalette::Light, surface);
  p.setColor(QPalette::Midlight, bg);
  p.setColor(QPalette::Mid, line);
  p.setColor(QPalette::Dark, muted);
  p.setColor(QPalette::Link, accent);
  // Must come after the calls above, which also write the disabled group and would overwrite this
  // grey with the normal ink.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, QColor("#A3ACB2"));
  }
  return p;
}

// The capital words in the sheet are placeholders that the loop at the end swaps for hex values.
// The swap is a case-sensitive text search over the whole sheet, so tone="ok" stays while OK
// becomes #348267. A selector or object name must therefore not contain one of these words in
// capitals.
QString style_sheet() {
  // Of rules that match equally closely, the later one wins. A rule for a kind sets its own border
  // and would beat the general QPushButton:focus, so each bordered or borderless kind repeats its
  // focus border after its base rule. In a focused QLineEdit the border grows from 1 to 2 pixels
  // while the padding drops from 10 to 9, which keeps the text in place.
  QString css = QStringLiteral(R"(
QMainWindow, QWidget#content, QScrollArea#scroll { background: BG; border: none; }
QWidget#footer { background: BG; }
QDialog, QWidget#notice { background: SURFACE; border: 1px solid LINE; }

*[fontRole="h1"] { font-size: 24px; font-weight: bold; }
*[fontRole="h2"] { font-size: 17px; font-weight: bold; }
*[fontRole="body"] { font-size: 15px; font-weight: normal; }
*[fontRole="btn"] { font-size: 16px; font-weight: bold; }
*[fontRole="small"] { font-size: 13px; font-weight: normal; }
*[fontRole="num"] { font-size: 26px; font-weight: bold; }
*[fontRole="log"] { font-size: 13px; }

QLabel { color: INK; background: transparent; }
QLabel[tone="muted"] { color: MUTED; }
QLabel[tone="ok"] { color: OK; }
QLabel[tone="warn"] { color: WARN; }

QFrame[kind="card"] { background: SURFACE; border: 1px solid LINE; border-radius: 14px; }

QLineEdit { background: SURFACE; color: INK; border: 1px solid LINE; border-radius: 8px; padding: 0 10px;
            selection-background-color: ACCENT; }
QLineEdit:focus { border: 2px solid ACCENT; padding: 0 9px; }

QPushButton { border-radius: 8px; padding: 0 12px; }
QPushButton:focus { border: 2px solid INK; }

QPushButton[kind="step"] { border-radius: 10px; }
QPushButton[look="current"] { background: ACCENT; color: WHITE; border: none; }
QPushButton[look="current"]:hover { background: ACCENT_HOVER; }
QPushButton[look="done"] { background: FAINT; color: ACCENT; border: none; }
QPushButton[look="done"]:hover { background: LINE; }
QPushButton[look="plain"] { background: SURFACE; color: MUTED; border: 1px solid LINE; }
QPushButton[look="plain"]:hover { background: BG; }
QPushButton[look="stop"] { background: STOP; color: WHITE; border: none; }
QPushButton[look="stop"]:hover { background: STOP_HOVER; }
QPushButton[look="stop"]:disabled { background: LINE; color: MUTED; }
QPushButton[kind="step"]:disabled { background: BG; color: #A3ACB2; border: 1px solid LINE; }
QPushButton[kind="step"]:focus { border: 2px solid INK; }

QPushButton[kind="outline"] { background: SURFACE; color: ACCENT; border: 1px solid ACCENT; }
QPushButton[kind="outline"]:hover { background: FAINT; }
QPushButton[kind="outline"]:focus { border: 2px solid INK; }

QPushButton[kind="quiet"] { background: transparent; color: MUTED; border: 1px solid LINE; border-radius: 6px;
                            padding: 0 12px; }
QPushButton[kind="quiet"]:hover { background: FAINT; }
QPushButton[kind="quiet"]:focus { border: 2px solid INK; }

QPushButton[kind="head"] { background: transparent; color: INK; border: none; text-align: left; padding: 0 10px; }
QPushButton[kind="head"]:hover { background: FAINT; }
QPushButton[kind="head"]:focus { border: 2px solid INK; }

QPushButton[kind="primary"] { background: ACCENT; color: WHITE; border: none; }
QPushButton[kind="primary"]:hover { background: ACCENT_HOVER; }
QPushButton[kind="primary"]:focus { border: 2px solid INK; }
QPushButton[kind="secondary"] { background: SURFACE; color: INK; border: 1px solid LINE; }
QPushButton[kind="secondary"]:hover { background: FAINT; }
QPushButton[kind="secondary"]:focus { border: 2px solid INK; }

QPushButton[kind="segment"] { background: SURFACE; color: INK; border: 1px solid LINE; padding: 0 12px; }
QPushButton[kind="segment"]:hover { background: BG; }
QPushButton[kind="segment"]:checked { background: ACCENT; color: WHITE; border: 1px solid ACCENT; }
QPushButton[kind="segment"]:checked:hover { background: ACCENT_HOVER; }
QPushButton[kind="segment"]:focus { border: 2px solid INK; }
QPushButton[segment="left"] { border-top-right-radius: 0; border-bottom-right-radius: 0; border-top-left-radius: 8px;
                              border-bottom-left-radius: 8px; }
QPushButton[segment="right"] { border-top-left-radius: 0; border-bottom-left-radius: 0; border-top-right-radius: 8px;
                               border-bottom-right-radius: 8px; }

QCheckBox { color: INK; spacing: 10px; background: transparent; }
QCheckBox:disabled { color: #A3ACB2; }

QProgressBar { background: LINE; border: none; border-radius: 5px; }
QProgressBar::chunk { background: ACCENT; border-radius: 5px; }

QPlainTextEdit#text { background: BG; color: INK; border: none; border-radius: 8px; padding: 6px;
                      selection-background-color: ACCENT; }

QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }
QScrollBar::handle:vertical { background: LINE; border-radius: 4px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: MUTED; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)");
  // Names of colours, longest first so that ACCENT does not eat ACCENT_HOVER.
  const std::pair<const char*, const char*> colours[] = {
      {"ACCENT_HOVER", ACCENT_HOVER}, {"STOP_HOVER", STOP_HOVER}, {"SURFACE", SURFACE}, {"ACCENT", ACCENT},
      {"MUTED", MUTED}, {"FAINT", FAINT}, {"WHITE", WHITE}, {"LINE", LINE}, {"STOP", STOP}, {"WARN", WARN},
      {"INK", INK}, {"OK", OK}, {"BG", BG},
  };
  // With ACCENT replaced first, ACCENT_HOVER would turn into #287C82_HOVER, which is no colour.
  // The values contain none of the names, so a later pass cannot damage an earlier one. A new
  // colour used in the sheet needs an entry in this table as well.
  for (const auto& [name, value] : colours) css.replace(QString::fromLatin1(name), QString::fromLatin1(value));
  return css;
}

}  // namespace

// The text fonts stay ahead of the emoji fonts, which have digits of their own that would
// otherwise be used in plain text.
QStringList ui_font_families() {
  return {
      // Windows: its UI font for Latin text, then the Japanese UI font of Windows 10 and 11 (Meiryo UI
      // where an older or trimmed system lacks it), then the colour emoji and the symbol fonts for
      // the emoji of album names and the marks that the log does not draw itself (see log_view.h).
      "Segoe UI", "Yu Gothic UI", "Meiryo UI", "Segoe UI Emoji", "Segoe UI Symbol",
      // Linux, and Wine, which has none of the above: Debian's Japanese and emoji fonts.
      "Noto Sans CJK JP", "Noto Color Emoji"};
}

void apply_theme(QApplication& app) {
  // The application takes ownership of the style, so it is not deleted here.
  app.setStyle(new WindowStyle);
  app.setPalette(light_palette());
  QFont font;
  font.setFamilies(ui_font_families());
  // The same size as the sheet's "body" role, and in pixels like all its sizes, so a widget
  // without a fontRole matches body text.
  font.setPixelSize(15);
#ifdef _WIN32
  // Outline fonts only, for every character: Qt's Windows font engine cannot measure a font that has
  // bitmaps only, such as Debian's emoji font, which Wine offers from the system. A log line with
  // a marker from it came out blank, taller than the log and millions of pixels wide.
  font.setStyleStrategy(QFont::ForceOutline);
#endif
  app.setFont(font);
  app.setStyleSheet(style_sheet());
}

// Property selectors are matched when a widget is polished, so setting the property alone would
// leave the old look. Unpolishing and polishing again makes the style look up the rules anew, and
// update schedules the repaint.
void set_look(QWidget* widget, const char* property, const QString& value) {
  // Saves the costly polish when nothing changes. A property never set reads as an empty string,
  // so setting it to an empty value also ends here.
  if (widget->property(property).toString() == value) return;
  widget->setProperty(property, value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace ae::gui
