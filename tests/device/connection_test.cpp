/*
 * Tests how a device session connects to a simulated phone, reports failures, waits for a phone
 * that went away and closes what it opened. Faults such as an unplugged cable are set on the
 * simulator, while the code under test talks to it through the real client library. Tests that
 * wait use a fake clock, whose on_sleep hook changes the phone's state in the middle of a wait.
 * Language and the cancel request are global, so a test that changes one sets it back at its end.
 */
#include <gtest/gtest.h>

#include "engine/device/connection.h"
#include "engine/device/db_fetch.h"
#include "engine/device/device_session.h"
#include "engine/frame/cancel.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// The Japanese help up to the point where the error detail follows. Tests append the detail they
// expect, or compare only the start where more than one error is possible.
const std::string CABLE_JA =
    "❌ iPhoneに接続できませんでした。\n"
    "   確認すること:\n"
    "   1) iPhoneのロックを解除し『このコンピュータを信頼』をタップしたか\n"
    "      （一度も出ていない場合は、ケーブルを挿し直してください）\n"
    "   2) Apple純正のUSBケーブルか\n"
    "      （非純正は動作保証外です。エクスプローラーで中身が見えても、\n"
    "       このツールでは繋がらない例が実際にあります。純正でお試しください）\n"
    "   3) 別のUSBポートに挿し替える（USBハブ経由だと不安定なことがあります）\n"
    "\n"
    "   詳細: ";

// The detail is the error's kind, then a colon and its message. An empty message drops the colon,
// so the text ends in "LockdownError", and an exception that is no device error gets the kind
// "Error".
TEST(ConnectionHelp, CableTextWithTheDetail) {
  set_language("en");
  const std::string en = connection_help(DeviceError("LockdownError", ""));
  EXPECT_TRUE(en.starts_with("❌ Could not connect to the iPhone.\n   Check:\n")) << en;
  EXPECT_TRUE(en.ends_with("\n   3) Try a different USB port (hubs can be unreliable)\n\n   Details: LockdownError")) << en;
  set_language("ja");
  EXPECT_EQ(connection_help(std::runtime_error("boom")), CABLE_JA + "Error: boom");
}

// The first bytes of the phone's one photo, which tell the phones apart.
std::string first_photo_bytes(AfcClient& afc) {
  // Reads at most 64 bytes and cuts the buffer to what arrived, so "phone A" comes back as exactly
  // seven characters and can be compared directly.
  auto f = afc.open_read("DCIM/100APPLE/IMG_0001.HEIC");
  std::string buf(64, '\0');
  buf.resize(f->read(buf.data(), buf.size()));
  return buf;
}

class Connection : public test::DevsimTest {
 protected:
  // The content also becomes the bytes of the photo, so phones made with different contents can be
  // told apart by first_photo_bytes.
  fs::path phone(const std::string& name, const std::string& content = "db") {
    const fs::path root = dir_ / name;
    test::write_small_phone(root, {{"IMG_0001.HEIC", content}}, content);
    return root;
  }
  // Every connection the phone served has ended.
  bool all_closed(std::size_t phone = 0) {
    // Waits for the two counters to meet instead of comparing them once, since the simulator may
    // notice a closed connection a little later than the client. They also match when nothing was
    // ever opened.
    return test::wait_until([&] {
      return devsim().counter("connections.opened", phone) == devsim().counter("connections.closed", phone);
    });
  }
  test::TempDir dir_;
  std::unique_ptr<DeviceLibrary> library_ = make_imobile_library();
  test::ChannelCapture capture_;
};

TEST_F(Connection, NoPhoneGivesTheCableText) {
  start_devsim({test::trusted_phone(phone("a"))});
  devsim().unplug();
  try {
    connect(*library_);
    FAIL() << "expected RunAborted";
  } catch (const RunAborted& e) {
    EXPECT_EQ(e.message(), CABLE_JA + "IdeviceError: IDEVICE_E_NO_DEVICE");
  }
}

// The cable comes out right after a step of the connect sequence that follows the handshake:
// the user still gets the cable-and-trust help, and nothing stays open.
TEST_F(Connection, UnplugDuringTheConnectSequenceGivesTheCableText) {
  start_devsim({test::trusted_phone(phone("a"))});
  // Counts how many values the handshake alone asks for, by making one connection and closing it.
  // The test then needs no fixed number: if the handshake asked for two, the third request would
  // be the first one after it.
  const auto values_before = devsim().counter("lockdown.GetValue");
  library_->create_lockdown(std::nullopt)->close();
  const auto values_in_handshake = devsim().counter("lockdown.GetValue") - values_before;
  struct Step {
    const char* kind;
    std::uint64_t nth;
  };
  // The session's start, and the first question after the handshake (the phone's name).
  for (const Step step : {Step{"lockdown.StartSession", 1}, Step{"lockdown.GetValue", values_in_handshake + 1}}) {
    SCOPED_TRACE(step.kind);
    devsim().unplug_after_requests(step.nth, step.kind);
    try {
      // The session lives inside the try block, so it is already destroyed when the handler runs
      // and the check for open connections below covers its cleanup.
      DeviceSession session(*library_);
      session.open();
      FAIL() << "expected RunAborted";
    } catch (const RunAborted& e) {
      // The lost cable may be noticed by the lockdown service or by the file service, so either
      // kind of error is accepted after the help text.
      EXPECT_TRUE(e.message().starts_with(CABLE_JA + "LockdownError: LOCKDOWN_E_") ||
                  e.message().starts_with(CABLE_JA + "AfcError: AFC_E_"))
          << e.message();
    }
    EXPECT_TRUE(all_closed());
    // The next step needs an attached phone again.
    devsim().replug();
  }
}

TEST_F(Connection, SessionLogsTheDeviceAndClosesEverything) {
  set_language("en");
  start_devsim({test::trusted_phone(phone("a"), "", "Hanako's iPhone", "17.1")});
  {
    // The inner block ends the session before the counters are compared.
    DeviceSession session(*library_);
    session.open();
    EXPECT_TRUE(session.current().exists("DCIM"));
  }
  EXPECT_EQ(capture_.text(), "   Device: Hanako's iPhone / iOS 17.1\n");
  // Without this, the check below would also pass if no connection had been made at all.
  EXPECT_GT(devsim().counter("connections.opened"), 0u);
  EXPECT_TRUE(all_closed());
  set_language("ja");
}

// A missing file is an error from a phone that still answers. with_reconnect has to pass it on at
// once, without a new connection; only a dead connection is a reason to wait.
TEST_F(Connection, FailureWhileAliveIsNotWaitedFor) {
  start_devsim({test::trusted_phone(phone("a"))});
  DeviceSession session(*library_);
  session.open();
  EXPECT_THROW(session.with_reconnect([](AfcClient& afc) { return afc.stat("DCIM/none.jpg"); }), DeviceError);
  EXPECT_TRUE(capture_.events().empty());
  EXPECT_EQ(session.extra_connections(), 0u);
}

TEST_F(Connection, ReconnectionGoesBackToTheSamePhone) {
  start_devsim({test::trusted_phone(phone("a", "phone A")), test::trusted_phone(phone("b", "phone B"))});
  // The fake clock starts at 1000, so now - 1000 in the hooks is the time spent waiting.
  test::FakeClock clock;
  {
    DeviceSession session(*library_);
    session.open();
    // Which of the two phones the session picks is not assumed; the bytes tell, and the index for
    // the simulator follows from them.
    const std::string first = session.with_reconnect(first_photo_bytes);
    // The phone the session opened goes away while the other stays; it comes back after a while.
    const std::size_t mine = first == "phone A" ? 0 : 1;
    devsim().unplug(mine);
    clock.on_sleep = [&](double now) {
      if (now - 1000 > 30 && !devsim().attached(mine)) devsim().replug(mine);
    };
    // The other phone stays attached all the time and would answer at once. Getting the first
    // bytes again, after at least 30 seconds of waiting, shows that the session held out for its
    // own phone.
    const std::string again = session.with_reconnect(first_photo_bytes);
    EXPECT_EQ(again, first);
    EXPECT_GE(clock.slept(), 30);
  }
  EXPECT_TRUE(all_closed(0));
  EXPECT_TRUE(all_closed(1));
}

TEST_F(Connection, DeadReconnectionIsClosedAtOnce) {
  start_devsim({test::trusted_phone(phone("a"))});
  test::FakeClock clock;
  DeviceSession session(*library_);
  session.open();
  // Unplugging kills the open connection, and the immediate replug leaves a phone that can be
  // found again, so each attempt gets as far as the alive test.
  devsim().unplug();
  devsim().replug();
  // The replugged phone answers, but not for DCIM: each new connection fails the alive test.
  devsim().fail(test::SimFileOp::stat, "DCIM", 20);
  int attempts = 0;
  // Runs at each sleep between attempts, when a connection that failed the alive test must already
  // be closed and no longer counted. After 20 seconds the faults are cleared, once, and the next
  // attempt can succeed as the one extra connection.
  clock.on_sleep = [&](double) {
    EXPECT_LE(session.extra_connections(), 0u);
    if (session.extra_connections() == 0 && clock.slept() > 20 && attempts++ == 0) devsim().clear_faults();
  };
  EXPECT_TRUE(session.with_reconnect([](AfcClient& afc) { return afc.exists("DCIM"); }));
  EXPECT_EQ(session.extra_connections(), 1u);
}

TEST_F(Connection, StopWhileWaitingEndsWithinHalfASecond) {
  start_devsim({test::trusted_phone(phone("a"))});
  test::FakeClock clock;
  DeviceSession session(*library_);
  session.open();
  devsim().unplug();
  double stop_at = 0;
  // Asks for the stop once, 47.3 seconds into the wait, and notes the time. The condition on
  // stop_at keeps later sleeps from moving it.
  clock.on_sleep = [&](double now) {
    if (now - 1000 >= 47.3 && stop_at == 0) {
      stop_at = now;
      request_cancel();
    }
  };
  EXPECT_THROW(session.with_reconnect([](AfcClient& afc) { return afc.exists("DCIM"); }), Cancelled);
  // The request would otherwise still stand and stop the tests that run after this one.
  clear_cancel();
  // Holds only if the wait sleeps in short pieces and looks for a stop request between them.
  EXPECT_LE(clock.now() - stop_at, 0.5);
}

TEST_F(Connection, NoReplugEndsAfterTenMinutes) {
  set_language("en");
  start_devsim({test::trusted_phone(phone("a"))});
  test::FakeClock clock;
  {
    DeviceSession session(*library_);
    session.open();
    devsim().unplug();
    const double start = clock.now();
    try {
      session.with_reconnect([](AfcClient& afc) { return afc.exists("DCIM"); });
      FAIL() << "expected ConnectionLost";
    } catch (const ConnectionLost& e) {
      EXPECT_STREQ(e.what(), "No reconnection within 10 minutes. Reconnect and start the backup again (it will resume).");
    }
    // The limit is 600 seconds of fake time. The upper bound leaves a few seconds for the last
    // round of waiting to finish.
    EXPECT_GE(clock.now() - start, 600);
    EXPECT_LT(clock.now() - start, 606);
    EXPECT_EQ(session.extra_connections(), 0u);
  }
  // The first and the last progress line are checked. Each begins with a carriage return, so on a
  // console it overwrites the one before.
  EXPECT_TRUE(capture_.logged("\r   … waiting for device 0m05s"));
  EXPECT_TRUE(capture_.logged("\r   … waiting for device 10m00s"));
  EXPECT_TRUE(all_closed());
  set_language("ja");
}

}  // namespace
}  // namespace ae
