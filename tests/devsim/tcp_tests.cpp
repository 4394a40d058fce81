// devsim on loopback TCP, the way the Windows device library reaches the phone service.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/devsim_support/devsim_fixture.h"
#include "tests/devsim_support/phone_client.h"
#include "tests/support/process.h"

namespace ae::test {
namespace {

class TcpTest : public DevsimTest {
 protected:
  void SetUp() override {
    write_small_phone(phone_.path(), {{"IMG_0001.JPG", "photo over tcp"}}, "sqlite bytes");
    start_devsim({trusted_phone(phone_.path())});
  }
  // TearDown ends devsim before the fixture's members are destroyed, so this folder outlives the
  // process serving it. Without that, a derived member like this one would go before the base's
  // devsim_.
  TempDir phone_;
};

TEST_F(TcpTest, TheClientReadsThePhoneThroughTheTcpAddress) {
  const std::string& address = devsim().tcp_address();
  ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address;
  // Port 0 is what start() asks for; the address must carry the port the system assigned instead.
  EXPECT_NE(address, "127.0.0.1:0");
  // Without the UNIX socket, TCP is the only way in.
  std::filesystem::remove(devsim().socket_path());
  ::setenv("USBMUXD_SOCKET_ADDRESS", address.c_str(), 1);  // the fixture restores it
  PhoneSession s = open_session(devsim().udid());
  EXPECT_EQ(afc_read_file(s.afc.get(), "/DCIM/100APPLE/IMG_0001.JPG"), "photo over tcp");
  EXPECT_EQ(afc_read_file(s.afc.get(), "/PhotoData/Photos.sqlite"), "sqlite bytes");
}

TEST(TcpAddress, AnythingButLoopbackIsRefused) {
  TempDir root;
  const char* refused[] = {"0.0.0.0:0", "192.0.2.1:0", "localhost:0", "127.0.0.1", "127.0.0.1:65536",
                           "127.0.0.1:-1", "127.0.0.1:", "[::1]:0", ":0"};
  for (const char* address : refused) {
    const ProcessResult phone = run_program(DEVSIM_PATH, {"--root", root.path().string(), "--tcp", address}, root.path());
    EXPECT_EQ(phone.status, 1) << address << ": " << phone.out << phone.err;
    // "--tcp" is not a substring of "--control-tcp", which has a single hyphen before "tcp", so
    // this tells the two options' messages apart.
    EXPECT_NE(phone.err.find("--tcp"), std::string::npos) << address << ": " << phone.err;
    // The phone's address is valid here, so the refusal has to come from the control address.
    const ProcessResult control = run_program(
        DEVSIM_PATH, {"--root", root.path().string(), "--tcp", "127.0.0.1:0", "--control-tcp", address}, root.path());
    EXPECT_EQ(control.status, 1) << address << ": " << control.out << control.err;
    EXPECT_NE(control.err.find("--control-tcp"), std::string::npos) << address << ": " << control.err;
  }
}

// The control channel that a test under Wine uses: one connection, and devsim ends with it.
TEST(TcpControl, AnswersOnOneConnectionAndEndsWhenItCloses) {
  TempDir base;
  write_small_phone(base / "phone", {});
  StartedProgram devsim(DEVSIM_PATH,
                        {"--root", (base / "phone").string(), "--tcp", "127.0.0.1:0", "--control-tcp", "127.0.0.1:0",
                         "--udid", "00008110-0000000000000042"},
                        base.path());
  const std::string line = "devsim: control on 127.0.0.1:";
  ASSERT_TRUE(wait_until([&] { return devsim.out_so_far().find(line) != std::string::npos; })) << devsim.out_so_far();
  const std::string out = devsim.out_so_far();
  const size_t at = out.find(line) + line.size();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(out.substr(at, out.find('\n', at) - at))));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Three commands go out in one send, so devsim has to split them at the newlines and answer in
  // order.
  const std::string request = "phones\nunplug 0\nphones\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string replies;
  char c = 0;
  // The connection stays open after the replies, so reading until end of stream would block.
  // Counting three newlines ends the loop, as does a closed or failed connection.
  for (int lines = 0; lines < 3 && ::recv(fd, &c, 1, 0) == 1;) {
    replies += c;
    if (c == '\n') ++lines;
  }
  EXPECT_EQ(replies, "ok 00008110-0000000000000042=1\nok\nok 00008110-0000000000000042=0\n");
  ::close(fd);
  EXPECT_TRUE(wait_until([&] { return !devsim.running(); })) << devsim.out_so_far();
  EXPECT_EQ(devsim.wait().status, 0);
}

TEST(TcpAddress, OneListenerIsRequired) {
  TempDir root;
  const ProcessResult r = run_program(DEVSIM_PATH, {"--root", root.path().string()}, root.path());
  // Leaving out both listeners gives status 2, while a refused address gives 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--socket or --tcp is required"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ae::test
