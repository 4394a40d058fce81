// The device services over libimobiledevice: every handle owned, every failure a DeviceError
// that names the library's error.
#include <libimobiledevice/afc.h>
#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <plist/plist.h>
#include <usbmuxd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/device/device_services.h"
#include "engine/device/error_names.h"
#include "engine/frame/cancel.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/platform/new_sockets.h"

namespace ae {
namespace {

constexpr const char* CLIENT_LABEL = "album_export";

using DeviceHandle = std::shared_ptr<idevice_private>;
using AfcHandle = std::shared_ptr<afc_client_private>;

[[noreturn]] void fail_afc(afc_error_t e) {
  const DeviceFault fault = e == AFC_E_OBJECT_NOT_FOUND ? DeviceFault::not_found
                            : e == AFC_E_PERM_DENIED    ? DeviceFault::denied
                                                        : DeviceFault::other;
  throw DeviceError("AfcError", afc_error_name(e), fault);
}
// Passes the bare name, because attempt_of in first_contact.cpp compares the whole text; anything
// added here would turn a Trust wait into a plain failure.
[[noreturn]] void fail_lockdown(lockdownd_error_t e) { throw DeviceError("LockdownError", lockdown_error_name(e)); }

void check_afc(afc_error_t e) {
  if (e != AFC_E_SUCCESS) fail_afc(e);
}

// A NULL-terminated list of strings that the library allocated.
class StringList {
 public:
  // The pointer starts as null, so a call that failed before it allocated anything leaves nothing
  // to free.
  ~StringList() {
    if (list_) afc_dictionary_free(list_);
  }
  // Good for one library call per object: a second one would overwrite the pointer and leak the
  // first list.
  char*** out() { return &list_; }
  std::vector<std::string> items() const {
    std::vector<std::string> v;
    // Copies each string, so the result outlives the list. A null list gives an empty vector.
    for (char** p = list_; p && *p; ++p) v.emplace_back(*p);
    return v;
  }

 private:
  char** list_ = nullptr;
};

// Shares ownership of the AFC client, so the client that the handle belongs to stays allocated
// while the file exists, even after ImobileAfc::close has dropped its own reference.
class ImobileFile final : public DeviceFile {
 public:
  ImobileFile(AfcHandle afc, std::uint64_t handle) : afc_(std::move(afc)), handle_(handle) {}
  ~ImobileFile() override {
    // The result is dropped because a destructor must not throw; a caller that wants to know of a
    // failed close calls close() itself.
    if (open_) afc_file_close(afc_.get(), handle_);
  }
  void seek(std::uint64_t offset) override {
    check_afc(afc_file_seek(afc_.get(), handle_, static_cast<int64_t>(offset), SEEK_SET));
  }
  std::size_t read(char* buf, std::size_t n) override {
    uint32_t got = 0;
    // The library counts in 32 bits, so a larger request is cut to 4294967295 bytes instead of
    // wrapping to a small number. Callers have to go by the returned count, not by n.
    const auto want = static_cast<uint32_t>(std::min<std::size_t>(n, std::numeric_limits<uint32_t>::max()));
    check_afc(afc_file_read(afc_.get(), handle_, buf, want, &got));
    return got;
  }
  void close() override {
    if (!open_) return;
    // Cleared before the call, so that a close that fails is not tried a second time by the
    // destructor.
    open_ = false;
    check_afc(afc_file_close(afc_.get(), handle_));
  }

 private:
  AfcHandle afc_;
  std::uint64_t handle_;
  bool open_ = true;
};

class ImobileAfc final : public AfcClient {
 public:
  ImobileAfc(DeviceHandle device, afc_client_t afc)
      : device_(std::move(device)), afc_(afc, [](afc_client_t c) { afc_client_free(c); }) {}

  // Only "not found" means false. Any other error is thrown, so that a lost connection is not
  // mistaken for a missing file.
  bool exists(const std::string& path) override {
    StringList info;
    const afc_error_t e = afc_get_file_info(client(), path.c_str(), info.out());
    if (e == AFC_E_OBJECT_NOT_FOUND) return false;
    check_afc(e);
    return true;
  }
  DeviceStat stat(const std::string& path) override {
    StringList info;
    check_afc(afc_get_file_info(client(), path.c_str(), info.out()));
    const auto items = info.items();
    DeviceStat st;
    // The reply is a flat list of key, value, key, value. For "st_size", "2048", "st_ifmt",
    // "S_IFDIR" the size becomes 2048 and is_dir true. The bound i + 1 skips a last key without a
    // value, and a key that is absent leaves its field at the default.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
      if (items[i] == "st_size") st.size = std::strtoull(items[i + 1].c_str(), nullptr, 10);
      if (items[i] == "st_ifmt") {
        st.is_dir = items[i + 1] == "S_IFDIR";
        st.is_link = items[i + 1] == "S_IFLNK";
      }
      if (items[i] == "st_mtime") st.mtime = std::strtoull(items[i + 1].c_str(), nullptr, 10);
    }
    return st;
  }
  std::vector<std::string> listdir(const std::string& path) override {
    StringList names;
    check_afc(afc_read_directory(client(), path.c_str(), names.out()));
    return names.items();
  }
  std::unique_ptr<DeviceFile> open_read(const std::string& path) override {
    uint64_t handle = 0;
    check_afc(afc_file_open(client(), path.c_str(), AFC_FOPEN_RDONLY, &handle));
    return std::make_unique<ImobileFile>(afc_, handle);
  }
  void close() override {
    // The client goes before the device it was opened on; the member order gives the same sequence
    // on destruction. Later calls end in client() with the error "closed".
    afc_.reset();
    device_.reset();
  }

 private:
  afc_client_t client() const {
    if (!afc_) throw DeviceError("AfcError", "closed");
    return afc_.get();
  }
  DeviceHandle device_;
  AfcHandle afc_;
};

class ImobileLockdown final : public LockdownClient {
 public:
  ImobileLockdown(DeviceHandle device, lockdownd_client_t client) : device_(std::move(device)), client_(client) {}
  ~ImobileLockdown() override {
    // Runs before the members are destroyed, so the device handle is still held while the client
    // is freed.
    if (client_) lockdownd_client_free(client_);
  }

  std::string display_name() override {
    char* name = nullptr;
    const lockdownd_error_t e = lockdownd_get_device_name(live(), &name);
    if (e != LOCKDOWN_E_SUCCESS) fail_lockdown(e);
    std::string out = name ? name : "";
    std::free(name);
    return out;
  }
  // A reply that is not a string gives an empty version, not an error; only a failed request
  // throws.
  std::string product_version() override {
    plist_t node = nullptr;
    const lockdownd_error_t e = lockdownd_get_value(live(), nullptr, "ProductVersion", &node);
    if (e != LOCKDOWN_E_SUCCESS) fail_lockdown(e);
    std::string out;
    if (node && plist_get_node_type(node) == PLIST_STRING) {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      out = s ? s : "";
      std::free(s);
    }
    plist_free(node);
    return out;
  }
  // Does not throw for a missing identifier: DeviceSession then remembers none, and a reconnection
  // takes the first attached phone.
  std::optional<std::string> udid() override {
    char* id = nullptr;
    if (!device_ || idevice_get_udid(device_.get(), &id) != IDEVICE_E_SUCCESS || !id) return std::nullopt;
    std::string out = id;
    std::free(id);
    return out;
  }
  std::unique_ptr<AfcClient> open_afc() override {
    lockdownd_service_descriptor_t service = nullptr;
    const lockdownd_error_t e = lockdownd_start_service(live(), AFC_SERVICE_NAME, &service);
    if (e != LOCKDOWN_E_SUCCESS) fail_lockdown(e);
    afc_client_t afc = nullptr;
    const afc_error_t opened = afc_client_new(device_.get(), service, &afc);
    // Freed before the result is checked, since check_afc may throw and the descriptor would leak.
    lockdownd_service_descriptor_free(service);
    check_afc(opened);
    // The new client gets its own share of the device handle, which is why DeviceSession can close
    // this lockdown client straight afterwards.
    return std::make_unique<ImobileAfc>(device_, afc);
  }
  void close() override {
    // The client goes before the device handle it was opened on, as in the destructor.
    lockdownd_client_t c = client_;
    // Forgotten before it is freed, so neither a second close() nor the destructor frees it again.
    // The error is thrown last, once the device handle is released too.
    client_ = nullptr;
    const lockdownd_error_t e = c ? lockdownd_client_free(c) : LOCKDOWN_E_SUCCESS;
    device_.reset();
    if (e != LOCKDOWN_E_SUCCESS) fail_lockdown(e);
  }

 private:
  lockdownd_client_t live() const {
    if (!client_) throw DeviceError("LockdownError", "closed");
    return client_;
  }
  DeviceHandle device_;
  lockdownd_client_t client_;
};

// The device library's handshake (pairing when there is no record, then the session and its TLS)
// has no limit of its own: its TLS loop waits for ever on a phone that stops answering. It runs on
// a helper thread while this one watches the clock and the stop flag; past the limit, or when the
// user stops, the connections it opened are shut, which ends the library's loop with an error.
lockdownd_client_t handshake_within_limit(idevice_t device) {
  // Has to exist before the helper starts, because shut_down below must reach the connections that
  // the handshake opens.
  platform::NewSockets before;
  std::mutex mu;
  std::condition_variable ended;
  bool done = false;
  lockdownd_client_t client = nullptr;
  lockdownd_error_t result = LOCKDOWN_E_UNKNOWN_ERROR;
  // The helper writes to this function's locals by reference, so no path may leave before the
  // join; destroying a thread that is still joinable would also end the program.
  std::thread helper([&] {
    lockdownd_client_t made = nullptr;
    const lockdownd_error_t e = lockdownd_client_new_with_handshake(device, &made, CLIENT_LABEL);
    // Taken only after the library call has returned. Held during the call, it would block the
    // waiting thread and with it the watch on the clock and the stop flag.
    std::lock_guard lock(mu);
    client = made;
    result = e;
    done = true;
    ended.notify_all();
  });
  const double start = clock().now();
  bool stopped = false, timed_out = false;
  {
    std::unique_lock lock(mu);
    // Wakes when the helper is done or every 50 ms, so a stop is noticed promptly. The condition
    // also covers a helper that finished before the wait began.
    while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
      stopped = cancel_requested();
      timed_out = clock().now() - start > HANDSHAKE_LIMIT;
      if (stopped || timed_out) break;
    }
  }
  // The lock's block has ended by now. The helper still needs the mutex to store its result, and
  // the join would never return if this thread held it.
  if (stopped || timed_out) before.shut_down();
  helper.join();
  // The handshake can succeed just as the wait is given up. The caller gets an exception and no
  // pointer then, so the client has to be freed here.
  if ((stopped || timed_out) && client) {
    lockdownd_client_free(client);
    client = nullptr;
  }
  if (stopped) throw Cancelled();
  // The name in result may only reflect the connections being shut here. The separate fault keeps
  // attempt_of from reading it as the phone's refusal and having a good record deleted.
  if (timed_out) throw DeviceError("LockdownError", lockdown_error_name(result) + " (no answer)", DeviceFault::timed_out);
  if (result != LOCKDOWN_E_SUCCESS) fail_lockdown(result);
  return client;
}

class ImobileLibrary final : public DeviceLibrary {
 public:
  std::unique_ptr<LockdownClient> create_lockdown(const std::optional<std::string>& udid) override {
    idevice_t raw = nullptr;
    const idevice_error_t de = idevice_new_with_options(&raw, udid ? udid->c_str() : nullptr, IDEVICE_LOOKUP_USBMUX);
    if (de != IDEVICE_E_SUCCESS) throw DeviceError("IdeviceError", idevice_error_name(de));
    // Owned before the handshake begins, so the device is freed when that throws.
    DeviceHandle device(raw, [](idevice_t d) { idevice_free(d); });
    lockdownd_client_t client = handshake_within_limit(device.get());
    return std::make_unique<ImobileLockdown>(std::move(device), client);
  }
  PairRecord pair_record(const std::string& udid) override {
    char* data = nullptr;
    uint32_t size = 0;
    const int e = usbmuxd_read_pair_record(udid.c_str(), &data, &size);
    // Every failed read counts as no record, whatever its cause.
    if (e != 0 || !data) {
      std::free(data);
      return PairRecord::none;
    }
    plist_t record = nullptr;
    // Empty or unreadable data leaves the record null, which ends as broken, not as none:
    // open_trusted deletes the former before it pairs.
    if (size > 0) plist_from_memory(data, size, &record);
    std::free(data);
    plist_t host_id = record && plist_get_node_type(record) == PLIST_DICT ? plist_dict_get_item(record, "HostID") : nullptr;
    // Worked out before the record is freed, because host_id points into it.
    const bool usable = host_id && plist_get_node_type(host_id) == PLIST_STRING;
    plist_free(record);
    return usable ? PairRecord::usable : PairRecord::broken;
  }
  void delete_pair_record(const std::string& udid) override {
    const int e = usbmuxd_delete_pair_record(udid.c_str());
    if (e != 0) throw DeviceError("UsbmuxdError", "DeletePairRecord " + std::to_string(e));
  }
  std::vector<std::string> attached_udids() override {
    idevice_info_t* raw = nullptr;
    int count = 0;
    const idevice_error_t e = idevice_get_device_list_extended(&raw, &count);
    if (e != IDEVICE_E_SUCCESS) throw DeviceError("IdeviceError", idevice_error_name(e));
    // Takes ownership at once, so the list is freed even if adding a string throws.
    const std::unique_ptr<idevice_info_t, decltype(&idevice_device_list_extended_free)> list(
        raw, &idevice_device_list_extended_free);
    std::vector<std::string> udids;
    // Keeps only phones on USB, since create_lockdown looks nowhere else; one listed over the
    // network could not be opened there.
    for (int i = 0; i < count; ++i)
      if (raw[i]->conn_type == CONNECTION_USBMUXD && raw[i]->udid) udids.emplace_back(raw[i]->udid);
    return udids;
  }
};

}  // namespace

std::unique_ptr<DeviceLibrary> make_imobile_library() { return std::make_unique<ImobileLibrary>(); }

}  // namespace ae
