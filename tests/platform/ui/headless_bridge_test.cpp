#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/msg_bridge.h"
#include "platform/ui/prompt_provider.h"
#include "platform/ui/scripted_prompt_provider.h"

// Without an application object (tools, service tests) requests run on the caller's thread and
// the scripted provider answers them.
TEST(HeadlessBridge, RequestsRunOnTheCallersThread) {
    auto script = std::make_shared<ScriptedPromptProvider>();
    const auto previous = SetPromptProvider(script);
    script->Push(IDRETRY);
    int answer = 0;
    std::thread::id ranOn;
    std::thread worker([&] {
        answer = KvrMessageBox(L"重试?", L"", MB_RETRYCANCEL);
        ranOn = std::this_thread::get_id();
    });
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(answer, IDRETRY);
    ASSERT_EQ(script->Count(), 1u);
    EXPECT_EQ(script->History()[0].thread, workerId);
    EXPECT_TRUE(IsGuiThread());
    // An empty script answers as if the box was closed.
    EXPECT_EQ(KvrMessageBox(L"x", L"", MB_YESNO), IDNO);
    SetPromptProvider(previous);
}

TEST(HeadlessBridge, TheQtProviderShowsNothingWithoutAnApplication) {
    EXPECT_EQ(KvrMessageBox(L"x", L"", MB_OKCANCEL), IDCANCEL);
    PromptRequest request;
    request.closedResult = 2;
    EXPECT_EQ(KvrPrompt(request), 2);
    EXPECT_FALSE(PostMsg(MsgTarget(), ZTM_PAGE_LOADED, 0, 0));
}
