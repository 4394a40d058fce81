// First contact with a phone as a user meets it, through the real device library against devsim:
// the Trust alert, the lock, "Don't Trust", a trust reset on the phone, a stalled TLS handshake,
// and pair records that do not work. The engine's waits run on the fake clock; the user's taps
// come at given moments of it.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "engine/device/connection.h"
#include "engine/device/device_session.h"
#include "engine/device/first_contact.h"
#include "engine/frame/cancel.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// The trailing newline is part of the text: a test can append the first "\r" progress line
// straight after the heading, or join the heading to the line that precedes it.
const std::string TRUST_HEADING =
    "   🔌 Unlock the iPhone and tap \"Trust\" when it asks \"Trust This Computer?\" (waiting up to 5 min; you can also Stop)\n";
const std::string CONNECTED = "   ✅ Connected to the iPhone\n";
const std::string PAIRING_AGAIN =
    "   🔌 The iPhone no longer accepts this PC's pairing record (its trust settings may have been reset). "
    "Deleting the record and pairing again\n";
// Just the opening of the cable text. What follows it differs with the cause, so the tests match
// this as a prefix and check the ending separately.
const std::string CABLE_EN = "❌ Could not connect to the iPhone.\n   Check:\n";

// Joins the simulated phone, the real client library, captured output and a fake clock. A test
// starts the phone, schedules the user's taps with at(), connects, then compares the texts, events
// and counters left behind.
class FirstContact : public test::DevsimTest {
 protected:
  void SetUp() override { set_language("en"); }
  // The cancel request and the language are set through free functions and outlive the fixture
  // object. Without this reset, a test that presses Stop would leave its request pending for the
  // next one.
  void TearDown() override {
    clear_cancel();
    set_language("ja");
    test::DevsimTest::TearDown();
  }
  // Gives the named phone its own directory under the temporary root, so two phones in one test,
  // such as "a" and "b", do not share files.
  fs::path phone(const std::string& name) {
    const fs::path root = dir_ / name;
    test::write_small_phone(root, {{"IMG_0001.HEIC", name}}, name);
    return root;
  }
  // Runs each action once, when the fake clock first reaches its time (seconds from now).
  void at(std::vector<std::pair<double, std::function<void()>>> actions) {
    // Times count from the call of at(), not from the clock's zero, so where a test calls it
    // matters when time has already passed.
    const double start = clock_.now();
    // The list must be in ascending time, because the loop stops at the first action not yet due.
    // An action runs at the first sleep that reaches its time: one set for 5 s runs at 6 s if the
    // sleeps end at 4.5 and 6. The index advances before the action is called, so an action that
    // itself sleeps is not run twice. Setting the hook replaces an earlier one.
    clock_.on_sleep = [start, actions = std::move(actions), next = std::size_t{0}](double now) mutable {
      while (next < actions.size() && now - start >= actions[next].first) actions[next++].second();
    };
  }
  std::vector<std::string> event_kinds() const {
    std::vector<std::string> kinds;
    for (const auto& [kind, message] : capture_.events()) kinds.push_back(kind);
    return kinds;
  }
  // The message of the RunAborted that connecting ends with.
  std::string aborted(const std::optional<std::string>& udid = std::nullopt) {
    // Catches RunAborted alone; a Cancelled or other exception passes through to the caller and
    // fails the test there.
    try {
      connect(*library_, udid);
    } catch (const RunAborted& e) {
      return e.message();
    }
    // ADD_FAILURE instead of FAIL, because FAIL returns without a value and would not compile in a
    // function that returns a string.
    ADD_FAILURE() << "expected RunAborted";
    return {};
  }
  test::TempDir dir_;
  std::unique_ptr<DeviceLibrary> library_ = make_imobile_library();
  test::ChannelCapture capture_;
  test::FakeClock clock_;
};

TEST_F(FirstContact, ANewPhoneIsAskedUntilTheUserTapsTrustAndGoesOnByItself) {
  start_devsim({test::SimPhone(phone("a"))});  // a phone that never met this PC
  at({{5, [&] { devsim().tap_trust(); }}});
  const auto lockdown = connect(*library_);
  EXPECT_EQ(lockdown->display_name(), "Test iPhone");
  // The labels and the total of 6 s below agree with waits of 1.5 s whose fraction is dropped:
  // 1.5, 3.0 and 4.5 show as 1, 3 and 4. The tap at 5 s is noticed after the fourth wait, which
  // therefore prints no label.
  EXPECT_EQ(capture_.text(), TRUST_HEADING +
                                 "\r   … waiting for \"Trust\" 0m01s"
                                 "\r   … waiting for \"Trust\" 0m03s"
                                 "\r   … waiting for \"Trust\" 0m04s"
                                 "\n" + CONNECTED);
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"trust_wait", "trusted"}));
  EXPECT_EQ(capture_.events().front().second,
            "Unlock the iPhone and tap \"Trust\" when it asks\n\"Trust This Computer?\".\n"
            "It goes on by itself once you tap.\n(Waiting up to 5 minutes. Press ■ Stop to give up.)");
  EXPECT_DOUBLE_EQ(clock_.slept(), 6.0);
  // The phone was asked repeatedly during the wait, yet the user saw a single alert.
  EXPECT_EQ(devsim().counter("trust.dialogs"), 1u);
  EXPECT_EQ(library_->pair_record(devsim().udid()), PairRecord::usable);
  // The record saved at the tap opens the next session without asking.
  const auto pairs = devsim().counter("lockdown.Pair");
  connect(*library_)->close();
  EXPECT_EQ(devsim().counter("lockdown.Pair"), pairs);
}

TEST_F(FirstContact, ALockedPhoneIsAskedToUnlockThenForTrust) {
  start_devsim({test::SimPhone(phone("a"))});
  devsim().lock();
  // The unlock comes before the tap because the two waits follow one another: first for the
  // unlock, then for Trust. A single "trusted" event ends both.
  at({{2, [&] { devsim().unlock(); }}, {4.5, [&] { devsim().tap_trust(); }}});
  connect(*library_)->close();
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"unlock_wait", "trust_wait", "trusted"}));
  EXPECT_TRUE(capture_.logged("   🔌 Please unlock the iPhone (waiting up to 5 min; you can also Stop)\n"
                              "\r   … waiting for unlock 0m01s\n" + TRUST_HEADING))
      << capture_.text();
}

TEST_F(FirstContact, DontTrustEndsWithTheWayToGetTheQuestionBack) {
  start_devsim({test::SimPhone(phone("a"))});
  at({{2, [&] { devsim().tap_dont_trust(); }}});
  EXPECT_EQ(aborted(),
            "❌ \"Don't Trust\" was chosen on the iPhone, so this PC cannot connect to it.\n"
            "   To get the \"Trust This Computer?\" question back, unplug the cable, plug it in again and unlock the iPhone.\n"
            "   Then tap \"Trust\" and try again. Nothing was changed.");
  EXPECT_EQ(library_->pair_record(devsim().udid()), PairRecord::none);
}

TEST_F(FirstContact, ATrustThatNeverComesEndsAfterFiveMinutes) {
  start_devsim({test::SimPhone(phone("a"))});
  // Most of the five minutes pass in one go: every question makes the library generate keys.
  bool jumped = false;
  // The flag is set before the nested sleep, so the hook does not jump again if that sleep calls
  // it too. The jump leaves about four seconds of the limit to pass through ordinary questions.
  clock_.on_sleep = [&](double) {
    if (!std::exchange(jumped, true)) clock_.sleep(TRUST_WAIT_LIMIT - 4);
  };
  EXPECT_EQ(aborted(), "❌ Waited 5 minutes, but \"Trust\" was not tapped on the iPhone.\n"
                       "   Unlock the iPhone, tap \"Trust\" when it asks \"Trust This Computer?\" and try again\n"
                       "   (if the question does not show, unplug and replug the cable). Nothing was changed.");
  EXPECT_GE(clock_.slept(), TRUST_WAIT_LIMIT);
  // The limit is noticed between questions, so the wait may overrun it, but by less than two
  // intervals.
  EXPECT_LT(clock_.slept(), TRUST_WAIT_LIMIT + 2 * TRUST_ASK_INTERVAL);
  EXPECT_TRUE(capture_.logged("\r   … waiting for \"Trust\" 5m00s\n")) << capture_.text();
}

TEST_F(FirstContact, StopEndsTheWaitForTrust) {
  start_devsim({test::SimPhone(phone("a"))});
  at({{3, [] { request_cancel(); }}});
  EXPECT_THROW(connect(*library_), Cancelled);
  // Stop comes at 3 s, so at most half a second of fake time may pass before the wait gives up.
  EXPECT_LE(clock_.slept(), 3.5);
}

struct ResetCase {
  // Becomes part of the GoogleTest test name, which allows only letters, digits and underscores,
  // hence no spaces.
  const char* name;
  bool close_tls;  // the phone closes the TLS handshake instead of answering InvalidHostID
};

class TrustReset : public FirstContact, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(TrustReset, DeletesTheStaleRecordPairsAgainOnceAndGoesOn) {
  start_devsim({test::trusted_phone(phone("a"))});
  devsim().reset_trust(GetParam().close_tls);
  at({{3, [&] { devsim().tap_trust(); }}});
  connect(*library_)->close();
  // The prefix proves the order: the old record is given up before the user is asked again. The
  // progress lines in between are left unchecked.
  EXPECT_TRUE(capture_.text().starts_with(PAIRING_AGAIN + TRUST_HEADING)) << capture_.text();
  EXPECT_TRUE(capture_.text().ends_with(CONNECTED)) << capture_.text();
  EXPECT_EQ(devsim().counter("trust.dialogs"), 1u);
  // The closing form must show exactly one closed handshake, so the new record's handshake went
  // through; the InvalidHostID form must show no failed handshake at all.
  EXPECT_EQ(devsim().counter(GetParam().close_tls ? "tls.closed" : "tls.failed"), GetParam().close_tls ? 1u : 0u);
  const auto pairs = devsim().counter("lockdown.Pair");
  connect(*library_)->close();
  EXPECT_EQ(devsim().counter("lockdown.Pair"), pairs);
}

TEST_P(TrustReset, APhoneThatRefusesTheNewRecordTooIsExplained) {
  start_devsim({test::trusted_phone(phone("a"))});
  devsim().reset_trust(GetParam().close_tls);
  devsim().close_tls();  // every handshake from now on, the new record's too
  at({{3, [&] { devsim().tap_trust(); }}});
  const std::string message = aborted();
  EXPECT_TRUE(message.starts_with("❌ Even with a new pairing record, the iPhone did not accept this PC.\n")) << message;
  EXPECT_TRUE(message.ends_with("\n\n   Details: LockdownError: LOCKDOWN_E_SSL_ERROR")) << message;
  // The TLS error right after the first Trust was given one more try, a few seconds later.
  EXPECT_TRUE(capture_.logged("   🔌 The first connection after \"Trust\" failed; trying again in a few seconds\n"))
      << capture_.text();
  // The tap cannot come before 3 s and the pause before the extra try follows it, so the two add
  // up to a lower bound.
  EXPECT_GE(clock_.slept(), 3 + AFTER_TRUST_PAUSE);
}

INSTANTIATE_TEST_SUITE_P(BothForms, TrustReset,
                         ::testing::Values(ResetCase{"InvalidHostID", false}, ResetCase{"ClosedHandshake", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FirstContact, AStalledHandshakeIsCutAndExplainedAndTheRecordKept) {
  start_devsim({test::trusted_phone(phone("a"))});
  devsim().stall_tls();
  // Connecting blocks inside the handshake, so it runs on another thread while this one moves the
  // clock.
  auto connecting = std::async(std::launch::async, [&] { return aborted(); });
  // The clock may move only once the handshake hangs; moved earlier, the time would pass before
  // the limit starts to count.
  ASSERT_TRUE(test::wait_until([&] { return devsim().counter("tls.stalled") == 1; }));
  clock_.sleep(HANDSHAKE_LIMIT + 1);
  const std::string message = connecting.get();
  EXPECT_TRUE(message.starts_with(CABLE_EN)) << message;
  EXPECT_TRUE(message.ends_with(" (no answer)")) << message;
  EXPECT_EQ(library_->pair_record(devsim().udid()), PairRecord::usable);
  // The stall would otherwise hit the second connection too. That one succeeding with no Pair
  // request shows that the kept record still works.
  devsim().clear_faults();
  connect(*library_)->close();
  EXPECT_EQ(devsim().counter("lockdown.Pair"), 0u);
}

TEST_F(FirstContact, StopEndsAStalledHandshake) {
  start_devsim({test::trusted_phone(phone("a"))});
  devsim().stall_tls();
  auto connecting = std::async(std::launch::async, [&] { connect(*library_); });
  ASSERT_TRUE(test::wait_until([&] { return devsim().counter("tls.stalled") == 1; }));
  request_cancel();
  // get() rethrows on this thread what connect threw on the other, so the exception can be checked
  // here.
  EXPECT_THROW(connecting.get(), Cancelled);
}

// A phone restarted in the middle of a run comes back waiting for its first unlock: the run's
// reconnection asks for it as a first connection would, and goes on with the same record.
TEST_F(FirstContact, APhoneThatRestartedMidRunIsWaitedForUntilUnlocked) {
  start_devsim({test::trusted_phone(phone("a"))});
  DeviceSession session(*library_);
  session.open();
  devsim().restart();
  // Scheduled after the restart, so the unlock comes 12 s into the time the phone is away.
  at({{12, [&] { devsim().unlock(); }}});
  const bool found = session.with_reconnect([](AfcClient& afc) { return afc.exists("DCIM"); });
  EXPECT_TRUE(found);
  // "trusted" arrives without a "trust_wait" before it: the phone had to be unlocked, not asked
  // for Trust again.
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"disconnected", "unlock_wait", "trusted", "reconnected"}));
  EXPECT_EQ(devsim().counter("lockdown.Pair"), 0u);
  EXPECT_EQ(devsim().counter("trust.dialogs"), 0u);
}

struct BadRecordCase {
  const char* name;
  // Runs after the phone has started and before the first connection, so that connection already
  // meets the damaged record.
  std::function<void(test::Devsim&)> spoil;
  const char* logged;
};

class BadPairRecord : public FirstContact, public ::testing::WithParamInterface<BadRecordCase> {};

TEST_P(BadPairRecord, IsReplacedByANewPairing) {
  start_devsim({test::trusted_phone(phone("a"))});
  GetParam().spoil(devsim());
  connect(*library_)->close();
  EXPECT_TRUE(capture_.logged(GetParam().logged)) << capture_.text();
  EXPECT_EQ(library_->pair_record(devsim().udid()), PairRecord::usable);
  EXPECT_EQ(devsim().counter("trust.dialogs"), 0u);  // the phone still trusts this PC
}

const char* const UNREADABLE = "   🔌 This PC's pairing record for the iPhone cannot be read; deleting it and pairing again\n";

// Two records fail when they are read and give the unreadable text. The one with a bad certificate
// gives the same text as a trust reset. The c_str() pointer stays valid because PAIRING_AGAIN is a
// constant that lives as long as the program.
INSTANTIATE_TEST_SUITE_P(
    Records, BadPairRecord,
    ::testing::Values(BadRecordCase{"NotAPlist", [](test::Devsim& d) { d.set_pair_record("not a plist at all"); }, UNREADABLE},
                      BadRecordCase{"WithoutHostID",
                                    [](test::Devsim& d) {
                                      // Well-formed XML that lacks the HostID key: being a
                                      // readable plist is not enough to count as a record.
                                      d.set_pair_record("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                        "<key>SystemBUID</key><string>X</string></dict></plist>");
                                    },
                                    UNREADABLE},
                      BadRecordCase{"CertificateThatDoesNotParse", [](test::Devsim& d) { d.spoil_pair_record(); },
                                    PAIRING_AGAIN.c_str()}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FirstContact, AnotherPhonesRecordIsReplacedAndThatPhonesOwnLeftAlone) {
  start_devsim({test::trusted_phone(phone("a")), test::trusted_phone(phone("b"))});
  // Phone 1's record takes the place of phone 0's; the counters below bear this out, with one new
  // pairing for phone 0 and none for phone 1.
  devsim().copy_pair_record(1, 0);
  connect(*library_, devsim().udid(0))->close();
  EXPECT_TRUE(capture_.logged(PAIRING_AGAIN)) << capture_.text();
  connect(*library_, devsim().udid(1))->close();
  EXPECT_EQ(devsim().counter("lockdown.Pair", 1), 0u);
  EXPECT_EQ(devsim().counter("lockdown.Pair", 0), 1u);
}

TEST_F(FirstContact, APairingErrorTheLibraryDoesNotKnowGivesTheCableText) {
  start_devsim({test::SimPhone(phone("a"))});
  devsim().refuse_pairing("SomethingNewInIOS99");
  const std::string message = aborted();
  EXPECT_TRUE(message.starts_with(CABLE_EN)) << message;
  // An answer the library has no code for arrives as its unknown error, so the user gets the
  // general cable advice with that code as the detail.
  EXPECT_TRUE(message.ends_with("Details: LockdownError: LOCKDOWN_E_UNKNOWN_ERROR")) << message;
  EXPECT_EQ(library_->pair_record(devsim().udid()), PairRecord::none);
}

TEST_F(FirstContact, ARecordTheServiceDidNotSaveIsReported) {
  start_devsim({test::SimPhone(phone("a"))});
  // The tap at 2 s still grants trust on the phone; it is the saving on the PC that fails, so the
  // message points to the service and not to the phone.
  devsim().refuse_saves();
  at({{2, [&] { devsim().tap_trust(); }}});
  EXPECT_EQ(aborted(), "❌ The pairing record for the iPhone could not be saved on this PC.\n"
                       "   On Windows, restart the 'Apple Mobile Device Service' (Win+R -> 'services.msc' -> right-click -> Restart),\n"
                       "   replug the cable and try again. Nothing was changed.");
}

}  // namespace
}  // namespace ae
