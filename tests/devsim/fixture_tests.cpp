// The fixture's promises: no devsim process outlives it, and devsim keeps its sockets private.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/devsim_support/devsim_fixture.h"

namespace ae::test {
namespace {

namespace fs = std::filesystem;

// Signal 0 delivers nothing and only tests whether the pid exists. A child that has ended but was
// not waited for still exists, so true also means that the fixture reaped it.
bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(DevsimFixture, StopsDevsimAndRestoresTheSocketAddressEvenWhenTheTestThrows) {
  TempDir phone;
  write_small_phone(phone.path(), {});
  ::setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nowhere", 1);
  // Both live outside the try block because the checks need them after sim is destroyed.
  pid_t pid = -1;
  fs::path socket;
  try {
    Devsim sim({trusted_phone(phone.path())});
    pid = sim.pid();
    socket = sim.socket_path();
    EXPECT_EQ(std::string(std::getenv("USBMUXD_SOCKET_ADDRESS")), "UNIX:" + socket.string());
    struct stat st {};
    ASSERT_EQ(::stat(socket.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_socket(socket));
    // Unwinding destroys sim before the handler is entered, so everything after the catch sees the
    // state that ~Devsim left.
    throw std::runtime_error("test body fails");
  } catch (const std::runtime_error&) {
  }
  // Must stop the test on -1: kill(-1, 0) addresses every process the test may signal, not one.
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(process_gone(pid));
  EXPECT_FALSE(fs::exists(socket.parent_path()));
  EXPECT_EQ(std::string(std::getenv("USBMUXD_SOCKET_ADDRESS")), "UNIX:/nowhere");
  ::unsetenv("USBMUXD_SOCKET_ADDRESS");
}

TEST(DevsimFixture, RefusesAnUnknownControlCommandWithItsReason) {
  TempDir phone;
  write_small_phone(phone.path(), {});
  Devsim sim({trusted_phone(phone.path())});
  EXPECT_THROW(sim.command("unplug 7"), std::runtime_error);
  // There is one phone, so index 7 above names none; "write" is not among the four operation names
  // that Devsim::fail sends.
  EXPECT_THROW(sim.command("fail 0 write 10 DCIM"), std::runtime_error);
  EXPECT_THROW(sim.command("short-file 0 10 ../x"), std::runtime_error);
  EXPECT_TRUE(sim.attached());
}

int run_devsim(const std::string& args) {
  // The arguments reach the shell as they are, so a caller quotes a value with spaces itself. The
  // call blocks until devsim ends.
  const int status = std::system((std::string(DEVSIM_PATH) + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DevsimProgram, ListensOnlyInAPrivateFolder) {
  TempDir base;
  write_small_phone(base / "phone", {});
  fs::create_directories(base / "shared");
  // Mode 0755: other users may list and enter the folder, unlike the fixture's 0700.
  fs::permissions(base / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  EXPECT_NE(run_devsim("--root " + (base / "phone").string() + " --socket " + (base / "shared/mux").string()), 0);
  EXPECT_FALSE(fs::exists(base / "shared/mux"));
  EXPECT_NE(run_devsim("--root " + (base / "phone").string() + " --socket " + (base / "private/mux").string() +
                       " --fault 'unplug 0 sometime'"),
            0);
}

TEST(DevsimProgram, TakesCommandsOnStandardInputAndEndsWithIt) {
  TempDir base;
  write_small_phone(base / "phone", {});
  // printf closes the pipe after its four lines, which is the end of input that devsim must end
  // on.
  const std::string command = "printf 'phones\\nunplug 0\\nphones\\nnonsense\\n' | " + std::string(DEVSIM_PATH) +
                              " --root " + (base / "phone").string() + " --socket " + (base / "private/mux").string() +
                              " --udid 00008110-0000000000000042 --control - 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A pipeline's status is that of its last program, so 0 here is devsim's own, despite the
  // refused command.
  EXPECT_EQ(::pclose(p), 0) << out;
  EXPECT_NE(out.find("ok 00008110-0000000000000042=1\nok\nok 00008110-0000000000000042=0\nerror unknown command nonsense\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(base / "private/mux"));
}

}  // namespace
}  // namespace ae::test
