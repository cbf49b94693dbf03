#include "service/calls/net_error_prompt.h"

#include "platform/ui/msg_bridge.h"
#include "service/calls/service_globals.h"

PromptRequest CRetryDialog::MakeRequest() {
    PromptRequest request;
    request.dialogId = kDialogId;
    request.caption = L"网络错误";
    request.text = L"您的网络好像不给力,需要重试吗?";
    request.buttons = {{kRetry, L"重 试", true}, {kCancel, L"取 消", false}};
    request.closedResult = kCancel;
    // A program that is quitting has nobody left to retry for.
    request.autoClose = [] { return g_cancelTransfer.load() != 0 || g_appQuitting.load(); };
    request.autoCloseResult = kCancel;
    request.pollMs = kTimerMs;
    return request;
}

RetryPrompt::RetryPrompt(std::function<int()> show) : show_(std::move(show)) {}

int RetryPrompt::Ask() {
    std::shared_ptr<Outcome> mine;
    bool owner = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!open_) {
            open_ = std::make_shared<Outcome>();
            owner = true;
        }
        mine = open_;
        if (!owner) ++waiters_;
    }
    if (owner) {
        const bool retry = !CRetryDialog::IsCancel(show_());
        {
            std::lock_guard<std::mutex> hold(lock_);
            mine->retry = retry;
            mine->done = true;
            open_.reset();
        }
        NotifyGuiWaiters();
    } else {
        // The GUI thread may be the one waiting while a worker's prompt needs it.
        WaitServingRequests([&] {
            std::lock_guard<std::mutex> hold(lock_);
            return mine->done;
        });
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (!owner) --waiters_;
    return mine->retry ? CRetryDialog::kRetry : CRetryDialog::kCancel;
}

bool RetryPrompt::IsOpen() {
    std::lock_guard<std::mutex> hold(lock_);
    return open_ != nullptr;
}

int RetryPrompt::WaiterCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return waiters_;
}

RetryPrompt& SharedRetryPrompt() {
    static RetryPrompt prompt([] { return KvrPrompt(CRetryDialog::MakeRequest()); });
    return prompt;
}

int AskRetry() {
    return SharedRetryPrompt().Ask();
}
