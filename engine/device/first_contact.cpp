/*
 * Gets a lockdown client from a phone that may first need a tap, an unlock or a new pairing
 * record. Each turn of the loop in open_trusted reads this PC's record, tries to connect and has
 * attempt_of sort the failure; the kind of failure and the record's earlier state then decide
 * between waiting, one retry, one new pairing and giving up. TrustWait lives across the turns and
 * holds the clock and the messages of the wait. phone_answer_of uses the same sorting for a caller
 * that asks once and does not wait.
 */
#include "engine/device/first_contact.h"

#include <algorithm>

#include "engine/device/connection.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/number_text.h"

namespace ae {
namespace {

// How the phone answered one attempt, as the device library reports it.
enum class Attempt { pending, locked, denied, stale_record, tls_failed, other };

// Compares the whole error text, so a name with anything added to it ends as other. A time-out is
// taken out first: it says nothing about trust, and must lead neither to a wait nor to a deleted
// record.
Attempt attempt_of(const std::exception& failure) {
  const auto* device = dynamic_cast<const DeviceError*>(&failure);
  if (!device || device->fault() == DeviceFault::timed_out) return Attempt::other;
  const std::string name = device->what();
  if (name == "LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING") return Attempt::pending;
  if (name == "LOCKDOWN_E_PASSWORD_PROTECTED") return Attempt::locked;
  if (name == "LOCKDOWN_E_USER_DENIED_PAIRING") return Attempt::denied;
  // The phone no longer knows this PC's HostID (its trust was reset), or the record lacks one.
  if (name == "LOCKDOWN_E_INVALID_HOST_ID" || name == "LOCKDOWN_E_INVALID_CONF") return Attempt::stale_record;
  // Ambiguous by itself: it can follow a first Trust or mean a refused record. open_trusted tells
  // the two apart by whether a record existed before the attempt.
  if (name == "LOCKDOWN_E_SSL_ERROR") return Attempt::tls_failed;
  return Attempt::other;
}

std::string denied_text() {
  return t("❌ iPhoneで『信頼しない』が選ばれたため、このPCはiPhoneに接続できません。\n"
           "   もう一度『このコンピュータを信頼しますか？』を出すには、ケーブルを抜いて挿し直し、iPhoneのロックを解除してください。\n"
           "   出てきたら『信頼』をタップして、もう一度お試しください。何も変更していません。",
           "❌ \"Don't Trust\" was chosen on the iPhone, so this PC cannot connect to it.\n"
           "   To get the \"Trust This Computer?\" question back, unplug the cable, plug it in again and unlock the iPhone.\n"
           "   Then tap \"Trust\" and try again. Nothing was changed.");
}

std::string save_failed_text() {
  return t("❌ iPhoneとのペアリングの記録を、このPCに保存できませんでした。\n"
           "   Windowsでは『Apple Mobile Device Service』を再起動し（Windowsキー+R →『services.msc』→ 右クリック→再起動）、\n"
           "   ケーブルを挿し直してから、もう一度お試しください。何も変更していません。",
           "❌ The pairing record for the iPhone could not be saved on this PC.\n"
           "   On Windows, restart the 'Apple Mobile Device Service' (Win+R -> 'services.msc' -> right-click -> Restart),\n"
           "   replug the cable and try again. Nothing was changed.");
}

std::string still_refused_text(const std::exception& err) {
  return t("❌ 記録を作り直しても、iPhoneがこのPCとの接続を受け付けませんでした。\n"
           "   ケーブルを抜いて挿し直し、iPhoneのロックを解除して『信頼』をタップしてから、もう一度お試しください。\n"
           "   続けて失敗する場合は、iPhoneとPCを再起動してください。何も変更していません。\n"
           "\n"
           "   詳細: ",
           "❌ Even with a new pairing record, the iPhone did not accept this PC.\n"
           "   Unplug the cable, plug it in again, unlock the iPhone, tap \"Trust\" and try again.\n"
           "   If it keeps failing, restart the iPhone and the PC. Nothing was changed.\n"
           "\n"
           "   Details: ") +
         failure_detail(err);
}

// The waiting state while the phone shows the Trust alert or is locked: one heading and one event
// when it begins or changes, a counter line after every question, and its end when the phone
// answers.
class TrustWait {
 public:
  // The value nothing means that no wait is on show: step() then starts the clock, and end() stays
  // silent.
  enum class For { nothing, trust, unlock };

  // Shows the state, gives up past the limit, and pauses before the next question.
  void step(For what) {
    // The clock starts with the first step only, so a change from locked to the Trust alert does
    // not extend the limit: 200 seconds locked and 100 seconds of the alert together use up the
    // 300.
    if (shown_ == For::nothing) start_ = clock().now();
    const double elapsed = clock().now() - start_;
    if (what != shown_) {
      // The counter line is logged with an empty ending and rewritten through "\r"; this finishes
      // it, so that the new heading does not run into it.
      if (shown_ != For::nothing) log();
      shown_ = what;
      if (what == For::trust) {
        log(t("   🔌 iPhoneのロックを解除し、『このコンピュータを信頼しますか？』で『信頼』をタップしてください（最大5分待ちます。中止も可）",
              "   🔌 Unlock the iPhone and tap \"Trust\" when it asks \"Trust This Computer?\" (waiting up to 5 min; you can also Stop)"));
        _event("trust_wait", t("iPhoneのロックを解除し、\n『このコンピュータを信頼しますか？』で『信頼』をタップしてください。\n"
                               "タップすると自動で続きます。\n（最大5分待ちます。やめる場合は「■ 中止」）",
                               "Unlock the iPhone and tap \"Trust\" when it asks\n\"Trust This Computer?\".\n"
                               "It goes on by itself once you tap.\n(Waiting up to 5 minutes. Press ■ Stop to give up.)"));
      } else {
        log(t("   🔌 iPhoneのロックを解除してください（最大5分待ちます。中止も可）",
              "   🔌 Please unlock the iPhone (waiting up to 5 min; you can also Stop)"));
        _event("unlock_wait", t("iPhoneのロックを解除してください。\n解除すると自動で続きます。\n（最大5分待ちます。やめる場合は「■ 中止」）",
                                "Please unlock the iPhone.\nIt goes on by itself once it is unlocked.\n"
                                "(Waiting up to 5 minutes. Press ■ Stop to give up.)"));
      }
    } else {
      const auto [m, ss] = minutes_seconds(elapsed);
      log(what == For::trust ? t("\r   … 『信頼』待ち " + m + "分" + ss + "秒", "\r   … waiting for \"Trust\" " + m + "m" + ss + "s")
                             : t("\r   … ロック解除待ち " + m + "分" + ss + "秒", "\r   … waiting for unlock " + m + "m" + ss + "s"),
          "");
    }
    // Checked before the pause, not after it, so the phone is asked once more after each pause
    // before the wait can be given up.
    if (elapsed >= TRUST_WAIT_LIMIT) {
      log();
      throw RunAborted(what == For::trust
                           ? t("❌ 5分待ちましたが、iPhoneで『信頼』がタップされませんでした。\n"
                               "   iPhoneのロックを解除し、『このコンピュータを信頼しますか？』で『信頼』をタップしてから、もう一度お試しください\n"
                               "   （質問が出ていない場合は、ケーブルを挿し直してください）。何も変更していません。",
                               "❌ Waited 5 minutes, but \"Trust\" was not tapped on the iPhone.\n"
                               "   Unlock the iPhone, tap \"Trust\" when it asks \"Trust This Computer?\" and try again\n"
                               "   (if the question does not show, unplug and replug the cable). Nothing was changed.")
                           : t("❌ 5分待ちましたが、iPhoneのロックが解除されませんでした。\n"
                               "   iPhoneのロックを解除してから、もう一度お試しください。何も変更していません。",
                               "❌ Waited 5 minutes, but the iPhone was not unlocked.\n"
                               "   Unlock the iPhone and try again. Nothing was changed."));
    }
    wait_cancellable(TRUST_ASK_INTERVAL);
  }

  // The phone answered: the waiting line ends and the window closes its notice.
  void end() {
    // open_trusted calls this after every successful connection, so one that needed no wait must
    // leave no message and no event.
    if (shown_ == For::nothing) return;
    log();
    log(t("   ✅ iPhoneにつながりました", "   ✅ Connected to the iPhone"));
    _event("trusted", "");
    shown_ = For::nothing;
  }

 private:
  For shown_ = For::nothing;
  double start_ = 0;
};

bool attached(DeviceLibrary& library, const std::string& udid) {
  const auto udids = library.attached_udids();
  return std::find(udids.begin(), udids.end(), udid) != udids.end();
}

}  // namespace

// A refused record and a TLS error both come out as no_answer. The value answered cannot come from
// here, as there is a failure to sort.
PhoneAnswer phone_answer_of(const std::exception& failure) {
  switch (attempt_of(failure)) {
    case Attempt::pending: return PhoneAnswer::trust_pending;
    case Attempt::locked: return PhoneAnswer::locked;
    case Attempt::denied: return PhoneAnswer::denied;
    default: return PhoneAnswer::no_answer;
  }
}

// The phone is chosen once, before the loop, so that every turn asks the same one even if another
// is plugged in meanwhile. The loop ends because each way to repeat it is bounded: waiting by the
// limit in TrustWait, the retry and the new pairing by one flag each.
std::unique_ptr<LockdownClient> open_trusted(DeviceLibrary& library, const std::optional<std::string>& given) {
  std::optional<std::string> udid = given;
  if (!udid) {
    const auto attached = library.attached_udids();
    if (!attached.empty()) udid = attached.front();
  }
  // No phone at all: the library's own error tells it.
  if (!udid) return library.create_lockdown(std::nullopt);
  TrustWait wait;
  bool paired_again = false;
  bool retried_after_trust = false;
  for (;;) {
    // Has to be read before the attempt: create_lockdown may pair and save a record, and
    // afterwards nothing would show whether the phone had refused an old record or a new one.
    const PairRecord record = library.pair_record(*udid);
    if (record == PairRecord::broken) {
      log(t("   🔌 このPCにあるiPhoneの記録が読めなかったため、消してペアリングし直します",
            "   🔌 This PC's pairing record for the iPhone cannot be read; deleting it and pairing again"));
      library.delete_pair_record(*udid);
    }
    // A broken record was deleted just above, so it counts as none and the coming attempt pairs.
    const bool had_record = record == PairRecord::usable;
    try {
      auto lockdown = library.create_lockdown(udid);
      wait.end();
      return lockdown;
    } catch (const std::exception& e) {
      const Attempt attempt = attempt_of(e);
      if (attempt == Attempt::pending) {
        wait.step(TrustWait::For::trust);
        continue;
      }
      if (attempt == Attempt::locked) {
        wait.step(TrustWait::For::unlock);
        continue;
      }
      if (attempt == Attempt::denied) throw RunAborted(denied_text());
      // Waiting and denial are dealt with above, so this leaves a refused host or a TLS error. Any
      // other failure, such as a time-out, does not show that pairing took place, and must not be
      // reported as a failed save.
      const bool paired_now = !had_record && attempt != Attempt::other;
      // The library pairs when there is no record and ignores a failed save: the session that
      // follows then fails, and no record reads back.
      if (paired_now && library.pair_record(*udid) != PairRecord::usable) throw RunAborted(save_failed_text());
      // If the retry fails too, the record now exists, so it is treated as refused. Traced for TLS
      // errors on each turn: no record, pause and retry; usable record, deleted; no record again
      // but both flags set, so the run ends with still_refused_text.
      if (paired_now && attempt == Attempt::tls_failed && !retried_after_trust) {
        // Some first Trusts end in a TLS error that a second try a few seconds later does not.
        retried_after_trust = true;
        log(t("   🔌 『信頼』の直後の接続に失敗しました。数秒待ってから、もう一度つなぎます",
              "   🔌 The first connection after \"Trust\" failed; trying again in a few seconds"));
        wait_cancellable(AFTER_TRUST_PAUSE);
        continue;
      }
      // A phone that went away in the middle fails the same way: its record is not to blame.
      const bool record_refused = (attempt == Attempt::stale_record || attempt == Attempt::tls_failed) &&
                                  attached(library, *udid);
      // Deletes at most one usable record per call, and only while the phone is still attached.
      // The next turn then pairs as with a new phone, so the Trust alert and its wait may come
      // again.
      if (record_refused && had_record && !paired_again) {
        paired_again = true;
        log(t("   🔌 iPhoneがこのPCの記録を受け付けなくなっていました（iPhoneで信頼の設定がリセットされた可能性があります）。記録を消して、ペアリングし直します",
              "   🔌 The iPhone no longer accepts this PC's pairing record (its trust settings may have been reset). "
              "Deleting the record and pairing again"));
        library.delete_pair_record(*udid);
        continue;
      }
      if (record_refused && paired_again) throw RunAborted(still_refused_text(e));
      // Rethrows the original exception with its type and fault intact. A refusal straight after a
      // first pairing also ends here, as long as no record was deleted for it.
      throw;
    }
  }
}

}  // namespace ae
