#include <atomic>
#include <thread>

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/ui/msg_bridge.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/net_error_prompt.h"

// The GUI thread runs out of attempts while a worker's prompt is open. That prompt needs the GUI
// thread, so the GUI thread's wait must serve it: both then take its answer.
TEST(RetryPromptOnGuiThread, GuiThreadWaitingForAWorkersPromptServesIt) {
    int argc = 1;
    char name[] = "test_service_prompt_gui";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    GuiThreadScope scope;
    auto script = std::make_shared<ScriptedPromptProvider>();
    const auto previous = SetPromptProvider(script);
    script->Push(CRetryDialog::kRetry);

    RetryPrompt prompt([] { return KvrPrompt(CRetryDialog::MakeRequest()); });
    std::atomic<int> workerAnswer{0};
    std::thread worker([&] { workerAnswer = prompt.Ask(); });
    while (!prompt.IsOpen()) std::this_thread::yield();

    EXPECT_EQ(prompt.Ask(), CRetryDialog::kRetry);
    worker.join();
    EXPECT_EQ(workerAnswer.load(), CRetryDialog::kRetry);
    const auto shown = script->History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].thread, std::this_thread::get_id());
    SetPromptProvider(previous);
}
