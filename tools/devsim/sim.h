#pragma once
// The state shared by every connection: the phones, their plug state, faults and counters,
// the event subscribers and the single-use service ports. One mutex guards all of it; the
// services hold it only between socket operations.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <plist/plist.h>

#include "tools/devsim/certificates.h"

namespace devsim {

// Hexadecimal digits from the system's random source, for host and session identifiers.
std::string random_hex(size_t digits);
// An upper-case UUID in its 8-4-4-4-12 form, as HostIDs and BUIDs are written.
std::string random_uuid();

struct PhoneIdentity {
  std::filesystem::path root;
  std::string udid;
  std::string name;
  std::string version;
};

enum class FileOp { stat, open, read, readdir };

// How far the phone is unlocked: a passcode phone refuses pairing while locked, and everything
// until its first unlock after a restart.
enum class LockState { unlocked, locked, not_unlocked_since_restart };

// The "Trust This Computer?" alert.
enum class TrustDialog { none, pending, denied };

// What a phone that forgot a PC's record does when that PC starts a session.
enum class ForgottenHost { invalid_host_id, close_tls };

// A PC the phone paired with: what it keeps from the Pair request.
struct KnownHost {
  std::string root_certificate_der;  // the PC's TLS client certificate
  std::string device_certificate;    // PEM, the phone's own TLS certificate for this PC
};

// The phone's side of pairing.
struct PhoneTrust {
  Key key;                                  // the phone's own RSA key
  std::map<std::string, KnownHost> hosts;   // by HostID
  std::set<std::string> trusted_buids;      // SystemBUIDs the user tapped "Trust" for
  std::set<std::string> forgotten_hosts;    // HostIDs known before a trust reset
  ForgottenHost forgotten_answer = ForgottenHost::invalid_host_id;
  TrustDialog dialog = TrustDialog::none;
  std::string dialog_buid;                  // the PC the alert asks about
  LockState lock = LockState::unlocked;
  // The user taps "Trust" this long after the alert first shows (none: only by command).
  std::optional<std::chrono::milliseconds> trust_after;
  uint64_t dialog_generation = 0;           // bumped whenever the alert goes or comes
};

// TLS faults of the session handshake.
enum class TlsFault { none, stall, close };

struct Faults {
  // The cable comes out once this many more read-payload bytes went out (mid-payload when it falls there).
  std::optional<uint64_t> unplug_after_bytes;
  // The cable comes out after this many more replies (to requests of `unplug_kind`, or any).
  std::optional<uint64_t> unplug_after_requests;
  std::string unplug_kind;
  // Automatic replug after an unplug triggered by one of the two above.
  std::optional<std::chrono::milliseconds> replug_after;
  // The service connection drops once this many more read-payload bytes went out; the phone stays.
  std::optional<uint64_t> cut_after_bytes;
  // The read payload pauses once this many more bytes went out, for `payload_stall` (zero: until
  // "release"), the connection staying open.
  std::optional<uint64_t> stall_after_bytes;
  std::chrono::milliseconds payload_stall{0};
  // The next request of a kind gets its reply only after this long (zero: until "release").
  std::map<std::string, std::chrono::milliseconds> stalls;
  // Files whose content ends early: relative path to readable bytes (stat keeps the real size).
  std::map<std::string, uint64_t> short_files;
  // AFC status answered for one operation on one relative path.
  std::map<std::pair<FileOp, std::string>, uint64_t> file_errors;
  // StartSession answers this error name instead of a session (empty: none).
  std::string session_error;
  // Pair answers this error name instead of what the phone's state says (empty: none).
  std::string pair_error;
  TlsFault tls = TlsFault::none;
  uint64_t throttle_bytes_per_second = 0;  // 0: unlimited
};

struct Phone {
  PhoneIdentity id;
  std::filesystem::path real_root;  // canonical form of id.root
  PhoneTrust trust;
  uint32_t device_id = 0;           // 0 while unplugged
  uint64_t plug_generation = 0;     // bumped at every unplug; older connections are dead
  uint64_t release_generation = 0;  // bumped by "release" to end open-ended stalls
  std::set<int> device_sockets;     // open lockdown and AFC connections
  Faults faults;
  std::map<std::string, uint64_t> counters;
};

// What the payload sender may do next: send `bytes`, then go on, drop the connection or unplug.
struct PayloadSlice {
  enum class After { go_on, stall, cut, unplug };
  size_t bytes = 0;
  After after = After::go_on;
};

struct SimSettings {
  // Where RSA keys are kept between runs (none: made anew in every run).
  std::optional<std::filesystem::path> key_cache;
  // A lockdown connection that sends nothing for this long is closed, as a phone does.
  std::chrono::milliseconds lockdown_idle{10000};
};

class Sim {
 public:
  Sim(const std::vector<PhoneIdentity>& phones, const SimSettings& settings);

  std::mutex mu;
  std::condition_variable changed;  // plug state, releases, ports
  std::vector<Phone> phones;        // fixed after construction
  std::map<std::string, uint64_t> mux_counters;
  // Stalls of the mux itself (kind "mux.ListDevices", ...), and their release count.
  std::map<std::string, std::chrono::milliseconds> mux_stalls;
  uint64_t mux_release_generation = 0;
  const SimSettings settings;
  // The PC's side, as its mobile-device service keeps it: pair records by UDID, and its BUID.
  std::map<std::string, std::string> pair_records;
  const std::string system_buid;
  bool refuse_saves = false;  // SavePairRecord fails, as a broken service's does

  // Everything below expects `mu` held.
  Phone* phone_by_device_id(uint32_t device_id);
  Phone* phone_by_udid(const std::string& udid);
  Phone* phone_by_name_or_index(const std::string& word);

  void plug(Phone& phone);
  void unplug(Phone& phone, std::optional<std::chrono::milliseconds> replug_after);
  // Arms a replug after `delay` unless the phone was replugged (or unplugged anew) meanwhile.
  void replug_later(Phone& phone, std::chrono::milliseconds delay);

  // Sends a Paired event for the phone to the subscribers.
  void announce_paired(const Phone& phone);
  // The phone restarts: the cable goes and comes back, and it waits for its first unlock.
  void restart(Phone& phone);

  // Subscribers of Attached/Detached; the caller owns the socket.
  void add_listener(int fd);
  void remove_listener(int fd);

  uint16_t open_service_port(Phone& phone);
  // A port answers one Connect of the phone it was opened for, in the same plug generation.
  bool claim_service_port(const Phone& phone, uint16_t port);

  // Counts a request and serves a stall armed for its kind (waiting with `lock`).
  // False when the phone was unplugged meanwhile (the connection is dead).
  bool begin_request(std::unique_lock<std::mutex>& lock, Phone& phone, uint64_t generation, const std::string& kind);
  // Counts a mux request and serves a mux stall armed for its kind (waiting with `lock`).
  void begin_mux_request(std::unique_lock<std::mutex>& lock, const std::string& kind);
  // After the reply went out: fires an unplug armed for a number of requests.
  void end_request(Phone& phone, const std::string& kind);
  // Applies the byte faults and the throttle to the next part of a read's payload.
  PayloadSlice next_payload_slice(Phone& phone, size_t wanted);
  // Holds a payload for the armed stall; false when the phone was unplugged meanwhile.
  bool hold_payload(std::unique_lock<std::mutex>& lock, Phone& phone, uint64_t generation);

 private:
  struct ServicePort {
    size_t phone;
    uint64_t generation;
  };
  void send_event_to_listeners(plist_t event);
  // Waits for `duration` (zero: for ever) unless released or unplugged; false when unplugged.
  bool hold(std::unique_lock<std::mutex>& lock, Phone& phone, uint64_t generation, std::chrono::milliseconds duration);
  uint32_t next_device_id_ = 1;
  uint16_t next_port_ = 49152;
  std::set<int> listeners_;
  std::map<uint16_t, ServicePort> ports_;
};

}  // namespace devsim
