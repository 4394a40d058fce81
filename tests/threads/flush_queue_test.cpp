// The flush queue's second thread: every file handed over ends up under its name with its bytes,
// in the order handed over, and a failure comes back to the caller's thread for the file it
// belongs to. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/flush_queue.h"
#include "tests/support/temp_dir.h"

namespace ae::platform {
namespace {
namespace fs = std::filesystem;

LocalFile written(const fs::path& name, const std::string& bytes) {
  LocalFile file(name, LocalFile::Mode::truncate);
  file.write(bytes.data(), bytes.size());
  return file;
}

TEST(FlushQueue, EveryFileTakesItsNameInTheOrderHandedOver) {
  test::TempDir tmp;
  fs::create_directories(tmp / "a");
  fs::create_directories(tmp / "b");
  test::write_file(tmp / "a" / "3.jpg", "an older version");
  std::vector<std::uint64_t> tickets;
  std::vector<FlushQueue::Named> named;
  {
    FlushQueue queue(2);
    for (int i = 0; i < 40; ++i) {
      // Runs of files into one folder, then another: the folder flushes are shared within a run.
      const fs::path folder = tmp / (i / 5 % 2 ? "b" : "a");
      const fs::path to = folder / (std::to_string(i) + ".jpg");
      tickets.push_back(queue.put(written(folder / (std::to_string(i) + ".jpg.part"), "bytes " + std::to_string(i)), to));
      for (auto& n : queue.take_finished()) named.push_back(std::move(n));
    }
    for (auto& n : queue.take_finished(true)) named.push_back(std::move(n));
    EXPECT_TRUE(queue.take_finished(true).empty());
  }
  ASSERT_EQ(named.size(), tickets.size());
  for (std::size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(named[i].ticket, tickets[i]);
    EXPECT_FALSE(named[i].error);
    EXPECT_FALSE(named[i].folder_error);
    EXPECT_EQ(test::read_file(named[i].to), "bytes " + std::to_string(i));
    fs::path part = named[i].to;
    part += ".part";
    EXPECT_FALSE(fs::exists(part));
  }
}

TEST(FlushQueue, AFailedRenameComesBackWithItsFileWhileTheOthersGoOn) {
  test::TempDir tmp;
  std::vector<FlushQueue::Named> named;
  {
    FlushQueue queue;
    queue.put(written(tmp / "1.part", "one"), tmp / "1.jpg");
    queue.put(written(tmp / "2.part", "two"), tmp / "gone" / "2.jpg");  // no such folder
    queue.put(written(tmp / "3.part", "three"), tmp / "3.jpg");
    named = queue.take_finished(true);
  }
  ASSERT_EQ(named.size(), 3u);
  EXPECT_FALSE(named[0].error);
  ASSERT_TRUE(named[1].error);
  EXPECT_TRUE(named[1].data_flushed) << "the data was on the disk; only the name could not be given";
  try {
    std::rethrow_exception(named[1].error);
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT) << e.what();
  }
  EXPECT_EQ(test::read_file(tmp / "2.part"), "two");
  EXPECT_FALSE(named[2].error);
  EXPECT_EQ(test::read_file(tmp / "3.jpg"), "three");
}

TEST(FlushQueue, EndingFinishesWhatWasHandedOver) {
  test::TempDir tmp;
  {
    FlushQueue queue(1);
    for (int i = 0; i < 10; ++i)
      queue.put(written(tmp / (std::to_string(i) + ".part"), std::to_string(i)), tmp / (std::to_string(i) + ".jpg"));
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(test::read_file(tmp / (std::to_string(i) + ".jpg")), std::to_string(i));
}

}  // namespace
}  // namespace ae::platform
