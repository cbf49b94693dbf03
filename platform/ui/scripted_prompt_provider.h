// A prompt provider for tests and scripted runs: answers come from a script, every request is
// recorded with the thread it ran on, and a prompt can be held open until its auto-close
// condition fires.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/prompt_provider.h"

class ScriptedPromptProvider : public PromptProvider {
  public:
    // One scripted step: answer at once, or stay open until the prompt's auto-close condition
    // (polled at its interval) or Release() ends it.
    struct Step {
        int answer = IDOK;
        bool holdOpen = false;
    };
    struct Shown {
        bool isPrompt = false;
        int dialogId = 0;
        std::wstring caption;
        std::wstring text;
        unsigned type = 0;
        std::thread::id thread;
        int answer = 0;
    };

    void Push(int answer) { PushStep({answer, false}); }
    void PushHoldOpen() { PushStep({0, true}); }
    void PushStep(Step step);

    // Ends the held prompt (the next one, when none is open yet) with this answer.
    void Release(int answer);
    // Blocks until `count` requests have been shown (opened), with a bound; false when it passed.
    bool WaitShown(size_t count, int boundMs = 10000);

    std::vector<Shown> History() const;
    size_t Count() const;

    int ShowMessageBox(const MessageBoxRequest& request) override;
    int ShowPrompt(const PromptRequest& request) override;

  private:
    // An empty script answers with the closed answer.
    int Run(Shown shown, int closedAnswer, const PromptRequest* prompt);

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Step> script_;
    std::vector<Shown> history_;
    size_t opened_ = 0;
    bool released_ = false;
    int releasedAnswer_ = 0;
};
