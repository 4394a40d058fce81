// Every character the window shows has a glyph in the fonts it asks for or in what the system
// falls back on from them: Japanese, the arrows and dots, and the emoji markers, never a box.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>
#include <string_view>

#include "window/texts.h"
#include "window/theme.h"

namespace ae::gui {

namespace {

// The markers that the engine's log lines start with and that the log panel does not draw as
// symbols of its own (see log_view.h): it shows them in the same fonts.
constexpr std::string_view LOG_MARKERS = "※";

// Characters that draw nothing of their own: blanks, line ends, joiners and variation selectors.
bool draws_nothing(char32_t c) {
  return QChar::isSpace(c) || c == U'\u200d' || (c >= U'\ufe00' && c <= U'\ufe0f') || QChar::category(c) == QChar::Other_Control;
}

// The characters of `text` that the font cannot draw, as text.
QString missing_glyphs(const QFontMetrics& metrics, std::string_view text) {
  QString missing;
  for (const char32_t c : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4())
    if (!draws_nothing(c) && !metrics.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1) + ' ';
  return missing;
}

}  // namespace

class FontsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { apply_theme(*static_cast<QApplication*>(QCoreApplication::instance())); }

  void asks_for_a_family_this_system_has() {
    const QStringList present = QFontDatabase::families();
    QStringList found;
    for (const QString& family : ui_font_families())
      if (present.contains(family)) found << family;
    QVERIFY2(!found.isEmpty(), qPrintable("none of " + ui_font_families().join(", ") + " is installed"));
  }

  void every_text_has_its_glyphs() {
    const QFontMetrics metrics(QApplication::font());
    QStringList faults;
    for (const TextEntry& entry : STR) {
      for (const std::string_view text : {entry.ja, entry.en}) {
        const QString missing = missing_glyphs(metrics, text);
        if (!missing.isEmpty()) faults << QString::fromUtf8(entry.key.data(), static_cast<qsizetype>(entry.key.size())) + ": " + missing;
      }
    }
    const QString markers = missing_glyphs(metrics, LOG_MARKERS);
    if (!markers.isEmpty()) faults << "log markers: " + markers;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }
};

}  // namespace ae::gui

QTEST_MAIN(ae::gui::FontsTest)
#include "fonts_test.moc"
