#pragma once
// Runs the simulated phone (devsim) for a test: one process for the whole test, on a fresh socket
// in a fresh 0700 folder, with USBMUXD_SOCKET_ADDRESS pointing at it, and its control channel as
// C++ calls. The process is stopped when the object goes, also when the test fails or throws, and
// dies with the test process if that is killed. A test of the Windows build runs under Wine and
// starts the Linux devsim through it: the phone and the control channel are then on loopback TCP,
// the only way both sides reach each other (devsim_launch_wine.cpp).
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace ae::test {

struct SimPhone {
  SimPhone(std::filesystem::path root_folder, std::string udid_ = {}, std::string name_ = {}, std::string ios_ = {})
      : root(std::move(root_folder)), udid(std::move(udid_)), name(std::move(name_)), ios(std::move(ios_)) {}
  std::filesystem::path root;  // the phone's media root (DCIM, PhotoData, ...)
  std::string udid;            // empty: devsim's default for its position
  std::string name;            // empty: "Test iPhone", "Test iPhone 2", ...
  std::string ios;             // empty: 16.7.2
  // The phone trusted this PC before the test: the PC's pair record is in the store and the
  // phone knows it. Without it the phone meets the PC for the first time and asks for Trust.
  bool paired = false;
};

// A phone that trusted this PC on an earlier day, for tests that start from an already trusted PC.
SimPhone trusted_phone(std::filesystem::path root, std::string udid = {}, std::string name = {}, std::string ios = {});

enum class SimFileOp { stat, open, read, readdir };

class Devsim {
 public:
  // `faults` are control commands applied for the whole run (devsim's --fault).
  explicit Devsim(std::vector<SimPhone> phones, std::vector<std::string> faults = {});
  explicit Devsim(const std::filesystem::path& root) : Devsim(std::vector<SimPhone>{SimPhone(root)}) {}
  ~Devsim();
  Devsim(const Devsim&) = delete;
  Devsim& operator=(const Devsim&) = delete;

  const std::string& udid(size_t phone = 0) const { return udids_.at(phone); }
  const std::filesystem::path& socket_path() const { return socket_; }
  // The same service on loopback TCP ("127.0.0.1:PORT"), as a Windows client reaches it.
  const std::string& tcp_address() const { return tcp_address_; }
  pid_t pid() const { return pid_; }
  // devsim's own output so far (for failure messages).
  std::string log() const;

  // The cable. Unplug closes every device connection, sends Detached, lists no phone and refuses
  // Connect; a replug attaches the phone under a new DeviceID.
  void unplug(size_t phone = 0);
  void unplug_after_bytes(uint64_t payload_bytes, size_t phone = 0);
  void unplug_after_requests(uint64_t requests, const std::string& kind = "", size_t phone = 0);
  void replug(size_t phone = 0);
  void replug_after(std::chrono::milliseconds delay, size_t phone = 0);
  bool attached(size_t phone = 0);
  uint32_t device_id(size_t phone = 0);

  // Service faults; `kind` names a request as the counters do ("afc.FileRefRead", "lockdown.GetValue").
  void cut_after_bytes(uint64_t payload_bytes, size_t phone = 0);
  void stall(const std::string& kind, std::chrono::milliseconds duration = {}, size_t phone = 0);
  // The read payload pauses, connection open, once `payload_bytes` more bytes went out.
  void stall_payload_after(uint64_t payload_bytes, std::chrono::milliseconds duration = {}, size_t phone = 0);
  void release_stalls(size_t phone = 0);
  // The mux daemon itself ("mux.ListDevices", "mux.Connect", ...). Past 5 s the client gives up on
  // the reply, and after a ListDevices timeout the process uses Listen for good.
  void stall_mux(const std::string& kind, std::chrono::milliseconds duration = {});
  void release_mux_stalls();
  void short_file(const std::string& path, uint64_t readable_bytes, size_t phone = 0);
  void fail(SimFileOp op, const std::string& path, uint64_t afc_status, size_t phone = 0);
  // The user at the phone: taps on the Trust alert (an error when none is shown), the lock,
  // a restart, and "Reset Location & Privacy" (the phone forgets this PC; the PC keeps its
  // record, which the phone then answers with InvalidHostID or by closing the TLS handshake).
  void tap_trust(size_t phone = 0);
  void tap_dont_trust(size_t phone = 0);
  void lock(size_t phone = 0);
  void unlock(size_t phone = 0);
  void restart(size_t phone = 0);
  void reset_trust(bool close_tls = false, size_t phone = 0);
  // The PC's store of pair records: the phone's record dropped, or replaced by these bytes.
  void drop_pair_record(size_t phone = 0);
  // The record keeps its HostID, but its certificate no longer parses.
  void spoil_pair_record(size_t phone = 0);
  // Another phone's record stands under this phone's UDID.
  void copy_pair_record(size_t from, size_t to);
  // The PC's service refuses to save records (the device library ignores that).
  void refuse_saves();
  void set_pair_record(const std::string& bytes, size_t phone = 0);
  // StartSession answers this lockdown error name; Pair answers this one.
  void refuse_session(const std::string& lockdown_error = "InvalidHostID", size_t phone = 0);
  void refuse_pairing(const std::string& lockdown_error, size_t phone = 0);
  // The session's TLS handshake is never answered, or closed by the phone.
  void stall_tls(size_t phone = 0);
  void close_tls(size_t phone = 0);
  void throttle(uint64_t bytes_per_second, size_t phone = 0);
  void clear_faults(size_t phone = 0);

  // Requests by kind, "connections.opened"/"connections.closed", "afc.read_payload_bytes", ...
  std::map<std::string, uint64_t> counters(size_t phone = 0);
  uint64_t counter(const std::string& name, size_t phone = 0);
  std::map<std::string, uint64_t> mux_counters();

  // Sends one control line; throws std::runtime_error on an "error" reply. Returns the text after "ok".
  std::string command(const std::string& line);

 private:
  void start(const std::vector<SimPhone>& phones, const std::vector<std::string>& faults);
  void stop() noexcept;
  std::string phone_word(size_t phone) const { return std::to_string(phone); }

  // Per platform (devsim_launch_posix.cpp, devsim_launch_wine.cpp): starts devsim with these
  // arguments and opens the control channel; the options that name the control channel are added
  // there. Returns the USBMUXD_SOCKET_ADDRESS value for the code under test.
  std::string launch(std::vector<std::string> args);
  // Closes the control channel and ends devsim.
  void end_process() noexcept;
  // Sends one line on the control channel and reads the reply line; false when the channel is gone.
  bool exchange(const std::string& request, std::string& reply);
  // A path as devsim, a Linux program, reads it.
  static std::string devsim_path(const std::filesystem::path& path);

  TempDir dir_;
  std::filesystem::path socket_;
  std::filesystem::path control_;
  std::string tcp_address_;
  std::vector<std::string> udids_;
  pid_t pid_ = -1;                  // unknown under Wine, which runs devsim apart from the test
  std::intptr_t control_fd_ = -1;   // a socket of this platform's kind
  std::mutex control_mu_;  // one command and its reply at a time, from any thread
  std::optional<std::string> previous_address_;
  bool address_set_ = false;
};

// Polls `condition` every few milliseconds until it holds or `limit` passes; true if it held.
// Real time on purpose: it waits for another process, not for the engine's clock.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(20));

// A small phone folder: DCIM/100APPLE with the given files (name to bytes) and a
// PhotoData/Photos.sqlite holding `database` as plain bytes.
void write_small_phone(const std::filesystem::path& root, const std::map<std::string, std::string>& dcim_files,
                       const std::string& database = "not really a database");

// Deterministic pseudo-random bytes, different for different seeds.
std::string pattern_bytes(size_t size, uint32_t seed);

// A GoogleTest fixture owning one devsim for the test.
class DevsimTest : public ::testing::Test {
 protected:
  Devsim& start_devsim(std::vector<SimPhone> phones, std::vector<std::string> faults = {});
  Devsim& devsim() { return *devsim_; }
  void TearDown() override { devsim_.reset(); }

 private:
  std::unique_ptr<Devsim> devsim_;
};

}  // namespace ae::test
