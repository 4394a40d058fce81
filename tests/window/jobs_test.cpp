// The window running jobs on its worker: each ending, Stop in each step, the log's counter lines,
// progress and events on the cards, and a flood of items from the worker.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/window/app_fixture.h"
#include "tests/window/dialog_driver.h"
#include "window/gui.h"
#include "window/theme.h"

namespace ae::gui {

// Drives the window with short scripted jobs instead of the engine and checks what a user would
// see. A test opens the window in one language, hands it a job function, starts a step, and lets
// Qt's event loop run until job_running() turns false; labels, log and saved settings are compared
// after that or while the job is held. The jobs reach the window through the message queue,
// directly or through _event, _progress and log, and learn of Stop through the shared cancel flag.
// Flags that a job captures by reference live on the test's stack, so a test waits for its job to
// end before it returns.
class JobsTest : public QObject, AppFixture {
  Q_OBJECT

  void open_in(const std::string& lang) { open(R"({"lang":")" + lang + R"("})"); }

  QString status() const { return child<QLabel>("status_label")->text(); }
  QString tone() const { return child<QLabel>("status_label")->property("tone").toString(); }

  // Starts the step with this job and waits until its done item has been handled.
  void run_step(int step, App::JobFunction job) {
    // The job has to be in place before the step starts. Step 3 goes straight to _start(3), so
    // callers have no start confirmation to answer; the wait at the end makes this helper unfit
    // for a job that ends only on Stop.
    app_->set_job_function(std::move(job));
    if (step == 1) app_->_do_probe();
    if (step == 2) app_->_do_list();
    if (step == 3) app_->_start(3);
    QTRY_VERIFY(!app_->job_running());
  }

  // Runs on the worker. It polls the cancel flag and then leaves through _check_cancel, so the job
  // ends as stopped; simply returning after the loop would count as a success.
  static void until_stopped() {
    while (!cancel_requested()) std::this_thread::yield();
    _check_cancel();
  }

  // Holds a job at a chosen point until the test's thread sets the flag, which is atomic because
  // two threads use it. The cancel flag is not looked at here, so a job waiting in this loop goes
  // on only when the test releases it.
  static void until(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::yield();
  }

  // Clicks the dialog's first (yes) or last (no) button.
  static void answer(QDialog* d, bool yes) {
    // Buttons are found by object name, so the answer does not depend on the dialog's language.
    d->findChild<QPushButton*>(yes ? "dialog_button_0" : "dialog_button_1")->click();
  }

  // The device card's statistic labels or values, left to right, joined by "|".
  QString stats(const char* prefix) const {
    QStringList texts;
    // Counts up from 0 until no label has the name, for example stat_label_0, then stat_label_1,
    // so the number of statistics need not be known. With none on the card the result is an empty
    // string, and a gap in the numbering would end the list early.
    for (int i = 0; const auto* label = app_->findChild<QLabel*>(prefix + QString::number(i)); ++i) {
      texts << label->text();
    }
    return texts.join('|');
  }

  static bool shows(const QWidget* window, const QString& text) {
    // Searches labels at any depth and compares the whole text, so a label that merely contains
    // the text does not count. Whether the label is visible is not considered.
    for (const auto* label : window->findChildren<QLabel*>()) {
      if (label->text() == text) return true;
    }
    return false;
  }

 private slots:
  void initTestCase() { apply_theme(*static_cast<QApplication*>(QCoreApplication::instance())); }
  void init() { dir_ = std::make_unique<test::TempDir>(); }
  void cleanup() {
    // The window goes before its directory: the settings file lives in there, and the directory
    // should outlast the object that uses it.
    app_.reset();
    dir_.reset();
  }

  // The number in "ending" selects what the job in each_ending throws, with 0 for a normal return.
  // An empty "logged" means that no particular log text is looked for.
  void each_ending_data() {
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("shown");
    QTest::newRow("success") << 0 << "" << "Backup finished";
    QTest::newRow("local io") << 1 << "\n💾 Disk full\n" << "Cannot write to the destination (check free space and permissions)";
    QTest::newRow("lost") << 2 << "\n🔌 Gone\n" << "Lost connection (reconnect and press 3 to resume)";
    // A RunAborted message brings its own mark and is logged as it is, whereas the plain "boom" of
    // the next row gets the mark added. A second mark on this row would make the expected text
    // miss.
    QTest::newRow("aborted") << 3 << "\n❌ No phone\n" << "Aborted. See the message above";
    QTest::newRow("other") << 4 << "\n❌ boom\n" << "Stopped with an error. Use \"Copy log\" to share it";
    // Only the mark is expected here; the full wording is compared by
    // foreign_throw_in_each_language.
    QTest::newRow("foreign") << 5 << "\n❌ " << "Stopped with an error. Use \"Copy log\" to share it";
  }
  void each_ending() {
    QFETCH(int, ending);
    QFETCH(QString, logged);
    QFETCH(QString, shown);
    open_in("en");
    app_->state().out_var = dir_->path().string();
    run_step(3, [ending](int, const RunOptions&, MessageQueue&) {
      // Sent before every ending, so that a missing last_backup after a failure comes from the
      // ending and not from an unknown item count.
      _event("counts", R"({"items": 1234})");
      if (ending == 1) throw LocalIOError("Disk full", 28);
      if (ending == 2) throw ConnectionLost("Gone");
      if (ending == 3) throw RunAborted("❌ No phone");
      if (ending == 4) throw std::runtime_error("boom");
      // An int is not derived from std::exception, so a handler for standard exceptions alone
      // would let it pass.
      if (ending == 5) throw 7;
    });
    QVERIFY(log().contains("──── Backup ────"));
    if (!logged.isEmpty()) QVERIFY2(log().contains(logged), qPrintable(log()));
    QCOMPARE(status(), shown);
    QCOMPARE(tone(), ending == 0 ? QString("ok") : QString("warn"));
    QCOMPARE(app_->state().step_done[3], ending == 0);
    QCOMPARE(child<QPushButton>("b_run")->text(), QString("3   Start backup"));
    QVERIFY(child<QPushButton>("b_run")->isEnabled() && child<QPushButton>("b_probe")->isEnabled());
    const Settings saved = Settings::parse(test::read_file(*dir_ / "_settings.json"));
    // Only a successful backup may be recorded as the last one. The count is saved as display
    // text: 1234 items become "1,234".
    QCOMPARE(saved.contains("last_backup"), ending == 0);
    if (ending == 0) QCOMPARE(saved["last_backup"]["items"].get<std::string>(), std::string("1,234"));
  }

  void foreign_throw_in_each_language_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ja") << "ja" << "\n❌ 原因のわからないエラーが起きました\n   （標準の例外ではありません）\n"
                        << "エラーで止まりました。「ログをコピー」で内容を共有してください";
    QTest::newRow("en") << "en" << "\n❌ An unknown error occurred\n   (not a standard exception)\n"
                        << "Stopped with an error. Use \"Copy log\" to share it";
  }
  void foreign_throw_in_each_language() {
    QFETCH(QString, lang);
    QFETCH(QString, logged);
    QFETCH(QString, shown);
    open_in(lang.toStdString());
    run_step(2, [](int, const RunOptions&, MessageQueue&) { throw 7; });
    // The message must be the very end of the log, so nothing may be written after it, and both of
    // its lines must be in the window's language.
    QVERIFY2(log().endsWith(logged), qPrintable(log()));
    QCOMPARE(status(), shown);
    QCOMPARE(tone(), QString("warn"));
  }

  // A backup that learned no item count still records when it ran, with an empty count.
  void last_backup_without_a_count_data() {
    // Each row is a way for the count to be unusable: no event at all, zero, a string where a
    // number belongs, and a negative number. All of them must save an empty text, neither "0" nor
    // "-5", and must not turn the backup into a failure.
    QTest::addColumn<QString>("counts");
    QTest::newRow("no counts event") << "";
    QTest::newRow("zero items") << R"({"items": 0, "albums": 3})";
    QTest::newRow("items not a number") << R"({"items": "1234"})";
    QTest::newRow("negative items") << R"({"items": -5})";
  }
  void last_backup_without_a_count() {
    QFETCH(QString, counts);
    open_in("en");
    run_step(3, [counts = counts.toStdString()](int, const RunOptions&, MessageQueue&) {
      if (!counts.empty()) _event("counts", counts);
    });
    QCOMPARE(status(), QString("Backup finished"));
    const Settings saved = Settings::parse(test::read_file(settings_path()));
    QCOMPARE(saved["last_backup"]["items"].get<std::string>(), std::string());
    const QString when = QString::fromStdString(saved["last_backup"]["when"].get<std::string>());
    QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d$)").match(when).hasMatch(), qPrintable(when));
  }

  // The button is named in the log with one space after the number, "3 Start backup", while the
  // button itself reads "3   Start backup" with three. The two texts are therefore not
  // interchangeable in these tests.
  void stop_in_each_step_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("button");
    QTest::newRow("check") << 1 << "1 Check connection";
    QTest::newRow("review") << 2 << "2 Review albums";
    QTest::newRow("backup") << 3 << "3 Start backup";
  }
  void stop_in_each_step() {
    QFETCH(int, step);
    QFETCH(QString, button);
    open_in("en");
    // Set and started by hand because run_step would wait for an end that comes only after the
    // Stop below.
    app_->set_job_function([](int, const RunOptions&, MessageQueue&) { until_stopped(); });
    app_->_start(step);
    QVERIFY(app_->job_running());
    // The answer must be arranged before the click: the question is modal, and click() does not
    // come back until it has been answered. While a job runs, b_run is the Stop button whichever
    // step is running.
    test::when_dialog_opens([](QDialog* d) { d->findChild<QPushButton*>("dialog_button_0")->click(); });  // yes
    child<QPushButton>("b_run")->click();
    QTRY_VERIFY(!app_->job_running());
    QVERIFY2(log().contains("Press \"" + button + "\" again"), qPrintable(log()));
    QCOMPARE(status(), QString("Stopped (you can resume)"));
    QCOMPARE(tone(), QString("warn"));
    QVERIFY(!app_->state().step_done[step]);
    QVERIFY(child<QPushButton>("b_run")->isEnabled());
  }

  // After a step in one language, a switch shows the status line, the device sub-line and the
  // statistic labels in the other; the log keeps what it wrote.
  void language_switch_after_a_step_data() {
    QTest::addColumn<int>("step");  // steps 1 up to this one run in turn
    QTest::addColumn<bool>("lost");  // the last one loses the phone
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("status_from");
    QTest::addColumn<QString>("status_to");
    QTest::addColumn<QString>("sub_from");
    QTest::addColumn<QString>("sub_to");
    QTest::addColumn<QString>("labels_from");
    QTest::addColumn<QString>("labels_to");
    QTest::addColumn<QString>("values");
    // A check sends no counts, so the card has no statistics yet and both label lists and the
    // values are empty.
    QTest::newRow("check, Japanese to English")
        << 1 << false << "ja" << "接続の確認が終わりました" << "Connection check finished" << "iOS 17.5  ·  接続済み"
        << "iOS 17.5  ·  Connected" << "" << "" << "";
    QTest::newRow("review, English to Japanese")
        << 2 << false << "en" << "Album review finished" << "アルバムの確認が終わりました" << "iOS 17.5  ·  Connected"
        << "iOS 17.5  ·  接続済み" << "Photos & videos|Albums" << "写真・動画|アルバム" << "12,345|7";
    QTest::newRow("backup, Japanese to English")
        << 3 << false << "ja" << "バックアップが終わりました" << "Backup finished" << "iOS 17.5  ·  接続済み"
        << "iOS 17.5  ·  Connected" << "写真・動画|アルバム|GB" << "Photos & videos|Albums|GB" << "12,345|7|3.0";
    QTest::newRow("backup lost, English to Japanese")
        << 3 << true << "en" << "Lost connection (reconnect and press 3 to resume)"
        << "iPhoneとの接続が切れました（つなぎ直して3を押すと続きから）" << "iOS 17.5  ·  Connected"
        << "iOS 17.5  ·  接続済み" << "Photos & videos|Albums|GB" << "写真・動画|アルバム|GB" << "12,345|7|3.0";
  }
  void language_switch_after_a_step() {
    QFETCH(int, step);
    QFETCH(bool, lost);
    QFETCH(QString, from);
    QFETCH(QString, status_from);
    QFETCH(QString, status_to);
    QFETCH(QString, sub_from);
    QFETCH(QString, sub_to);
    QFETCH(QString, labels_from);
    QFETCH(QString, labels_to);
    QFETCH(QString, values);
    open_in(from.toStdString());
    for (int s = 1; s <= step; ++s) {
      // The phone is lost only in the last step, after that step's event has been sent, so even
      // the "lost" row has its size on the card. Step 3 sends bytes alone and the items and albums
      // of step 2 must survive it: counts add to what is known and do not replace it.
      run_step(s, [lose = lost && s == step](int n, const RunOptions&, MessageQueue& queue) {
        if (n == 1) queue.post(EventItem{"device_info", "Aki's iPhone", "17.5"});
        if (n == 2) _event("counts", R"({"items": 12345, "albums": 7})");
        // 3221225472 is 3 × 1073741824, which the card shows as 3.0 GB.
        if (n == 3) _event("counts", R"({"bytes": 3221225472})");
        if (lose) throw ConnectionLost("Gone");
      });
    }
    QCOMPARE(status(), status_from);
    QCOMPARE(child<QLabel>("dev_sub")->text(), sub_from);
    QCOMPARE(stats("stat_label_"), labels_from);
    const QString written = log();

    // The right half of the switch selects English and the left half Japanese, so this clicks the
    // language that is not in use.
    child<QPushButton>(from == "ja" ? "lang_right" : "lang_left")->click();
    QTRY_COMPARE(child<QPushButton>("b_probe")->text(),
                 from == "ja" ? QString("1   Check connection") : QString("1   接続を確認"));
    QCOMPARE(status(), status_to);
    QCOMPARE(child<QLabel>("dev_name")->text(), QString("Aki's iPhone"));
    QCOMPARE(child<QLabel>("dev_sub")->text(), sub_to);
    QCOMPARE(stats("stat_label_"), labels_to);
    QCOMPARE(stats("stat_value_"), values);
    // The log is compared as a whole: lines already written stay in the old language, and the
    // switch itself must not add any.
    QCOMPARE(log(), written);
  }

  // After a step ends, the keyboard focus waits on the step to take next, whichever way it ended;
  // the step was pressed from the keyboard, as a user without a mouse would.
  void focus_rests_on_the_next_step_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("ending");  // 0 success, 1 an error, 2 stopped
    QTest::addColumn<QString>("focused");
    QTest::newRow("check succeeds") << 1 << 0 << "b_list";
    QTest::newRow("check fails") << 1 << 1 << "b_probe";
    QTest::newRow("check stopped") << 1 << 2 << "b_probe";
    QTest::newRow("review succeeds") << 2 << 0 << "b_run";
    QTest::newRow("review fails") << 2 << 1 << "b_list";
    QTest::newRow("backup succeeds") << 3 << 0 << "b_run";
    QTest::newRow("backup stopped") << 3 << 2 << "b_run";
  }
  void focus_rests_on_the_next_step() {
    QFETCH(int, step);
    QFETCH(int, ending);
    QFETCH(QString, focused);
    open_in("en");
    // Marks the steps before the tested one as done, as if the user had worked up to it; for step
    // 3 these are 1 and 2. _refresh_steps then brings the buttons in line with the changed state
    // before one is pressed.
    for (int done = 1; done < step; ++done) app_->state().step_done[done] = true;
    app_->_refresh_steps();
    app_->state().out_var = (*dir_ / "not made").string();
    app_->state().options.skip_pull = true;  // no confirmation before the backup
    // Ending 0 matches neither condition, so the job returns at once and counts as a success.
    app_->set_job_function([ending](int, const RunOptions&, MessageQueue&) {
      if (ending == 1) throw ConnectionLost("Gone");
      if (ending == 2) until_stopped();
    });
    const char* names[] = {"b_probe", "b_list", "b_run"};
    auto* pressed = child<QPushButton>(names[step - 1]);
    pressed->setFocus();
    QTest::keyClick(pressed, Qt::Key_Space);
    QVERIFY(app_->job_running() || ending == 0);
    if (ending == 2) {
      test::when_dialog_opens([](QDialog* d) { answer(d, true); });
      child<QPushButton>("b_run")->click();
    }
    QTRY_VERIFY(!app_->job_running());
    // Checked first because focusWidget() is null when nothing has the focus, and the next line
    // dereferences it.
    QVERIFY(app_->focusWidget());
    QCOMPARE(app_->focusWidget()->objectName(), focused);
  }

  // A destination being typed while the job ends keeps the focus.
  void typing_a_destination_keeps_the_focus() {
    open_in("en");
    std::atomic<bool> end{false};
    // The job is held open so that the focus is certain to be in the destination field before the
    // end is handled. With a job that returned at once, the end could come first and the test
    // would prove nothing.
    app_->set_job_function([&end](int, const RunOptions&, MessageQueue&) { until(end); });
    app_->_do_probe();
    child<QLineEdit>("out_entry")->setFocus();
    end = true;
    QTRY_VERIFY(!app_->job_running());
    QVERIFY(app_->focusWidget());
    QCOMPARE(app_->focusWidget()->objectName(), QString("out_entry"));
  }

  void counter_lines_replace_each_other() {
    open_in("en");
    app_->_log("\nstart\n");
    // A leading carriage return makes the text take the place of the counter line before it, so of
    // the three only "3 / 3" is left. The newline that opens "done" closes the counter, which
    // keeps later text from overwriting it.
    app_->_log("\r   1 / 3");
    app_->_log("\r   2 / 3");
    app_->_log("\r   3 / 3");
    app_->_log("\ndone\n");
    app_->_log("error text\r\n");  // a Windows line end closes the line like any other
    QVERIFY2(log().endsWith("start\n   3 / 3\ndone\nerror text\n"), qPrintable(log()));
  }

  void progress_and_events_on_the_cards() {
    open_in("en");
    run_step(1, [](int, const RunOptions&, MessageQueue& queue) {
      queue.post(EventItem{"device_info", "Aki's iPhone", "17.5"});
      _event("counts", R"({"items": 12345, "albums": 7})");
    });
    QCOMPARE(child<QLabel>("dev_name")->text(), QString("Aki's iPhone"));
    QCOMPARE(child<QLabel>("dev_sub")->text(), QString("iOS 17.5  ·  Connected"));
    QCOMPARE(stats("stat_label_"), QString("Photos & videos|Albums"));
    QCOMPARE(stats("stat_value_"), QString("12,345|7"));

    // This job sends nothing and only waits, so the test can feed progress and events to the
    // window itself, one at a time, with no items from the worker in between.
    app_->set_job_function([](int, const RunOptions&, MessageQueue&) { until_stopped(); });
    app_->_start(2);
    // The numbers are items done, items in total, bytes done and bytes in total. With no total the
    // bar's maximum is 0, which Qt draws as a moving bar, and a count of 0 leaves the count label
    // empty.
    app_->_on_progress({"scan", 0, 0, 0, 0, ""});
    QCOMPARE(child<QProgressBar>("progress")->maximum(), 0);
    QVERIFY(child<QLabel>("p_count")->text().isEmpty());
    // The listing's count so far, with the folder it is in, under the moving bar.
    app_->_on_progress({"scan", 1234, 0, 0, 0, "DCIM/105APPLE"});
    QCOMPARE(child<QProgressBar>("progress")->maximum(), 0);
    QCOMPARE(child<QLabel>("p_count")->text(), QString("1,234 items"));
    QCOMPARE(child<QLabel>("p_file")->text(), QString("DCIM/105APPLE"));
    // When a byte total is known it decides the text and the bar, not the item counts 0 of 1:
    // 1610612736 of 3221225472 bytes is 1.50 of 3.00 GB, so 50%, and the bar stands at 500 because
    // it counts in thousandths.
    app_->_on_progress({"db", 0, 1, 1610612736, 3221225472, "Photos.sqlite"});
    QCOMPARE(child<QLabel>("p_phase")->text(), QString("Fetching album info"));
    QCOMPARE(child<QLabel>("p_count")->text(), QString("1.50 / 3.00 GB    50%"));
    QCOMPARE(child<QProgressBar>("progress")->value(), 500);
    QCOMPARE(child<QLabel>("p_file")->text(), QString("Photos.sqlite"));
    QVERIFY(child<QLabel>("p_time")->text().startsWith("Elapsed 0 min"));
    // The phases of the work on the PC that can take a while, each with its own label and, with a
    // total, a filling bar.
    struct Phase {
      ProgressItem item;
      const char* label;
      const char* count;
      int bar;  // 0: the moving bar
    };
    // The bar follows from the item counts here, as the byte fields are 0: 400,000 of 1,600,000 is
    // 25% and gives 250, 30 of 40 is 75% and gives 750. "cache" has no total, so it shows a bare
    // count over the moving bar.
    const Phase phases[] = {
        {{"read", 400000, 1600000, 0, 0, ""}, "Reading albums", "400,000 / 1,600,000 entries    25%", 250},
        {{"cache", 5000, 0, 0, 0, "DCIM/100APPLE/IMG_0001.JPG"}, "Checking the cache", "5,000 items", 0},
        {{"reconcile", 30, 40, 0, 0, "Trips/Rome"}, "Following renamed and moved albums", "30 / 40 items    75%", 750},
    };
    for (const Phase& phase : phases) {
      app_->_on_progress(phase.item);
      QCOMPARE(child<QLabel>("p_phase")->text(), QString(phase.label));
      QCOMPARE(child<QLabel>("p_count")->text(), QString(phase.count));
      QCOMPARE(child<QProgressBar>("progress")->maximum() == 0, phase.bar == 0);
      if (phase.bar != 0) QCOMPARE(child<QProgressBar>("progress")->value(), phase.bar);
    }

    app_->_on_event({"disconnected", "Plug it in again", {}});
    QCOMPARE(child<QLabel>("p_phase")->text(), QString("Waiting for the device"));
    QCOMPARE(child<QLabel>("p_phase")->property("tone").toString(), QString("warn"));
    QVERIFY(app_->notice());
    app_->_on_event({"reconnected", "", {}});
    QVERIFY(!app_->notice());
    // A return restores the colour but not the phase text, since the window cannot name the phase
    // again until the next progress item arrives.
    QCOMPARE(child<QLabel>("p_phase")->text(), QString("Waiting for the device"));
    QCOMPARE(child<QLabel>("p_phase")->property("tone").toString(), QString("ink"));
    QCOMPARE(tone(), QString("ink"));
    // Sets the flag directly, without the Stop question, to release the job that has been waiting
    // since step 2 was started.
    request_cancel();
    QTRY_VERIFY(!app_->job_running());
  }

  // The engine waits for an unplugged phone or a vanished drive: a notice, the warning colours, and
  // back to normal when it returns; the next progress item names the phase again.
  void waits_for_device_and_destination_data() {
    QTest::addColumn<QString>("lost");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("lost_status");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("back_status");
    QTest::newRow("device") << "disconnected" << "reconnected" << "Connection lost"
                            << "Lost connection to the iPhone. Reconnect the cable (resumes automatically)"
                            << "Waiting for the device" << "Reconnected. Resuming…";
    QTest::newRow("destination") << "dest_lost" << "dest_back" << "Destination unavailable"
                                 << "The destination is unavailable. Reconnect the drive (resumes automatically)"
                                 << "Waiting for the destination" << "The destination is back. Resuming…";
  }
  void waits_for_device_and_destination() {
    QFETCH(QString, lost);
    QFETCH(QString, back);
    QFETCH(QString, title);
    QFETCH(QString, lost_status);
    QFETCH(QString, waiting);
    QFETCH(QString, back_status);
    open_in("en");
    std::atomic<bool> returned{false};
    app_->set_job_function([&returned, lost = lost.toStdString(), back = back.toStdString()](int, const RunOptions&,
                                                                                             MessageQueue&) {
      // Gives the card a running phase first, so that the waiting text has something to replace.
      _progress("download", 5, 10, 0, 0, "IMG_0005.HEIC");
      _event(lost, "It went away.\nPlug it in again.");
      // Keeps the job in the lost state while the test looks at the notice and the colours;
      // until_stopped at the end does the same for the state after the return. Without these two
      // holds the window could move on between two checks.
      until(returned);
      _event(back, "");
      until_stopped();
    });
    app_->_start(3);
    QTRY_VERIFY(app_->notice() && app_->notice()->isVisible());
    QCOMPARE(app_->notice()->windowTitle(), title);
    QVERIFY(shows(app_->notice(), "It went away.\nPlug it in again."));
    QCOMPARE(status(), lost_status);
    QCOMPARE(tone(), QString("warn"));
    QCOMPARE(child<QLabel>("p_phase")->text(), waiting);
    QCOMPARE(child<QLabel>("p_phase")->property("tone").toString(), QString("warn"));

    returned = true;
    QTRY_VERIFY(!app_->notice());
    QCOMPARE(status(), back_status);
    QCOMPARE(tone(), QString("ink"));
    QCOMPARE(child<QLabel>("p_phase")->text(), waiting);
    QCOMPARE(child<QLabel>("p_phase")->property("tone").toString(), QString("ink"));
    app_->_on_progress({"download", 6, 10, 0, 0, "IMG_0006.HEIC"});
    QCOMPARE(child<QLabel>("p_phase")->text(), QString("Downloading photos"));
    request_cancel();
    QTRY_VERIFY(!app_->job_running());
  }

  // A notice never covers an open dialog nor takes its input: one that arrives while the Stop
  // question is open waits for the answer, one already open steps aside; the answer still reaches
  // the job.
  void notice_gives_way_to_an_open_dialog_data() {
    QTest::addColumn<bool>("before");  // the notice opened before the question
    QTest::addColumn<bool>("stop");    // the answer
    QTest::newRow("arrives during the question, no") << false << false;
    QTest::newRow("arrives during the question, yes") << false << true;
    QTest::newRow("open before the question, no") << true << false;
  }
  void notice_gives_way_to_an_open_dialog() {
    QFETCH(bool, before);
    QFETCH(bool, stop);
    open_in("en");
    // Starting as true, the flag lets the job lose the drive at once; starting as false, it holds
    // the loss back until the question is open.
    std::atomic<bool> lose{before};
    app_->set_job_function([&lose](int, const RunOptions&, MessageQueue&) {
      until(lose);
      _event("dest_lost", "Drive E: is gone.");
      until_stopped();
    });
    app_->_start(3);
    if (before) QTRY_VERIFY(app_->notice() && app_->notice()->isVisible());

    bool dialog_kept = false, notice_hidden = false, event_shown = false;
    // This runs inside the dialog's own event loop. It waits with qWaitFor and stores the results,
    // because a failing QVERIFY would return from here before the dialog is answered and leave the
    // click below hanging. The checks follow once click() has returned.
    test::when_dialog_opens([&](QDialog* d) {
      lose = true;
      event_shown = QTest::qWaitFor([&] { return tone() == "warn"; }, 5000);
      QTest::qWait(250);  // a few more drains
      // All three must hold: the question is still the modal dialog, its window is the active one,
      // and the keyboard focus is inside it. A notice that merely stayed behind the dialog but
      // took the focus would fail here.
      dialog_kept = QApplication::activeModalWidget() == d && QApplication::activeWindow() == d &&
                    d->isAncestorOf(QApplication::focusWidget());
      notice_hidden = !app_->notice() || app_->notice()->isHidden();
      answer(d, stop);
    });
    child<QPushButton>("b_run")->click();
    QVERIFY(event_shown);
    QVERIFY(dialog_kept);
    QVERIFY(notice_hidden);
    if (stop) {
      QTRY_VERIFY(!app_->job_running());
      QCOMPARE(status(), QString("Stopped (you can resume)"));
      QVERIFY(!app_->notice());
    } else {
      QVERIFY(app_->job_running());
      QVERIFY(!cancel_requested());
      // The notice held back during the question must appear now, because the drive is still gone
      // and the job goes on waiting for it.
      QTRY_VERIFY(app_->notice() && app_->notice()->isVisible());
      QCOMPARE(app_->notice()->windowTitle(), QString("Destination unavailable"));
      request_cancel();
      QTRY_VERIFY(!app_->job_running());
      QVERIFY(!app_->notice());
    }
  }

  // The job ends while the Stop question is open: a late yes changes nothing, and nothing stops
  // the next job.
  void yes_after_the_job_ended() {
    open_in("en");
    std::atomic<bool> done{false};
    app_->set_job_function([&done](int, const RunOptions&, MessageQueue&) { until(done); });
    app_->_start(3);
    bool ended_first = false;
    test::when_dialog_opens([&](QDialog* d) {
      done = true;
      // The dialog's event loop keeps handling the worker's items, so the job can finish while the
      // question is still open; only then is yes clicked.
      ended_first = QTest::qWaitFor([&] { return !app_->job_running(); }, 5000);
      answer(d, true);
    });
    child<QPushButton>("b_run")->click();
    QVERIFY(ended_first);
    QVERIFY(!app_->job_running());
    // A yes that set the flag now would stay set with no job to take it.
    QVERIFY(!cancel_requested());
    QCOMPARE(child<QPushButton>("b_run")->text(), QString("3   Start backup"));
    QVERIFY(child<QPushButton>("b_run")->isEnabled());
    QCOMPARE(status(), QString("Backup finished"));
    QVERIFY(app_->state().step_done[3]);
    // One heading means one backup: after the job's end the same button starts a backup again, and
    // the late answer must not have done that.
    QCOMPARE(log().count("──── Backup ────"), 1);

    // This job returns normally only if no cancel is pending, so a flag left over from the late
    // yes would show as a stopped review.
    run_step(2, [](int, const RunOptions&, MessageQueue&) { _check_cancel(); });
    QCOMPARE(status(), QString("Album review finished"));
    QCOMPARE(log().count("──── Album review ────"), 1);
  }

  // Closing the window during a job asks first; no keeps the job running, yes stops it and waits
  // for the worker to end its step before the window closes.
  void closing_during_a_job() {
    open_in("en");
    std::atomic<bool> step_over{false};
    app_->set_job_function([&step_over](int, const RunOptions&, MessageQueue&) {
      while (!cancel_requested()) std::this_thread::yield();
      // The delay is what makes the step_over check below meaningful: a close that returned
      // without waiting for the worker would find the flag still false.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the rest of the current step
      step_over = true;
      _check_cancel();
    });
    app_->_start(3);
    bool asked = false;
    test::when_dialog_opens([&](QDialog* d) {
      asked = shows(d, app_->S("confirm_stop"));
      answer(d, false);
    });
    // close() returns false when the window refuses to close, which is what the answer no must
    // lead to.
    QVERIFY(!app_->close());
    QVERIFY(asked);
    QVERIFY(app_->isVisible());
    QVERIFY(app_->job_running());
    QVERIFY(!cancel_requested());

    asked = false;
    test::when_dialog_opens([&](QDialog* d) {
      asked = shows(d, app_->S("confirm_stop"));
      answer(d, true);
    });
    QVERIFY(app_->close());
    QVERIFY(asked);
    QVERIFY(step_over);  // the close waited for the worker
    QVERIFY(!app_->isVisible());
    QVERIFY(!app_->job_running());
  }

  // The worker posts far faster than the window can show; every drain still returns quickly and
  // the labels end on the last item.
  void flood_from_the_worker() {
    open_in("en");
    app_->set_job_function([](int, const RunOptions&, MessageQueue&) {
      for (std::uint64_t i = 1; i <= 100000; ++i) {
        _progress("download", i, 100000, 0, 0, "IMG_" + std::to_string(i) + ".HEIC");
        if (i % 10 == 0) ae::log("line " + std::to_string(i / 10));
      }
    });
    app_->_start(2);
    // A minute instead of the macro's default of five seconds, as the window has to work through
    // the whole queue before the job counts as over.
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), 60000);
    // The last two lines must be present and next to each other, in the order they were written.
    // On a failure only the last 200 characters are printed, not the whole log.
    QVERIFY2(log().contains("line 9999\nline 10000\n"), qPrintable(log().right(200)));
    QCOMPARE(child<QLabel>("p_count")->text(), QString("100,000 / 100,000 items    100%"));
    QCOMPARE(child<QLabel>("p_file")->text(), QString("IMG_100000.HEIC"));
    QCOMPARE(status(), QString("Album review finished"));
  }
};

}  // namespace ae::gui

// Creates the QApplication that initTestCase casts to and then runs the private slots as tests,
// pairing each with its _data slot. The class is declared in a .cpp file with Q_OBJECT, so its
// generated moc code has to be included below.
QTEST_MAIN(ae::gui::JobsTest)
#include "jobs_test.moc"
