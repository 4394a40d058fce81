// The window from end to end: the three steps run the real engine on the worker against the
// simulated phone through the real device library, and the backup comes out exactly as the
// command line makes it for the same phone.
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/frame/app_dir.h"
#include "engine/frame/number_text.h"
#include "engine/library/parse_albums.h"
#include "engine/library/shown_items.h"
#include "tests/backup_run/tree_snapshot.h"
#include "tests/cli/program_copy.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "tests/window/app_fixture.h"
#include "tests/window/dialog_driver.h"
#include "tools/samplelib/sample_phone.h"
#include "window/device_stats.h"
#include "window/gui.h"
#include "window/theme.h"

namespace ae::gui {
namespace fs = std::filesystem;

namespace {

// Generous: each job talks to another process, and the sanitizer build is slow.
constexpr int JOB_DEADLINE_MS = 120000;

#ifndef _WIN32
// Stands in for the desktop's folder opener: records the folder it was asked to open.
void install_folder_opener(const fs::path& bin, const fs::path& record) {
  const fs::path opener = bin / "xdg-open";
  test::write_file(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + qgetenv("PATH"));
}
#endif

// Closes every modal dialog that opens while it lives, and remembers that one did.
class NoDialogExpected {
 public:
  NoDialogExpected() {
    timer_.callOnTimeout([this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened_ = true;
        dialog->reject();
      }
    });
    timer_.start(10);
  }
  bool opened() const { return opened_; }

 private:
  QTimer timer_;
  bool opened_ = false;
};

}  // namespace

class EndToEndTest : public QObject, AppFixture {
  Q_OBJECT

  std::unique_ptr<test::Devsim> devsim_;
  std::unique_ptr<test::ProgramCopy> program_;
  QByteArray path_before_;

  QString text_of(const char* label) const { return child<QLabel>(label)->text(); }
  QString look(const char* button) const { return child<QPushButton>(button)->property("look").toString(); }
  QString tone() const { return child<QLabel>("status_label")->property("tone").toString(); }
  std::string remembered_phone() const {
    const Settings saved = Settings::parse(test::read_file(settings_path()));
    return saved.contains(CHOSEN_PHONE) ? saved[CHOSEN_PHONE].get<std::string>() : std::string();
  }

  // Presses step 1 with several phones attached and answers which one to use: the option `pick`
  // clicked, or the question cancelled when it is negative. The options offered, the ticked one
  // marked " *"; the check of the chosen phone may still run.
  QStringList check_choosing(int pick) {
    QStringList offered;
    test::when_dialog_opens(
        [&offered, pick](QDialog* d) {
          for (int i = 0; auto* option = d->findChild<QRadioButton*>(QStringLiteral("phone_option_%1").arg(i)); ++i)
            offered << option->text() + (option->isChecked() ? " *" : "");
          if (pick < 0) {
            d->findChild<QPushButton*>("phone_choice_cancel")->click();
            return;
          }
          d->findChild<QRadioButton*>(QStringLiteral("phone_option_%1").arg(pick))->click();
          d->findChild<QPushButton*>("phone_choice_use")->click();
        },
        0, JOB_DEADLINE_MS);
    child<QPushButton>("b_probe")->click();
    [[maybe_unused]] const bool asked = QTest::qWaitFor([&offered] { return !offered.isEmpty(); }, JOB_DEADLINE_MS);
    return offered;
  }
#ifndef _WIN32
  // What the folder opener was asked to open so far.
  QString opened_folder() const {
    const fs::path record = *dir_ / "opened";
    return fs::exists(record) ? QString::fromStdString(test::read_file(record)) : QString();
  }
#endif

 private slots:
  void initTestCase() {
    apply_theme(*static_cast<QApplication*>(QCoreApplication::instance()));
    path_before_ = qgetenv("PATH");
  }
  void init() { dir_ = std::make_unique<test::TempDir>(); }
  void cleanup() {
    app_.reset();
    devsim_.reset();
    program_.reset();
    dir_.reset();
    qputenv("PATH", path_before_);
  }

  void three_steps_back_up_the_phone() {
    const fs::path phone = *dir_ / "phone";
    samplelib::Options sample;
    sample.items = 40;
    sample.albums = 22;
    sample.folders = 6;
    samplelib::write_sample_phone(phone, sample);
    const AlbumIndex library = [&] {
      test::ChannelCapture quiet;  // the reader's own lines are not the window's
      return parse_albums(phone / "PhotoData" / "Photos.sqlite");
    }();
    devsim_ = std::make_unique<test::Devsim>(std::vector{test::trusted_phone(phone, {}, "Aki's iPhone", "17.5.1")});
    // A first backup: no database copy from an earlier run of this program.
    fs::remove_all(app_dir() / "_photos_db");
#ifndef _WIN32
    // On Windows the shell opens the folder (under Wine: Wine's own explorer), with no opener to
    // stand in for.
    install_folder_opener(*dir_ / "bin", *dir_ / "opened");
#endif
    open();

    // Step 1: the phone's name and version on the device card.
    child<QPushButton>("b_probe")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QCOMPARE(text_of("dev_name"), QString("Aki's iPhone"));
    QCOMPARE(text_of("dev_sub"), QString("iOS 17.5.1  ·  接続済み"));
    const auto mb = std::lround(static_cast<double>(fs::file_size(phone / "PhotoData" / "Photos.sqlite")) / 1048576.0);
    const QString probed = "✅ 接続できました  Aki's iPhone / iOS 17.5.1\n✅ アルバム情報を読めます（" + QString::number(mb) +
                           " MB）\n次は「2 アルバムを確認」を押してください。";
    QVERIFY2(log().contains(probed), qPrintable(log()));
    QCOMPARE(text_of("status_label"), QString("接続の確認が終わりました"));

    // Step 2: every album with its member count in the log, and the counts on the device card.
    child<QPushButton>("b_list")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QCOMPARE(text_of("status_label"), QString("アルバムの確認が終わりました"));
    QVERIFY(!library.albums.empty());
    for (const auto& [path, members] : library.albums) {
      const QString line = qtext("     📁 " + path + "  (" + std::to_string(members.size()) + ")\n");
      QVERIFY2(log().contains(line), qPrintable(line));
    }
    QVERIFY(log().contains("アルバムの一覧はここまでです。内容に問題がなければ「3 バックアップを始める」を押してください。"));
    // As the Photos app counts them: without hidden items and burst frames set aside.
    const std::string items = with_thousands(static_cast<long long>(shown_items(library).library.size()));
    const std::vector<std::pair<std::string, std::string>> counted = {
        {"写真・動画", items}, {"アルバム", std::to_string(library.albums.size())}};
    QVERIFY(device_stats(app_->state().device.counts, "ja") == counted);

    // Step 3 into a fresh folder, confirmed as a user would.
    const fs::path out = *dir_ / "backup";
    QTest::keyClicks(child<QLineEdit>("out_entry"), QString::fromStdString(out.string()));
    test::when_dialog_opens([](QDialog* d) { d->findChild<QPushButton*>("dialog_button_0")->click(); });  // yes
    child<QPushButton>("b_run")->click();
    QVERIFY(app_->job_running());
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QVERIFY2(log().contains(qtext("\n✅ 完了  → " + out.string() + "\n")), qPrintable(log()));

    // The ending of a successful backup.
    QCOMPARE(text_of("status_label"), QString("バックアップが終わりました"));
    QCOMPARE(tone(), QString("ok"));
    QCOMPARE(look("b_probe"), QString("done"));
    QCOMPARE(look("b_list"), QString("done"));
    QCOMPARE(look("b_run"), QString("current"));
    QCOMPARE(child<QPushButton>("b_run")->text(), QString("3   バックアップを始める"));
    QVERIFY(child<QPushButton>("b_probe")->isEnabled() && child<QPushButton>("b_run")->isEnabled());
    QCOMPARE(device_stats(app_->state().device.counts, "ja").size(), std::size_t{3});  // the listing added the size
#ifndef _WIN32
    QTRY_COMPARE(opened_folder(), QString::fromStdString(out.string()));
#endif

    // The last backup, remembered and shown on the idle card.
    const Settings saved = Settings::parse(test::read_file(settings_path()));
    QCOMPARE(saved["out"].get<std::string>(), out.string());
    const auto when = QString::fromStdString(saved["last_backup"]["when"].get<std::string>());
    const auto then = QDateTime::fromString(when, "yyyy-MM-dd HH:mm");
    QVERIFY2(then.isValid() && then.secsTo(QDateTime::currentDateTime()) < 600, qPrintable(when));
    QCOMPARE(saved["last_backup"]["items"].get<std::string>(), items);
    QCOMPARE(text_of("p_phase"), "最後のバックアップ: " + when + "   " + qtext(items) + " 項目");

    // The same tree, links and all, as the command line makes for the same phone.
    program_ = std::make_unique<test::ProgramCopy>();
    const fs::path cli_out = program_->dir() / "backup";
    const auto cli = program_->run({"--out", cli_out.string(), "--lang", "ja"});
    QVERIFY2(cli.status == 0, qPrintable(QString::fromStdString(cli.err + cli.out)));
    test::Tree made = test::snapshot(out);
    test::Tree expected = test::snapshot(cli_out);
    // The record of what the last backup read names each program's own database copy.
    for (test::Tree* tree : {&made, &expected}) QVERIFY(tree->erase("_cache_DCIM/_last_backup.json") == 1);
    QVERIFY(std::ranges::any_of(expected, [](const auto& file) { return !file.second.link_group.empty(); }));
    QVERIFY2(made == expected, test::tree_difference(expected, made).c_str());
  }

  // Two phones: step 1 asks which one to use, steps 2 and 3 use the choice, the next start
  // remembers it, a folder of the other phone is refused with an error dialog, and with one phone
  // attached nothing is asked; a remembered phone that is gone is not used.
  void two_phones_step_one_asks_which_and_the_steps_use_it() {
    samplelib::Options sample;
    sample.items = 20;
    for (const std::uint64_t seed : {1, 2}) {
      sample.seed = seed;
      samplelib::write_sample_phone(*dir_ / ("phone" + std::to_string(seed)), sample);
    }
    devsim_ = std::make_unique<test::Devsim>(std::vector{test::trusted_phone(*dir_ / "phone1", {}, "Mum's iPhone", "16.7.2"),
                                                         test::trusted_phone(*dir_ / "phone2", {}, "Kid's iPhone", "17.5.1")});
    const std::string mum = devsim_->udid(0);
    const std::string kid = devsim_->udid(1);
    const auto opened = [this](std::size_t phone) { return devsim_->counter("connections.opened", phone); };
#ifndef _WIN32
    install_folder_opener(*dir_ / "bin", *dir_ / "opened");
#endif
    open();

    // Asked, and cancelled: no phone checked, nothing remembered.
    const QStringList offered = {qtext("Mum's iPhone / iOS 16.7.2 / " + mum), qtext("Kid's iPhone / iOS 17.5.1 / " + kid)};
    QCOMPARE(check_choosing(-1), QStringList({offered[0] + " *", offered[1]}));
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QVERIFY2(log().contains("📱 iPhoneが2台つながっています。使うiPhoneを選んでください。"), qPrintable(log()));
    QCOMPARE(text_of("status_label"), QString("iPhoneが選ばれなかったので、接続の確認をやめました"));
    QCOMPARE(text_of("dev_name"), QString("iPhone"));
    QVERIFY(!app_->state().step_done.at(1));
    QVERIFY(!fs::exists(settings_path()) || remembered_phone().empty());
    for (const std::size_t phone : {0, 1}) QTRY_COMPARE(devsim_->counter("connections.closed", phone), opened(phone));

    // The second phone chosen: checked, remembered.
    QCOMPARE(check_choosing(1), QStringList({offered[0] + " *", offered[1]}));
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QCOMPARE(text_of("dev_name"), QString("Kid's iPhone"));
    QVERIFY2(log().contains("✅ 接続できました  Kid's iPhone / iOS 17.5.1"), qPrintable(log()));
    QCOMPARE(text_of("status_label"), QString("接続の確認が終わりました"));
    QCOMPARE(remembered_phone(), kid);

    // Steps 2 and 3 talk to the chosen phone only and back up its own files.
    const auto mum_opened = opened(0);
    const auto kid_opened = opened(1);
    child<QPushButton>("b_list")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QCOMPARE(text_of("status_label"), QString("アルバムの確認が終わりました"));
    QVERIFY(opened(1) > kid_opened);
    const fs::path out = *dir_ / "kid_backup";
    QTest::keyClicks(child<QLineEdit>("out_entry"), QString::fromStdString(out.string()));
    test::when_dialog_opens([](QDialog* d) { d->findChild<QPushButton*>("dialog_button_0")->click(); });  // yes
    child<QPushButton>("b_run")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QCOMPARE(text_of("status_label"), QString("バックアップが終わりました"));
    QCOMPARE(opened(0), mum_opened);
    std::size_t compared = 0;
    for (const auto& file : fs::recursive_directory_iterator(*dir_ / "phone2" / "DCIM")) {
      if (!file.is_regular_file()) continue;
      const fs::path cached = out / "_cache_DCIM" / fs::relative(file.path(), *dir_ / "phone2");
      QVERIFY2(fs::exists(cached) && test::read_file(cached) == test::read_file(file.path()), qPrintable(qtext(cached.string())));
      ++compared;
    }
    QVERIFY(compared > 0);
    QCOMPARE(Settings::parse(test::read_file(out / "_album_state.json"))["udid"].get<std::string>(), kid);

    // The next start: steps 2 and 3 use the remembered phone, and step 1 offers it ticked.
    open();
    QCOMPARE(app_->_args(false).udid.value_or(""), kid);
    QCOMPARE(check_choosing(1), QStringList({offered[0], offered[1] + " *"}));
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QCOMPARE(text_of("dev_name"), QString("Kid's iPhone"));

    // A folder that holds the other phone's backup: an error dialog naming both, nothing written.
    const fs::path mum_out = *dir_ / "mum_backup";
    const std::string mum_state =
        "{\"albums\": {}, \"special\": {}, \"udid\": \"" + mum + "\", \"device_name\": \"Mum's iPhone\"}";
    test::write_file(mum_out / "_album_state.json", mum_state);
    QString alert;
    test::when_dialog_opens([&alert](QDialog* d) {
      d->findChild<QPushButton*>("dialog_button_0")->click();  // yes, start
      test::when_dialog_opens(
          [&alert](QDialog* error) {
            alert = error->windowTitle();
            for (const auto* label : error->findChildren<QLabel*>()) alert += "\n" + label->text();
            error->findChild<QPushButton*>("dialog_button_0")->click();
          },
          0, JOB_DEADLINE_MS);
    });
    child<QLineEdit>("out_entry")->clear();
    QTest::keyClicks(child<QLineEdit>("out_entry"), QString::fromStdString(mum_out.string()));
    child<QPushButton>("b_run")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running() && !alert.isEmpty(), JOB_DEADLINE_MS);
    QVERIFY2(alert.startsWith("別のiPhoneのフォルダです\n"), qPrintable(alert));
    QVERIFY2(alert.contains(qtext("\nこの出力先フォルダは別のiPhoneのバックアップです: Mum's iPhone（UDID " + mum + "）")),
             qPrintable(alert));
    QVERIFY2(alert.contains(qtext("接続中のiPhone: Kid's iPhone（UDID " + kid + "）")), qPrintable(alert));
    QCOMPARE(text_of("status_label"), QString("中断しました。上のメッセージを確認してください"));
    QCOMPARE(test::read_file(mum_out / "_album_state.json"), mum_state);
    QCOMPARE(std::distance(fs::directory_iterator(mum_out), fs::directory_iterator()), std::ptrdiff_t{1});

    // One phone, the remembered one: nothing asked, the choice kept.
    devsim_->unplug(0);
    {
      const NoDialogExpected no_question;
      child<QPushButton>("b_probe")->click();
      QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
      QVERIFY(!no_question.opened());
    }
    QCOMPARE(text_of("dev_name"), QString("Kid's iPhone"));
    QCOMPARE(remembered_phone(), kid);

    // The remembered phone gone: step 2 refuses rather than use the other one; step 1 asks
    // nothing, checks the phone there is and lets the choice go, saying so.
    devsim_->replug(0);
    devsim_->unplug(1);
    child<QPushButton>("b_list")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    QVERIFY2(log().contains(qtext("❌ UDID が " + kid + " のiPhoneは接続されていません。何も変更していません。\n   接続中のiPhone:\n" +
                                  "     Mum's iPhone / iOS 16.7.2 / " + mum + "\n")),
             qPrintable(log()));
    QCOMPARE(text_of("status_label"), QString("中断しました。上のメッセージを確認してください"));
    {
      const NoDialogExpected no_question;
      child<QPushButton>("b_probe")->click();
      QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
      QVERIFY(!no_question.opened());
    }
    QCOMPARE(text_of("dev_name"), QString("Mum's iPhone"));
    QVERIFY2(log().contains(qtext("📱 前回選んだiPhone（UDID " + kid +
                                  "）はつながっていないので、つながっている1台を使います。\n✅ 接続できました  Mum's iPhone")),
             qPrintable(log()));
    QCOMPARE(remembered_phone(), std::string());
    QVERIFY(!app_->_args(false).udid);
  }
};

}  // namespace ae::gui

QTEST_MAIN(ae::gui::EndToEndTest)
#include "end_to_end_test.moc"
