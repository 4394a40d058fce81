// The log draws the marks that begin the engine's lines as the window's symbols, in the room of
// the character, and keeps the characters for copying and for screen readers.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <algorithm>

#include "window/log_view.h"
#include "window/theme.h"

namespace ae::gui {
namespace {

// Symbols that lead a text and come from the Japanese fonts every system has: the stop square of
// the stop button, the rules around a step's name, the copyright sign.
constexpr char32_t FONT_SYMBOLS[] = {U'■', U'─', U'©'};

// The symbols that begin a line of a string literal in the program's own sources (after blanks
// and escaped line ends), with where they were found.
QStringList leading_symbols(const QString& folder) {
  static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
  static const QRegularExpression line_start(QStringLiteral("(?:^|\\\\n)(?: |\\\\n)*(.)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  QStringList found;
  QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString source = QString::fromUtf8(file.readAll());
    for (auto texts = literal.globalMatch(source); texts.hasNext();) {
      const QString text = texts.next().captured(1);
      for (auto starts = line_start.globalMatch(text); starts.hasNext();) {
        const auto start = starts.next();
        const QString rest = text.mid(start.capturedStart(1));
        const char32_t c = rest.toUcs4().value(0);
        if (QChar::category(c) == QChar::Symbol_Other) found << QString::fromUcs4(&c, 1) + "  " + path;
      }
    }
  }
  return found;
}

int pixels_of(const QImage& image, const QRectF& box, const QColor& colour) {
  int n = 0;
  const qreal scale = image.devicePixelRatio();
  const QRect area = QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect().intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

}  // namespace

class LogViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { apply_theme(*static_cast<QApplication*>(QCoreApplication::instance())); }

  // A mark the engine or the window starts a line with and the log does not draw fails here.
  void every_leading_mark_of_the_sources_is_drawn() {
    QStringList faults;
    int marks = 0;
    for (const char* folder : {"engine", "window"}) {
      const QStringList found = leading_symbols(QStringLiteral(AE_SOURCE_DIR "/") + folder);
      for (const QString& entry : found) {
        const char32_t c = entry.toUcs4().value(0);
        if (log_mark_symbol(c)) {
          ++marks;
        } else if (std::find(std::begin(FONT_SYMBOLS), std::end(FONT_SYMBOLS), c) == std::end(FONT_SYMBOLS)) {
          faults << entry;
        }
      }
    }
    QVERIFY2(marks > 100, qPrintable(QString::number(marks) + " marks found: are the sources at " AE_SOURCE_DIR "?"));
    QVERIFY2(faults.isEmpty(), qPrintable("marks the log does not draw:\n" + faults.join('\n')));
  }

  void finds_the_marks_of_a_line_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("places");  // start and length of each mark
    QTest::newRow("plain") << "   iPhoneにつながりました" << QList<int>{};
    QTest::newRow("leading") << "   ✅ iPhoneにつながりました" << QList<int>{3, 1};
    QTest::newRow("outside the basic plane") << "     📁 旅行  (12)" << QList<int>{5, 2};
    QTest::newRow("with its variation selector") << "⚠\uFE0F 注意" << QList<int>{0, 2};
    QTest::newRow("within the line") << "✅ 無事です（上の ⚠ を参照）" << QList<int>{0, 1, 10, 1};
    QTest::newRow("arrows are text") << "   📝 改名/移動: a → b" << QList<int>{3, 2};
  }
  void finds_the_marks_of_a_line() {
    QFETCH(QString, line);
    QFETCH(QList<int>, places);
    QList<int> found;
    for (const MarkAt& mark : marks_in(line)) found << static_cast<int>(mark.start) << static_cast<int>(mark.length);
    QCOMPARE(found, places);
  }

  // Each mark is drawn as its symbol in its colours, in room of its own before the text that
  // follows; greyed while the log is.
  void draws_each_mark_in_its_room() {
    LogView view(nullptr);
    view.resize(700, 400);
    const QString lines = QStringLiteral("✅ 完了\n❌ 失敗\n   ⚠ 注意\n   ☁ iCloud\n     📁 旅行\n   ✗ 取得できず\n   🗑 退避\n"
                                         "   🏷 種類\n   📝 改名\n   💾 保存先\n   ⏳ 待機\n📱 iPhone\n🔌 ケーブル");
    view.setPlainText(lines);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto drawn = view.drawn_marks();
    QCOMPARE(drawn.size(), std::size_t{13});
    const QList<Symbol> expected{Symbol::done, Symbol::failed, Symbol::warning, Symbol::cloud, Symbol::folder,
                                 Symbol::skipped, Symbol::bin, Symbol::tag, Symbol::note, Symbol::disk,
                                 Symbol::hourglass, Symbol::phone, Symbol::plug};
    QTextBlock block = view.document()->firstBlock();
    for (std::size_t i = 0; i < drawn.size(); ++i, block = block.next()) {
      const auto& [box, symbol] = drawn[i];
      QCOMPARE(symbol, expected[static_cast<qsizetype>(i)]);
      // The text after the mark starts right of its symbol.
      QTextCursor after(block);
      after.setPosition(block.position() + static_cast<int>(marks_in(block.text()).front().start +
                                                            marks_in(block.text()).front().length));
      QVERIFY2(view.cursorRect(after).left() >= box.right(), qPrintable(block.text()));
      QVERIFY(box.height() >= 10 && box.bottom() <= view.viewport()->height());
    }
    const auto colour_in_first_box = [&view, &drawn](const char* colour) {
      return pixels_of(view.viewport()->grab().toImage(), drawn.front().first, QColor(colour));
    };
    QVERIFY(colour_in_first_box(OK) > 10);
    view.setEnabled(false);
    QCOMPARE(colour_in_first_box(OK), 0);
    QVERIFY(colour_in_first_box(LINE) > 10);
  }

  // Copying and screen readers get the marks as the engine wrote them.
  void keeps_the_marks_in_the_text() {
    LogView view(nullptr);
    const QString lines = QStringLiteral("\n✅ 完了  → C:\\写真\n   ✗ 取得できず: a.jpg\n     📁 旅行  (3)");
    view.setPlainText(lines);
    view.appendPlainText(QStringLiteral("⚠ 最後"));
    const QString all = lines + "\n⚠ 最後";
    QCOMPARE(view.toPlainText(), all);
    view.selectAll();
    view.copy();
    QCOMPARE(QApplication::clipboard()->text(), all);
    QAccessible::setActive(true);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(reader && reader->textInterface());
    QCOMPARE(reader->textInterface()->text(0, reader->textInterface()->characterCount()), all);
  }
};

}  // namespace ae::gui

QTEST_MAIN(ae::gui::LogViewTest)
#include "log_view_test.moc"
