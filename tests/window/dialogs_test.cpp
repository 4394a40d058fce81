// The window's dialogs and notices: where they open, what each way of closing them returns, and
// that the window keeps working while they are open.
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/support/temp_dir.h"
#include "tests/window/dialog_driver.h"
#include "window/dialog_position.h"
#include "window/gui.h"
#include "window/theme.h"

namespace ae::gui {

// Opens a real window for each test and checks the dialogs and notices that it shows. The two
// differ in how they hold control: a dialog call returns when the dialog is closed, so its answer
// is queued with when_dialog_opens first and the result is compared afterwards, while a notice
// returns at once and is followed through a QPointer, which turns null when the widget is deleted.
// The placing of both is tested first as plain arithmetic on rectangles, then against the real
// window.
class DialogsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  // Declared after dir_, so it is destroyed first even without cleanup: the window never outlives
  // the folder of its settings file.
  std::unique_ptr<App> app_;

 private slots:
  void initTestCase() { apply_theme(*static_cast<QApplication*>(QCoreApplication::instance())); }

  void init() {
    dir_ = std::make_unique<test::TempDir>();
    // There is no settings file in the new folder, so the window starts in Japanese, as the titles
    // compared below expect.
    app_ = std::make_unique<App>(SettingsFile(*dir_ / "_settings.json"));
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
  }

  void cleanup() {
    app_.reset();
    dir_.reset();
  }

  // Both kinds are centred across the window; a dialog opens a third of the way down the spare
  // height, a notice half way. In the first row x is 100 + (880 - 380) / 2 = 350, and y is 100 +
  // 520 / 3 = 273 for the dialog and 100 + 520 / 2 = 360 for the notice. The result is then kept
  // inside the screen.
  void positions_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("dialog");
    QTest::addColumn<QPoint>("notice");
    const QRect primary(0, 0, 1920, 1040);
    const QRect left_screen(-1920, 0, 1920, 1040);
    QTest::newRow("centred, a third down") << QRect(100, 100, 880, 820) << QSize(380, 300) << primary
                                           << QPoint(350, 273) << QPoint(350, 360);
    QTest::newRow("odd differences round down") << QRect(101, 101, 881, 821) << QSize(380, 300) << primary
                                                << QPoint(351, 274) << QPoint(351, 361);
    // The spare width is 400 - 481 = -81. Half of it, rounded down, is -41, so x is 500 - 41 =
    // 459; plain integer division would give -40 and 460.
    QTest::newRow("wider than the window: -81 gives -41")
        << QRect(500, 100, 400, 600) << QSize(481, 300) << primary << QPoint(459, 200) << QPoint(459, 250);
    QTest::newRow("left-hand screen keeps negative x")
        << QRect(-1500, 200, 880, 700) << QSize(380, 300) << left_screen << QPoint(-1250, 333)
        << QPoint(-1250, 400);
    QTest::newRow("near the top-left corner the notice stays on the screen")
        << QRect(0, 0, 300, 200) << QSize(380, 300) << primary << QPoint(0, 0) << QPoint(0, 0);
    // Centring gives -1920 - 40 = -1960, which is moved to the screen's own left edge at -1920. A
    // limit of 0 would throw the dialog onto the other screen.
    QTest::newRow("top-left of a left-hand screen is clamped to that screen, not to 0")
        << QRect(-1920, 0, 300, 200) << QSize(380, 300) << left_screen << QPoint(-1920, 0) << QPoint(-1920, 0);
    // Centring gives x = 1950 and y = 1073 or 1160. The largest place that still shows the whole
    // dialog is 1920 - 380 = 1540 and 1040 - 300 = 740.
    QTest::newRow("window hanging off the right edge")
        << QRect(1700, 900, 880, 820) << QSize(380, 300) << primary << QPoint(1540, 740) << QPoint(1540, 740);
  }

  void positions() {
    QFETCH(QRect, main);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QPoint, dialog);
    QFETCH(QPoint, notice);
    QCOMPARE(dialog_position(main, size, screen), dialog);
    QCOMPARE(notice_position(main, size, screen), notice);
  }

  // C++ division rounds towards zero, which shifts a negative difference the other way from a
  // positive one. floor_div rounds down on both sides of zero: -1 / 3 is 0, but floor_div(-1, 3)
  // is -1.
  void floor_division() {
    QCOMPARE(floor_div(-81, 2), -41);
    QCOMPARE(floor_div(81, 2), 40);
    QCOMPARE(floor_div(-80, 2), -40);
    QCOMPARE(floor_div(-1, 3), -1);
    QCOMPARE(floor_div(0, 3), 0);
  }

  void ways_of_closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");  // 1 yes, 0 no
    QTest::newRow("first button") << "first" << 1;
    QTest::newRow("second button") << "second" << 0;
    QTest::newRow("Enter presses the primary button") << "enter" << 1;
    QTest::newRow("Esc gives the last button") << "escape" << 0;
    QTest::newRow("close box gives the last button") << "close" << 0;
  }

  // Each row closes the same question in another way. Esc and the close box must count as the last
  // button, here no, so that getting rid of the question never confirms it.
  void ways_of_closing() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    QString primary_kind, other_kind;
    test::when_dialog_opens([&](QDialog* d) {
      // Both kinds are read before the dialog is closed, while its buttons are sure to exist.
      primary_kind = d->findChild<QPushButton*>("dialog_button_0")->property("kind").toString();
      other_kind = d->findChild<QPushButton*>("dialog_button_1")->property("kind").toString();
      if (how == "first") d->findChild<QPushButton*>("dialog_button_0")->click();
      if (how == "second") d->findChild<QPushButton*>("dialog_button_1")->click();
      // The key goes to the dialog, not to a button, so this checks which button the dialog itself
      // treats as the default.
      if (how == "enter") QTest::keyClick(d, Qt::Key_Return);
      if (how == "escape") QTest::keyClick(d, Qt::Key_Escape);
      if (how == "close") d->close();
    });
    QCOMPARE(app_->_ask_yes_no(app_->S("confirm_stop")), expected == 1);
    QCOMPARE(primary_kind, QString("primary"));
    QCOMPARE(other_kind, QString("secondary"));
  }

  // A dialog with one button has nothing to decide: its button carries no value, so pressing it
  // and using the close box must give the same empty result. The button is "secondary", not
  // "primary" as in a question.
  void message_dialog_returns_nothing_and_has_the_plain_button() {
    for (const bool by_close_box : {false, true}) {
      QString kind, title, symbol_name;
      std::optional<Symbol> symbol;
      test::when_dialog_opens([&](QDialog* d) {
        auto* close = d->findChild<QPushButton*>("dialog_button_0");
        kind = close->property("kind").toString();
        title = d->windowTitle();
        if (auto* view = d->findChild<SymbolView*>("symbol")) {
          symbol = view->symbol();
          symbol_name = view->accessibleName();
        }
        if (by_close_box) {
          d->close();
        } else {
          close->click();
        }
      });
      const DialogValue result = app_->_dialog(app_->S("about"), app_->S("about_body"),
                                               {{app_->S("close"), std::nullopt}}, Symbol::info);
      QVERIFY(!result.has_value());
      QCOMPARE(kind, QString("secondary"));
      QCOMPARE(title, QString("このツールについて"));
      // The optional stays empty when the dialog has no symbol view, and an empty optional is not
      // equal to Symbol::info, so a missing symbol fails here.
      QVERIFY(symbol == Symbol::info);
      QCOMPARE(symbol_name, QString("情報"));
    }
  }

  void dialog_opens_over_the_main_window() {
    QPoint at, expected;
    test::when_dialog_opens([&](QDialog* d) {
      // Place and size are read while the dialog is open, since the expected place depends on its
      // real size.
      at = d->pos();
      const QRect area = app_->screen()->availableGeometry();
      expected = dialog_position(app_->geometry(), d->size(), area);
      d->close();
    });
    app_->_tell(app_->S("need_dest"));
    QCOMPARE(at, expected);
  }

  // The dialog must run an event loop of its own and not block the thread: timers go on firing and
  // lines from a running job still reach the log.
  void window_keeps_working_while_a_dialog_is_open() {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    test::when_dialog_opens([&](QDialog* d) {
      QTest::qWait(200);
      app_->_log("⚠ while the dialog is open\n");
      d->close();
    });
    app_->_tell(app_->S("busy"));
    // In 200 ms a 20 ms timer can fire about ten times; asking for five leaves room for a slow
    // machine.
    QVERIFY(ticks >= 5);
    QVERIFY(app_->findChild<QPlainTextEdit*>("text")->toPlainText().contains("while the dialog is open"));
  }

  void notices() {
    app_->_show_notice("first", "one");
    QPointer<QWidget> first = app_->notice();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QVERIFY(first->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(first->windowTitle(), QString("first"));

    app_->_show_notice("second", "two\nlines");
    // The replaced notice is deleted from the event loop, so the loop needs a turn before the
    // pointer can be null.
    QTest::qWait(0);
    QVERIFY(!first);  // the first one is gone: only the latest notice shows
    QPointer<QWidget> second = app_->notice();
    QVERIFY(second);
    const QRect area = app_->screen()->availableGeometry();
    // A notice is placed from the window's outer frame, a dialog from the area inside it, so the
    // two tests pass different rectangles.
    QCOMPARE(second->pos(), notice_position(app_->frameGeometry(), second->size(), area));

    // The user closes it with its close box; the window never touches it again.
    second->close();
    QTest::qWait(0);
    QVERIFY(!second);
    QVERIFY(!app_->notice());
    // Closing with no notice open must do nothing, however often it is called: the user may have
    // closed it first.
    app_->_close_notice();
    app_->_close_notice();

    app_->_show_notice("third", "three");
    QPointer<QWidget> third = app_->notice();
    // The notice's own button must end it just as the close box does, and notice() must then be
    // null again.
    third->findChild<QPushButton*>("notice_close")->click();
    QTest::qWait(0);
    QVERIFY(!third);
    QVERIFY(!app_->notice());
  }
};

}  // namespace ae::gui

// Makes the QApplication that initTestCase casts to, then runs the slots. The moc output below is
// needed because the class is defined in a .cpp file.
QTEST_MAIN(ae::gui::DialogsTest)
#include "dialogs_test.moc"
