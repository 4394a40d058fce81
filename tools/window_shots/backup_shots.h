#pragma once
// The window during and after a real backup of the phone that USBMUXD_SOCKET_ADDRESS leads to.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace shots {

// Runs steps 1, 2 and 3 into a fresh folder in the scratch folder and saves the window once the
// download shows its counts and remaining time, and once the backup has ended. False when a step
// did not get there in time. `suffix` ends the files' names (the scale of a render not at 100 %).
bool shoot_backup(const QTemporaryDir& scratch, const char* lang, const QString& suffix, const QDir& out);

}  // namespace shots
