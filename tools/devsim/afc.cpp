// The AFC file service over one connection: read-only access to the phone's folder.
// Packets: 40-byte little-endian header ("CFA6LPAA", entire length, this length, packet number,
// operation), then header data, then payload. Bulk data always goes in the payload part, which the
// client reads in a loop (it reads the header data with a single recv).
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/devsim/afc_status.h"
#include "tools/devsim/confine.h"
#include "tools/devsim/services.h"
#include "tools/devsim/socket_io.h"

namespace devsim {
namespace {

constexpr char MAGIC[8] = {'C', 'F', 'A', '6', 'L', 'P', 'A', 'A'};
constexpr uint64_t HEADER_SIZE = 40;
// Upper limit, 1048576 bytes with the header, for the length a client may announce. run()
// allocates its buffer from that length.
constexpr uint64_t MAX_REQUEST = 1 << 20;

// Requests and replies share one set of numbers. STATUS, DATA and the two _RES values are sent as
// replies; dispatch() handles the others.
enum Op : uint64_t {
  OP_STATUS = 0x01,
  OP_DATA = 0x02,
  OP_READ_DIR = 0x03,
  OP_GET_FILE_INFO = 0x0A,
  OP_GET_DEVINFO = 0x0B,
  OP_FILE_OPEN = 0x0D,
  OP_FILE_OPEN_RES = 0x0E,
  OP_FILE_READ = 0x0F,
  OP_FILE_SEEK = 0x11,
  OP_FILE_TELL = 0x12,
  OP_FILE_TELL_RES = 0x13,
  OP_FILE_CLOSE = 0x14,
};
constexpr uint64_t FOPEN_RDONLY = 1;

// Sent and received as raw memory, so field order and sizes are the wire format, and the host must
// be little-endian. 8 bytes of magic and four 8-byte fields make the 40 bytes asserted below.
struct Header {
  char magic[8];
  uint64_t entire_length;
  uint64_t this_length;
  uint64_t packet_num;
  uint64_t operation;
};
static_assert(sizeof(Header) == HEADER_SIZE);

// The names become part of the request kinds that faults and counters use, such as
// "afc.GetFileInfo", so a changed name breaks the tests that ask for it. An unknown operation 8
// becomes "Op8".
std::string op_name(uint64_t op) {
  switch (op) {
    case OP_READ_DIR: return "ReadDir";
    case OP_GET_FILE_INFO: return "GetFileInfo";
    case OP_GET_DEVINFO: return "GetDevInfo";
    case OP_FILE_OPEN: return "FileRefOpen";
    case OP_FILE_READ: return "FileRefRead";
    case OP_FILE_SEEK: return "FileRefSeek";
    case OP_FILE_TELL: return "FileRefTell";
    case OP_FILE_CLOSE: return "FileRefClose";
    default: return "Op" + std::to_string(op);
  }
}

struct OpenFile {
  Fd fd;
  // The path in the form that the fault tables use as key, kept because later requests carry just
  // the handle.
  std::string relative;
  // The place of the next read. It is kept here because sendfile() is given an explicit offset and
  // so does not move the descriptor's own.
  uint64_t position = 0;
};

// Gives 0 when fewer than 8 bytes are left. Callers check the size where 0 would be a valid value;
// as a handle, 0 is never given out and so finds no file.
uint64_t u64_at(const std::string& data, size_t offset) {
  uint64_t v = 0;
  if (data.size() >= offset + 8) std::memcpy(&v, data.data() + offset, 8);
  return v;
}

std::string u64_bytes(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// The NUL-terminated path at `offset`; false when the terminator is missing.
bool path_at(const std::string& data, size_t offset, std::string& path) {
  // find() also gives npos for an offset beyond the end, so substr() below gets a valid start.
  const size_t nul = data.find('\0', offset);
  if (offset > data.size() || nul == std::string::npos) return false;
  path = data.substr(offset, nul - offset);
  return true;
}

// this_length covers header and header data, entire_length the payload as well. A status reply
// with its 8-byte code has 48 in both; 100 bytes of payload give 40 and 140.
Header reply_header(uint64_t packet_num, uint64_t op, uint64_t header_data, uint64_t payload) {
  Header h{};
  std::memcpy(h.magic, MAGIC, sizeof MAGIC);
  h.this_length = HEADER_SIZE + header_data;
  h.entire_length = h.this_length + payload;
  h.packet_num = packet_num;
  h.operation = op;
  return h;
}

bool send_packet(int fd, uint64_t packet_num, uint64_t op, const std::string& header_data, const std::string& payload) {
  const Header h = reply_header(packet_num, op, header_data.size(), payload.size());
  std::string packet(reinterpret_cast<const char*>(&h), sizeof h);
  return send_all(fd, packet + header_data + payload);
}

// Writes key, NUL, value, NUL for each pair, in the order given.
std::string key_values(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [k, v] : pairs) {
    out += k;
    out += '\0';
    out += v;
    out += '\0';
  }
  return out;
}

// Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
uint64_t ns(const struct statx_timestamp& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + t.tv_nsec;
}

// Serves one client, one request at a time: run() reads a packet, dispatch() picks the handler,
// and the handler sends the reply. Handlers return whether the connection can go on, not whether
// the request succeeded; a refused request is a status reply and returns true. The phone's faults
// and plug state are shared with others and read under the sim's lock, while the open files belong
// to this connection alone.
class AfcConnection {
 public:
  AfcConnection(Sim& sim, Phone& phone, int fd, uint64_t generation)
      : sim_(sim), phone_(phone), fd_(fd), generation_(generation) {}

  void run() {
    for (;;) {
      Header h{};
      if (!recv_exact(fd_, &h, sizeof h)) return;
      // A malformed header ends the connection without a reply. The checks also make sure that
      // entire_length is at least 40, so the subtraction below cannot wrap around.
      if (std::memcmp(h.magic, MAGIC, sizeof MAGIC) != 0 || h.this_length < HEADER_SIZE ||
          h.entire_length < h.this_length || h.entire_length > MAX_REQUEST)
        return;
      // Header data and payload land in one string, so the handlers count their offsets from the
      // end of the header.
      std::string data(h.entire_length - HEADER_SIZE, '\0');
      if (!recv_exact(fd_, data.data(), data.size())) return;
      const std::string kind = "afc." + op_name(h.operation);
      {
        // The block gives the lock back before dispatch(), whose handlers take it again themselves
        // and may be busy sending for long.
        std::unique_lock lock(sim_.mu);
        if (!sim_.begin_request(lock, phone_, generation_, kind)) return;
      }
      if (!dispatch(h.packet_num, h.operation, data)) return;
      std::unique_lock lock(sim_.mu);
      sim_.end_request(phone_, kind);
    }
  }

 private:
  // Returns false when the connection must end (peer gone or a fault cut it).
  bool dispatch(uint64_t num, uint64_t op, const std::string& data) {
    switch (op) {
      case OP_GET_FILE_INFO: return get_file_info(num, data);
      case OP_READ_DIR: return read_dir(num, data);
      case OP_GET_DEVINFO: return get_device_info(num);
      case OP_FILE_OPEN: return open_file(num, data);
      case OP_FILE_READ: return read_file(num, data);
      case OP_FILE_SEEK: return seek_file(num, data);
      case OP_FILE_TELL: return tell_file(num, data);
      case OP_FILE_CLOSE: return close_file(num, data);
      // An unknown operation gets an error reply, and the connection stays open.
      default: return status(num, AFC_OP_NOT_SUPPORTED);
    }
  }

  bool status(uint64_t num, uint64_t code) { return send_packet(fd_, num, OP_STATUS, u64_bytes(code), ""); }
  bool data_reply(uint64_t num, const std::string& bytes) { return send_packet(fd_, num, OP_DATA, "", bytes); }

  // Returns 0 when no error is set for this operation and path. The lock ends with the call, so
  // the caller sends its reply without it.
  uint64_t injected_error(FileOp op, const std::string& relative) {
    std::unique_lock lock(sim_.mu);
    auto it = phone_.faults.file_errors.find({op, relative});
    return it == phone_.faults.file_errors.end() ? 0 : it->second;
  }

  // Resolves a path argument; answers the client itself when it must be refused.
  bool resolve(uint64_t num, const std::string& data, size_t offset, FileOp op, ConfinedPath& out, bool& ok) {
    std::string path;
    if (!path_at(data, offset, path)) {
      ok = status(num, AFC_INVALID_ARG);
      return false;
    }
    out = confine(phone_.real_root, path);
    // An error from the path itself wins over an injected one.
    uint64_t code = out.status ? out.status : injected_error(op, out.relative);
    if (code != 0) {
      ok = status(num, code);
      return false;
    }
    return true;
  }

  // What the phone tells about a link: its own kind, size and times, and where it leads.
  bool link_info(uint64_t num, const std::filesystem::path& link) {
    struct statx st {};
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(link, ec).string();
    // Without AT_SYMLINK_NOFOLLOW this would describe the target instead of the link. A link that
    // cannot be read or is gone by now is reported as not found.
    if (ec || ::statx(AT_FDCWD, link.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) != 0)
      return status(num, AFC_OBJECT_NOT_FOUND);
    return data_reply(num, key_values({{"st_size", std::to_string(st.stx_size)},
                                       {"st_blocks", std::to_string(st.stx_blocks)},
                                       {"st_nlink", std::to_string(st.stx_nlink)},
                                       {"st_ifmt", "S_IFLNK"},
                                       {"st_mtime", std::to_string(ns(st.stx_mtime))},
                                       {"st_birthtime", std::to_string(ns(st.stx_mtime))},
                                       {"st_linktarget", target}}));
  }

  bool get_file_info(uint64_t num, const std::string& data) {
    std::string path;
    // Links are handled first, because the statx() call further down follows them and would report
    // the target. Injected errors have to be looked up here too, as this branch does not go
    // through resolve().
    if (path_at(data, 0, path))
      if (const auto link = link_named(phone_.real_root, path)) {
        const uint64_t code = injected_error(FileOp::stat, *relative_form(path));
        return code != 0 ? status(num, code) : link_info(num, *link);
      }
    ConfinedPath p;
    bool ok = true;
    if (!resolve(num, data, 0, FileOp::stat, p, ok)) return ok;
    struct statx st {};
    if (::statx(AT_FDCWD, p.real.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
      return status(num, AFC_OBJECT_NOT_FOUND);
    const bool dir = S_ISDIR(st.stx_mode);
    // Not every file system records a birth time. The mask tells whether it was filled in; if not,
    // the modification time stands in.
    const uint64_t birth = (st.stx_mask & STATX_BTIME) ? ns(st.stx_btime) : ns(st.stx_mtime);
    return data_reply(num, key_values({{"st_size", std::to_string(st.stx_size)},
                                       {"st_blocks", std::to_string(st.stx_blocks)},
                                       {"st_nlink", std::to_string(st.stx_nlink)},
                                       {"st_ifmt", dir ? "S_IFDIR" : "S_IFREG"},
                                       {"st_mtime", std::to_string(ns(st.stx_mtime))},
                                       {"st_birthtime", std::to_string(birth)}}));
  }

  bool read_dir(uint64_t num, const std::string& data) {
    ConfinedPath p;
    bool ok = true;
    if (!resolve(num, data, 0, FileOp::readdir, p, ok)) return ok;
    std::error_code ec;
    if (!std::filesystem::is_directory(p.real, ec)) return status(num, AFC_OBJECT_NOT_FOUND);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(p.real, ec)) names.push_back(entry.path().filename());
    if (ec) return status(num, AFC_PERM_DENIED);
    // The iterator's order is unspecified; sorting makes the reply the same for the same folder.
    std::sort(names.begin(), names.end());
    // The length is given because the literal contains NULs: without it the string would end after
    // the first dot. An empty folder gives just these 5 bytes.
    std::string out(".\0..\0", 5);
    for (const std::string& n : names) out += n + '\0';
    return data_reply(num, out);
  }

  bool get_device_info(uint64_t num) {
    // Zeroed, so that a failed statvfs() reports sizes of 0 instead of random values.
    struct statvfs fs {};
    ::statvfs(phone_.real_root.c_str(), &fs);
    // Block counts are in units of f_frsize, not f_bsize. They are widened to 64 bits before the
    // multiplication.
    return data_reply(num, key_values({{"Model", "iPhone14,5"},
                                       {"FSTotalBytes", std::to_string(uint64_t{fs.f_blocks} * fs.f_frsize)},
                                       {"FSFreeBytes", std::to_string(uint64_t{fs.f_bavail} * fs.f_frsize)},
                                       {"FSBlockSize", std::to_string(fs.f_bsize)}}));
  }

  bool open_file(uint64_t num, const std::string& data) {
    // The request is an 8-byte mode followed by the path, hence offset 8 below. The mode is judged
    // before the path is looked at.
    if (data.size() < 8) return status(num, AFC_INVALID_ARG);
    // The phone is read-only for us: any other mode would write.
    if (u64_at(data, 0) != FOPEN_RDONLY) return status(num, AFC_PERM_DENIED);
    ConfinedPath p;
    bool ok = true;
    if (!resolve(num, data, 8, FileOp::open, p, ok)) return ok;
    std::error_code ec;
    // Needed because open() with O_RDONLY succeeds on a directory.
    if (std::filesystem::is_directory(p.real, ec)) return status(num, AFC_OBJECT_IS_DIR);
    Fd file(::open(p.real.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return status(num, errno == ENOENT ? AFC_OBJECT_NOT_FOUND : AFC_PERM_DENIED);
    // Numbers only go up, so a closed handle is not given to another file on this connection.
    const uint64_t handle = next_handle_++;
    files_[handle] = OpenFile{std::move(file), p.relative, 0};
    return send_packet(fd_, num, OP_FILE_OPEN_RES, u64_bytes(handle), "");
  }

  // The readable size: the real one, or less for a file armed to end early.
  uint64_t readable_size(const OpenFile& f) {
    // Asked anew on each call, so a file that has changed since it was opened counts with its
    // present size.
    struct stat st {};
    if (::fstat(f.fd.get(), &st) != 0) return 0;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    std::unique_lock lock(sim_.mu);
    auto it = phone_.faults.short_files.find(f.relative);
    // The limit can only shorten: for a file of 100 bytes, a limit of 40 gives 40 and a limit of
    // 200 gives 100.
    return it == phone_.faults.short_files.end() ? size : std::min(size, it->second);
  }

  bool read_file(uint64_t num, const std::string& data) {
    auto it = files_.find(u64_at(data, 0));
    if (data.size() < 16 || it == files_.end()) return status(num, AFC_INVALID_ARG);
    OpenFile& f = it->second;
    if (uint64_t code = injected_error(FileOp::read, f.relative)) return status(num, code);
    const uint64_t size = readable_size(f);
    // With size 100 and position 90, a request for 50 bytes gets 10. At the end the count is 0,
    // and the empty data reply tells the client so. The comparison comes first because a seek may
    // have gone past the end, where the unsigned subtraction would wrap.
    const uint64_t count = f.position >= size ? 0 : std::min(u64_at(data, 8), size - f.position);
    const Header h = reply_header(num, OP_DATA, 0, count);
    // The header promises `count` bytes before any of them is sent. If sending then fails, the
    // connection has to end, as no error reply fits in the middle of a payload.
    if (!send_all(fd_, &h, sizeof h, count > 0)) return false;
    return send_payload(f, count);
  }

  // Sends `count` bytes of the file from its position, slice by slice as the faults allow.
  bool send_payload(OpenFile& f, uint64_t count) {
    const auto start = std::chrono::steady_clock::now();
    uint64_t sent = 0;
    // Each round takes the next slice and the current rate under the lock, then sends without it,
    // so faults can change during a transfer. The fault that belongs to a slice acts after its
    // bytes are out. The loop runs once even for a count of 0, so an empty payload meets the
    // faults too.
    for (;;) {
      PayloadSlice slice;
      uint64_t rate = 0;
      {
        std::unique_lock lock(sim_.mu);
        slice = sim_.next_payload_slice(phone_, static_cast<size_t>(count - sent));
        rate = phone_.faults.throttle_bytes_per_second;
      }
      if (!send_file_bytes(f, slice.bytes)) return false;
      sent += slice.bytes;
      if (slice.after == PayloadSlice::After::stall) {
        // Held here until hold_payload() returns; on true the transfer goes on where it stopped.
        std::unique_lock lock(sim_.mu);
        if (!sim_.hold_payload(lock, phone_, generation_)) return false;
      }
      if (slice.after == PayloadSlice::After::cut) {
        ::shutdown(fd_, SHUT_RDWR);
        return false;
      }
      if (slice.after == PayloadSlice::After::unplug) {
        std::unique_lock lock(sim_.mu);
        sim_.unplug(phone_, phone_.faults.replug_after);
        return false;
      }
      // Checked before the pacing, so the last slice is not followed by a wait.
      if (sent >= count) return true;
      if (rate > 0 && !wait_for_pace(start, sent, rate)) return false;
    }
  }

  bool send_file_bytes(OpenFile& f, size_t bytes) {
    while (bytes > 0) {
      off_t offset = static_cast<off_t>(f.position);
      // May send less than asked, hence the loop. It moves `offset`, not the descriptor's
      // position, so f.position is advanced by the bytes that really went out.
      ssize_t n = ::sendfile(fd_, f.fd.get(), &offset, bytes);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // peer gone, or the file shrank under us
      f.position += static_cast<uint64_t>(n);
      bytes -= static_cast<size_t>(n);
    }
    return true;
  }

  // Waits until `sent` bytes are due at `rate`; false if the cable came out meanwhile.
  bool wait_for_pace(std::chrono::steady_clock::time_point start, uint64_t sent, uint64_t rate) {
    // Counted from the start of the payload, not from the last slice, so delays do not add up.
    // 500000 bytes at 1000000 per second are due 0.5 s after the start.
    const auto due = start + std::chrono::microseconds(sent * 1000000 / rate);
    std::unique_lock lock(sim_.mu);
    // A change of the plug generation ends the wait early, and the predicate guards against
    // wake-ups for other reasons.
    sim_.changed.wait_until(lock, due, [&] { return phone_.plug_generation != generation_; });
    return phone_.plug_generation == generation_;
  }

  bool seek_file(uint64_t num, const std::string& data) {
    auto it = files_.find(u64_at(data, 0));
    // Handle, whence and offset take 8 bytes each, 24 in all.
    if (data.size() < 24 || it == files_.end()) return status(num, AFC_INVALID_ARG);
    OpenFile& f = it->second;
    const uint64_t whence = u64_at(data, 8);
    // The offset is signed: SEEK_END with -10 in a file of 100 bytes leads to 90.
    const auto offset = static_cast<int64_t>(u64_at(data, 16));
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(f.position);
    else if (whence == SEEK_END) base = static_cast<int64_t>(readable_size(f));
    else if (whence != SEEK_SET) return status(num, AFC_INVALID_ARG);
    // A place before the start is refused and leaves the position as it was. One beyond the end is
    // allowed; a read there returns no bytes.
    if (base + offset < 0) return status(num, AFC_INVALID_ARG);
    f.position = static_cast<uint64_t>(base + offset);
    return status(num, AFC_SUCCESS);
  }

  bool tell_file(uint64_t num, const std::string& data) {
    auto it = files_.find(u64_at(data, 0));
    // Covers a request that is too short as well, since it reads as handle 0.
    if (it == files_.end()) return status(num, AFC_INVALID_ARG);
    return send_packet(fd_, num, OP_FILE_TELL_RES, u64_bytes(it->second.position), "");
  }

  bool close_file(uint64_t num, const std::string& data) {
    // erase() returns 0 for an unknown handle, so closing the same one twice gives an error the
    // second time.
    if (files_.erase(u64_at(data, 0)) == 0) return status(num, AFC_INVALID_ARG);
    return status(num, AFC_SUCCESS);
  }

  Sim& sim_;
  Phone& phone_;
  int fd_;
  // The plug generation this connection belongs to. When the phone's own number differs, the cable
  // was pulled meanwhile and the connection is dead, even if the phone is back.
  uint64_t generation_;
  uint64_t next_handle_ = 1;  // the client takes handle 0 for "invalid"
  std::map<uint64_t, OpenFile> files_;
};

}  // namespace

// Blocks until the connection ends, so `sim` and `phone` must live that long. It does not close
// `fd`.
void serve_afc(Sim& sim, Phone& phone, int fd, uint64_t generation) {
  AfcConnection(sim, phone, fd, generation).run();
}

}  // namespace devsim
