// album_export_gui: the three-step window.
#include <QApplication>

#include "engine/platform/broken_pipe.h"
#include "window/gui.h"
#include "window/settings.h"
#include "window/theme.h"

int main(int argc, char** argv) {
  // Aware of each monitor's DPI, as the Windows manifest declares and Qt sets itself: the
  // system-wide SetProcessDpiAwareness(1) that older front ends call would leave the window
  // blurry on a second screen with another scale.
  ae::platform::ignore_broken_pipe();
  QApplication app(argc, argv);
  ae::gui::apply_theme(app);
  ae::gui::App window(ae::gui::SettingsFile::in_app_dir());
  window.show();
  return app.exec();
}
