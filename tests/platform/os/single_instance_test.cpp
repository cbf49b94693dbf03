// The single-instance lock: a second holder is refused while the first lives, and the lock is
// free again once the first is gone, also when the lock file was left behind.
#include <gtest/gtest.h>

#include "platform/os/single_instance.h"
#include "tests/support/temp_dir.h"

TEST(SingleInstanceLock, SecondStartIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    std::unique_ptr<SingleInstanceLock> first, second;
    ASSERT_EQ(SingleInstanceLock::Acquire(dir.path(), kInstanceMutexName, first),
              SingleInstanceLock::Outcome::Acquired);
    EXPECT_EQ(first->path().filename(), std::string(kInstanceMutexName) + ".lock");
    EXPECT_EQ(SingleInstanceLock::Acquire(dir.path(), kInstanceMutexName, second),
              SingleInstanceLock::Outcome::HeldElsewhere);
    EXPECT_EQ(second, nullptr);
    first.reset();
    ASSERT_TRUE(std::filesystem::exists(dir.path() / (std::string(kInstanceMutexName) + ".lock")));
    EXPECT_EQ(SingleInstanceLock::Acquire(dir.path(), kInstanceMutexName, second),
              SingleInstanceLock::Outcome::Acquired);
}

TEST(SingleInstanceLock, AFolderThatCannotHoldTheFileIsAFailureNotASecondInstance) {
    TempDir dir;
    std::unique_ptr<SingleInstanceLock> lock;
    EXPECT_EQ(SingleInstanceLock::Acquire(dir.path() / "missing", kInstanceMutexName, lock),
              SingleInstanceLock::Outcome::Failed);
}

TEST(SingleInstanceLock, TheProgramFolderIsLockedWithOrWithoutARuntimeFolder) {
    TempDir runtime, program;
    {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
        EXPECT_EQ(InstanceLockFolders(program.path()),
                  (std::vector<std::filesystem::path>{runtime.path(), program.path()}));
    }
    ScopedEnv env("XDG_RUNTIME_DIR", (runtime.path() / "gone").string());
    EXPECT_EQ(InstanceLockFolders(program.path()), std::vector<std::filesystem::path>{program.path()});
}
