// The main window: first start, step looks over the window's state, panels, options, the language
// switch, the destination and the log.
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <thread>

#include "engine/frame/cancel.h"
#include "engine/frame/language.h"
#include "tests/support/temp_dir.h"
#include "tests/window/app_fixture.h"
#include "tests/window/dialog_driver.h"
#include "window/gui.h"
#include "window/theme.h"

namespace ae::gui {
namespace {

// Drives a real App through its widgets, found by object name, and compares what they show with
// the window's state and with the settings file read back from disk. Each test gets a new folder
// from init and calls open() before it touches a widget, since app_ is empty until then. A step
// button starts a job on a worker thread, so the tests wait until job_running() is false before
// they read what the job left. A click that opens a modal dialog returns when the dialog closes,
// so the answer is set up with when_dialog_opens before the click.
Settings read_settings(const std::filesystem::path& path) { return Settings::parse(test::read_file(path)); }

// Reads the colour as painted, not as set: the button is drawn into an image and one pixel is
// taken 6 from the left edge at half the height. With a button 40 pixels high that is (6, 20). A
// label or border painted over that point would make the colour comparisons fail.
QColor fill_of(QPushButton* b) {
  const QImage image = b->grab().toImage();
  return image.pixelColor(6, image.height() / 2);
}

}  // namespace

// QObject comes first because moc requires it to be the first base. Qt Test runs the private slots
// in the order they are declared; a slot ending in _data fills the rows for the test of the same
// name, and init and cleanup run around each row, not just each test.
class AppTest : public QObject, AppFixture {
  Q_OBJECT

  bool log_shown() const { return child<QPlainTextEdit>("text")->isVisibleTo(app_.get()); }

 private slots:
  // Runs once, before the first test. The fills and font sizes compared below come from the theme.
  // QTEST_MAIN makes a QApplication in a program that uses widgets, which is why the cast down
  // from QCoreApplication holds.
  void initTestCase() { apply_theme(*static_cast<QApplication*>(QCoreApplication::instance())); }
  // With a new folder there is no settings file yet, so a test that calls open() without a text
  // sees a true first start.
  void init() { dir_ = std::make_unique<test::TempDir>(); }
  void cleanup() {
    // The window goes before the folder that holds its settings file. Qt Test calls cleanup after
    // a failed check too, so the order holds for tests that stop half way.
    app_.reset();
    dir_.reset();
  }

  // With no settings file the window comes up in Japanese, step 1 is the one to press and has the
  // focus, and both panels are closed.
  void first_start() {
    open();
    QCOMPARE(app_->windowTitle(), QString("Orvanel アルバムバックアップ"));
    QCOMPARE(child<QPushButton>("b_probe")->property("look").toString(), QString("current"));
    QCOMPARE(child<QPushButton>("b_list")->property("look").toString(), QString("plain"));
    QCOMPARE(child<QPushButton>("b_run")->text(), QString("3   バックアップを始める"));
    QCOMPARE(child<QLabel>("p_phase")->text(), QString("最後のバックアップ: まだ実行していません"));
    QCOMPARE(child<QLabel>("status_label")->text(), QString("待機中"));
    QCOMPARE(child<QPushButton>("set_head")->text(), QString("バックアップ設定"));
    QVERIFY(!child<QPushButton>("set_head")->isChecked());  // its arrow points at the title
    QVERIFY(!child<QWidget>("set_body")->isVisibleTo(app_.get()));
    QVERIFY(!log_shown());
    QCOMPARE(log(), QString::fromUtf8(text_in("intro", "ja")));
    QCOMPARE(child<QLabel>("dev_sub")->text(), QString("未接続 — 「1 接続を確認」を押してください"));
    QVERIFY(child<QPushButton>("b_probe")->hasFocus());

    // The file now exists with the default options only.
    const Settings saved = read_settings(settings_path());
    // The one member is "options": a language, a destination or a last backup is not written until
    // there is one to record.
    QCOMPARE(saved.size(), std::size_t{1});
    // The dump is compared as text, so the order of the members and of the media types counts as
    // well as their values. That order is not the order of the checkboxes: the list begins with
    // 画面録画, while media_0 is ビデオ.
    QCOMPARE(QString::fromStdString(saved["options"].dump()),
             QString::fromUtf8(R"({"date_prefix":true,"refresh_db":false,"prune":false,"fast_rescan":false,)"
                               R"("media_on":true,"hidden_folder":true,"favorites":true,"edits":true,"media_types":["画面録画","スローモーション","タイムラプス","ビデオ",)"
                               R"("スクリーンショット","パノラマ","アニメーション","ポートレート","Live Photos","セルフィー"]})"));
  }

  void fits_the_screen() {
    open();
    const QRect area = app_->screen()->availableGeometry();
    // The minimum is checked as well as the opening size: with a minimum larger than the screen,
    // the user could not shrink the window to fit.
    QVERIFY(app_->minimumWidth() <= area.width());
    QVERIFY(app_->minimumHeight() <= area.height());
    QVERIFY(app_->width() <= area.width());
    QVERIFY(app_->height() <= area.height());
  }

  // The current step is the one after the highest step done, and never goes past 3. With step 1
  // done it is 2; with steps 1 and 2 done it is 3, and it stays 3 once step 3 is done, so
  // "current" wins over "done" there. In the last row step 2 alone is done: step 3 is current and
  // step 1, though skipped, is plain.
  void step_looks_data() {
    QTest::addColumn<bool>("done1");
    QTest::addColumn<bool>("done2");
    QTest::addColumn<bool>("done3");
    QTest::addColumn<QString>("looks");
    QTest::newRow("nothing done") << false << false << false << "current plain plain";
    QTest::newRow("connection checked") << true << false << false << "done current plain";
    QTest::newRow("albums reviewed") << true << true << false << "done done current";
    QTest::newRow("backup done: step 3 stays current") << true << true << true << "done done current";
    QTest::newRow("review without a check") << false << true << false << "plain done current";
  }

  void step_looks() {
    QFETCH(bool, done1);
    QFETCH(bool, done2);
    QFETCH(bool, done3);
    QFETCH(QString, looks);
    open();
    // The flags are written straight into the state and the buttons are then redrawn from it, so
    // no job has to run to reach each combination.
    app_->state().step_done = {{1, done1}, {2, done2}, {3, done3}};
    app_->_refresh_steps();
    // Fill and font size in pixels for each look. at() throws for a look missing from this map, so
    // a misspelt row cannot pass against a default colour.
    const std::map<QString, std::pair<QColor, int>> expected = {
        {"current", {QColor(ACCENT), 16}}, {"done", {QColor(FAINT), 15}}, {"plain", {QColor(SURFACE), 15}}};
    const QStringList want = looks.split(' ');
    const char* names[] = {"b_probe", "b_list", "b_run"};
    for (int i = 0; i < 3; ++i) {
      auto* b = child<QPushButton>(names[i]);
      // The property alone would not show that the style was applied again after it changed, so
      // the painted fill and the font are checked too.
      QCOMPARE(b->property("look").toString(), want[i]);
      QCOMPARE(fill_of(b), expected.at(want[i]).first);
      QCOMPARE(b->font().pixelSize(), expected.at(want[i]).second);
      QCOMPARE(b->font().bold(), want[i] == "current");
      // A plain or done step can still be pressed: the looks advise an order and do not enforce
      // one.
      QVERIFY(b->isEnabled());
    }
  }

  // Calls the two halves directly, without a job. While running, the third button turns into the
  // stop button, the first two are disabled and the progress area appears; leaving has to undo all
  // of it.
  void running_look_and_back() {
    open();
    app_->_enter_running_ui();
    auto* run = child<QPushButton>("b_run");
    QCOMPARE(run->text(), QString("■   中止"));
    QCOMPARE(fill_of(run), QColor(STOP));
    QVERIFY(!child<QPushButton>("b_probe")->isEnabled());
    QVERIFY(!child<QPushButton>("b_list")->isEnabled());
    QVERIFY(child<QWidget>("progress")->isVisibleTo(app_.get()));
    QCOMPARE(child<QLabel>("p_phase")->font().pixelSize(), 17);

    app_->_leave_running_ui();
    QCOMPARE(run->text(), QString("3   バックアップを始める"));
    // The look is worked out from the state again, not put back to a fixed one: no step is done
    // here, so step 1 is current and step 3 is plain.
    QCOMPARE(run->property("look").toString(), QString("plain"));
    QVERIFY(child<QPushButton>("b_probe")->isEnabled());
    QVERIFY(!child<QWidget>("progress")->isVisibleTo(app_.get()));
    QCOMPARE(child<QLabel>("p_phase")->font().pixelSize(), 13);
  }

  // A missing, empty or null record all read as "not yet". Any other record is shown as the time,
  // three spaces, the count and " items", with an empty piece where a value is missing.
  void idle_card_texts_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("shown");
    QTest::newRow("never") << R"({"lang":"en"})" << "Last backup: not yet";
    QTest::newRow("empty record") << R"({"lang":"en","last_backup":{}})" << "Last backup: not yet";
    QTest::newRow("null record") << R"({"lang":"en","last_backup":null})" << "Last backup: not yet";
    QTest::newRow("full") << R"({"lang":"en","last_backup":{"when":"2026-12-01 21:05","items":"12,345"}})"
                          << "Last backup: 2026-12-01 21:05   12,345 items";
    // Three spaces, an empty count and the space of " items" leave four spaces after the time.
    QTest::newRow("no count") << R"({"lang":"en","last_backup":{"when":"2026-12-01 21:05","items":""}})"
                              << "Last backup: 2026-12-01 21:05    items";
    // The number 5 is not a text, so the time is dropped while the record stays. The space after
    // the colon and the three separating ones then stand together, four in all, before the 7.
    QTest::newRow("when dropped on load") << R"({"lang":"en","last_backup":{"when":5,"items":"7"}})"
                                          << "Last backup:    7 items";
  }

  void idle_card_texts() {
    QFETCH(QString, settings);
    QFETCH(QString, shown);
    // Each row names English in its settings, so the expected texts do not depend on the language
    // of a first start.
    open(settings.toStdString());
    QCOMPARE(child<QLabel>("p_phase")->text(), shown);
  }

  // A click on a panel's head flips the panel, and the head's checked state has to follow, since
  // it sets the direction of the arrow.
  void panels_toggle() {
    open();
    child<QPushButton>("set_head")->click();
    QVERIFY(child<QPushButton>("set_head")->isChecked());  // its arrow points down
    QVERIFY(child<QWidget>("set_body")->isVisibleTo(app_.get()));
    child<QPushButton>("log_head")->click();
    QVERIFY(log_shown());
    QVERIFY(child<QPushButton>("log_head")->isChecked());
    child<QPushButton>("log_head")->click();
    QVERIFY(!log_shown());
    QVERIFY(!child<QPushButton>("log_head")->isChecked());
    // The argument is the state wanted, not a request to flip: a second call with true leaves the
    // log open and the head checked.
    app_->_toggle_log(true);
    app_->_toggle_log(true);
    QVERIFY(log_shown());
    QVERIFY(child<QPushButton>("log_head")->isChecked());
  }

  void options_are_saved() {
    // The file mixes known members with unknown ones, both at the top level and inside "options",
    // and lists a single media type, so one media box should be checked.
    open(R"({"zeta":1,"options":{"prune":true,"media_types":["ビデオ"],"extra":5}})");
    QVERIFY(child<QCheckBox>("opt_prune")->isChecked());
    QVERIFY(child<QCheckBox>("media_0")->isChecked());   // ビデオ
    QVERIFY(!child<QCheckBox>("media_1")->isChecked());  // セルフィー
    // The unknown member inside "options" is gone after the first start; the top-level one stays.
    Settings saved = read_settings(settings_path());
    QVERIFY(!saved["options"].contains("extra"));
    QCOMPARE(saved["zeta"].get<int>(), 1);
    // The file's own order is kept. Sorted by name, "options" would come before "zeta".
    QCOMPARE(saved.begin().key(), std::string("zeta"));

    child<QCheckBox>("opt_date")->click();
    // Skipping the download lasts as long as this window: the click reaches the state, but the
    // saved options never get a "skip_pull" member.
    child<QCheckBox>("opt_skip")->click();
    saved = read_settings(settings_path());
    QCOMPARE(saved["options"]["date_prefix"].get<bool>(), false);
    QVERIFY(!saved["options"].contains("skip_pull"));
    QVERIFY(app_->state().options.skip_pull);

    // The file did not name media_on, so it began as true and this click turns it off, which
    // disables the ten type boxes.
    child<QCheckBox>("media_on")->click();
    for (int i = 0; i < 10; ++i) QVERIFY(!child<QCheckBox>(qPrintable(QString("media_%1").arg(i)))->isEnabled());
    // The buttons for all and none work while media_on is off. The list is saved apart from the
    // switch, so the file can hold ten types next to a false media_on.
    child<QPushButton>("media_all")->click();
    saved = read_settings(settings_path());
    QCOMPARE(saved["options"]["media_on"].get<bool>(), false);
    QCOMPARE(saved["options"]["media_types"].size(), std::size_t{10});
    QVERIFY(child<QCheckBox>("media_1")->isChecked());
    child<QPushButton>("media_none")->click();
    QCOMPARE(read_settings(settings_path())["options"]["media_types"].size(), std::size_t{0});
    QVERIFY(!child<QCheckBox>("media_0")->isChecked());

    // A file from before the hidden and favourites folders and the edits: all on, as the command
    // line's defaults.
    QVERIFY(child<QCheckBox>("opt_hidden")->isChecked());
    QVERIFY(child<QCheckBox>("opt_favorites")->isChecked());
    QVERIFY(child<QCheckBox>("opt_edits")->isChecked());
    // The checkboxes reach a job through _args, which turns them into the engine's own values: a
    // checked hidden box gives HiddenItems::folder and an unchecked one skip; a checked edits box
    // gives EditedItems::both and an unchecked one original.
    QVERIFY(app_->_args(false).hidden == HiddenItems::folder);
    QVERIFY(app_->_args(false).favorites);
    QVERIFY(app_->_args(false).edits == EditedItems::both);
    child<QCheckBox>("opt_hidden")->click();
    child<QCheckBox>("opt_favorites")->click();
    child<QCheckBox>("opt_edits")->click();
    saved = read_settings(settings_path());
    QCOMPARE(saved["options"]["hidden_folder"].get<bool>(), false);
    QCOMPARE(saved["options"]["favorites"].get<bool>(), false);
    QCOMPARE(saved["options"]["edits"].get<bool>(), false);
    QVERIFY(app_->_args(false).hidden == HiddenItems::skip);
    QVERIFY(!app_->_args(false).favorites);
    QVERIFY(app_->_args(false).edits == EditedItems::original);
    // open() destroys the first window before it writes the new text, so the old window cannot
    // write over the file the second one is about to read.
    open(R"({"options":{"hidden_folder":false,"favorites":"no","edits":false}})");
    QVERIFY(!child<QCheckBox>("opt_hidden")->isChecked());
    QVERIFY(child<QCheckBox>("opt_favorites")->isChecked());  // a value of the wrong shape: the default
    QVERIFY(!child<QCheckBox>("opt_edits")->isChecked());
  }

  // The switch builds the widgets anew, so whatever must outlive it has to come from the window's
  // state: log, status, open panels, finished steps and destination. Each is changed first and
  // looked for again in English.
  void language_switch_keeps_the_state() {
    open(R"({"out":"D:\\photos"})");
    app_->_log("⚠ something to keep\n");
    // The status is given as a text's key, not as finished words, which is how it can appear in
    // English after the switch.
    app_->_set_status({"lost"}, "warn");
    child<QPushButton>("set_head")->click();
    app_->state().step_done[1] = true;
    child<QPushButton>("lang_right")->click();  // English; the button is deleted after its click
    QTRY_COMPARE(app_->windowTitle(), QString("Orvanel Album Backup"));

    // Lines already in the log are carried over as they were written: the Japanese introduction is
    // not translated.
    QCOMPARE(log(), QString::fromUtf8(text_in("intro", "ja")) + "⚠ something to keep\n");
    QTRY_VERIFY(log_shown());  // widgets added to a shown window appear once the event loop runs
    QCOMPARE(child<QLabel>("status_label")->text(), QString("Lost connection (reconnect and press 3 to resume)"));
    QVERIFY(child<QWidget>("set_body")->isVisibleTo(app_.get()));
    QVERIFY(child<QPushButton>("set_head")->isChecked());
    QCOMPARE(child<QPushButton>("b_probe")->property("look").toString(), QString("done"));
    QCOMPARE(child<QPushButton>("b_list")->text(), QString("2   Review albums"));
    QCOMPARE(child<QLineEdit>("out_entry")->text(), QString("D:\\photos"));
    QCOMPARE(child<QLineEdit>("out_entry")->placeholderText(), QString("e.g. E:\\iPhoneAlbums"));
    QVERIFY(child<QPushButton>("lang_right")->isChecked());
    QVERIFY(!child<QPushButton>("lang_left")->isChecked());
    QCOMPARE(read_settings(settings_path())["lang"].get<std::string>(), std::string("en"));
    // The engine has its own current language, outside the window, and it must follow the switch
    // in both directions.
    QCOMPARE(QString::fromStdString(ae::current_language()), QString("en"));

    child<QPushButton>("lang_left")->click();
    QTRY_COMPARE(app_->windowTitle(), QString("Orvanel アルバムバックアップ"));
    QCOMPARE(QString::fromStdString(ae::current_language()), QString("ja"));
  }

  void language_switch_refused_while_a_job_runs() {
    open();
    // The job does nothing but wait for a cancel request, so it is sure to be running when the
    // language button is pressed, however slow the machine.
    app_->set_job_function([](int, const RunOptions&, MessageQueue&) {
      while (!cancel_requested()) std::this_thread::yield();
    });
    child<QPushButton>("b_probe")->click();
    QString told;
    // Set up before the click below, which does not return until this dialog is closed. The texts
    // of all its labels are gathered, so the check does not depend on which label holds the
    // message.
    test::when_dialog_opens([&](QDialog* d) {
      for (auto* label : d->findChildren<QLabel*>()) told += label->text() + "|";
      d->close();
    });
    child<QPushButton>("lang_right")->click();
    QVERIFY(told.contains("処理中です。終わるまでお待ちください。"));
    // A switch rebuilds the window after the click has returned, so the event loop gets a moment
    // here: a rebuild that was wrongly queued would show up in the next checks.
    QTest::qWait(10);
    QCOMPARE(app_->windowTitle(), QString("Orvanel アルバムバックアップ"));
    // The click itself would move the mark to the pressed button, so a refusal also has to put it
    // back on the language in use.
    QVERIFY(child<QPushButton>("lang_left")->isChecked());
    QVERIFY(!child<QPushButton>("lang_right")->isChecked());
    QVERIFY(!read_settings(settings_path()).contains("lang"));
    // Ends the job's loop; without this request it would run forever.
    request_cancel();
    QTRY_VERIFY(!app_->job_running());
  }

  void chosen_folder_is_normalized_and_saved() {
    open();
    // The folder chooser gives "/" on both systems; the entry shows the system's own form.
#ifdef _WIN32
    const char* chosen = "C:/Users/aki//Pictures/./old/../iPhone/";
    const char* shown = "C:\\Users\\aki\\Pictures\\iPhone";
#else
    // The doubled slash becomes one, "." is dropped, "old/.." cancels out and the slash at the end
    // goes, which leaves /home/aki/Pictures/iPhone.
    const char* chosen = "/home/aki//Pictures/./old/../iPhone/";
    const char* shown = "/home/aki/Pictures/iPhone";
#endif
    // Called directly in place of the system's folder chooser. Choosing a folder saves it at once,
    // unlike typing one.
    app_->_use_folder(chosen);
    QCOMPARE(child<QLineEdit>("out_entry")->text(), QString(shown));
    QCOMPARE(read_settings(settings_path())["out"].get<std::string>(), std::string(shown));
  }

  // The state follows each key, but a half-typed path must not reach the file. A typed destination
  // is saved when a backup is confirmed, as start_backup_checks shows.
  void typing_saves_nothing() {
    open();
    QTest::keyClicks(child<QLineEdit>("out_entry"), "E:\\x");
    QCOMPARE(QString::fromStdString(app_->state().out_var), QString("E:\\x"));
    QVERIFY(!read_settings(settings_path()).contains("out"));
  }

  void log_lines() {
    open();
    app_->_log("\n   counting 1");
    // A leading "\r" replaces the last line in place, so a running count takes one line instead of
    // one per update; the line break before "counting 1" stays.
    app_->_log("\r   counting 2");
    app_->_log("\r   counting 3");
    QVERIFY(log().endsWith("\n   counting 3"));
    QVERIFY(!log().contains("counting 2"));
    app_->_log("\ndone\n");
    QVERIFY(log().endsWith("counting 3\ndone\n"));
    QVERIFY(!log_shown());
    // A failure mark opens the closed log by itself, while the ordinary lines above left it shut.
    // The tags and the %1 must come out as typed, neither read as markup nor filled in.
    app_->_log("<b>%1</b> ❌ failed\n");
    QVERIFY(log_shown());
    QVERIFY(log().endsWith("<b>%1</b> ❌ failed\n"));
  }

  void copy_log() {
    open();
    app_->_log("line\n");
    child<QPushButton>("copy_log")->click();
    // One line break is added to whatever the log holds. The log already ends with one here, so
    // the clipboard ends with two.
    QCOMPARE(QApplication::clipboard()->text(), log() + "\n");
    QCOMPARE(child<QLabel>("status_label")->text(), QString("ログをコピーしました"));
  }

  void start_backup_checks() {
    open();
    std::vector<int> started;  // written by the worker, read once its job is over
    app_->set_job_function([&](int step, const RunOptions&, MessageQueue&) { started.push_back(step); });
    // Waits for the job to end before going on, so that `started` is not read while the worker may
    // still add to it. With no job started it returns at once.
    const auto click = [&](const char* name) {
      child<QPushButton>(name)->click();
      QTRY_VERIFY(!app_->job_running());
    };
    QString told;
    test::when_dialog_opens([&](QDialog* d) {
      told = d->findChild<QLabel*>("message")->text();
      d->close();
    });
    // The destination is empty: the window says so and starts nothing.
    click("b_run");
    QCOMPARE(told, QString("保存先フォルダを選んでください。"));
    QVERIFY(started.empty());

    // A full path of the system's own form; the spaces around it are the user's slip.
#ifdef _WIN32
    const std::string folder = "D:\\backup";
#else
    const std::string folder = "/media/backup";
#endif
    QTest::keyClicks(child<QLineEdit>("out_entry"), QString::fromStdString("  " + folder + "  "));
    test::when_dialog_opens([](QDialog* d) { d->findChild<QPushButton*>("dialog_button_1")->click(); });  // no
    click("b_run");
    QVERIFY(started.empty());
    // Answering no also leaves the typed folder unsaved; yes, below, saves it without the spaces
    // around it.
    QVERIFY(!read_settings(settings_path()).contains("out"));

    test::when_dialog_opens([](QDialog* d) { d->findChild<QPushButton*>("dialog_button_0")->click(); });  // yes
    click("b_run");
    QCOMPARE(started, std::vector<int>{3});
    QCOMPARE(read_settings(settings_path())["out"].get<std::string>(), folder);

    // Skipping the download asks nothing.
    child<QCheckBox>("opt_skip")->setChecked(true);
    // No answer is set up this time: a confirmation would stay open and the click would not
    // return.
    click("b_run");
    QCOMPARE(started, (std::vector<int>{3, 3}));
    click("b_probe");
    click("b_list");
    // The job function gets the number of the button's step: 1 for b_probe, 2 for b_list, 3 for
    // b_run.
    QCOMPARE(started, (std::vector<int>{3, 3, 1, 2}));
  }

  void outside_texts_stay_plain() {
    open();
    app_->state().device.name = "<i>Aki's</i> iPhone %1";
    app_->state().device.counts.items = 1234;
    // The switch is used to fill the device card from the state, so no phone is needed.
    child<QPushButton>("lang_right")->click();
    QTRY_COMPARE(app_->windowTitle(), QString("Orvanel Album Backup"));
    auto* name = child<QLabel>("dev_name");
    QCOMPARE(name->text(), QString("<i>Aki's</i> iPhone %1"));
    // A label left to detect the format by itself would take the tags for rich text and show the
    // name in italics.
    QCOMPARE(name->textFormat(), Qt::PlainText);
  }

  void tab_order_follows_the_screen() {
    open();
    // Both panels are opened because the walk below leaves out widgets that are not visible.
    child<QPushButton>("set_head")->click();
    child<QPushButton>("log_head")->click();
    const QStringList expected = {"lang_left", "lang_right", "out_entry", "browse", "b_probe", "b_list", "b_run",
                                  "set_head", "opt_date", "opt_skip", "opt_refresh", "opt_prune", "opt_fast", "opt_hidden", "opt_favorites", "opt_edits",
                                  "media_on", "media_none", "media_all", "media_0", "media_1", "media_2",
                                  "media_3", "media_4", "media_5", "media_6", "media_7", "media_8", "media_9",
                                  "log_head", "text", "copy_log", "about"};
    QStringList order;
    QWidget* w = child<QWidget>("lang_left");
    // The focus chain is a ring, so the walk ends when it is back at lang_left. It also passes
    // widgets that Tab skips, hidden ones and unnamed inner ones; the condition keeps those out of
    // the list.
    do {
      if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(app_.get()) && !w->objectName().isEmpty()) {
        order << w->objectName();
      }
      w = w->nextInFocusChain();
    } while (w != child<QWidget>("lang_left"));
    // Joined into one text each, so a failure prints both orders instead of the first entry that
    // differs.
    QCOMPARE(order.join(' '), expected.join(' '));
  }

  void accessible_names() {
    open();
    QCOMPARE(child<SymbolView>("dev_symbol")->accessibleName(), QString("iPhone"));
    // The name belongs to the widget around the two language buttons, so a screen reader can
    // announce what the pair is for.
    QCOMPARE(child<QPushButton>("lang_left")->parentWidget()->accessibleName(), QString("表示言語"));
    QCOMPARE(child<QPushButton>("set_head")->accessibleName(), QString("バックアップ設定"));
  }
};

}  // namespace ae::gui

// The class with Q_OBJECT is defined in this .cpp file, so moc's output has to be included after
// it.
QTEST_MAIN(ae::gui::AppTest)
#include "app_test.moc"
