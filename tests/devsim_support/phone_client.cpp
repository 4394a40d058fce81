/*
 * Opens a phone through libimobiledevice in the order the library needs: the device, a lockdown
 * session on it, then the AFC service that lockdown starts. Each raw handle goes into an owning
 * type as soon as its call succeeds, so a later step that throws releases the earlier ones. File
 * reads build on the AFC client, which the caller keeps alive meanwhile.
 */
#include "tests/devsim_support/phone_client.h"

#include <stdexcept>

namespace ae::test {

namespace {
[[noreturn]] void fail(const std::string& step, int code) {
  throw std::runtime_error(step + " failed with " + std::to_string(code));
}
}  // namespace

Idevice open_device(const std::string& udid) {
  idevice_t device = nullptr;
  // The library's success code is 0, so the branch is entered only on an error.
  if (idevice_error_t e = idevice_new_with_options(&device, udid.c_str(), IDEVICE_LOOKUP_USBMUX)) fail("idevice_new", e);
  return Idevice(device);
}

Lockdown open_lockdown(idevice_t device) {
  lockdownd_client_t client = nullptr;
  if (lockdownd_error_t e = lockdownd_client_new_with_handshake(device, &client, "devsim-test"))
    fail("lockdown handshake", e);
  return Lockdown(client);
}

PhoneSession open_session(const std::string& udid) {
  PhoneSession s;
  s.device = open_device(udid);
  s.lockdown = open_lockdown(s.device.get());
  lockdownd_service_descriptor_t service = nullptr;
  if (lockdownd_error_t e = lockdownd_start_service(s.lockdown.get(), AFC_SERVICE_NAME, &service))
    fail("StartService", e);
  afc_client_t afc = nullptr;
  afc_error_t e = afc_client_new(s.device.get(), service, &afc);
  // Freed before the result is checked, so the descriptor is released on failure too.
  lockdownd_service_descriptor_free(service);
  if (e) fail("afc_client_new", e);
  s.afc.reset(afc);
  return s;
}

// When the open fails the constructor throws and the destructor does not run, so a handle that was
// never opened is not closed.
AfcFile::AfcFile(afc_client_t afc, const std::string& path) : afc_(afc) {
  if (afc_error_t e = afc_file_open(afc, path.c_str(), AFC_FOPEN_RDONLY, &handle_)) fail("afc_file_open " + path, e);
}

AfcFile::~AfcFile() { afc_file_close(afc_, handle_); }

std::string afc_read_file(afc_client_t afc, const std::string& path, uint32_t chunk) {
  AfcFile file(afc, path);
  std::string out;
  std::string buf(chunk, '\0');
  for (;;) {
    uint32_t got = 0;
    if (afc_error_t e = afc_file_read(afc, file.handle(), buf.data(), chunk, &got)) fail("afc_file_read " + path, e);
    // A read of zero bytes marks the end of the file; a read shorter than chunk is just appended
    // and the loop goes on.
    if (got == 0) return out;
    out.append(buf.data(), got);
  }
}

}  // namespace ae::test
