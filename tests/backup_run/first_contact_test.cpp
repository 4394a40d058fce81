// First contact as a user meets it on the command line: a phone that never met this PC, the tap
// on "Trust" some seconds later, "Don't Trust", a trust reset on the phone, and two phones of
// which one does not trust this PC yet.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FirstContactRun : public BackupRunTest {
 protected:
  void SetUp() override { start_phone(small_phone()); }
  // The phone forgets this PC and the PC its record: as a phone plugged in for the first time.
  void never_met() {
    devsim().reset_trust();
    devsim().drop_pair_record();
  }
};

TEST_F(FirstContactRun, TheBackupWaitsForTheTapAndGoesOnByItself) {
  never_met();
  devsim().command("trust-after 0 5000");
  const auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  // The counter's first line comes a second or so after the question; on a loaded machine it may
  // say 0m02s, so only its form is checked.
  const std::string asked =
      "== Connecting to iPhone… (tap \"Trust\" if asked) ==\n"
      "   🔌 Unlock the iPhone and tap \"Trust\" when it asks \"Trust This Computer?\" "
      "(waiting up to 5 min; you can also Stop)\n\r   … waiting for \"Trust\" 0m0";
  const auto at = r.out.find(asked);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string seconds = r.out.substr(at + asked.size(), 2);
  EXPECT_TRUE(seconds.size() == 2 && std::isdigit(static_cast<unsigned char>(seconds[0])) && seconds[1] == 's')
      << r.out;
  EXPECT_NE(r.out.find("\n   ✅ Connected to the iPhone\n   Device: Test iPhone / iOS 16.7.2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n✅ Done  → "), std::string::npos) << r.out;
  EXPECT_EQ(devsim().counter("trust.dialogs"), 1u);
  // The next run needs no tap.
  const auto pairs = devsim().counter("lockdown.Pair");
  ASSERT_EQ(backup().status, 0);
  EXPECT_EQ(devsim().counter("lockdown.Pair"), pairs);
}

TEST_F(FirstContactRun, DontTrustEndsTheRunAndLeavesNoOutputFolder) {
  never_met();
  auto p = start_backup({"--lang", "ja"});
  ASSERT_TRUE(wait_until([&] { return devsim().counter("trust.dialogs") == 1; }, 60s)) << p->out_so_far();
  devsim().tap_dont_trust();
  const auto r = p->wait();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "❌ iPhoneで『信頼しない』が選ばれたため、このPCはiPhoneに接続できません。\n"
                   "   もう一度『このコンピュータを信頼しますか？』を出すには、ケーブルを抜いて挿し直し、iPhoneのロックを解除してください。\n"
                   "   出てきたら『信頼』をタップして、もう一度お試しください。何も変更していません。\n");
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(FirstContactRun, AResetTrustIsMendedByPairingAgain) {
  devsim().reset_trust(true);  // the phone closes the TLS handshake of the PC it forgot
  devsim().command("trust-after 0 0");
  const auto r = program_.run({"--list", "--lang", "en"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   🔌 The iPhone no longer accepts this PC's pairing record"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   ✅ Connected to the iPhone\n"), std::string::npos) << r.out;
  EXPECT_EQ(devsim().counter("tls.closed"), 1u);
}

}  // namespace
}  // namespace ae::test
