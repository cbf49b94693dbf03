// The start-up prefetch over a scripted source: the order of its steps, the step message for the
// preview pictures, how failures and stops end it, the tree walk (empty pieces end it, never
// loop) and the thread's stop and join.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/os/stuck_thread.h"
#include "service/calls/service_globals.h"
#include "shell/login/login_prefetch.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

using kvr::test::WaitUntil;

// Shared by the source and the sink. Both append under the lock because Start runs the prefetch on
// its own thread. The tests read it without the lock, but only after Run has returned or Join has
// succeeded.
struct Record {
    std::mutex lock;
    std::vector<std::wstring> calls;
    std::vector<std::wstring> texts;
    std::vector<std::pair<unsigned, WPARAM>> posts;
};

// Each call is noted first and then answers from its script. A result of 1 is what the tests use
// for a step that went well, so an empty script lets the whole prefetch succeed.
struct ScriptedSource : PrefetchSource {
    explicit ScriptedSource(Record& r) : record(r) {}
    Record& record;
    int homeInfo = 1, homeImage = 1;
    std::map<std::wstring, int> previews;  // result by name, 1 when missing
    // Maps a folder path to its children, one name per line. A path that is missing answers with
    // no children.
    std::map<std::wstring, std::wstring> tree;
    std::map<std::wstring, int> resources;
    // Runs on the caller's thread after the call is noted, so a test can clear a flag or block
    // right inside a call.
    std::function<void(const std::wstring&)> onCall;
    int treeCalls = 0;

    // The hook runs only after the lock is released. A hook that blocks for good, as in the
    // stuck-thread test, would otherwise keep the sink from recording anything.
    void Note(const std::wstring& call) {
        {
            std::lock_guard<std::mutex> hold(record.lock);
            record.calls.push_back(call);
        }
        if (onCall) onCall(call);
    }
    int HomeInfo(const std::atomic<bool>&) override {
        Note(L"info");
        return homeInfo;
    }
    int HomeImage() override {
        Note(L"home");
        return homeImage;
    }
    int PreviewImage(const std::wstring& name) override {
        Note(name);
        const auto found = previews.find(name);
        return found == previews.end() ? 1 : found->second;
    }
    // An unknown path still succeeds, with an empty list, so a walk over an empty tree visits just
    // the root.
    int NextOptions(const std::wstring& path, std::wstring& folders) override {
        Note(L"folders:" + path);
        if (++treeCalls > 100) return 0;  // a walk that loops fails the test instead of hanging it
        const auto found = tree.find(path);
        folders = found == tree.end() ? L"" : found->second;
        return 1;
    }
    int Resources(const std::wstring& path) override {
        Note(L"resources:" + path);
        const auto found = resources.find(path);
        return found == resources.end() ? 1 : found->second;
    }
};

struct RecordingSink : PrefetchSink {
    explicit RecordingSink(Record& r) : record(r) {}
    Record& record;
    void Preparing(const std::wstring& text) override {
        std::lock_guard<std::mutex> hold(record.lock);
        record.texts.push_back(text);
    }
    void Post(unsigned id, WPARAM wParam) override {
        std::lock_guard<std::mutex> hold(record.lock);
        record.posts.emplace_back(id, wParam);
    }
};

class PrefetchTest : public ::testing::Test {
  protected:
    PrefetchTest() {
        auto source = std::make_unique<ScriptedSource>(record_);
        // A raw pointer kept for scripting the source. It stays valid while prefetch_ owns the
        // source.
        source_ = source.get();
        prefetch_ =
            std::make_unique<LoginPrefetch>(std::move(source), std::make_unique<RecordingSink>(record_));
    }
    // Runs the prefetch on the test thread. The flag is raised first because clearing it is what
    // makes a run cancel.
    void RunInline() {
        g_prefetchRunning = true;
        prefetch_->Run();
    }
    std::vector<unsigned> PostedIds() {
        std::vector<unsigned> ids;
        for (const auto& [id, w] : record_.posts) ids.push_back(id);
        return ids;
    }
    size_t CountCalls(const std::wstring& prefix) {
        size_t n = 0;
        // rfind at position 0 is a starts-with test, so "folders:" counts every folder visited,
        // the root and "folders:a" alike.
        for (const auto& call : record_.calls) n += call.rfind(prefix, 0) == 0;
        return n;
    }

    // Declared before prefetch_ so that it outlives it: the source and the sink both keep
    // references to it.
    Record record_;
    ScriptedSource* source_ = nullptr;
    std::unique_ptr<LoginPrefetch> prefetch_;
};

TEST_F(PrefetchTest, EverythingInGivesTheStepThenDone) {
    source_->tree = {{L"", L"课文\n唐诗"}, {L"课文", L"一年级"}};
    RunInline();
    EXPECT_EQ(PostedIds(), (std::vector<unsigned>{ZTM_LOGIN_STEP, ZTM_PREPARE_DONE}));
    EXPECT_EQ(record_.texts.back(), L"获取启动信息结束.");
    // Depth first, each folder before its children.
    const std::vector<std::wstring> walk(record_.calls.end() - 8, record_.calls.end());
    EXPECT_EQ(walk, (std::vector<std::wstring>{L"folders:", L"resources:", L"folders:课文", L"resources:课文",
                                               L"folders:课文/一年级", L"resources:课文/一年级",
                                               L"folders:唐诗", L"resources:唐诗"}));
    // Calls 0 and 1 are info and home, so the preview pictures come right after them.
    EXPECT_EQ(record_.calls[2], kPreviewPictures[0]);
    EXPECT_FALSE(g_prefetchRunning);
}

TEST_F(PrefetchTest, AFailedPictureEndsWithoutStepOrWalk) {
    source_->previews[kPreviewPictures[7]] = 0;
    RunInline();
    EXPECT_EQ(PostedIds(), (std::vector<unsigned>{ZTM_PREPARE_FAIL}));
    // The failure post carries the picture's result, 0 here.
    EXPECT_EQ(record_.posts[0].second, 0u);
    EXPECT_EQ(CountCalls(L"folders:"), 0u);
    // Pictures are asked in order, so a failure at picture 7 means picture 8 is never asked.
    EXPECT_EQ(CountCalls(kPreviewPictures[8]), 0u);
}

TEST_F(PrefetchTest, APictureThatCouldNotBeAttemptedStillWalksTheTree) {
    // A negative picture result lets the run go on. With no tree, the walk is just the root's one
    // folders: call.
    source_->previews[kPreviewPictures[2]] = -11;
    RunInline();
    EXPECT_EQ(PostedIds(), (std::vector<unsigned>{ZTM_PREPARE_DONE}));
    EXPECT_EQ(CountCalls(L"folders:"), 1u);
    // A second prefetch with its own record, since the fixture's has already run. Here the root's
    // resources call answers -13.
    Record other;
    auto source = std::make_unique<ScriptedSource>(other);
    source->resources[L""] = -13;
    LoginPrefetch last(std::move(source), std::make_unique<RecordingSink>(other));
    g_prefetchRunning = true;
    last.Run();
    ASSERT_EQ(other.posts.size(), 2u);
    EXPECT_EQ(other.posts[1].first, ZTM_PREPARE_FAIL);
    // The failure post carries that same result through its WPARAM.
    EXPECT_EQ(static_cast<int>(other.posts[1].second), -13);
}

TEST_F(PrefetchTest, AStopDuringAPictureStillPostsItsStepThenCancels) {
    source_->onCall = [](const std::wstring& call) {
        // The flag is cleared inside picture 4's call. Picture 5 is then never asked, yet the step
        // is still posted before the cancel.
        if (call == kPreviewPictures[4]) g_prefetchRunning = false;
    };
    RunInline();
    EXPECT_EQ(CountCalls(kPreviewPictures[5]), 0u);
    EXPECT_EQ(PostedIds(), (std::vector<unsigned>{ZTM_LOGIN_STEP, ZTM_PREPARE_CANCEL}));
}

TEST_F(PrefetchTest, AFailingFolderEndsTheWalk) {
    source_->tree = {{L"", L"a\nb"}};
    source_->resources[L"a"] = 0;
    RunInline();
    EXPECT_EQ(CountCalls(L"folders:b"), 0u);
    EXPECT_EQ(PostedIds().back(), ZTM_PREPARE_FAIL);
}

TEST_F(PrefetchTest, EmptyPiecesEndTheWalkInsteadOfStartingOver) {
    // A trailing line break at the root would name the root again.
    source_->tree = {{L"", L"a\nb\n"}, {L"a", L"\n"}};
    RunInline();
    EXPECT_EQ(PostedIds().back(), ZTM_PREPARE_DONE);
    EXPECT_EQ(CountCalls(L"folders:"), 3u) << "the root, a and b, once each";
    // No "folders:a/" call means the empty piece under a never became a child path.
    EXPECT_EQ(CountCalls(L"folders:a/"), 0u);
}

TEST_F(PrefetchTest, TheOwnTablesFolderIsWalkedSilentlyWithoutItsList) {
    source_->tree = {{L"", L"自定义生字表"}, {L"自定义生字表", L"x"}};
    RunInline();
    // The folder's child is still walked, under the folder's own path.
    EXPECT_EQ(CountCalls(L"resources:自定义生字表/x"), 1u);
    // An exact match is used here, since the prefix count would also take "resources:自定义生字表/x".
    EXPECT_EQ(std::count(record_.calls.begin(), record_.calls.end(), L"resources:自定义生字表"), 0);
    for (const auto& text : record_.texts) EXPECT_EQ(text.find(L"自定义生字表"), std::wstring::npos);
}

TEST_F(PrefetchTest, TheThreadStopsAtItsNextCheckAndIsJoined) {
    std::atomic<bool> inTree{false};
    source_->tree = {{L"", L"a"}};
    source_->onCall = [&](const std::wstring& call) {
        if (call == L"folders:") {
            inTree = true;
            // Holds the prefetch thread inside the root folder call until RequestStop clears the
            // flag, so the stop lands in the middle of the walk.
            EXPECT_TRUE(WaitUntil("the stop request", 5s, [] { return !g_prefetchRunning; }));
        }
    };
    prefetch_->Start();
    ASSERT_TRUE(WaitUntil("the walk reaching the root folder", 5s, [&] { return inTree.load(); }));
    LoginPrefetch::RequestStop();
    EXPECT_TRUE(prefetch_->Join(std::chrono::seconds(20)));
    EXPECT_FALSE(prefetch_->Started());
    EXPECT_EQ(PostedIds().back(), ZTM_PREPARE_CANCEL);
    // folders:a is never asked, so the flag is checked again before the next folder.
    EXPECT_EQ(CountCalls(L"folders:a"), 0u);
}

TEST_F(PrefetchTest, TheProgramClosingEndsTheWalkBetweenFolders) {
    source_->tree = {{L"", L"a\nb"}};
    source_->onCall = [](const std::wstring& call) {
        // Quitting is raised inside a's resources call, so the check between a and b ends the
        // walk.
        if (call == L"resources:a") g_appQuitting = true;
    };
    RunInline();
    // Reset at once: the flag is global and would end the runs of later tests.
    g_appQuitting = false;
    EXPECT_EQ(CountCalls(L"folders:b"), 0u);
    EXPECT_EQ(PostedIds().back(), ZTM_PREPARE_CANCEL);
}

TEST(PrefetchStuck, AThreadThatDoesNotStopEndsTheProcessWithAFailureStatus) {
    // The threadsafe style runs the death statement in a freshly started copy of the test binary,
    // so this test's stuck thread cannot touch the others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Leaving the block destroys prefetch while its thread sits in a call that never returns; the
    // expected exit is kStuckThreadExitCode with the message below. If the call is never reached,
    // _Exit(0) gives a code that does not match, so the test fails instead of hanging.
    EXPECT_EXIT(
        {
            Record record;
            auto source = std::make_unique<ScriptedSource>(record);
            std::atomic<bool> inCall{false};
            // A call that never returns, as one stuck in the network would.
            source->onCall = [&](const std::wstring&) {
                inCall = true;
                // Sleeps in 1 ms steps so the endless call does not keep a core busy.
                for (;;) std::this_thread::sleep_for(1ms);
            };
            LoginPrefetch prefetch(std::move(source), std::make_unique<RecordingSink>(record), 100ms);
            prefetch.Start();
            if (!WaitUntil("the stuck call", 5s, [&] { return inCall.load(); })) std::_Exit(0);
        },
        ::testing::ExitedWithCode(kStuckThreadExitCode), "start-up prefetch thread did not stop in time");
}

}  // namespace
