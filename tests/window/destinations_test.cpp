// Destinations typed by hand into the window: a relative form is refused before any job starts, and
// a folder the engine refuses ends step 3 with the engine's own message in the window's language.
// In both cases nothing is made anywhere.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "tests/support/temp_dir.h"
#include "tests/window/app_fixture.h"
#include "tests/window/dialog_driver.h"
#include "window/gui.h"
#include "window/theme.h"

namespace ae::gui {
namespace fs = std::filesystem;

namespace {

constexpr int JOB_DEADLINE_MS = 60000;

// Every name below a folder but the window's settings file, for "nothing was made".
std::vector<fs::path> names_below(const fs::path& root) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename() != "_settings.json") names.push_back(entry.path());
  std::ranges::sort(names);
  return names;
}

}  // namespace

class DestinationsTest : public QObject, AppFixture {
  Q_OBJECT

  // What the window said about a typed destination: the text of the dialog it opened before any
  // job (empty when none opened), and the log once the job it started (if any) ended.
  struct Said {
    QString dialog;
    QString log;
  };

  void start_backup_into(const QString& typed, const QString& lang, Said& said) {
    child<QPushButton>(lang == "en" ? "lang_right" : "lang_left")->click();
    QTest::keyClicks(child<QLineEdit>("out_entry"), typed);
    test::when_dialog_opens([&](QDialog* d) {
      QString text;
      for (auto* label : d->findChildren<QLabel*>()) text += label->text();
      if (auto* yes = d->findChild<QPushButton*>("dialog_button_0"); yes && d->findChild<QPushButton*>("dialog_button_1")) {
        yes->click();  // the confirmation before a backup: go ahead
      } else {
        said.dialog = text;
        d->close();
      }
    });
    child<QPushButton>("b_run")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app_->job_running(), JOB_DEADLINE_MS);
    said.log = log();
  }

 private slots:
  void initTestCase() { apply_theme(*static_cast<QApplication*>(QCoreApplication::instance())); }
  void init() {
    dir_ = std::make_unique<test::TempDir>();
    fs::create_directory(*dir_ / "work");
    fs::current_path(*dir_ / "work");  // where a relative destination would land
    open();
  }
  void cleanup() {
    app_.reset();
    fs::current_path(fs::temp_directory_path());
    dir_.reset();
  }

  void typed_destination_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("typed");  // "{dir}" stands for the test's own folder
    QTest::addColumn<QString>("dialog");  // what a refusal before any job says, if it comes
    QTest::addColumn<QString>("logged");  // what the engine's refusal says in the log
    QTest::newRow("relative") << "ja" << "backup"
                              << "保存先は、ドライブから始まる完全な場所（例: D:\\iPhoneバックアップ）で入力するか、「フォルダを選ぶ」で選んでください。\n\n入力された保存先: backup"
                              << "";
    QTest::newRow("relative, English") << "en" << "./photos/backup"
                                       << "Please type the destination as a full location starting with its drive (e.g. D:\\iPhone Backup), or use \"Choose folder…\".\n\nYou typed: ./photos/backup"
                                       << "";
#ifdef _WIN32
    QTest::newRow("drive-relative") << "en" << "C:backup"
                                    << "Please type the destination as a full location starting with its drive (e.g. D:\\iPhone Backup), or use \"Choose folder…\".\n\nYou typed: C:backup"
                                    << "";
    QTest::newRow("trailing dot") << "ja" << "{dir}\\backup." << ""
                                  << "❌ 保存先のフォルダ名が「.」か空白で終わっています: {dir}\\backup.\n"
                                     "   Windows ではこの名前のフォルダを開けません。名前の最後の「.」や空白を取って、もう一度実行してください。何も作っていません。";
    QTest::newRow("trailing space inside") << "en" << "{dir}\\photos \\backup" << ""
                                           << "❌ A folder name in the destination ends with a dot or a space: {dir}\\photos \\backup\n"
                                              "   Windows cannot open a folder so named. Remove the dot or space at the end of the name and run again. Nothing was created.";
#endif
  }
  void typed_destination() {
    QFETCH(QString, lang);
    QFETCH(QString, typed);
    QFETCH(QString, dialog);
    QFETCH(QString, logged);
    const QString dir = QString::fromStdString(fs::path(dir_->path()).make_preferred().string());
    typed.replace("{dir}", dir);
    logged.replace("{dir}", dir);
    const auto before = names_below(dir_->path());

    Said said;
    start_backup_into(typed, lang, said);

    if (dialog.isEmpty()) {
      QCOMPARE(said.dialog, QString());
    } else {
      QVERIFY2(said.dialog.contains(dialog), qPrintable(said.dialog));
    }
    if (!logged.isEmpty()) QVERIFY2(said.log.contains(logged), qPrintable(said.log));
    QVERIFY(!app_->state().step_done[3]);
    QVERIFY(names_below(dir_->path()) == before);
  }
};

}  // namespace ae::gui

QTEST_MAIN(ae::gui::DestinationsTest)
#include "destinations_test.moc"
