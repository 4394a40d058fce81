/*
 * Turns a failure to reach the phone into help the user can act on, and holds a run while a pulled
 * cable is put back. connect converts what open_trusted throws into RunAborted, with a text that
 * connection_help picks by probing the local service port. _wait_reconnect drives two callbacks
 * from its caller, one that opens a new connection and one that closes a connection that proved
 * dead, and tests each new client with _alive. Nothing is remembered here between calls.
 */
#include "engine/device/connection.h"

#include "engine/device/first_contact.h"
#include <cmath>
#include <cstdio>

#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/number_text.h"
#include "engine/platform/loopback.h"

namespace ae {
namespace {

// The help texts end in "Details: " with no line break, because connection_help appends the
// failure's detail straight to them. Each Japanese and English pair goes to t together, so a step
// changed in one belongs in the other too.
constexpr const char* SERVICE_TEXT_JA =
    "❌ iPhoneに接続できませんでした。\n"
    "   原因: Windows側の『Apple Mobile Device Service』が動いていません。\n"
    "   （このツールはiTunesと同じ仕組みで通信します。\n"
    "     エクスプローラーでiPhoneの中身が見えるかどうかは別の仕組みなので、判断材料になりません）\n"
    "\n"
    "   直し方（上から順に）:\n"
    "   1) Windowsキー+R →『services.msc』→ 一覧の『Apple Mobile Device Service』を右クリック→開始\n"
    "      （スタートアップの種類は『自動』に）\n"
    "   2) 一覧に無い場合は、Microsoft Storeの『Appleデバイス』アプリを入れて、一度起動しiPhoneを認識させる\n"
    "   3) それでも駄目なら、iTunes と Appleデバイス の両方を入れている状態が原因のことがあります。\n"
    "      片方だけにして、PCを再起動してからもう一度お試しください\n"
    "   4) 再起動後、まず『Appleデバイス』またはiTunesでiPhoneが見えるか確認してください\n"
    "\n"
    "   詳細: ";
constexpr const char* SERVICE_TEXT_EN =
    "❌ Could not connect to the iPhone.\n"
    "   Cause: the Windows service 'Apple Mobile Device Service' is not running.\n"
    "   (This tool talks to the iPhone the same way iTunes does. Seeing the device in\n"
    "    File Explorer uses a different mechanism and does not mean this will work.)\n"
    "\n"
    "   How to fix, in order:\n"
    "   1) Win+R -> 'services.msc' -> right-click 'Apple Mobile Device Service' -> Start\n"
    "      (set Startup type to Automatic)\n"
    "   2) If it is not listed, install the 'Apple Devices' app from the Microsoft Store,\n"
    "      open it once and let it detect your iPhone\n"
    "   3) Having both iTunes and Apple Devices installed can conflict. Keep only one,\n"
    "      then restart the PC and try again\n"
    "   4) After restarting, check that Apple Devices (or iTunes) can see the iPhone first\n"
    "\n"
    "   Details: ";
constexpr const char* CABLE_TEXT_JA =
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
constexpr const char* CABLE_TEXT_EN =
    "❌ Could not connect to the iPhone.\n"
    "   Check:\n"
    "   1) Unlock the iPhone and tap 'Trust This Computer'\n"
    "      (if the prompt never appeared, unplug and replug the cable)\n"
    "   2) Use an Apple original USB cable (third-party cables are unsupported;\n"
    "      being visible in File Explorer does not mean this tool can connect)\n"
    "   3) Try a different USB port (hubs can be unreliable)\n"
    "\n"
    "   Details: ";

constexpr int MOBILE_DEVICE_SERVICE_PORT = 27015;

std::string waiting_line(double elapsed) {
  const auto [m, ss] = minutes_seconds(elapsed);
  return t("\r   … 接続待ち " + m + "分" + ss + "秒", "\r   … waiting for device " + m + "m" + ss + "s");
}

}  // namespace

// An exception that is not a DeviceError carries no kind and is shown as "Error". With an empty
// message the kind stands alone, without the colon.
std::string failure_detail(const std::exception& err) {
  const auto* device = dynamic_cast<const DeviceError*>(&err);
  const std::string kind = device ? device->kind() : "Error";
  const std::string message = err.what();
  return message.empty() ? kind : kind + ": " + message;
}

std::string connection_help(const std::exception& err) {
#ifdef _WIN32
  // The port is probed after the failure, so the answer tells the service's state now. If nothing
  // accepts there, advice about cables would not help, and the service text is chosen.
  const bool service_stopped = !_amds_listening();
#else
  // No probe is made on other platforms, so the cable text is always used there.
  const bool service_stopped = false;
#endif
  const std::string text = service_stopped ? t(SERVICE_TEXT_JA, SERVICE_TEXT_EN) : t(CABLE_TEXT_JA, CABLE_TEXT_EN);
  return text + failure_detail(err);
}

bool _amds_listening(double timeout) { return platform::loopback_port_open(MOBILE_DEVICE_SERVICE_PORT, timeout); }

std::unique_ptr<LockdownClient> connect(DeviceLibrary& library, const std::optional<std::string>& udid) {
  try {
    return open_trusted(library, udid);
  } catch (const std::exception& e) {
    // The caught exception stops here; its kind and message live on as the last part of the help
    // text.
    throw RunAborted(connection_help(e));
  }
}

bool _alive(AfcClient& afc) {
  try {
    // The result is dropped on purpose: a phone without this folder still answered, and an answer
    // of false proves the connection as well as true does. An exception is what counts as dead.
    afc.exists("DCIM");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

AfcClient& _wait_reconnect(const std::function<AfcClient&()>& reconnect, const std::function<void()>& close_dead,
                           double timeout, double interval) {
  log();
  log(t("   🔌 iPhoneとの接続が切れました。ケーブルをつなぎ直してください（最大10分待ちます。中止も可）",
        "   🔌 Lost connection to the iPhone. Please reconnect the cable (waiting up to 10 min; you can also Stop)"));
  _event("disconnected", t("iPhoneとの接続が切れました。\nケーブルをつなぎ直すと、自動で続きから再開します。\n（最大10分待ちます。やめる場合は「■ 中止」）",
                           "Lost connection to the iPhone.\nReconnect the cable and the backup resumes automatically.\n"
                           "(Waiting up to 10 minutes. Press ■ Stop to give up.)"));
  const double start = clock().now();
  // The limit is tested before each wait, not after it, so the last attempt can begin a little
  // late: with the defaults, a pass entered at 599 seconds still waits 5 more and tries once.
  while (clock().now() - start < timeout) {
    // Stands outside the try, so that a cancellation thrown here leaves the loop instead of being
    // taken for one more failed attempt.
    wait_cancellable(interval);
    try {
      AfcClient& afc = reconnect();
      if (_alive(afc)) {
        log();
        log(t("   🔌 再接続しました。続きから再開します", "   🔌 Reconnected. Resuming"));
        _event("reconnected", t("再接続しました。続きから再開します。", "Reconnected. Resuming."));
        return afc;
      }
      // Reached when a client was opened but did not answer. It is closed before the next pass
      // opens another; an exception from closing is swallowed like one from reconnecting.
      close_dead();
    } catch (const std::exception&) {
    }
    log(waiting_line(clock().now() - start), "");
  }
  throw ConnectionLost(t("10分以内に再接続されませんでした。つなぎ直してから、もう一度バックアップを始めてください（続きから再開します）",
                         "No reconnection within 10 minutes. Reconnect and start the backup again (it will resume)."));
}

}  // namespace ae
