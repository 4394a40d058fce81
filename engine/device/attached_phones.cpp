/*
 * Lists the attached phones, asks each for its name and version, and words the result for the
 * user. Failures are treated at two levels: if the listing itself fails the run is aborted, while
 * a phone that fails to answer stays in the list with the reason. require_attached joins both
 * halves, checking the list of ids and describing the phones only when the wanted one is absent.
 */
#include "engine/device/attached_phones.h"

#include <algorithm>

#include "engine/device/connection.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"

namespace ae {

// Any standard exception from the listing becomes a RunAborted carrying the text of
// connection_help, so callers need not know the library's own errors.
std::vector<std::string> attached_phone_ids(DeviceLibrary& library) {
  try {
    return library.attached_udids();
  } catch (const std::exception& e) {
    throw RunAborted(connection_help(e));
  }
}

std::vector<PhoneInfo> attached_phones(DeviceLibrary& library) {
  return describe_phones(library, attached_phone_ids(library));
}

// Each phone has its own try block, so one that is locked does not hide those after it. The result
// has one entry per id, in the order given.
std::vector<PhoneInfo> describe_phones(DeviceLibrary& library, const std::vector<std::string>& udids) {
  std::vector<PhoneInfo> phones;
  for (const std::string& udid : udids) {
    PhoneInfo phone{udid, {}, {}};
    try {
      // If the name arrives and the version then fails, the entry keeps the name but also gets a
      // failure answer, and phone_line goes by the answer first.
      const auto lockdown = library.create_lockdown(udid);
      phone.name = lockdown->display_name();
      phone.version = lockdown->product_version();
      lockdown->close();
    } catch (const std::exception& e) {
      // Locked or not trusted: the user still sees that it is there, and why it did not answer.
      // The list waits for no tap: the Trust alert that this question brought up stays on the
      // phone for the connection that follows.
      phone.answer = phone_answer_of(e);
    }
    phones.push_back(std::move(phone));
  }
  return phones;
}

// The three states with advice of their own return from the switch; the other two fall out of it
// to the test below. A phone that answered with neither name nor version is worded like one that
// did not answer.
std::string phone_line(const PhoneInfo& phone) {
  switch (phone.answer) {
    case PhoneAnswer::answered: break;
    case PhoneAnswer::trust_pending:
      return phone.udid + t("（『信頼』待ち: iPhoneのロックを解除し『信頼』をタップしてください）",
                            " (waiting for \"Trust\": unlock it and tap \"Trust\")");
    case PhoneAnswer::locked:
      return phone.udid + t("（ロック中: iPhoneのロックを解除してください）", " (locked: unlock it)");
    case PhoneAnswer::denied:
      return phone.udid + t("（『信頼しない』が選ばれました: ケーブルを挿し直し、ロックを解除して『信頼』をタップしてください）",
                            " (\"Don't Trust\" was chosen: replug it, unlock it and tap \"Trust\")");
    case PhoneAnswer::no_answer: break;
  }
  if (phone.answer == PhoneAnswer::no_answer || (phone.name.empty() && phone.version.empty()))
    return phone.udid + t("（応答なし: ロックを解除し『信頼』をタップしてください）",
                          " (not answering: unlock it and tap \"Trust\")");
  return phone.name + " / iOS " + phone.version + " / " + phone.udid;
}

std::string phone_lines(const std::vector<PhoneInfo>& phones, const std::string& indent) {
  if (phones.empty()) return indent + t("接続中のiPhoneはありません。", "No iPhone is attached.");
  std::string lines;
  // The break goes before each line but the first, so the text ends without one and the caller can
  // place it as it likes.
  for (const PhoneInfo& phone : phones) lines += (lines.empty() ? "" : "\n") + indent + phone_line(phone);
  return lines;
}

// Describing opens a connection to each phone, so it is left until the id is known to be absent.
// It reuses the ids just checked, which keeps the message in step with the test that failed.
void require_attached(DeviceLibrary& library, const std::string& udid) {
  const auto udids = attached_phone_ids(library);
  if (std::ranges::find(udids, udid) != udids.end()) return;
  const auto phones = describe_phones(library, udids);
  throw RunAborted(t("❌ UDID が " + udid + " のiPhoneは接続されていません。何も変更していません。\n   接続中のiPhone:\n",
                     "❌ No attached iPhone has the UDID " + udid + ". Nothing was changed.\n   Attached iPhones:\n") +
                   phone_lines(phones, "     "));
}

}  // namespace ae
