// Step 1, the connection check, through the real device client against the simulated phone: what
// it tells about the phone, and Stop at each point where the check looks at the cancel flag.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <libimobiledevice/afc.h>
#include <memory>
#include <string>

#include "engine/frame/cancel.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/window/app_fixture.h"
#include "tests/window/dialog_driver.h"
#include "window/gui.h"
#include "window/theme.h"

namespace ae::gui {

namespace {

// The two places where a test puts the database, relative to the phone's folder. The check looks
// at this one first and at OTHER_DB after it.
constexpr const char* MAIN_DB = "PhotoData/Photos.sqlite";
constexpr const char* OTHER_DB = "PhotoData/PhotoData/Photos.sqlite";

}  // namespace

// Each test, and each row of a test with a _data slot, runs between init() and cleanup(), so each
// gets its own app, phone and folders. The tests share one path: start_phone(), then the faults or
// trust settings, then open() and _do_probe(), and last a wait for job_running() to turn false.
// The checks on the final state come after that wait, as the job runs on while the event loop
// turns.
class ProbeTest : public QObject, AppFixture {
  Q_OBJECT

  std::unique_ptr<test::TempDir> phone_dir_;
  // Serves the files in phone_dir_, so it stands after it: members are destroyed in reverse order,
  // and the folder must outlast the simulator.
  std::unique_ptr<test::Devsim> devsim_;

  // A phone named Aki's iPhone on iOS 17.5, with a database of this size at this path (none
  // without a path).
  test::Devsim& start_phone(const char* db_path, std::size_t db_bytes = 1) {
    // The folder is made and filled before the simulator gets its path.
    phone_dir_ = std::make_unique<test::TempDir>();
    std::filesystem::create_directories(*phone_dir_ / "DCIM" / "100APPLE");
    // The file holds nothing but the letter x, so what the tests expect rests on its place and
    // size, not on its content.
    if (db_path) test::write_file(*phone_dir_ / db_path, std::string(db_bytes, 'x'));
    devsim_ = std::make_unique<test::Devsim>(
        std::vector<test::SimPhone>{test::trusted_phone(phone_dir_->path(), {}, "Aki's iPhone", "17.5")});
    // The reference points into devsim_ and is good until cleanup() resets it.
    return *devsim_;
  }

  QString status() const { return child<QLabel>("status_label")->text(); }

 private slots:
  // The cast holds because QTEST_MAIN creates a QApplication in a test that uses widgets.
  void initTestCase() { apply_theme(*static_cast<QApplication*>(QCoreApplication::instance())); }
  void init() { dir_ = std::make_unique<test::TempDir>(); }
  void cleanup() {
    // The app goes first, while the phone it talks to still exists. Then the simulator goes, and
    // after it the folder it serves.
    app_.reset();
    devsim_.reset();
    phone_dir_.reset();
    dir_.reset();
  }

  void tells_about_the_phone_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("db_path");
    QTest::addColumn<int>("db_bytes");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("shown");
    // Empty when the phone refuses nothing. Otherwise the path whose stat request fails.
    QTest::addColumn<QString>("refused");  // a place the phone refuses to show
    // 3 * 1048576 bytes must read as 3 MB in the log.
    QTest::newRow("database, English")
        << "en" << MAIN_DB << 3 * 1048576
        << "✅ Connected  Aki's iPhone / iOS 17.5\n✅ Album info is readable (3 MB)\nNext, press \"2 Review albums\"."
        << "iOS 17.5  ·  Connected" << "Connection check finished" << "";
    // Nothing lies at the first place here, so the check has to go on to the second one to report
    // 5 MB.
    QTest::newRow("database at the second place, Japanese")
        << "ja" << OTHER_DB << 5 * 1048576
        << "✅ 接続できました  Aki's iPhone / iOS 17.5\n✅ アルバム情報を読めます（5 MB）\n次は「2 アルバムを確認」"
        << "iOS 17.5  ·  接続済み" << "接続の確認が終わりました" << "";
    // A refusal must not end the search: the first place answers "permission denied" instead of
    // "not found", and the 1 MB file at the second place still counts.
    QTest::newRow("first place refused, as the review finds the second")
        << "en" << OTHER_DB << 1048576
        << "✅ Connected  Aki's iPhone / iOS 17.5\n✅ Album info is readable (1 MB)\nNext, press \"2 Review albums\"."
        << "iOS 17.5  ·  Connected" << "Connection check finished" << MAIN_DB;
    // The empty path makes no database at all. The check still finishes and counts as done, with a
    // warning in place of the size.
    QTest::newRow("no database")
        << "en" << "" << 0
        << "✅ Connected  Aki's iPhone / iOS 17.5\n⚠ Album info is not reachable over USB. This iOS version may be "
           "unsupported.\n"
        << "iOS 17.5  ·  Connected" << "Connection check finished" << "";
  }
  void tells_about_the_phone() {
    QFETCH(QString, lang);
    QFETCH(QString, db_path);
    QFETCH(int, db_bytes);
    QFETCH(QString, logged);
    QFETCH(QString, sub);
    QFETCH(QString, shown);
    QFETCH(QString, refused);
    const std::string path = db_path.toStdString();
    // An empty column becomes nullptr, which start_phone() takes as "no database".
    test::Devsim& phone = start_phone(path.empty() ? nullptr : path.c_str(), static_cast<std::size_t>(db_bytes));
    if (!refused.isEmpty()) {
      // A real file goes to the refused place, so that the denial is the only thing wrong with it.
      // In afc.cpp an error from resolving the path would win over the injected one.
      test::write_file(*phone_dir_ / refused.toStdString(), "unreadable");
      phone.fail(test::SimFileOp::stat, refused.toStdString(), AFC_E_PERM_DENIED);
    }
    // The language is put into the JSON unescaped, which works for plain codes such as en and ja.
    open(R"({"lang":")" + lang.toStdString() + R"("})");
    app_->_do_probe();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), 20000);
    QVERIFY2(log().contains(logged), qPrintable(log()));
    QCOMPARE(child<QLabel>("dev_name")->text(), QString("Aki's iPhone"));
    QCOMPARE(child<QLabel>("dev_sub")->text(), sub);
    QCOMPARE(status(), shown);
    // Holds for the row without a database too: the step is about the connection.
    QVERIFY(app_->state().step_done[1]);
    // The simulator counts on its own side and may lag behind the end of the job, so this polls
    // until each opened connection is closed.
    QTRY_COMPARE(phone.counter("connections.closed"), phone.counter("connections.opened"));
  }

  // A phone that never met this PC: the check shows that it waits for Trust (device card, notice,
  // status line) and goes on by itself after the tap, 5 s after the first question.
  void first_contact_waits_for_trust_and_goes_on() {
    test::Devsim& phone = start_phone(MAIN_DB);
    // Both sides must forget the pairing before the check starts, or it would connect without a
    // question.
    phone.reset_trust();
    phone.drop_pair_record();
    phone.command("trust-after 0 5000");
    open(R"({"lang":"en"})");
    app_->_do_probe();
    // The waiting text is the sign to go on. The four checks after it look at a passing state and
    // have to run before the tap arrives.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("dev_sub")->text(),
                              QString("Waiting for \"Trust\" — unlock the iPhone and tap \"Trust\""), 20000);
    QVERIFY(app_->notice() && app_->notice()->isVisible());
    QCOMPARE(app_->notice()->windowTitle(), QString("Tap \"Trust\" on the iPhone"));
    QCOMPARE(status(), QString("Waiting for \"Trust\" to be tapped on the iPhone (it goes on by itself)"));
    QVERIFY(app_->state().log_open);
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), 20000);
    QVERIFY2(log().contains("✅ Connected to the iPhone\n✅ Connected  Aki's iPhone / iOS 17.5\n"), qPrintable(log()));
    QCOMPARE(child<QLabel>("dev_sub")->text(), QString("iOS 17.5  ·  Connected"));
    // Polled, since the notice may close a moment after the job ends.
    QTRY_VERIFY(!app_->notice());
    QCOMPARE(status(), QString("Connection check finished"));
  }

  // "Don't Trust": the refusal in the log, which opens, and a card that waits no more.
  void dont_trust_ends_the_check_with_the_way_back() {
    test::Devsim& phone = start_phone(MAIN_DB);
    phone.reset_trust();
    phone.drop_pair_record();
    open(R"({"lang":"en"})");
    app_->_do_probe();
    // The tap needs a question on the phone to answer, so the test waits until one dialog has been
    // counted.
    QTRY_COMPARE_WITH_TIMEOUT(phone.counter("trust.dialogs"), std::uint64_t{1}, 20000);
    phone.tap_dont_trust();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), 20000);
    QVERIFY2(log().contains("\n❌ \"Don't Trust\" was chosen on the iPhone, so this PC cannot connect to it.\n"),
             qPrintable(log()));
    QVERIFY(app_->state().log_open);
    QCOMPARE(status(), QString("Aborted. See the message above"));
    QCOMPARE(child<QLabel>("dev_sub")->text(), QString("Not connected — press \"1 Check connection\""));
    QTRY_VERIFY(!app_->notice());
  }

  void no_phone_aborts_with_the_connection_help() {
    // The simulator keeps running, but without a phone attached to it.
    start_phone(MAIN_DB).unplug();
    open(R"({"lang":"en"})");
    app_->_do_probe();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), 20000);
    QVERIFY2(log().contains("────\n\n❌ "), qPrintable(log()));  // the help's own glyph, nothing added
    QVERIFY(!log().contains("Connected"));
    QVERIFY(app_->state().log_open);
    QCOMPARE(status(), QString("Aborted. See the message above"));
    // No name was read, so the card shows the general word.
    QCOMPARE(child<QLabel>("dev_name")->text(), QString("iPhone"));
    QVERIFY(!app_->state().step_done[1]);
  }

  // The phone holds one request until the user has answered Stop; the check then ends as stopped
  // at its next look at the cancel flag.
  void stop_right_after_connecting_data() {
    // The kind of request to hold, as the simulator names it, for example "afc." and the
    // operation's name.
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("db_path");
    QTest::addColumn<bool>("named");
    // Held before the name is known, so neither the log nor the card may show it.
    QTest::newRow("while connecting") << "lockdown.StartSession" << MAIN_DB << false;
    QTest::newRow("before the first database place") << "lockdown.StartService" << MAIN_DB << true;
    // The held request is the one about the first place, where this row has no file. After its
    // release the check must see the flag before it asks about the second.
    QTest::newRow("before the second database place") << "afc.GetFileInfo" << OTHER_DB << true;
  }
  void stop_right_after_connecting() {
    QFETCH(QString, held);
    QFETCH(QString, db_path);
    QFETCH(bool, named);
    const std::string path = db_path.toStdString();
    test::Devsim& phone = start_phone(path.c_str());
    phone.stall(held.toStdString());
    open(R"({"lang":"en"})");
    app_->_do_probe();
    // Once the request is held the check cannot move on, so Stop falls at exactly this point.
    QTRY_VERIFY_WITH_TIMEOUT(phone.counter("stalled") == 1, 20000);
    // Set up before the click, because the click is what brings up the question.
    test::when_dialog_opens([](QDialog* d) { d->findChild<QPushButton*>("dialog_button_0")->click(); });  // yes
    child<QPushButton>("b_run")->click();
    // The flag must be set before the release, or the check could run past the point under test.
    QVERIFY(cancel_requested());
    phone.release_stalls();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), 20000);
    QVERIFY2(log().contains("Press \"1 Check connection\" again"), qPrintable(log()));
    QCOMPARE(status(), QString("Stopped (you can resume)"));
    QCOMPARE(log().contains("✅ Connected  Aki's iPhone / iOS 17.5"), named);
    QCOMPARE(child<QLabel>("dev_name")->text(), named ? QString("Aki's iPhone") : QString("iPhone"));
    QVERIFY(!log().contains("Album info"));
    QVERIFY(!log().contains("Next, press"));
    QVERIFY(!app_->state().step_done[1]);
    // A stopped check has to close its connections just like a finished one.
    QTRY_COMPARE(phone.counter("connections.closed"), phone.counter("connections.opened"));
  }
};

}  // namespace ae::gui

// Supplies main(). The moc file is included below because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_MAIN(ae::gui::ProbeTest)
#include "probe_test.moc"
