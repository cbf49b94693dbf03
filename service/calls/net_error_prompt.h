// The network-error prompt: after a series of failed attempts the user is asked whether to try
// again. Calls on several threads share one open prompt and all take its answer; a transfer
// being cancelled, or the program quitting, closes it as Cancel.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui/prompt_provider.h"

// Dialog 424 as a plain description shown through the prompt provider.
class CRetryDialog {
  public:
    static constexpr int kDialogId = 424;
    static constexpr int kRetry = 1;   // the "重 试" button (1096) and Enter
    static constexpr int kCancel = 2;  // the "取 消" button (2000), Esc, the close box, the timer
    static constexpr int kTimerMs = 200;

    // The timer closes the prompt as Cancel once g_cancelTransfer or g_appQuitting is set.
    static PromptRequest MakeRequest();
    // Result 2 is Cancel; any other result is Retry.
    static bool IsCancel(int result) { return result == kCancel; }
};

// One prompt at a time for every thread: the first caller shows it, callers that arrive while it
// is open wait (serving GUI requests when they are the GUI thread) and take its answer.
class RetryPrompt {
  public:
    // `show` shows the prompt and returns its dialog result.
    explicit RetryPrompt(std::function<int()> show);
    // 1 for Retry, 2 for Cancel.
    int Ask();

    bool IsOpen();
    // Callers waiting for the open prompt's answer.
    int WaiterCount();

  private:
    struct Outcome {
        bool done = false;
        bool retry = true;
    };

    std::function<int()> show_;
    // g_retryPromptLock: guards open_ and the outcomes; never held while the prompt is open.
    std::mutex lock_;
    std::shared_ptr<Outcome> open_;
    int waiters_ = 0;
};

// The program's shared prompt: dialog 424 through KvrPrompt.
RetryPrompt& SharedRetryPrompt();
// SharedRetryPrompt().Ask(): 1 Retry, 2 Cancel.
int AskRetry();
