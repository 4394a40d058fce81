// window_shots OUTDIR [--first-start-only | --backup]: renders the window in the states a user
// meets first, or during and after a real backup of the phone that USBMUXD_SOCKET_ADDRESS leads
// to, and saves each as a PNG named after what it shows. Run it on a real display server (Xvfb in
// scripts/screenshots.sh); the settings live in a scratch folder, never in the real one.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "tools/window_shots/backup_shots.h"
#include "tools/window_shots/shots.h"
#include "window/gui.h"
#include "window/theme.h"

namespace {
using ae::gui::App;
using shots::open_window;
using shots::save_screen;

// Grabs the screen once the modal dialog that `open` shows is up, then closes it.
void shoot_dialog(App& app, const QString& file, const std::function<void()>& open) {
  QTimer::singleShot(100, &app, [&app, file] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    save_screen({&app, dialog}, file);
    dialog->close();
  });
  open();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  ae::gui::apply_theme(qapp);
  // Qt has taken its own options (-platform ...) out of the arguments; on Windows these are the
  // Unicode ones, so an output folder with any name works.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: window_shots OUTDIR [--first-start-only | --backup]\n");
    return 2;
  }
  const QDir out(args[1]);
  const QString mode = args.size() == 3 ? args[2] : QString();
  const bool only_first = mode == "--first-start-only";
  // Renders at another scale are told apart by their file names. The scale is the screen's: set by
  // QT_SCALE_FACTOR on Linux, by the display's DPI setting on Windows.
  const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
  const QString suffix = qFuzzyCompare(scale, 1.0) ? QString() : QStringLiteral("_at_%1_percent").arg(qRound(scale * 100));
  QTemporaryDir scratch;

  if (mode == "--backup") {
    for (const char* lang : {"ja", "en"}) {
      if (!shots::shoot_backup(scratch, lang, suffix, out)) return 1;
    }
    return 0;
  }
  for (const char* lang : {"ja", "en"}) {
    const QString tag = QString::fromLatin1(lang) + suffix;
    auto app = open_window(scratch, lang);
    save_screen({app.get()}, out.filePath("first_start_" + tag + ".png"));
    if (only_first) continue;

    app->_toggle_settings();
    app->_toggle_log(true);
    app->_log(app->S("probe_ok").replace("{name}", "iPhone 15").replace("{version}", "17.5.1") + "\n");
    save_screen({app.get()}, out.filePath("panels_open_" + tag + ".png"));
    app->_toggle_settings();
    app->_toggle_log(false);

    shoot_dialog(*app, out.filePath("confirm_backup_" + tag + ".png"),
                 [&app] { app->_ask_yes_no(app->S("confirm_run")); });

    shoot_dialog(*app, out.filePath("about_" + tag + ".png"), [&app] { app->_show_about(); });

    const bool ja = QString(lang) == "ja";
    app->_show_notice(app->S("disc_title"),
                      ja ? QString::fromUtf8("iPhoneとの接続が切れました。\nケーブルをつなぎ直すと、自動で続きから再開します。\n"
                                             "（最大10分待ちます。やめる場合は「■ 中止」）")
                         : QString::fromUtf8("Lost connection to the iPhone.\nReconnect the cable and the backup resumes "
                                             "automatically.\n(Waiting up to 10 minutes. Press ■ Stop to give up.)"));
    save_screen({app.get(), app->notice()}, out.filePath("notice_disconnected_" + tag + ".png"));
    app->_close_notice();
  }
  return 0;
}
