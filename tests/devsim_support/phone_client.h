#pragma once
// The real libimobiledevice client as an application opens it: device, lockdown session with
// handshake, AFC service. Owning handles only; tests call the C API on them directly.
#include <libimobiledevice/afc.h>
#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ae::test {

struct IdeviceFree {
  void operator()(idevice_t d) const { idevice_free(d); }
};
struct LockdownFree {
  void operator()(lockdownd_client_t c) const { lockdownd_client_free(c); }
};
struct AfcFree {
  void operator()(afc_client_t c) const { afc_client_free(c); }
};
using Idevice = std::unique_ptr<idevice_private, IdeviceFree>;
using Lockdown = std::unique_ptr<lockdownd_client_private, LockdownFree>;
using Afc = std::unique_ptr<afc_client_private, AfcFree>;

// Opens the phone with this UDID through the mux (USBMUXD_SOCKET_ADDRESS); throws
// std::runtime_error naming the step and its error code.
Idevice open_device(const std::string& udid);
Lockdown open_lockdown(idevice_t device);  // with handshake (session started)

struct PhoneSession {
  Idevice device;
  Lockdown lockdown;
  Afc afc;
};
PhoneSession open_session(const std::string& udid);

// Reads a whole file in chunks of `chunk` bytes; throws on any AFC error.
std::string afc_read_file(afc_client_t afc, const std::string& path, uint32_t chunk = 4u << 20);

// A file opened read-only, closed at the end.
class AfcFile {
 public:
  AfcFile(afc_client_t afc, const std::string& path);  // throws on failure
  ~AfcFile();
  AfcFile(const AfcFile&) = delete;
  AfcFile& operator=(const AfcFile&) = delete;
  uint64_t handle() const { return handle_; }

 private:
  afc_client_t afc_;
  uint64_t handle_ = 0;
};

}  // namespace ae::test
