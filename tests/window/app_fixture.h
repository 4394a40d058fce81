#pragma once
// One main window on a settings file in a temporary folder, shown on the offscreen platform, and
// its widgets by object name.
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "window/gui.h"

namespace ae::gui {

class AppFixture {
 protected:
  std::unique_ptr<test::TempDir> dir_;
  std::unique_ptr<App> app_;

  std::filesystem::path settings_path() const { return *dir_ / "_settings.json"; }

  // A new window; with a settings text, the file holds it first.
  void open(const std::string& settings_text = {}) {
    app_.reset();
    if (!settings_text.empty()) test::write_file(settings_path(), settings_text);
    app_ = std::make_unique<App>(SettingsFile(settings_path()));
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
  }

  template <class T>
  T* child(const char* name) const {
    T* found = app_->findChild<T*>(name);
    if (!found) qFatal("no widget named %s", name);
    return found;
  }

  QString log() const { return child<QPlainTextEdit>("text")->toPlainText(); }
};

}  // namespace ae::gui
