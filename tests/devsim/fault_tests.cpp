// Faults on command, observed through the real client: what the 1.3.0 library reports for each.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/devsim_support/devsim_fixture.h"
#include "tests/devsim_support/phone_client.h"

namespace ae::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t CHUNK = 4u << 20;
// That is 12587233 bytes: three full chunks and a tail of 4321, so tests can read a second or
// third chunk without meeting the end of the file.
constexpr size_t FILE_SIZE = 3 * CHUNK + 4321;
const std::string BIG = "DCIM/100APPLE/IMG_0001.JPG";
const std::string SMALL = "DCIM/100APPLE/IMG_0002.MOV";

// Returns -1 when the query itself fails, which keeps that apart from 0 for an empty list.
int listed_devices() {
  idevice_info_t* devices = nullptr;
  int count = -1;
  if (idevice_get_device_list_extended(&devices, &count) != IDEVICE_E_SUCCESS) return -1;
  idevice_device_list_extended_free(devices);
  return count;
}

uint32_t device_handle(idevice_t device) {
  uint32_t handle = 0;
  idevice_get_handle(device, &handle);
  return handle;
}

// Device events as the client's Listen thread delivers them.
class EventLog {
 public:
  // The object's own address is registered as the callback's user data, so it must stay where it
  // is for as long as the subscription lasts. That is why copying is deleted below.
  EventLog() { idevice_event_subscribe(&EventLog::on_event, this); }
  ~EventLog() { idevice_event_unsubscribe(); }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  // Returns a copy made under the lock, so the test can examine it while the listening thread goes
  // on adding events.
  std::vector<idevice_event_type> events() {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  // The C interface takes a plain function, so this is static and finds its object through the
  // user pointer. It runs on the library's thread, hence the lock.
  static void on_event(const idevice_event_t* event, void* self) {
    auto* log = static_cast<EventLog*>(self);
    std::lock_guard lock(log->mu_);
    log->events_.push_back(event->event);
  }
  std::mutex mu_;
  std::vector<idevice_event_type> events_;
};

class FaultTest : public DevsimTest {
 protected:
  void SetUp() override {
    big_ = pattern_bytes(FILE_SIZE, 7);
    write_small_phone(phone_.path(), {{"IMG_0001.JPG", big_}, {"IMG_0002.MOV", "small movie"}});
    start_devsim({trusted_phone(phone_.path())});
    // read_chunk lets the library write up to CHUNK bytes straight into buf_, so the string must
    // have that size beforehand.
    buf_.assign(CHUNK, '\0');
  }
  // Reads from the handle's current position and overwrites buf_ from its start. Bytes past got
  // are left from earlier use, so compare no more than was received.
  afc_error_t read_chunk(PhoneSession& s, uint64_t handle, uint32_t& got) {
    return afc_file_read(s.afc.get(), handle, buf_.data(), CHUNK, &got);
  }
  TempDir phone_;
  std::string big_;
  std::string buf_;
};

TEST_F(FaultTest, UnplugEndsSessionsHidesThePhoneAndReplugComesBackUnderANewDeviceId) {
  EventLog events;
  // The phone already attached is reported as an add event. Waiting for it first makes the later
  // counts of 2 and 3 stand for the removal and the return.
  ASSERT_TRUE(wait_until([&] { return events.events().size() == 1; }));
  PhoneSession old = open_session(devsim().udid());
  const uint32_t old_id = device_handle(old.device.get());

  devsim().unplug();
  char** info = nullptr;
  EXPECT_EQ(afc_get_file_info(old.afc.get(), BIG.c_str(), &info), AFC_E_MUX_ERROR);
  char* name = nullptr;
  EXPECT_EQ(lockdownd_get_device_name(old.lockdown.get(), &name), LOCKDOWN_E_MUX_ERROR);
  EXPECT_EQ(listed_devices(), 0);
  idevice_t none = nullptr;
  EXPECT_EQ(idevice_new_with_options(&none, devsim().udid().c_str(), IDEVICE_LOOKUP_USBMUX), IDEVICE_E_NO_DEVICE);
  // The removal has to be seen before the replug is ordered, so that the sequence checked below is
  // fixed.
  ASSERT_TRUE(wait_until([&] { return events.events().size() == 2; }));

  devsim().replug_after(50ms);
  ASSERT_TRUE(wait_until([&] { return events.events().size() == 3; }));
  EXPECT_EQ(events.events(), (std::vector<idevice_event_type>{IDEVICE_DEVICE_ADD, IDEVICE_DEVICE_REMOVE, IDEVICE_DEVICE_ADD}));
  EXPECT_EQ(listed_devices(), 1);
  // The old handle names a DeviceID that no longer exists.
  lockdownd_client_t stale = nullptr;
  EXPECT_EQ(lockdownd_client_new_with_handshake(old.device.get(), &stale, "devsim-test"), LOCKDOWN_E_MUX_ERROR);

  PhoneSession fresh = open_session(devsim().udid());
  // The UDID finds the phone again after a replug, but the numeric handle differs, so a session
  // must be opened afresh and not carried over.
  EXPECT_NE(device_handle(fresh.device.get()), old_id);
  EXPECT_EQ(afc_read_file(fresh.afc.get(), BIG), big_);
}

TEST_F(FaultTest, UnplugAfterRequestsOfOneKindFallsBetweenRequestsAndReplugsByItself) {
  // The count covers FileRefRead requests alone, so the handshake and the file open do not use it
  // up. Two chunk reads succeed, the third meets the unplug, and the phone returns by itself after
  // 50 ms.
  devsim().command("unplug 0 after-requests 2 afc.FileRefRead replug-after 50");
  PhoneSession s = open_session(devsim().udid());
  AfcFile f(s.afc.get(), BIG);
  uint32_t got = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(read_chunk(s, f.handle(), got), AFC_E_SUCCESS);
    ASSERT_EQ(got, CHUNK);
    EXPECT_EQ(buf_, big_.substr(static_cast<size_t>(i) * CHUNK, CHUNK)) << "chunk " << i;
  }
  EXPECT_EQ(read_chunk(s, f.handle(), got), AFC_E_MUX_ERROR);
  ASSERT_TRUE(wait_until([&] { return listed_devices() == 1; }));
  EXPECT_EQ(devsim().counter("unplugs"), 1u);
}

// A drop inside a read's payload: the 1.3.0 client reports success with the full count (the tail is
// whatever was in its buffer) and only the next call fails. A drop at a packet boundary is clean.
struct CutCase {
  // Becomes the last part of the test's name through the lambda given at instantiation, so it must
  // be unique and made of letters, digits or underscores.
  const char* name;
  uint64_t after_bytes;  // counted from the start of the second chunk's payload
  bool unplug;
};

class PayloadCutTest : public FaultTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(PayloadCutTest, ClientTakesTheCutChunkAsWholeAndFailsOnTheNextCall) {
  const CutCase& c = GetParam();
  PhoneSession s = open_session(devsim().udid());
  AfcFile f(s.afc.get(), BIG);
  uint32_t got = 0;
  ASSERT_EQ(read_chunk(s, f.handle(), got), AFC_E_SUCCESS);
  // Taken after the first chunk, so the difference computed below counts the second chunk's
  // payload alone.
  const uint64_t sent_before = devsim().counter("afc.read_payload_bytes");
  if (c.unplug)
    devsim().unplug_after_bytes(c.after_bytes);
  else
    devsim().cut_after_bytes(c.after_bytes);

  EXPECT_EQ(read_chunk(s, f.handle(), got), AFC_E_SUCCESS);
  EXPECT_EQ(got, CHUNK);
  EXPECT_EQ(devsim().counter("afc.read_payload_bytes") - sent_before, c.after_bytes);
  // Just the bytes that were sent can be compared. With after_bytes at 0 both sides are empty, and
  // the checks on status and count carry the case.
  EXPECT_EQ(buf_.substr(0, c.after_bytes), big_.substr(CHUNK, c.after_bytes));
  EXPECT_EQ(read_chunk(s, f.handle(), got), AFC_E_MUX_ERROR);
  // A cut ends the connection but leaves the phone attached, while an unplug also takes it off the
  // list.
  EXPECT_EQ(listed_devices(), c.unplug ? 0 : 1);

  if (c.unplug) devsim().replug();
  // What a copier must do: reconnect and resume from the start of the chunk it cannot trust.
  PhoneSession again = open_session(devsim().udid());
  AfcFile g(again.afc.get(), BIG);
  ASSERT_EQ(afc_file_seek(again.afc.get(), g.handle(), CHUNK, SEEK_SET), AFC_E_SUCCESS);
  ASSERT_EQ(afc_file_read(again.afc.get(), g.handle(), buf_.data(), CHUNK, &got), AFC_E_SUCCESS);
  EXPECT_EQ(buf_, big_.substr(CHUNK, CHUNK));
}

// The cases stop the second payload after 3862656 - 1048576 = 2814080 bytes, after none, after all
// 4194304, and after 1000001 with the phone unplugged. In the third the chunk is really complete,
// yet the client's answer looks the same as in the others.
INSTANTIATE_TEST_SUITE_P(Cuts, PayloadCutTest,
                         ::testing::Values(CutCase{"MidPayload", 3862656 - CHUNK / 4, false},
                                           CutCase{"RightAfterHeader", 0, false},
                                           CutCase{"AtPacketEnd", CHUNK, false},
                                           CutCase{"UnplugMidPayload", 1000001, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FaultTest, StalledReplyWaitsForReleaseOrUnplug) {
  PhoneSession s = open_session(devsim().udid());
  devsim().stall("afc.GetFileInfo");
  // No AFC status is negative, so -1 means that the call has not returned yet.
  std::atomic<int> result{-1};
  std::thread call([&] {
    char** info = nullptr;
    result = afc_get_file_info(s.afc.get(), BIG.c_str(), &info);
    afc_dictionary_free(info);
  });
  // Waiting for the counter proves that the request has reached devsim and is being held; without
  // it the next check could pass merely because the thread had not started.
  ASSERT_TRUE(wait_until([&] { return devsim().counter("stalled") == 1; }));
  EXPECT_EQ(result, -1);  // held while stalled
  devsim().release_stalls();
  call.join();
  EXPECT_EQ(result, AFC_E_SUCCESS);

  devsim().stall("afc.GetFileInfo");
  std::thread held([&] {
    char** info = nullptr;
    result = afc_get_file_info(s.afc.get(), BIG.c_str(), &info);
    afc_dictionary_free(info);
  });
  // The counter keeps its earlier 1, so the second stall shows as 2. Here the held call is ended
  // by the unplug and not by a release.
  ASSERT_TRUE(wait_until([&] { return devsim().counter("stalled") == 2; }));
  devsim().unplug();
  held.join();
  EXPECT_EQ(result, AFC_E_MUX_ERROR);
}

TEST_F(FaultTest, PayloadStalledMidwayResumesWhole) {
  constexpr uint64_t FIRST_PART = 1u << 20;
  PhoneSession s = open_session(devsim().udid());
  AfcFile f(s.afc.get(), BIG);
  // The payload stops after 1048576 of 4194304 bytes, so the client has a quarter of the chunk
  // when it starts to wait.
  devsim().stall_payload_after(FIRST_PART);
  std::atomic<int> result{-1};
  // Not atomic, unlike result, so it may be read here only after the join.
  uint32_t got = 0;
  std::thread reader([&] { result = read_chunk(s, f.handle(), got); });
  ASSERT_TRUE(wait_until([&] { return devsim().counter("stalled") == 1; }));
  EXPECT_EQ(devsim().counter("afc.read_payload_bytes"), FIRST_PART);
  EXPECT_EQ(result, -1);  // the client is still waiting for the rest
  devsim().release_stalls();
  reader.join();
  ASSERT_EQ(result, AFC_E_SUCCESS);
  ASSERT_EQ(got, CHUNK);
  EXPECT_EQ(buf_, big_.substr(0, CHUNK));
}

TEST_F(FaultTest, StalledMuxHoldsTheDeviceListUntilReleased) {
  devsim().stall_mux("mux.ListDevices");
  // listed_devices can itself return -1, so -2 is used to mean that it has not returned.
  std::atomic<int> listed{-2};
  std::thread call([&] { listed = listed_devices(); });
  // Stalls of the mux are counted apart from those of a phone, so this asks mux_counters and not
  // counter.
  ASSERT_TRUE(wait_until([&] { return devsim().mux_counters()["stalled"] == 1; }));
  EXPECT_EQ(listed, -2);  // held while stalled
  devsim().release_mux_stalls();
  call.join();
  EXPECT_EQ(listed, 1);
}

TEST_F(FaultTest, TimedStallEndsByItself) {
  // The stall is set before the session opens and is met during its handshake, which then
  // completes without a release. The count of 1 shows that it was really hit.
  devsim().stall("lockdown.GetValue", 100ms);
  PhoneSession s = open_session(devsim().udid());
  EXPECT_EQ(devsim().counter("stalled"), 1u);
  EXPECT_EQ(afc_read_file(s.afc.get(), SMALL), "small movie");
}

TEST_F(FaultTest, ShortFileEndsEarlyWhileStatKeepsItsSize) {
  // The stat still reports 12587233 bytes while reading ends after 1000 without an error, so a
  // copier can notice the loss only by comparing the two.
  devsim().short_file("/" + BIG, 1000);
  PhoneSession s = open_session(devsim().udid());
  char** info = nullptr;
  ASSERT_EQ(afc_get_file_info(s.afc.get(), BIG.c_str(), &info), AFC_E_SUCCESS);
  EXPECT_STREQ(info[1], std::to_string(FILE_SIZE).c_str());  // st_size comes first
  afc_dictionary_free(info);
  EXPECT_EQ(afc_read_file(s.afc.get(), BIG), big_.substr(0, 1000));
}

struct PathFaultCase {
  const char* name;
  // Picks both the target path and the client call that should meet the fault.
  SimFileOp op;
  uint64_t status;
};

class PathFaultTest : public FaultTest, public ::testing::WithParamInterface<PathFaultCase> {};

TEST_P(PathFaultTest, OnePathFailsWhileThePhoneStaysUsable) {
  const PathFaultCase& c = GetParam();
  // The fault is set on the folder or on the small file, never on the big one, which is read at
  // the end to show that other paths still work.
  const std::string target = c.op == SimFileOp::readdir ? "DCIM/100APPLE" : SMALL;
  devsim().fail(c.op, target, c.status);
  PhoneSession s = open_session(devsim().udid());

  afc_error_t e = AFC_E_SUCCESS;
  if (c.op == SimFileOp::readdir) {
    char** list = nullptr;
    e = afc_read_directory(s.afc.get(), target.c_str(), &list);
    afc_dictionary_free(list);
  } else if (c.op == SimFileOp::stat) {
    char** info = nullptr;
    e = afc_get_file_info(s.afc.get(), target.c_str(), &info);
    afc_dictionary_free(info);
  } else {
    uint64_t handle = 0;
    e = afc_file_open(s.afc.get(), target.c_str(), AFC_FOPEN_RDONLY, &handle);
    if (c.op == SimFileOp::read) {
      // A read fault must leave the open untouched, so the open has to succeed before the read is
      // judged.
      ASSERT_EQ(e, AFC_E_SUCCESS);
      uint32_t got = 0;
      e = afc_file_read(s.afc.get(), handle, buf_.data(), 100, &got);
      afc_file_close(s.afc.get(), handle);
    }
  }
  EXPECT_EQ(e, static_cast<afc_error_t>(c.status));
  EXPECT_EQ(afc_read_file(s.afc.get(), BIG), big_);
  EXPECT_EQ(listed_devices(), 1);
}

// The cases use three different statuses, which shows that the code given to fail() reaches the
// client unchanged.
INSTANTIATE_TEST_SUITE_P(Ops, PathFaultTest,
                         ::testing::Values(PathFaultCase{"Stat", SimFileOp::stat, AFC_E_PERM_DENIED},
                                           PathFaultCase{"Open", SimFileOp::open, AFC_E_OBJECT_NOT_FOUND},
                                           PathFaultCase{"Read", SimFileOp::read, AFC_E_IO_ERROR},
                                           PathFaultCase{"ReadDir", SimFileOp::readdir, AFC_E_PERM_DENIED}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FaultTest, RefusedSessionFailsTheHandshakeButLeavesThePhoneListed) {
  Idevice device = open_device(devsim().udid());
  lockdownd_client_t client = nullptr;
  devsim().refuse_session("PasswordProtected");
  EXPECT_EQ(lockdownd_client_new_with_handshake(device.get(), &client, "devsim-test"), LOCKDOWN_E_PASSWORD_PROTECTED);
  // The device list comes from the mux and not from lockdown, so a refused session does not affect
  // it.
  EXPECT_EQ(listed_devices(), 1);
  devsim().clear_faults();
  PhoneSession s = open_session(devsim().udid());
  EXPECT_EQ(afc_read_file(s.afc.get(), SMALL), "small movie");
}

TEST(DevsimCommandLineFaults, ApplyFromTheStart) {
  TempDir phone;
  write_small_phone(phone.path(), {{"IMG_0001.JPG", "x"}});
  // The fault is handed over at construction, so it is in force before the first client connects,
  // with no command sent afterwards.
  Devsim sim({trusted_phone(phone.path())}, {"session-error 0 InvalidHostID"});
  Idevice device = open_device(sim.udid());
  lockdownd_client_t client = nullptr;
  EXPECT_EQ(lockdownd_client_new_with_handshake(device.get(), &client, "devsim-test"), LOCKDOWN_E_INVALID_HOST_ID);
}

TEST_F(FaultTest, ThrottledReadGoesOutInPacedSlicesAndArrivesWhole) {
  constexpr uint32_t READ = 1u << 20;
  devsim().throttle(4u << 20);
  PhoneSession s = open_session(devsim().udid());
  AfcFile f(s.afc.get(), BIG);
  std::atomic<int> result{-1};
  uint32_t got = 0;
  // The read blocks until its whole payload is in, so it runs on its own thread while this one
  // polls the byte counter.
  std::thread reader([&] { result = afc_file_read(s.afc.get(), f.handle(), buf_.data(), READ, &got); });
  // Unthrottled, the whole payload is handed over at once; throttled, part of it is seen going out.
  const bool partly_sent = wait_until([&] {
    const uint64_t sent = devsim().counter("afc.read_payload_bytes");
    return sent > 0 && sent < READ;
  });
  // The join comes before any check, so a failed expectation cannot leave the reader using buf_
  // and got.
  reader.join();
  EXPECT_TRUE(partly_sent);
  ASSERT_EQ(result, AFC_E_SUCCESS);
  ASSERT_EQ(got, READ);
  EXPECT_EQ(buf_.substr(0, READ), big_.substr(0, READ));
}

TEST_F(FaultTest, CountsRequestsByKindAndConnections) {
  {
    PhoneSession s = open_session(devsim().udid());
    EXPECT_EQ(afc_read_file(s.afc.get(), SMALL), "small movie");
  }
  // Leaving the block above closes the session on the client's side, but devsim notices it a
  // little later. Reading the counters before both closes are in could miss the last requests.
  ASSERT_TRUE(wait_until([&] { return devsim().counter("connections.closed") == 2; }))
      << devsim().command("counters 0");
  auto c = devsim().counters();
  EXPECT_EQ(c["connections.opened"], 2u);  // one lockdown session, one AFC service
  EXPECT_EQ(c["lockdown.StartSession"], 1u);
  EXPECT_EQ(c["lockdown.StartService"], 1u);
  EXPECT_EQ(c["lockdown.StopSession"], 1u);
  EXPECT_EQ(c["afc.FileRefOpen"], 1u);
  EXPECT_EQ(c["afc.FileRefRead"], 2u);  // the data, then the empty end
  EXPECT_EQ(c["afc.FileRefClose"], 1u);
  // "small movie" is 11 bytes; the empty read at the end adds nothing.
  EXPECT_EQ(c["afc.read_payload_bytes"], 11u);
  EXPECT_EQ(c["tls.sessions"], 1u);
  auto mux = devsim().mux_counters();
  // Once for the HostID, once more for the certificates of the session's TLS.
  EXPECT_EQ(mux["mux.ReadPairRecord"], 2u);
  EXPECT_GE(mux["mux.ListDevices"], 1u);
}

}  // namespace
}  // namespace ae::test
