#include "platform/ui/scripted_prompt_provider.h"

#include <chrono>

void ScriptedPromptProvider::PushStep(Step step) {
    std::lock_guard<std::mutex> hold(lock_);
    script_.push_back(step);
}

void ScriptedPromptProvider::Release(int answer) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        released_ = true;
        releasedAnswer_ = answer;
    }
    changed_.notify_all();
}

bool ScriptedPromptProvider::WaitShown(size_t count, int boundMs) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(boundMs), [&] { return opened_ >= count; });
}

std::vector<ScriptedPromptProvider::Shown> ScriptedPromptProvider::History() const {
    std::lock_guard<std::mutex> hold(lock_);
    return history_;
}

size_t ScriptedPromptProvider::Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return history_.size();
}

int ScriptedPromptProvider::ShowMessageBox(const MessageBoxRequest& request) {
    Shown shown;
    shown.caption = request.caption;
    shown.text = request.text;
    shown.type = request.type;
    return Run(shown, MessageBoxClosedAnswer(request.type), nullptr);
}

int ScriptedPromptProvider::ShowPrompt(const PromptRequest& request) {
    Shown shown;
    shown.isPrompt = true;
    shown.dialogId = request.dialogId;
    shown.caption = request.caption;
    shown.text = request.text;
    return Run(shown, request.closedResult, &request);
}

int ScriptedPromptProvider::Run(Shown shown, int closedAnswer, const PromptRequest* prompt) {
    shown.thread = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(lock_);
    Step step{closedAnswer, false};
    if (!script_.empty()) {
        step = script_.front();
        script_.pop_front();
    }
    ++opened_;
    changed_.notify_all();
    int answer = step.answer;
    if (step.holdOpen) {
        const auto interval = std::chrono::milliseconds(prompt != nullptr ? prompt->pollMs : 10);
        for (;;) {
            if (changed_.wait_for(hold, interval, [&] { return released_; })) {
                answer = releasedAnswer_;
                released_ = false;
                break;
            }
            // The condition is the caller's; test it without holding our lock.
            hold.unlock();
            const bool closeNow = prompt != nullptr && prompt->autoClose && prompt->autoClose();
            hold.lock();
            if (closeNow) {
                answer = prompt->autoCloseResult;
                break;
            }
        }
    }
    shown.answer = answer;
    history_.push_back(shown);
    changed_.notify_all();
    return answer;
}
