#include "tools/window_shots/shots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <filesystem>

namespace shots {

void settle() {
  wait_for([] { return false; }, 400);
}

bool wait_for(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() >= limit_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

void save_screen(const QList<QWidget*>& windows, const QString& file) {
  settle();
  // The windows' own areas, without frames: on a screen without a window manager (Xvfb) nobody
  // draws a title bar, and under Wine its place would show as a black band.
  QRect area;
  for (auto* w : windows) area = area.united(w->geometry());
  QScreen* screen = windows.front()->screen();
  area = area.intersected(screen->geometry());
  const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  if (!shot.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  std::printf("%s\n", qPrintable(file));
}

std::unique_ptr<ae::gui::App> open_window(const QTemporaryDir& dir, const char* lang) {
  const auto path = std::filesystem::path(dir.path().toStdString()) / (std::string(lang) + "_settings.json");
  ae::gui::SettingsFile file(path);
  file.save(ae::gui::Settings{{"lang", lang}});
  auto app = std::make_unique<ae::gui::App>(file);
  app->move(0, 0);
  app->show();
  app->raise();
  settle();
  return app;
}

}  // namespace shots
