/*
 * Runs the engine against a simulated phone: start() lays out the files and opens the session,
 * pull() downloads through that session, and TearDown() clears the stop flag and the known
 * folders, which would otherwise carry over into the next test.
 */
#include "tests/download/phone_fixture.h"

#include "engine/download/download_pass.h"
#include "engine/frame/cancel.h"
#include "engine/frame/language.h"
#include "engine/frame/made_dirs.h"

namespace ae::test {
namespace fs = std::filesystem;

void PhoneTest::start(const std::map<std::string, std::string>& files) {
  // Made even when `files` is empty, so that a listing finds a DCIM folder.
  fs::create_directories(phone_ / "DCIM");
  fs::create_directories(out_);
  for (const auto& [path, bytes] : files) write_file(phone_ / path, bytes);
  start_devsim({trusted_phone(phone_)});  // a phone that trusted this PC before
  session_.open();
  log_start_ = capture_.text().size();
}

std::size_t PhoneTest::pull(const std::vector<RemoteFile>& files) {
  return download_pass(
      session_.current(), cache_, files, out_, [this]() -> AfcClient& { return session_.reconnect(); },
      [this] { session_.close_dead(); });
}

void PhoneTest::TearDown() {
  clear_cancel();
  made_dirs().clear();
  DevsimTest::TearDown();
}

EnglishTexts::EnglishTexts() { set_language("en"); }
EnglishTexts::~EnglishTexts() { set_language("ja"); }

}  // namespace ae::test
