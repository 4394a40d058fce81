#include "engine/device/device_session.h"

#include "engine/device/first_contact.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"

namespace ae {

void DeviceSession::open(const std::optional<std::string>& udid) {
  main_.lockdown = connect(library_, udid);
  // A cable pulled right after the handshake fails one of these steps: the user needs the same
  // help as for a failed handshake, not a bare error name. What opened is closed with the session.
  try {
    udid_ = main_.lockdown->udid();
    name_ = main_.lockdown->display_name();
    log(t("   端末: ", "   Device: ") + name_ + " / iOS " + main_.lockdown->product_version());
    main_.afc = main_.lockdown->open_afc();
  } catch (const std::exception& e) {
    throw RunAborted(connection_help(e));
  }
  close_lockdown(main_);
  current_ = main_.afc.get();
}

AfcClient& DeviceSession::current() const {
  if (!current_) throw std::logic_error("no device connection");
  return *current_;
}

AfcClient& DeviceSession::reconnect() {
  Connection c;
  // A phone plugged back in may ask for Trust again, or be locked: waited for as at first contact.
  c.lockdown = open_trusted(library_, udid_);
  try {
    c.afc = c.lockdown->open_afc();
  } catch (...) {
    close_quietly(c);
    throw;
  }
  close_lockdown(c);
  extras_.push_back(std::move(c));
  return *extras_.back().afc;
}

void DeviceSession::close_dead() {
  if (extras_.empty()) return;
  Connection dead = std::move(extras_.back());
  extras_.pop_back();
  close_quietly(dead);
}

void DeviceSession::close_lockdown(Connection& c) {
  if (c.lockdown) {
    try {
      c.lockdown->close();
    } catch (...) {
    }
  }
  c.lockdown.reset();
}

void DeviceSession::close_quietly(Connection& c) {
  if (c.afc) {
    try {
      c.afc->close();
    } catch (...) {
    }
  }
  c.afc.reset();
  close_lockdown(c);
}

void DeviceSession::_close_device() {
  close_quietly(main_);
  for (auto& c : extras_) close_quietly(c);
  extras_.clear();
  current_ = nullptr;
}

}  // namespace ae
