// Debian's own tools (libimobiledevice-utils) against devsim: the phone answers pairing, the Trust
// alert, the lock and the session's TLS as the real client programs expect.
#include <gtest/gtest.h>

#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace ae::test {
namespace {

// Each test starts with an untrusted phone and moves it through lock, alert and trust with
// devsim's commands, running a real tool between the steps to see what it reports.
class DebianTools : public DevsimTest {
 protected:
  void SetUp() override {
    write_small_phone(phone_.path(), {{"IMG_0001.JPG", "x"}});
    start_devsim({SimPhone(phone_.path())});  // a phone that never met this PC
  }
  // Arguments are passed as a list, and the result keeps the exit status, standard output and
  // standard error apart. The tests need that split: idevicepair's errors are looked for in out,
  // ideviceinfo's in err.
  ProcessResult tool(const char* name, const std::vector<std::string>& args) {
    return run_program(std::string("/usr/bin/") + name, args, work_.path());
  }
  TempDir phone_, work_;
};

TEST_F(DebianTools, IdevicepairMeetsTheLockTheAlertAndTrust) {
  const std::string udid = devsim().udid();
  devsim().lock();
  auto r = tool("idevicepair", {"pair"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "ERROR: Could not validate with device " + udid +
                       " because a passcode is set. Please enter the passcode on the device and retry.\n");
  // The lock is checked before trust, so a locked phone refuses without raising the alert.
  EXPECT_EQ(devsim().counter("trust.dialogs"), 0u);

  devsim().unlock();
  r = tool("idevicepair", {"pair"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "ERROR: Please accept the trust dialog on the screen of device " + udid +
                       ", then attempt to pair again.\n");
  EXPECT_EQ(devsim().counter("trust.dialogs"), 1u);

  // The tap answers the alert but does not finish the pairing; the tool has to ask again.
  devsim().tap_trust();
  r = tool("idevicepair", {"pair"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "SUCCESS: Paired with device " + udid + "\n");
  r = tool("idevicepair", {"validate"});
  EXPECT_EQ(r.out, "SUCCESS: Validated pairing with device " + udid + "\n");

  // The session runs inside TLS 1.2, with the certificates of the record the tool saved.
  r = tool("ideviceinfo", {"-k", "DeviceName"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Test iPhone\n");
  // Nothing resets the counters between tool runs, so this takes in every session so far and is a
  // lower bound, while failures must be exactly zero.
  EXPECT_GE(devsim().counter("tls.TLSv1.2"), 2u);
  EXPECT_EQ(devsim().counter("tls.failed"), 0u);
}

TEST_F(DebianTools, DontTrustLastsUntilTheCableGoesBackIn) {
  const std::string udid = devsim().udid();
  // The first attempt raises the alert that the next line answers.
  EXPECT_NE(tool("idevicepair", {"pair"}).status, 0);
  devsim().tap_dont_trust();
  const std::string denied = "ERROR: Device " + udid + " said that the user denied the trust dialog.\n";
  EXPECT_EQ(tool("idevicepair", {"pair"}).out, denied);
  EXPECT_EQ(tool("idevicepair", {"pair"}).out, denied);
  devsim().unplug();
  devsim().replug();
  EXPECT_EQ(tool("idevicepair", {"pair"}).out,
            "ERROR: Please accept the trust dialog on the screen of device " + udid + ", then attempt to pair again.\n");
  // One alert came from the first attempt and one from the attempt after the replug; the two
  // denied attempts in between raised none.
  EXPECT_EQ(devsim().counter("trust.dialogs"), 2u);
}

TEST_F(DebianTools, AResetTrustRefusesTheSavedRecord) {
  // This attempt is expected to fail, so its status is ignored; it is needed to raise the alert
  // that the tap answers.
  tool("idevicepair", {"pair"});
  devsim().tap_trust();
  ASSERT_EQ(tool("idevicepair", {"pair"}).status, 0);
  ASSERT_EQ(tool("ideviceinfo", {"-k", "ProductVersion"}).out, "16.7.2\n");
  // Trust is dropped on the phone's side alone. The tool still presents the record it saved, and
  // the phone no longer accepts that HostID.
  devsim().reset_trust();
  const auto r = tool("ideviceinfo", {"-k", "ProductVersion"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, "ERROR: Could not connect to lockdownd: Invalid HostID (-21)\n");
}

}  // namespace
}  // namespace ae::test
