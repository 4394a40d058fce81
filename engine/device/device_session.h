#pragma once
// The connections one run opens to the phone: the main one, the current file-service client, and
// the extra ones that reconnection opened. Every one of them is closed when the session ends,
// however the run ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/connection.h"
#include "engine/device/device_services.h"
#include "engine/frame/errors.h"

namespace ae {

class DeviceSession {
 public:
  explicit DeviceSession(DeviceLibrary& library) : library_(library) {}
  ~DeviceSession() { _close_device(); }
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // Connects to the phone with this UDID, or to the first attached one without (RunAborted with
  // the help text when that fails), remembers its UDID, logs its name and version and opens the
  // file service, freeing the lockdown client once the file service is open.
  void open(const std::optional<std::string>& udid = std::nullopt);
  bool is_open() const { return current_ != nullptr; }
  // The phone's UDID (absent when it gave none) and name, once open.
  const std::optional<std::string>& udid() const { return udid_; }
  const std::string& name() const { return name_; }
  AfcClient& current() const;

  // A new connection to the remembered phone (or the first attached one), kept as an extra one.
  AfcClient& reconnect();
  // Closes the newest extra connection, which failed the alive test.
  void close_dead();
  std::size_t extra_connections() const { return extras_.size(); }

  // Runs the step with the current client. When it fails and the phone is gone, waits for the
  // phone and runs the whole step again; a failure while the phone is alive propagates.
  template <class Step>
  auto with_reconnect(Step step) -> decltype(step(std::declval<AfcClient&>())) {
    for (;;) {
      try {
        return step(current());
      } catch (const std::exception&) {
        if (_alive(current())) throw;
      }
      current_ = &_wait_reconnect([this]() -> AfcClient& { return reconnect(); }, [this] { close_dead(); });
    }
  }

  // Closes the main connection and every extra one; failures are ignored.
  void _close_device();

 private:
  struct Connection {
    std::unique_ptr<LockdownClient> lockdown;
    std::unique_ptr<AfcClient> afc;
  };
  static void close_quietly(Connection& c);
  // The phone drops a lockdown connection that stays idle for ten seconds: the lockdown client
  // goes as soon as the file service is open, which lives on without it.
  static void close_lockdown(Connection& c);

  DeviceLibrary& library_;
  Connection main_;
  AfcClient* current_ = nullptr;
  std::optional<std::string> udid_;
  std::string name_;
  std::vector<Connection> extras_;
};

}  // namespace ae
