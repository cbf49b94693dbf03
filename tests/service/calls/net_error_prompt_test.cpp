#include "service/calls/net_error_prompt.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"

namespace {

// A prompt whose answer the test gives once it knows who is waiting.
class HeldDialog {
  public:
    int Show() {
        std::unique_lock<std::mutex> hold(lock_);
        ++shown_;
        changed_.notify_all();
        changed_.wait(hold, [&] { return answer_ != 0; });
        const int answer = answer_;
        answer_ = 0;
        return answer;
    }
    void WaitShown(int count) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return shown_ >= count; });
    }
    void Answer(int answer) {
        std::lock_guard<std::mutex> hold(lock_);
        answer_ = answer;
        changed_.notify_all();
    }
    int Shown() {
        std::lock_guard<std::mutex> hold(lock_);
        return shown_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    int shown_ = 0;
    int answer_ = 0;
};

void WaitForWaiters(RetryPrompt& prompt, int count) {
    while (prompt.WaiterCount() < count) std::this_thread::yield();
}

TEST(RetryPrompt, ThreadsThatRunOutTogetherShareOnePromptAndItsAnswer) {
    for (int answer : {CRetryDialog::kRetry, CRetryDialog::kCancel}) {
        HeldDialog dialog;
        RetryPrompt prompt([&] { return dialog.Show(); });
        auto first = std::async(std::launch::async, [&] { return prompt.Ask(); });
        dialog.WaitShown(1);
        auto second = std::async(std::launch::async, [&] { return prompt.Ask(); });
        auto third = std::async(std::launch::async, [&] { return prompt.Ask(); });
        WaitForWaiters(prompt, 2);
        dialog.Answer(answer);
        EXPECT_EQ(first.get(), answer);
        EXPECT_EQ(second.get(), answer);
        EXPECT_EQ(third.get(), answer);
        EXPECT_EQ(dialog.Shown(), 1);
        EXPECT_FALSE(prompt.IsOpen());
    }
}

TEST(RetryPrompt, ACallerAfterTheCloseOpensANewPrompt) {
    HeldDialog dialog;
    RetryPrompt prompt([&] { return dialog.Show(); });
    dialog.Answer(CRetryDialog::kCancel);
    EXPECT_EQ(prompt.Ask(), CRetryDialog::kCancel);
    dialog.Answer(CRetryDialog::kRetry);
    EXPECT_EQ(prompt.Ask(), CRetryDialog::kRetry);
    EXPECT_EQ(dialog.Shown(), 2);
}

class AskRetryTest : public ::testing::Test {
  protected:
    void SetUp() override { previous_ = SetPromptProvider(script_); }
    void TearDown() override {
        SetPromptProvider(previous_);
        g_cancelTransfer = 0;
        g_appQuitting = false;
    }
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    std::shared_ptr<PromptProvider> previous_;
};

TEST_F(AskRetryTest, ShowsDialog424AndMapsItsResults) {
    // Result 2 (Cancel button, Esc, close box) is Cancel; anything else (Retry, Enter) is Retry.
    const struct {
        int dialogResult;
        int expected;
    } cases[] = {{1, 1}, {2, 2}, {IDOK, 1}, {IDCANCEL, 2}, {1096, 1}};
    for (const auto& c : cases) {
        script_->Push(c.dialogResult);
        EXPECT_EQ(AskRetry(), c.expected) << c.dialogResult;
    }
    const auto shown = script_->History();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].isPrompt);
    EXPECT_EQ(shown[0].dialogId, 424);
    EXPECT_EQ(shown[0].caption, L"网络错误");
    EXPECT_EQ(shown[0].text, L"您的网络好像不给力,需要重试吗?");
}

TEST_F(AskRetryTest, TheCancelOrQuittingFlagClosesAnOpenPromptAsCancel) {
    const std::function<void(bool)> flags[] = {
        [](bool on) { g_cancelTransfer = on ? 1 : 0; },
        [](bool on) { g_appQuitting = on; },
    };
    for (size_t i = 0; i < std::size(flags); ++i) {
        script_->PushHoldOpen();
        auto answer = std::async(std::launch::async, [] { return AskRetry(); });
        ASSERT_TRUE(script_->WaitShown(i + 1));
        flags[i](true);
        EXPECT_EQ(answer.get(), CRetryDialog::kCancel) << "flag " << i;
        flags[i](false);
    }
}

TEST_F(AskRetryTest, NobodyToAnswerMeansCancel) {
    // An empty script answers as if the dialog was closed.
    EXPECT_EQ(AskRetry(), CRetryDialog::kCancel);
}

}  // namespace
