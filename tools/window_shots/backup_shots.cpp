#include "tools/window_shots/backup_shots.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdio>

#include "tools/window_shots/shots.h"

namespace shots {

namespace {

using ae::gui::App;

constexpr int STEP_LIMIT_MS = 60 * 1000;
constexpr int DOWNLOAD_LIMIT_MS = 5 * 60 * 1000;
// The remaining time shows from half a minute into the download on; past a minute the elapsed
// time reads more than "0 min".
constexpr int RUNNING_SHOT_AFTER_MS = 65 * 1000;
// How long the folder window that the finished backup opens may take to come up.
constexpr int FOLDER_WINDOW_LIMIT_MS = 15 * 1000;

QScrollBar* card_scroll(App& app) { return app.findChild<QScrollArea*>("scroll")->verticalScrollBar(); }

// Where the cards start with the device card: the header goes out of view whole instead of
// halfway, and the progress card and the log stay in view below.
int device_card_top(App& app) {
  const QWidget* card = app.findChild<QWidget*>("dev_name")->parentWidget();
  return card->mapTo(app.findChild<QScrollArea*>("scroll")->widget(), QPoint(0, 0)).y() - 8;
}

bool run_step(App& app, int step) {
  app._start(step);
  if (wait_for([&app] { return !app.job_running(); }, STEP_LIMIT_MS)) return true;
  std::fprintf(stderr, "step %d did not end within a minute\n", step);
  return false;
}

}  // namespace

bool shoot_backup(const QTemporaryDir& scratch, const char* lang, const QString& suffix, const QDir& out) {
  const QString tag = QString::fromLatin1(lang) + suffix;
  auto app = open_window(scratch, lang);
  if (!run_step(*app, 1) || !run_step(*app, 2)) return false;
  app->_use_folder(scratch.filePath(QStringLiteral("backup_") + QString::fromLatin1(lang)));
  QElapsedTimer job;
  job.start();
  app->_start(3);

  auto* time = app->findChild<QLabel*>("p_time");
  const QString remain = app->S("remain");
  const auto far_enough = [&] { return job.elapsed() >= RUNNING_SHOT_AFTER_MS && time->text().contains(remain); };
  if (!wait_for(far_enough, DOWNLOAD_LIMIT_MS)) {
    std::fprintf(stderr, "the download never showed its remaining time\n");
    return false;
  }
  card_scroll(*app)->setValue(device_card_top(*app));
  save_screen({app.get()}, out.filePath("backup_running_" + tag + ".png"));

  if (!wait_for([&app] { return !app->job_running(); }, DOWNLOAD_LIMIT_MS)) {
    std::fprintf(stderr, "the backup did not end\n");
    return false;
  }
#ifdef _WIN32
  // The finished backup has opened its folder in Explorer (Wine's explorer.exe under Wine), which
  // comes up in front of the window and takes the focus a moment later; the picture is of the
  // window, so it goes back in front once that has happened.
  wait_for([&app] { return !app->isActiveWindow(); }, FOLDER_WINDOW_LIMIT_MS);
  app->raise();
#endif
  // The idle card is short: from the top, only the log's last blank line is out of view.
  card_scroll(*app)->setValue(0);
  save_screen({app.get()}, out.filePath("backup_done_" + tag + ".png"));
  return true;
}

}  // namespace shots
