// The window lays out within its own width whatever fonts the system offers: at its narrowest, in
// both languages, with the panels open, while a job runs and with a phone whose name is long, every
// widget lies inside the window and every step button shows its whole text. The dialogs and the
// notice are no wider than the window either. Under Wine this runs in a prefix with no fonts of its
// own (tests/windows/wine_bare_layout_test.sh), where a bitmap-only colour emoji font is what the
// system falls back on, at 100 % and 150 %.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "engine/frame/language.h"
#include "tests/window/app_fixture.h"
#include "tests/window/dialog_driver.h"
#include "window/theme.h"

namespace ae::gui {
namespace {

// The narrowest the user can make the window.
constexpr int NARROWEST = 820;

QString describe(const QWidget* w) {
  QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  if (const auto* label = qobject_cast<const QLabel*>(w)) name += " \"" + label->text().left(40) + "\"";
  if (const auto* button = qobject_cast<const QPushButton*>(w)) name += " \"" + button->text() + "\"";
  return name;
}

// The horizontal extent, in `top`'s coordinates, that `w` must stay inside: the scroll area's
// viewport for what scrolls, else the top-level window itself.
std::pair<int, int> room_of(const QWidget* top, const QWidget* w) {
  if (const auto* scroll = top->findChild<QScrollArea*>("scroll"); scroll && scroll->viewport()->isAncestorOf(w)) {
    const int left = scroll->viewport()->mapTo(top, QPoint(0, 0)).x();
    return {left, left + scroll->viewport()->width()};
  }
  return {0, top->width()};
}

// Every shown widget of the top-level window `top` that sticks out of it sideways, and every
// one-line label whose text is cut.
QStringList overflowing(const QWidget* top) {
  QStringList faults;
  for (const QWidget* w : top->findChildren<QWidget*>()) {
    if (w->window() != top || !w->isVisibleTo(top)) continue;
    const int left = w->mapTo(top, QPoint(0, 0)).x();
    const auto [room_left, room_right] = room_of(top, w);
    if (left < room_left || left + w->width() > room_right) {
      faults << QStringLiteral("%1 spans x %2 to %3, outside %4 to %5")
                    .arg(describe(w))
                    .arg(left)
                    .arg(left + w->width())
                    .arg(room_left)
                    .arg(room_right);
    }
    const auto* label = qobject_cast<const QLabel*>(w);
    if (label && !label->wordWrap() && label->pixmap().isNull() && label->minimumSizeHint().width() > label->width())
      faults << QStringLiteral("%1 needs %2 but has %3").arg(describe(w)).arg(label->minimumSizeHint().width()).arg(label->width());
  }
  return faults;
}

}  // namespace

class LayoutTest : public QObject, AppFixture {
  Q_OBJECT

  QStringList faults_;

  // Notes what sticks out of the main window in the state it is in.
  void check_window(const QString& state) {
    QApplication::processEvents();
    QStringList faults = overflowing(app_.get());
    if (app_->width() != NARROWEST) faults << QStringLiteral("the window is %1 wide, not %2").arg(app_->width()).arg(NARROWEST);
    for (const char* name : {"b_probe", "b_list", "b_run"}) {
      auto* b = child<QPushButton>(name);
      const int needed = QFontMetrics(b->font()).horizontalAdvance(b->text()) + 2 * 12;  // the style's padding
      if (needed > b->width()) faults << QStringLiteral("%1 is %2 wide for a text that needs %3").arg(describe(b)).arg(b->width()).arg(needed);
    }
    // The log wraps its lines: whatever its markers are drawn with, none is wider than the log.
    auto* log_box = child<QPlainTextEdit>("text");
    if (log_box->isVisibleTo(app_.get()) && log_box->horizontalScrollBar()->maximum() > 0)
      faults << QStringLiteral("the log's lines are %1 wider than the log").arg(log_box->horizontalScrollBar()->maximum());
    for (const QString& fault : faults) faults_ << state + ": " + fault;
  }

  // Notes what sticks out of a dialog or notice, and one that is wider than the main window.
  void check_dialog(const QString& which, QWidget* dialog) {
    QApplication::processEvents();
    if (dialog->width() > app_->width())
      faults_ << QStringLiteral("the %1 is %2 wide, the window %3").arg(which).arg(dialog->width()).arg(app_->width());
    for (const QString& fault : overflowing(dialog)) faults_ << which + ": " + fault;
  }

  void check_modal(const QString& which, const std::function<void()>& open_it) {
    bool opened = false;
    test::when_dialog_opens([&](QDialog* d) {
      opened = true;
      check_dialog(which, d);
      d->close();
    });
    open_it();
    if (!opened) faults_ << "no " + which + " dialog opened";
  }

 private slots:
  void initTestCase() {
    apply_theme(*static_cast<QApplication*>(QCoreApplication::instance()));
    qInfo("device pixel ratio %g", QGuiApplication::primaryScreen()->devicePixelRatio());
  }
  void init() {
    dir_ = std::make_unique<test::TempDir>();
    faults_.clear();
  }
  void cleanup() {
    app_.reset();
    dir_.reset();
  }

  void everything_fits_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("ja") << "ja";
    QTest::newRow("en") << "en";
  }

  // One window per language, at its narrowest, through the states a user meets.
  void everything_fits() {
    QFETCH(QString, lang);
    open("{\"lang\": \"" + lang.toStdString() + "\"}");
    app_->resize(NARROWEST, app_->height());
    check_window("first start");

    child<QPushButton>("set_head")->click();
    child<QPushButton>("log_head")->click();
    check_window("both panels open");

    // A phone with a long name that ends in an emoji, its statistics, and a long file downloading.
    app_->_on_event({"device_info", "Aki's iPhone 15 Pro Max of the Photography Club of the Northern District 📱", "17.5.1"});
    app_->_on_event({"counts", R"({"items": 123456, "albums": 4321, "bytes": 987654321098})", {}});
    app_->_enter_running_ui();
    app_->_on_progress({"download", 1234, 123456, 5000000000, 987654321098,
                        "DCIM/100APPLE/IMG_0001_a_very_long_file_name_that_a_phone_could_well_have_made_🎉.HEIC"});
    app_->_log("✅ 📱 🔌 💾 ☁ 📁 🏷 📝 🗑 ⏳ ✗ ※ ⚠ ❌\n");
    check_window("a backup running");
    app_->_leave_running_ui();

    check_modal("question", [this] { app_->_ask_yes_no(app_->S("confirm_run")); });
    check_modal("message", [this] { app_->_tell(app_->S("need_dest")); });
    check_modal("about", [this] { app_->_show_about(); });
    app_->_show_notice(app_->S("disc_title"), qtext(t("iPhoneとの接続が切れました。\nケーブルをつなぎ直すと、自動で続きから再開します。",
                                                     "Lost connection to the iPhone.\nReconnect the cable and the backup resumes automatically.")));
    QVERIFY(app_->notice());
    check_dialog("notice", app_->notice());
    app_->_close_notice();

    // Qt shortens a failure's message: every fault is listed before it.
    for (const QString& fault : faults_) qWarning("%s", qPrintable(fault));
    QVERIFY2(faults_.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults_.size())));
  }
};

}  // namespace ae::gui

QTEST_MAIN(ae::gui::LayoutTest)
#include "layout_test.moc"
