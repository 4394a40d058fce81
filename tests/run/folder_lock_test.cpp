// The run's folder lock: one holder at a time, released by the system when the holder dies.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/platform/folder_lock.h"
#include "engine/run/run_locks.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
using platform::FolderLock;

TEST(FolderLock, OneHolderAtATime) {
  test::TempDir dir;
  // try_lock reports through its result and fills the optional only when the lock was granted.
  std::optional<FolderLock> first, second;
  ASSERT_EQ(FolderLock::try_lock(dir.path(), first), FolderLock::Outcome::locked);
  // The lock also keeps out a second holder within the same process, not only other processes.
  EXPECT_EQ(FolderLock::try_lock(dir.path(), second), FolderLock::Outcome::held_elsewhere);
  EXPECT_FALSE(second);
  // Moving hands the lock over but leaves first holding an emptied object, whose destructor still
  // runs at the reset below.
  std::optional<FolderLock> moved(std::move(first));
  first.reset();  // a moved-from lock releases nothing
  EXPECT_EQ(FolderLock::try_lock(dir.path(), second), FolderLock::Outcome::held_elsewhere);
  moved.reset();
  EXPECT_EQ(FolderLock::try_lock(dir.path(), second), FolderLock::Outcome::locked);
#ifndef _WIN32
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the folder itself is locked: nothing added
#endif
  second.reset();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // Windows' stand-in lock file goes with its lock
}

// A holder in another process, killed: fork() is POSIX's.
#ifndef _WIN32
TEST(FolderLock, AKilledHolderLeavesTheFolderFree) {
  test::TempDir dir;
  // The child reports through this pipe once its attempt is over, so the parent doesn't test the
  // lock too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::optional<FolderLock> lock;
    const bool locked = FolderLock::try_lock(dir.path(), lock) == FolderLock::Outcome::locked;
    (void)!write(ready[1], locked ? "1" : "0", 1);
    // The child keeps the lock until it is killed. SIGKILL runs no destructors, so the lock can
    // only be released by the system, and the child's copy of dir doesn't delete the folder.
    pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has written its byte. '1' means it holds the lock.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(c, '1');
  std::optional<FolderLock> lock;
  EXPECT_EQ(FolderLock::try_lock(dir.path(), lock), FolderLock::Outcome::held_elsewhere);
  kill(child, SIGKILL);
  // kill only sends the signal. Waiting for the child's end makes sure its descriptors are closed
  // before the lock is tried again.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(FolderLock::try_lock(dir.path(), lock), FolderLock::Outcome::locked);
}
#endif

TEST(RunLocks, ASecondRunEndsWithTheMessageInBothLanguages) {
  test::TempDir dir;
  const auto out = dir / "out" / "nested";
  RunLocks first;
  first.lock(out);  // created when missing
  // first stays locked through both rounds, and each round makes a new RunLocks, so the refusal is
  // produced anew in each language.
  for (const auto& [lang, expected] : std::vector<std::pair<std::string, std::string>>{
           {"ja", "❌ 別のバックアップが実行中です（同じフォルダを使っています: " + out.string() +
                      "）。\n   それが終わってから、もう一度実行してください。"},
           {"en", "❌ Another backup is already running (it uses the same folder: " + out.string() +
                      ").\n   Wait until it ends, then run again."}}) {
    set_language(lang);
    RunLocks second;
    try {
      second.lock(out);
      ADD_FAILURE() << "a second lock was granted";
    } catch (const RunAborted& e) {
      EXPECT_EQ(e.message(), expected);
    }
  }
  // The language outlives the test, so it is put back.
  set_language("ja");
}

}  // namespace
}  // namespace ae
