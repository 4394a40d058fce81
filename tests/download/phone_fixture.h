#pragma once
// A phone served by devsim and reached through the real client, with an output folder and its
// cache in a fresh temporary folder, the channels captured, and the engine's run state (stop
// flag, known cache folders, language) reset after each test.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/device_session.h"
#include "engine/download/remote_file.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace ae::test {

class PhoneTest : public DevsimTest {
 protected:
  // Writes the files (path under the phone's root → bytes), starts devsim and opens the session.
  void start(const std::map<std::string, std::string>& files);
  // What was logged after start() (which logs the phone's name).
  std::string logged_since_start() const { return capture_.text().substr(log_start_); }
  AfcClient& afc() { return session_.current(); }
  std::uint64_t count(const std::string& name) { return devsim().counter(name); }
  // The download pass over `files` into the cache, waiting for the phone through the session.
  std::size_t pull(const std::vector<RemoteFile>& files);
  void TearDown() override;

  TempDir dir_;
  std::filesystem::path phone_ = dir_ / "phone";
  std::filesystem::path out_ = dir_ / "out";
  std::filesystem::path cache_ = out_ / "_cache_DCIM";
  std::unique_ptr<DeviceLibrary> library_ = make_imobile_library();
  DeviceSession session_{*library_};
  ChannelCapture capture_;

 private:
  std::size_t log_start_ = 0;
};

// English engine texts for the object's lifetime, Japanese (the default) afterwards.
struct EnglishTexts {
  EnglishTexts();
  ~EnglishTexts();
};

}  // namespace ae::test
