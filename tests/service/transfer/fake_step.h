// A transaction step whose work is a function; it reports its progress like the standard steps.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "service/transfer/trans_operation.h"

struct FakeStep : WSTransOperation {
    using Body = std::function<int(FakeStep&, ProgressInfo&, const MsgTarget&)>;
    FakeStep(const wchar_t* name, std::wstring comment, CWSTransManager* manager, Body body_)
        : WSTransOperation(name, std::move(comment), manager), body(std::move(body_)) {}
    int Execute(const MsgTarget& notify) override {
        thread = std::this_thread::get_id();
        ProgressInfo info;
        BeginProgress(info);
        SendProgress(info, notify);
        if (body && body(*this, info, notify) == 0) return Fail(notify);
        const int result = Succeed(info, notify, previewText.empty() ? comment : previewText, data, dataSize);
        // Only after the last report was delivered: a step waiting for this one sees it in the window.
        ran = true;
        return result;
    }
    Body body;
    std::thread::id thread;
    std::atomic<bool> ran{false};
    std::wstring previewText;
    const unsigned char* data = nullptr;
    int dataSize = 0;
};
