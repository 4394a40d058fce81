// devsim on loopback TCP, the way the Windows device library reaches the phone service.
#include <gtest/gtest.h>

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
    start_devsim({{phone_.path()}});
  }
  TempDir phone_;
};

TEST_F(TcpTest, TheClientReadsThePhoneThroughTheTcpAddress) {
  const std::string& address = devsim().tcp_address();
  ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address;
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
    const ProcessResult r = run_program(DEVSIM_PATH, {"--root", root.path().string(), "--tcp", address}, root.path());
    EXPECT_EQ(r.status, 1) << address << ": " << r.out << r.err;
    EXPECT_NE(r.err.find("--tcp"), std::string::npos) << address << ": " << r.err;
  }
}

TEST(TcpAddress, OneListenerIsRequired) {
  TempDir root;
  const ProcessResult r = run_program(DEVSIM_PATH, {"--root", root.path().string()}, root.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--socket or --tcp is required"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ae::test
