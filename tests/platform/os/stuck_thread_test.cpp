// The wait at the process's end: a thread started since the census keeps it waiting until it is
// gone, also a detached one that nobody can join; the threads of the census do not count.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/os/stuck_thread.h"
#include "tests/support/wait_until.h"

TEST(ThreadCensus, TheEndWaitsForEveryThreadStartedSinceAndOnlyForThose) {
    const std::vector<pid_t> before = ThreadIds();
    EXPECT_NE(std::find(before.begin(), before.end(), gettid()), before.end());
    EXPECT_TRUE(WaitForThreadsSince(before, std::chrono::milliseconds(0)));

    auto running = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    std::thread([running, release] {
        *running = true;
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }).detach();
    ASSERT_TRUE(kvr::test::WaitUntil("the detached thread to run", std::chrono::seconds(20),
                                     [&] { return running->load(); }));
    EXPECT_FALSE(WaitForThreadsSince(before, std::chrono::milliseconds(0)));
    EXPECT_TRUE(WaitForThreadsSince(ThreadIds(), std::chrono::milliseconds(0)));

    *release = true;
    EXPECT_TRUE(WaitForThreadsSince(before, std::chrono::seconds(20))) << "the detached thread never ended";
}
