#include "window/probe.h"

#include <cmath>

#include "engine/device/attached_phones.h"
#include "engine/device/connection.h"
#include "engine/device/db_fetch.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/number_text.h"
#include "window/texts.h"

namespace ae::gui {

namespace {

constexpr double MIB = 1048576.0;

// Closes a device client however the check ends; a failed close is left to the caller's error.
template <class Client>
class CloseOnExit {
 public:
  explicit CloseOnExit(Client& client) : client_(client) {}
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;
  ~CloseOnExit() {
    if (armed_) {
      try {
        client_.close();
      } catch (...) {
        // Already ending with another error.
      }
    }
  }
  // Closes now, letting a failure show.
  void close() {
    armed_ = false;
    client_.close();
  }

 private:
  Client& client_;
  bool armed_ = true;
};

bool find_database(AfcClient& afc, std::string_view lang) {
  for (const char* path : DB_CANDIDATES) {
    _check_cancel();
    if (!db_place_shown(afc, path)) continue;
    const auto mb = std::nearbyint(static_cast<double>(afc.stat(path).size) / MIB);
    log(fill(text_in("probe_db", lang), {{"{mb}", with_thousands(static_cast<long long>(mb))}}));
    return true;
  }
  return false;
}

}  // namespace

void check_connection(DeviceLibrary& library, std::string_view lang, MessageQueue& queue,
                      const std::optional<std::string>& udid) {
  if (!udid) {
    // Only when there are several are the phones asked who they are: one phone is checked as ever.
    const auto udids = attached_phone_ids(library);
    if (udids.size() >= 2) {
      log(fill(text_in("probe_choose", lang), {{"{n}", std::to_string(udids.size())}}));
      queue.post(PhonesItem{describe_phones(library, udids)});
      return;
    }
    if (udids.size() == 1) queue.post(PhonesItem{{PhoneInfo{udids.front(), {}, {}}}});
  }
  const auto lockdown = connect(library, udid);
  CloseOnExit lockdown_guard(*lockdown);
  _check_cancel();
  const std::string name = lockdown->display_name();
  const std::string version = lockdown->product_version();
  log(fill(text_in("probe_ok", lang), {{"{name}", name}, {"{version}", version}}));
  queue.post(EventItem{"device_info", name, version});
  const auto afc = lockdown->open_afc();
  CloseOnExit afc_guard(*afc);
  // The phone drops a lockdown connection left idle: it goes as soon as the file service is open.
  lockdown_guard.close();
  const bool found = find_database(*afc, lang);
  afc_guard.close();
  log(std::string(found ? text_in("probe_next", lang) : text_in("probe_ng", lang)));
}

}  // namespace ae::gui
