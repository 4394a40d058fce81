#pragma once
// The lockdown and AFC operations the engine calls on a phone. Production implements them over
// libimobiledevice; every failure is a DeviceError.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ae {

// How long a handshake with the phone may take (the device library's own TLS loop waits for ever).
inline constexpr double HANDSHAKE_LIMIT = 20;

// What a failure says about the path it concerns, where the engine acts on it: a file that went
// away while a listing ran is skipped, a path the phone refuses to show counts as absent.
// A phone that stopped answering in the middle of a handshake times out.
enum class DeviceFault { other, not_found, denied, timed_out };

// A failure of the device library: its kind (the error family) and message (the error's name).
class DeviceError : public std::runtime_error {
 public:
  DeviceError(std::string kind, const std::string& message, DeviceFault fault = DeviceFault::other)
      : std::runtime_error(message), kind_(std::move(kind)), fault_(fault) {}
  const std::string& kind() const { return kind_; }
  DeviceFault fault() const { return fault_; }

 private:
  std::string kind_;
  DeviceFault fault_;
};

struct DeviceStat {
  std::uint64_t size = 0;               // st_size; 0 when absent
  bool is_dir = false;                  // st_ifmt is S_IFDIR
  bool is_link = false;                 // st_ifmt is S_IFLNK: the phone tells of the link, not its target
  std::optional<std::uint64_t> mtime;   // st_mtime in nanoseconds; none when absent
};

// An open file on the phone, read from the start or from a sought offset.
class DeviceFile {
 public:
  virtual ~DeviceFile() = default;
  virtual void seek(std::uint64_t offset) = 0;
  // Reads at most n bytes into buf; 0 means the end of the file.
  virtual std::size_t read(char* buf, std::size_t n) = 0;
  // Closes the file; raises when the phone did not confirm it. Closing twice does nothing.
  virtual void close() = 0;
};

// The phone's file service. Paths are '/'-separated, relative to the media root.
class AfcClient {
 public:
  virtual ~AfcClient() = default;
  // True or false; raises when the connection is dead.
  virtual bool exists(const std::string& path) = 0;
  virtual DeviceStat stat(const std::string& path) = 0;
  virtual std::vector<std::string> listdir(const std::string& path) = 0;
  virtual std::unique_ptr<DeviceFile> open_read(const std::string& path) = 0;
  virtual void close() = 0;
};

// A lockdown session with one phone.
class LockdownClient {
 public:
  virtual ~LockdownClient() = default;
  virtual std::string display_name() = 0;
  virtual std::string product_version() = 0;
  virtual std::optional<std::string> udid() = 0;
  virtual std::unique_ptr<AfcClient> open_afc() = 0;
  virtual void close() = 0;
};

// A phone's pair record on this PC: none, one that reads (a plist with a HostID), or bytes that
// do not (the device library would fail on them rather than pair anew).
enum class PairRecord { none, usable, broken };

// Opens lockdown sessions: with a UDID for that phone, without for the first one attached.
class DeviceLibrary {
 public:
  virtual ~DeviceLibrary() = default;
  virtual std::unique_ptr<LockdownClient> create_lockdown(const std::optional<std::string>& udid) = 0;
  // The UDIDs of the phones attached by cable, in the order the mobile-device service lists them.
  virtual std::vector<std::string> attached_udids() = 0;
  // The pair record that the mobile-device service keeps for the phone: the record that the
  // phone's trust in this PC rests on.
  virtual PairRecord pair_record(const std::string& udid) = 0;
  // Deletes the phone's record, so that the next connection pairs anew; raises when refused.
  virtual void delete_pair_record(const std::string& udid) = 0;
};

// The library over libimobiledevice and the platform's mobile-device service.
std::unique_ptr<DeviceLibrary> make_imobile_library();

}  // namespace ae
