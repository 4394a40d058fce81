// The real libimobiledevice client (and its command-line tools) reading phones served by devsim.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/devsim_support/devsim_fixture.h"
#include "tests/devsim_support/phone_client.h"

namespace ae::test {
namespace {

// That is 5255225 bytes, so 1060921 are left after the first 4194304 and a second full-chunk read
// must come back short.
constexpr size_t BIG_SIZE = (5u << 20) + 12345;  // more than one 4 MiB chunk, not a multiple of it

// Standard error is folded into the returned text and the exit status is dropped, so callers can
// judge a tool only by what it printed. A failed popen gives an empty string, the same as a tool
// that prints nothing.
std::string run_tool(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The status goes out through error, and a failure shows as an empty vector because list starts as
// null and the loop then has nothing to walk. The names are copied before the library's array is
// freed.
std::vector<std::string> read_dir(afc_client_t afc, const std::string& path, afc_error_t& error) {
  char** list = nullptr;
  std::vector<std::string> names;
  error = afc_read_directory(afc, path.c_str(), &list);
  for (char** it = list; it && *it; ++it) names.emplace_back(*it);
  afc_dictionary_free(list);
  return names;
}

std::map<std::string, std::string> file_info(afc_client_t afc, const std::string& path, afc_error_t& error) {
  char** info = nullptr;
  std::map<std::string, std::string> out;
  error = afc_get_file_info(afc, path.c_str(), &info);
  // The library hands back one flat, null-terminated array of alternating keys and values, so
  // {"st_size", "11", "st_nlink", "1", null} becomes two map entries. A key without a value ends
  // the loop.
  for (char** it = info; it && it[0] && it[1]; it += 2) out[it[0]] = it[1];
  afc_dictionary_free(info);
  return out;
}

class ClientReadTest : public DevsimTest {
 protected:
  // big_ is kept after it is written to the phone so that the tests can compare what they read
  // byte for byte. The second file is short enough to compare as a literal.
  void SetUp() override {
    big_ = pattern_bytes(BIG_SIZE, 1);
    write_small_phone(phone_.path(), {{"IMG_0001.JPG", big_}, {"IMG_0002.MOV", "small movie"}}, "sqlite bytes");
    start_devsim({trusted_phone(phone_.path())});
  }
  TempDir phone_;
  std::string big_;
};

TEST_F(ClientReadTest, ToolsListThePhoneAndReadItsValues) {
  const std::string udid = devsim().udid();
  EXPECT_EQ(udid.size(), 25u);
  // The whole output is compared, so a second phone in the list or a warning on standard error
  // would fail this too.
  EXPECT_EQ(run_tool("idevice_id -l"), udid + "\n");
  EXPECT_EQ(run_tool("ideviceinfo -u " + udid + " -k DeviceName"), "Test iPhone\n");
  // Without -k the tool dumps many values, so the test searches for two lines and prints the dump
  // if one is absent.
  const std::string all = run_tool("ideviceinfo -u " + udid);
  EXPECT_NE(all.find("ProductVersion: 16.7.2"), std::string::npos) << all;
  EXPECT_NE(all.find("UniqueDeviceID: " + udid), std::string::npos) << all;
}

TEST_F(ClientReadTest, LockdownAnswersValuesByKeyAndNamesMissingOnes) {
  PhoneSession s = open_session(devsim().udid());
  char* name = nullptr;
  ASSERT_EQ(lockdownd_get_device_name(s.lockdown.get(), &name), LOCKDOWN_E_SUCCESS);
  EXPECT_STREQ(name, "Test iPhone");
  // The string belongs to the caller and is released with free, while the plist node below needs
  // plist_free.
  std::free(name);
  plist_t value = nullptr;
  ASSERT_EQ(lockdownd_get_value(s.lockdown.get(), nullptr, "UniqueDeviceID", &value), LOCKDOWN_E_SUCCESS);
  char* text = nullptr;
  plist_get_string_val(value, &text);
  EXPECT_EQ(std::string(text), devsim().udid());
  std::free(text);
  plist_free(value);
  // The node was just freed, so the pointer is cleared before it is passed as an output again.
  value = nullptr;
  EXPECT_EQ(lockdownd_get_value(s.lockdown.get(), nullptr, "NoSuchKey", &value), LOCKDOWN_E_MISSING_VALUE);
  lockdownd_service_descriptor_t service = nullptr;
  // A service that devsim does not offer must be refused by name, while the lockdown connection
  // itself goes on working.
  EXPECT_EQ(lockdownd_start_service(s.lockdown.get(), "com.apple.mobilebackup2", &service), LOCKDOWN_E_INVALID_SERVICE);

  // The one-call form runs a second handshake on its own lockdown connection.
  afc_client_t afc = nullptr;
  ASSERT_EQ(afc_client_start_service(s.device.get(), &afc, "devsim-test"), AFC_E_SUCCESS);
  EXPECT_EQ(afc_read_file(afc, "DCIM/100APPLE/IMG_0002.MOV"), "small movie");
  afc_client_free(afc);
}

TEST_F(ClientReadTest, ListsFoldersAndStatsFiles) {
  PhoneSession s = open_session(devsim().udid());
  afc_error_t e;
  // Relative, absolute and trailing-slash spellings must all reach the same folder.
  for (const char* dcim : {"DCIM", "/DCIM", "/DCIM/"}) {
    // The comparison is exact, so it also fixes the order of the names and the presence of the two
    // dot entries.
    EXPECT_EQ(read_dir(s.afc.get(), dcim, e), (std::vector<std::string>{".", "..", "100APPLE"})) << dcim;
    EXPECT_EQ(e, AFC_E_SUCCESS);
  }
  EXPECT_EQ(read_dir(s.afc.get(), "DCIM/100APPLE", e),
            (std::vector<std::string>{".", "..", "IMG_0001.JPG", "IMG_0002.MOV"}));

  auto info = file_info(s.afc.get(), "/DCIM/100APPLE/IMG_0001.JPG", e);
  ASSERT_EQ(e, AFC_E_SUCCESS);
  // AFC sends its facts as text, so the size is compared as the string "5255225".
  EXPECT_EQ(info["st_size"], std::to_string(BIG_SIZE));
  EXPECT_EQ(info["st_ifmt"], "S_IFREG");
  EXPECT_EQ(info["st_nlink"], "1");
  // The bound is 10^18, which as nanoseconds falls in September 2001. A present-day time in
  // seconds (about 10^9) or microseconds (about 10^15) would stay below it, so a wrong unit is
  // caught.
  EXPECT_GT(std::stoull(info["st_mtime"]), 1000000000000000000ull);  // nanoseconds
  EXPECT_FALSE(info["st_birthtime"].empty());
  EXPECT_EQ(file_info(s.afc.get(), "DCIM", e)["st_ifmt"], "S_IFDIR");

  // The returned map is ignored here, since what matters is the status left in e.
  file_info(s.afc.get(), "DCIM/100APPLE/IMG_9999.JPG", e);
  EXPECT_EQ(e, AFC_E_OBJECT_NOT_FOUND);
  read_dir(s.afc.get(), "DCIM/101APPLE", e);
  EXPECT_EQ(e, AFC_E_OBJECT_NOT_FOUND);

  char** dev = nullptr;
  ASSERT_EQ(afc_get_device_info(s.afc.get(), &dev), AFC_E_SUCCESS);
  std::map<std::string, std::string> devinfo;
  for (char** it = dev; it && it[0] && it[1]; it += 2) devinfo[it[0]] = it[1];
  afc_dictionary_free(dev);
  EXPECT_EQ(devinfo.count("Model"), 1u);
  EXPECT_GT(std::stoull(devinfo["FSTotalBytes"]), 0u);
  EXPECT_EQ(devinfo.count("FSFreeBytes"), 1u);
}

TEST_F(ClientReadTest, ReadsInChunksWithSeekAndTell) {
  PhoneSession s = open_session(devsim().udid());
  EXPECT_EQ(afc_read_file(s.afc.get(), "DCIM/100APPLE/IMG_0001.JPG"), big_);
  EXPECT_EQ(afc_read_file(s.afc.get(), "/PhotoData/Photos.sqlite"), "sqlite bytes");

  AfcFile f(s.afc.get(), "DCIM/100APPLE/IMG_0001.JPG");
  std::string buf(4u << 20, '\0');
  uint32_t got = 0;
  const uint64_t resume_at = (4u << 20) + 7;  // where an interrupted download resumes
  ASSERT_EQ(afc_file_seek(s.afc.get(), f.handle(), static_cast<int64_t>(resume_at), SEEK_SET), AFC_E_SUCCESS);
  uint64_t position = 0;
  ASSERT_EQ(afc_file_tell(s.afc.get(), f.handle(), &position), AFC_E_SUCCESS);
  EXPECT_EQ(position, resume_at);
  // The request is for 4194304 bytes but 5255225 - 4194311 = 1060914 remain, so success comes with
  // a smaller count. Callers must go by got and not by the size they asked for.
  ASSERT_EQ(afc_file_read(s.afc.get(), f.handle(), buf.data(), static_cast<uint32_t>(buf.size()), &got), AFC_E_SUCCESS);
  ASSERT_EQ(got, BIG_SIZE - resume_at);
  EXPECT_EQ(buf.substr(0, got), big_.substr(resume_at));
  // Reading at the end is a success with a count of zero, which is how a read loop knows to stop.
  ASSERT_EQ(afc_file_read(s.afc.get(), f.handle(), buf.data(), 100, &got), AFC_E_SUCCESS);
  EXPECT_EQ(got, 0u);  // end of file

  // Ten bytes before the end is offset 5255215. The read of 100 returns those ten and leaves the
  // position at 5255225, so the next seek of -20 from the current position must land on 5255205.
  ASSERT_EQ(afc_file_seek(s.afc.get(), f.handle(), -10, SEEK_END), AFC_E_SUCCESS);
  ASSERT_EQ(afc_file_read(s.afc.get(), f.handle(), buf.data(), 100, &got), AFC_E_SUCCESS);
  EXPECT_EQ(buf.substr(0, got), big_.substr(BIG_SIZE - 10));
  ASSERT_EQ(afc_file_seek(s.afc.get(), f.handle(), -20, SEEK_CUR), AFC_E_SUCCESS);
  ASSERT_EQ(afc_file_tell(s.afc.get(), f.handle(), &position), AFC_E_SUCCESS);
  EXPECT_EQ(position, BIG_SIZE - 20);
  EXPECT_EQ(afc_file_seek(s.afc.get(), f.handle(), -1, SEEK_SET), AFC_E_INVALID_ARG);
}

TEST_F(ClientReadTest, RefusesToOpenForWritingOrToOpenAFolder) {
  PhoneSession s = open_session(devsim().udid());
  uint64_t handle = 0;
  EXPECT_EQ(afc_file_open(s.afc.get(), "DCIM/100APPLE/IMG_0002.MOV", AFC_FOPEN_RW, &handle), AFC_E_PERM_DENIED);
  // This path does not exist yet, so the refusal also covers creating a file.
  EXPECT_EQ(afc_file_open(s.afc.get(), "DCIM/new.txt", AFC_FOPEN_WRONLY, &handle), AFC_E_PERM_DENIED);
  EXPECT_EQ(afc_file_open(s.afc.get(), "DCIM", AFC_FOPEN_RDONLY, &handle), AFC_E_OBJECT_IS_DIR);
}

TEST_F(ClientReadTest, ServicePortsAnswerOneConnectOnly) {
  Idevice device = open_device(devsim().udid());
  Lockdown lockdown = open_lockdown(device.get());
  lockdownd_service_descriptor_t service = nullptr;
  ASSERT_EQ(lockdownd_start_service(lockdown.get(), AFC_SERVICE_NAME, &service), LOCKDOWN_E_SUCCESS);
  afc_client_t first = nullptr;
  afc_client_t second = nullptr;
  EXPECT_EQ(afc_client_new(device.get(), service, &first), AFC_E_SUCCESS);
  // The first client is still open and the same descriptor, hence the same port, is used again.
  // The descriptor has to outlive both attempts and is freed last.
  EXPECT_EQ(afc_client_new(device.get(), service, &second), AFC_E_MUX_ERROR);
  afc_client_free(first);
  if (second) afc_client_free(second);
  lockdownd_service_descriptor_free(service);
}

TEST(DevsimTwoPhones, EachUdidReachesItsOwnFolder) {
  TempDir a, b;
  // Both phones hold the same file name with different contents, so a connection routed to the
  // wrong folder shows up in the bytes read.
  write_small_phone(a.path(), {{"IMG_0001.JPG", "phone A"}});
  write_small_phone(b.path(), {{"IMG_0001.JPG", "phone B"}, {"IMG_0002.JPG", "more"}});
  Devsim sim({trusted_phone(a.path(), "", "Alice's iPhone"), trusted_phone(b.path(), "", "Bob's iPhone", "17.1")});
  // With equal identifiers the lookups below could not tell the phones apart, so the test stops
  // here.
  ASSERT_NE(sim.udid(0), sim.udid(1));

  idevice_info_t* devices = nullptr;
  int count = 0;
  ASSERT_EQ(idevice_get_device_list_extended(&devices, &count), IDEVICE_E_SUCCESS);
  EXPECT_EQ(count, 2);
  idevice_device_list_extended_free(devices);

  PhoneSession pa = open_session(sim.udid(0));
  PhoneSession pb = open_session(sim.udid(1));
  EXPECT_EQ(afc_read_file(pa.afc.get(), "DCIM/100APPLE/IMG_0001.JPG"), "phone A");
  EXPECT_EQ(afc_read_file(pb.afc.get(), "DCIM/100APPLE/IMG_0001.JPG"), "phone B");
  char* name = nullptr;
  ASSERT_EQ(lockdownd_get_device_name(pb.lockdown.get(), &name), LOCKDOWN_E_SUCCESS);
  EXPECT_STREQ(name, "Bob's iPhone");
  std::free(name);
}

}  // namespace
}  // namespace ae::test
