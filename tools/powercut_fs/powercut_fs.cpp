// A file system for tests that can lose power. It serves a real folder (the backing folder) and
// passes every call through to it, but it keeps what a disk would still hold after a power cut:
// a file's bytes as they were when it was last flushed (fsync), a folder's names as they were
// when it was last flushed (fsync of the folder). Everything else, written, renamed, linked or
// removed since, sits only in the "system's memory" that the backing folder stands for.
//
// On SIGUSR1 the power goes: the file system unmounts and rewrites the backing folder as the disk
// holds it. A name that the disk holds for a file whose bytes never were flushed keeps its size
// with zeros inside, the worst that a file system without ordered data writes leaves (NTFS and
// exFAT on a USB drive). SIGTERM unmounts without a cut. Mounting it again serves the folder as
// the disk left it.
//
// With --log FILE every flush, rename and new folder is written there, one per line ("fsync PATH",
// "fsyncdir PATH", "rename FROM TO", "mkdir PATH"), paths relative to the mount, so that a test
// can see the order in which a program flushes and names its files and folders.
//
// usage: powercut_fs [--log FILE] [--no-folder-flush] [--full-at-flush SUFFIX] [--write-back-with-holes]
//                    BACKING MOUNTPOINT
// --no-folder-flush answers every folder flush with EINVAL, as some network shares and FAT drives
// do; --full-at-flush answers the flush of every file whose name ends with SUFFIX with ENOSPC, as a
// drive that fills up while the system writes out what it held. --write-back-with-holes makes the
// system, at the cut, have written back every name and most pages of every file, in any order:
// of what a file got since it was last flushed, the middle third (in whole pages) reads zeros and
// the rest holds the data, so that a hole sits before bytes that did reach the disk. Prints
// "mounted" on standard output once the mount is up.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
namespace fs = std::filesystem;

// One name in a folder as the disk holds it.
struct DiskEntry {
  ino_t ino = 0;
  bool folder = false;
  off_t size = 0;  // what the name's metadata says, for a file whose bytes were never flushed
};

// What the disk holds of one file or folder of the backing folder, by its inode there.
struct DiskNode {
  std::optional<std::string> bytes;          // a file's, as last flushed
  timespec mtime{};                          // with them
  std::map<std::string, DiskEntry> entries;  // a folder's, as last flushed
};

class PowercutFs {
 public:
  PowercutFs(fs::path backing, std::optional<fs::path> log, bool folder_flush, std::string full_at_flush,
             bool write_back_with_holes)
      : backing_(std::move(backing)),
        folder_flush_(folder_flush),
        full_at_flush_(std::move(full_at_flush)),
        write_back_with_holes_(write_back_with_holes) {
    if (log) log_.open(*log, std::ios::app);
    remember_all(backing_);
  }
  ~PowercutFs() {
    for (const auto& [ino, fd] : pins_) ::close(fd);
  }

  fs::path real(const char* path) const { return backing_.string() + path; }
  bool folder_flush() const { return folder_flush_; }
  bool full_at_flush(std::string_view path) const { return !full_at_flush_.empty() && path.ends_with(full_at_flush_); }

  void logged(const std::string& line) {
    if (!log_.is_open()) return;
    log_ << line << '\n';
    log_.flush();
  }

  // The file's bytes reach the disk.
  int flush_file(const char* path) {
    struct stat st {};
    const fs::path p = real(path);
    if (::lstat(p.c_str(), &st) != 0) return -errno;
    std::ifstream in(p, std::ios::binary);
    if (!in) return -EIO;
    pin(st.st_ino, p);
    remember_bytes(st, in);
    return 0;
  }

  // The folder's names reach the disk.
  int flush_folder(const char* path) {
    struct stat st {};
    const fs::path p = real(path);
    if (::lstat(p.c_str(), &st) != 0) return -errno;
    pin(st.st_ino, p);
    disk_[st.st_ino].entries = entries_of(p);
    return 0;
  }

  // The power goes: the backing folder becomes what the disk holds.
  void cut() {
    struct stat st {};
    if (::lstat(backing_.c_str(), &st) != 0) throw std::runtime_error("backing folder gone");
    if (write_back_with_holes_) write_back_with_holes(backing_);
    const fs::path rebuilt = backing_.string() + ".powercut";
    fs::remove_all(rebuilt);
    fs::create_directory(rebuilt);
    std::unordered_map<ino_t, fs::path> made;
    rebuild(st.st_ino, rebuilt, made);
    for (const auto& e : fs::directory_iterator(backing_)) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(rebuilt)) fs::rename(e.path(), backing_ / e.path().filename());
    fs::remove(rebuilt);
  }

 private:
  // Keeps the inode from being freed and its number reused while the disk may still name it.
  void pin(ino_t ino, const fs::path& p) {
    if (pins_.contains(ino)) return;
    const int fd = ::open(p.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) pins_[ino] = fd;
  }

  std::map<std::string, DiskEntry> entries_of(const fs::path& folder) {
    std::map<std::string, DiskEntry> entries;
    for (const auto& e : fs::directory_iterator(folder)) {
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) != 0) continue;
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;  // links are not kept
      pin(st.st_ino, e.path());
      entries[e.path().filename().string()] = DiskEntry{st.st_ino, S_ISDIR(st.st_mode), st.st_size};
    }
    return entries;
  }

  void remember_bytes(const struct stat& st, std::ifstream& in) {
    DiskNode& node = disk_[st.st_ino];
    node.bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    node.mtime = st.st_mtim;
  }

  // At the mount everything is on the disk.
  void remember_all(const fs::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) throw std::runtime_error("cannot read " + folder.string());
    pin(st.st_ino, folder);
    const auto entries = entries_of(folder);
    disk_[st.st_ino].entries = entries;
    for (const auto& [name, entry] : entries) {
      const fs::path p = folder / name;
      if (entry.folder) {
        remember_all(p);
      } else {
        struct stat file {};
        std::ifstream in(p, std::ios::binary);
        if (::lstat(p.c_str(), &file) == 0 && in) remember_bytes(file, in);
      }
    }
  }

  // What the system wrote back before the cut under --write-back-with-holes: every name, and of
  // every file the bytes it got since its last flush but for the middle third of them.
  void write_back_with_holes(const fs::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return;
    const auto entries = entries_of(folder);
    disk_[st.st_ino].entries = entries;
    for (const auto& [name, entry] : entries) {
      const fs::path p = folder / name;
      if (entry.folder) {
        write_back_with_holes(p);
        continue;
      }
      struct stat file {};
      std::ifstream in(p, std::ios::binary);
      if (::lstat(p.c_str(), &file) != 0 || !in) continue;
      std::string now(std::istreambuf_iterator<char>(in), {});
      DiskNode& node = disk_[file.st_ino];
      const std::size_t flushed = node.bytes ? node.bytes->size() : 0;
      if (now.size() <= flushed) continue;  // nothing new since the flush (a second name of one file)
      if (node.bytes) now.replace(0, flushed, *node.bytes);
      constexpr std::size_t PAGE = 4096;
      const std::size_t fresh = now.size() - flushed;
      const std::size_t from = (flushed + fresh / 3 + PAGE - 1) / PAGE * PAGE, to = (flushed + 2 * fresh / 3) / PAGE * PAGE;
      if (from < to) std::fill(now.begin() + static_cast<std::ptrdiff_t>(from), now.begin() + static_cast<std::ptrdiff_t>(to), '\0');
      node.bytes = std::move(now);
      node.mtime = file.st_mtim;
    }
  }

  void rebuild(ino_t folder, const fs::path& to, std::unordered_map<ino_t, fs::path>& made) {
    const auto entries = disk_[folder].entries;
    for (const auto& [name, entry] : entries) {
      const fs::path p = to / name;
      if (entry.folder) {
        fs::create_directory(p);
        rebuild(entry.ino, p, made);
        continue;
      }
      if (const auto it = made.find(entry.ino); it != made.end()) {
        fs::create_hard_link(it->second, p);
        continue;
      }
      const DiskNode& node = disk_[entry.ino];
      std::ofstream out(p, std::ios::binary);
      if (node.bytes) out.write(node.bytes->data(), static_cast<std::streamsize>(node.bytes->size()));
      out.close();
      if (node.bytes) {
        const timespec times[2] = {node.mtime, node.mtime};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
      } else {
        fs::resize_file(p, static_cast<std::uintmax_t>(entry.size));  // zeros
      }
      made[entry.ino] = p;
    }
  }

  fs::path backing_;
  bool folder_flush_;
  std::string full_at_flush_;
  bool write_back_with_holes_;
  std::ofstream log_;
  std::unordered_map<ino_t, DiskNode> disk_;
  std::unordered_map<ino_t, int> pins_;
};

PowercutFs& self() { return *static_cast<PowercutFs*>(fuse_get_context()->private_data); }
int fail() { return -errno; }
#define REAL(path) self().real(path).c_str()

int op_getattr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (!path && fi) return ::fstat(static_cast<int>(fi->fh), st) == 0 ? 0 : fail();  // open, its name gone
  return ::lstat(REAL(path), st) == 0 ? 0 : fail();
}
int op_readlink(const char* path, char* buf, size_t size) {
  const ssize_t n = ::readlink(REAL(path), buf, size - 1);
  if (n < 0) return fail();
  buf[n] = '\0';
  return 0;
}
int op_mkdir(const char* path, mode_t mode) {
  self().logged(std::string("mkdir ") + path);
  return ::mkdir(REAL(path), mode) == 0 ? 0 : fail();
}
int op_unlink(const char* path) { return ::unlink(REAL(path)) == 0 ? 0 : fail(); }
int op_rmdir(const char* path) { return ::rmdir(REAL(path)) == 0 ? 0 : fail(); }
int op_symlink(const char* target, const char* path) { return ::symlink(target, REAL(path)) == 0 ? 0 : fail(); }
int op_rename(const char* from, const char* to, unsigned int flags) {
  self().logged(std::string("rename ") + from + " " + to);
  const std::string f = self().real(from), t = self().real(to);
  return ::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), flags) == 0 ? 0 : fail();
}
int op_link(const char* from, const char* to) {
  const std::string f = self().real(from), t = self().real(to);
  return ::link(f.c_str(), t.c_str()) == 0 ? 0 : fail();
}
int op_chmod(const char* path, mode_t mode, fuse_file_info*) { return ::chmod(REAL(path), mode) == 0 ? 0 : fail(); }
int op_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
  return ::lchown(REAL(path), uid, gid) == 0 ? 0 : fail();
}
int op_truncate(const char* path, off_t size, fuse_file_info* fi) {
  if (fi) return ::ftruncate(static_cast<int>(fi->fh), size) == 0 ? 0 : fail();
  return ::truncate(REAL(path), size) == 0 ? 0 : fail();
}
int op_open(const char* path, fuse_file_info* fi) {
  const int fd = ::open(REAL(path), fi->flags);
  if (fd < 0) return fail();
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}
int op_create(const char* path, mode_t mode, fuse_file_info* fi) {
  const int fd = ::open(REAL(path), fi->flags, mode);
  if (fd < 0) return fail();
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}
int op_read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
  return n < 0 ? fail() : static_cast<int>(n);
}
int op_write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
  return n < 0 ? fail() : static_cast<int>(n);
}
int op_statfs(const char* path, struct statvfs* st) { return ::statvfs(REAL(path), st) == 0 ? 0 : fail(); }
int op_release(const char*, fuse_file_info* fi) {
  ::close(static_cast<int>(fi->fh));
  return 0;
}
int op_fsync(const char* path, int, fuse_file_info*) {
  if (!path) return 0;  // a file without a name: nothing of it survives a cut
  self().logged(std::string("fsync ") + path);
  if (self().full_at_flush(path)) return -ENOSPC;
  return self().flush_file(path);
}
int op_opendir(const char* path, fuse_file_info* fi) {
  DIR* d = ::opendir(REAL(path));
  if (!d) return fail();
  fi->fh = reinterpret_cast<uint64_t>(d);
  return 0;
}
int op_readdir(const char*, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info* fi, fuse_readdir_flags) {
  DIR* d = reinterpret_cast<DIR*>(fi->fh);
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) {
    struct stat st {};
    st.st_ino = e->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
    if (fill(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  return 0;
}
int op_releasedir(const char*, fuse_file_info* fi) {
  ::closedir(reinterpret_cast<DIR*>(fi->fh));
  return 0;
}
int op_fsyncdir(const char* path, int, fuse_file_info*) {
  self().logged(std::string("fsyncdir ") + path);
  if (!self().folder_flush()) return -EINVAL;
  return self().flush_folder(path);
}
int op_utimens(const char* path, const timespec tv[2], fuse_file_info*) {
  return ::utimensat(AT_FDCWD, REAL(path), tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}
void* op_init(fuse_conn_info*, fuse_config* cfg) {
  // Every name and attribute asked of the backing folder afresh: nothing cached in the kernel
  // outlives a cut, and hard links show their shared inode.
  cfg->use_ino = 1;
  cfg->hard_remove = 1;  // a removed file that is still open keeps no hidden name in the folder
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  return fuse_get_context()->private_data;
}

fuse* mounted = nullptr;
volatile sig_atomic_t power_cut = 0;

void on_signal(int signal) {
  if (signal == SIGUSR1) power_cut = 1;
  if (mounted) fuse_session_exit(fuse_get_session(mounted));
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> log;
  bool folder_flush = true;
  std::string full_at_flush;
  bool write_back_with_holes = false;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--log" && i + 1 < argc)
      log = argv[++i];
    else if (arg == "--no-folder-flush")
      folder_flush = false;
    else if (arg == "--full-at-flush" && i + 1 < argc)
      full_at_flush = argv[++i];
    else if (arg == "--write-back-with-holes")
      write_back_with_holes = true;
    else
      places.push_back(arg);
  }
  if (places.size() != 2) {
    std::cerr << "usage: powercut_fs [--log FILE] [--no-folder-flush] [--full-at-flush SUFFIX] [--write-back-with-holes] "
                 "BACKING MOUNTPOINT\n";
    return 2;
  }
  // One descriptor per inode that the disk may still name.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  try {
    PowercutFs state(fs::absolute(places[0]), log, folder_flush, full_at_flush, write_back_with_holes);
    fuse_operations ops{};
    ops.getattr = op_getattr;
    ops.readlink = op_readlink;
    ops.mkdir = op_mkdir;
    ops.unlink = op_unlink;
    ops.rmdir = op_rmdir;
    ops.symlink = op_symlink;
    ops.rename = op_rename;
    ops.link = op_link;
    ops.chmod = op_chmod;
    ops.chown = op_chown;
    ops.truncate = op_truncate;
    ops.open = op_open;
    ops.read = op_read;
    ops.write = op_write;
    ops.statfs = op_statfs;
    ops.release = op_release;
    ops.fsync = op_fsync;
    ops.opendir = op_opendir;
    ops.readdir = op_readdir;
    ops.releasedir = op_releasedir;
    ops.fsyncdir = op_fsyncdir;
    ops.create = op_create;
    ops.utimens = op_utimens;
    ops.init = op_init;
    char name[] = "powercut_fs";
    char* args[] = {name};
    fuse_args fargs = FUSE_ARGS_INIT(1, args);
    mounted = fuse_new(&fargs, &ops, sizeof ops, &state);
    if (!mounted || fuse_mount(mounted, places[1].c_str()) != 0) {
      std::cerr << "powercut_fs: cannot mount " << places[1] << "\n";
      return 1;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::cout << "mounted" << std::endl;
    fuse_loop(mounted);
    fuse_unmount(mounted);
    fuse_destroy(mounted);
    mounted = nullptr;
    if (power_cut) state.cut();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "powercut_fs: " << e.what() << "\n";
    return 1;
  }
}
