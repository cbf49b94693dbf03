#include <atomic>
#include <functional>
#include <thread>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/msg_bridge.h"
#include "platform/ui/qt_prompt_provider.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/net_error_prompt.h"
#include "service/calls/service_globals.h"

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

void PressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Dialog 424 as the real Qt dialog shows it: Enter retries; Esc, the close box and the cancel
// flag cancel.
TEST(RetryPromptOnGuiThread, RealDialogAnswers) {
    int argc = 1;
    char name[] = "test_service_prompt_gui";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    GuiThreadScope scope;
    const auto previous = SetPromptProvider(std::make_shared<QtPromptProvider>());
    const struct {
        const char* name;
        std::function<void(QWidget*)> act;
        int expected;
    } cases[] = {
        {"Enter", [](QWidget* dialog) { PressKey(dialog, Qt::Key_Return); }, CRetryDialog::kRetry},
        {"Esc", [](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); }, CRetryDialog::kCancel},
        {"close box", [](QWidget* dialog) { dialog->close(); }, CRetryDialog::kCancel},
        {"cancel flag", [](QWidget*) { g_cancelTransfer = 1; }, CRetryDialog::kCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTimer actor;
        bool acted = false;
        QObject::connect(&actor, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || acted) return;
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("网络错误"));
            acted = true;
            c.act(modal);
        });
        actor.start(10);
        EXPECT_EQ(AskRetry(), c.expected);
        g_cancelTransfer = 0;
    }
    SetPromptProvider(previous);
}
