// The integrity record that the download pass keeps: a file's entry is the hash of every byte it
// holds, whether it came in one go or was resumed after a stop.
#include <gtest/gtest.h>

#include <thread>

#include "engine/download/integrity_log.h"
#include "engine/download/download_pass.h"
#include "engine/frame/cancel.h"
#include "engine/frame/errors.h"
#include "tests/download/phone_fixture.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::pattern_bytes;

constexpr std::uint64_t MIB = 1048576;

class DownloadRecord : public test::PhoneTest {
 protected:
  // The pass into `cache` with its record, saved as a backup saves it: only when the pass ends
  // normally (a stopped pass leaves its entries in the journal).
  void pass(const fs::path& cache, const std::vector<RemoteFile>& files) {
    IntegrityLog record(cache);
    download_pass(session_.current(), cache, files, out_, {}, {}, &record);
    record.save();
  }
};

TEST_F(DownloadRecord, AResumedFileIsRecordedAsAStraightDownloadIs) {
  const std::string video = "DCIM/100APPLE/IMG_0001.MOV", photo = "DCIM/100APPLE/IMG_0002.HEIC";
  const std::string video_bytes = pattern_bytes(24 * MIB + 5, 7), photo_bytes = pattern_bytes(70000, 8);
  start({{video, video_bytes}, {photo, photo_bytes}});
  // The photo first, so that the stop falls into the video: the resumable one.
  const std::vector<RemoteFile> files = {{photo, photo_bytes.size()}, {video, video_bytes.size()}};

  const fs::path straight = out_ / "straight", resumed = out_ / "resumed";
  pass(straight, files);

  devsim().throttle(24 * MIB);
  const auto read_before = count("afc.read_payload_bytes");
  std::thread stopper([&] {
    test::wait_until([&] { return count("afc.read_payload_bytes") - read_before >= 8 * MIB; });
    request_cancel();
  });
  EXPECT_THROW(pass(resumed, files), Cancelled);
  stopper.join();
  clear_cancel();
  devsim().throttle(0);
  const auto kept = fs::file_size(resumed / (video + ".part"));
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, video_bytes.size());
  pass(resumed, files);

  const LoadedRecord a = load_record(straight), b = load_record(resumed);
  ASSERT_FALSE(a.damage);
  ASSERT_FALSE(b.damage);
  EXPECT_EQ(b.entries, a.entries);
  ContentHash whole;
  whole.update(video_bytes.data(), video_bytes.size());
  EXPECT_EQ(a.entries.at(video), whole.digest());
  EXPECT_EQ(a.entries.at(photo), hash_file(straight / photo));
  EXPECT_EQ(a.entries.size(), 2u);
}

}  // namespace
}  // namespace ae
