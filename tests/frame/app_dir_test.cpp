#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/frame/app_dir.h"
#include "engine/platform/paths.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

bool has_probe(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".iab_writetest_")) return true;
  return false;
}

// An environment entry set, or removed when absent (on Windows an empty value removes it too).
void set_env(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  _putenv_s(name, value ? value->c_str() : "");
#else
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
#endif
}

// Sets an environment entry for the test's duration.
class EnvEntry {
 public:
  EnvEntry(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set_env(name, value);
  }
  ~EnvEntry() { set_env(name_, old_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppDir, WritableExecutableFolderIsUsedAndLeftClean) {
  test::TempDir exe;
  EXPECT_EQ(choose_app_dir(exe.path()), exe.path());
  EXPECT_FALSE(has_probe(exe.path()));
}

TEST(AppDir, UnwritableFolderFallsBackToLocalAppData) {
  test::TempDir local;
  EnvEntry env("LOCALAPPDATA", local.path().string());
  // /proc refuses new files even to the superuser.
  const fs::path chosen = choose_app_dir("/proc");
  EXPECT_EQ(chosen, local.path() / "OrvanelAlbumBackup");
  EXPECT_TRUE(fs::is_directory(chosen));
}

TEST(AppDir, EmptyLocalAppDataFallsBackToHome) {
  test::TempDir home;
  EnvEntry env("LOCALAPPDATA", "");
#ifdef _WIN32
  EnvEntry env_home("USERPROFILE", home.path().string());
#else
  EnvEntry env_home("HOME", home.path().string());
#endif
  EXPECT_EQ(choose_app_dir("/proc"), home.path() / "OrvanelAlbumBackup");
}

TEST(AppDir, ComputedOnceBesideTheExecutable) {
  const fs::path first = app_dir();
  EXPECT_EQ(first, platform::executable_dir());
  EXPECT_FALSE(has_probe(first));
  // A second call must not probe again: it returns the same path even when the environment
  // would now lead elsewhere.
  EnvEntry env("LOCALAPPDATA", "/nonexistent-for-test");
  EXPECT_EQ(app_dir(), first);
}

}  // namespace
}  // namespace ae
