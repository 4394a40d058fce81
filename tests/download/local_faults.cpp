/*
 * Creates real file system faults through mount and ioctl, each owned by an object that undoes it
 * in its destructor. A refused system call does not throw: its strerror text is kept, and the test
 * asks the object whether the fault is in place. Both faults normally need root privileges.
 */
#include "tests/download/local_faults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ae::test {
namespace fs = std::filesystem;
namespace {

// Changes the immutable flag; an empty text on success, else the reason.
std::string change_immutable(const fs::path& file, bool on) {
  // Read-only is enough for the flag ioctls, and an immutable file cannot be opened for writing.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  int flags = 0;
  std::string error;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    error = std::strerror(errno);
  } else {
    // Changes one bit and keeps the file's other flags.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = std::strerror(errno);
  }
  ::close(fd);
  return error;
}

}  // namespace

SmallMount::SmallMount(const fs::path& at, const std::string& options, bool read_only) : at_(at) {
  fs::create_directories(at_);
  const unsigned long flags = MS_NOSUID | MS_NODEV | (read_only ? MS_RDONLY : 0);
  if (::mount("tmpfs", at_.c_str(), "tmpfs", flags, options.c_str()) == 0)
    mounted_ = true;
  else
    error_ = std::strerror(errno);
}

SmallMount::~SmallMount() {
  // A mount still in use refuses a plain unmount, so it is then detached lazily.
  if (mounted_ && ::umount2(at_.c_str(), 0) != 0) ::umount2(at_.c_str(), MNT_DETACH);
}

ImmutableFlag::ImmutableFlag(const fs::path& file) : file_(file) {
  error_ = change_immutable(file_, true);
  set_ = error_.empty();
}

ImmutableFlag::~ImmutableFlag() { clear(); }

void ImmutableFlag::clear() {
  // If clearing fails, set_ stays true and the destructor tries again.
  if (set_) set_ = !change_immutable(file_, false).empty();
}

}  // namespace ae::test
