#pragma once
// What every screenshot of the window needs: a window on scratch settings, a display server that
// has caught up, and the screen saved over the windows shown.
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "window/gui.h"

namespace shots {

// Lets the display server catch up: windows mapped, exposed and painted.
void settle();

// Runs the event loop until `done` holds; false when `limit_ms` passed first.
bool wait_for(const std::function<bool()>& done, int limit_ms);

// What the screen shows over the given top-level windows, saved as a PNG; prints the file's name.
void save_screen(const QList<QWidget*>& windows, const QString& file);

// Shows the window for one language with its settings in a scratch folder.
std::unique_ptr<ae::gui::App> open_window(const QTemporaryDir& dir, const char* lang);

}  // namespace shots
