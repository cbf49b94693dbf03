#include "service/calls/soap_pool.h"

#include <stdsoap2.h>
#include <algorithm>

#include "platform/log/zt_log.h"
#include "platform/ui/prompt_provider.h"

void FinishContext(soap* context) {
    soap_destroy(context);
    soap_end(context);
    soap_done(context);
}

SoapPool::SoapPool() {
    Fill();
}

SoapPool::~SoapPool() {
    Clear();
}

void SoapPool::Fill() {
    std::lock_guard<std::mutex> hold(lock_);
    if (contexts_) return;
    count_ = kCount;
    // Each constructed context is initialised by the engine; it is finished before it goes to
    // the free list so that a taker's soap_init never starts over a live context.
    contexts_ = std::make_unique<soap[]>(kCount);
    for (int i = 0; i < kCount; ++i) {
        soap* context = &contexts_[i];
        context->recv_timeout = context->send_timeout = kPoolTimeoutSeconds;
        context->connect_timeout = context->accept_timeout = kPoolTimeoutSeconds;
        FinishContext(context);
        free_.push_back(context);
    }
}

void SoapPool::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!contexts_) return;
    const size_t held = static_cast<size_t>(count_) - free_.size();
    count_ = 0;
    free_.clear();
    if (held == 0) {
        // Destroying the array finishes every context once more, which the engine allows.
        contexts_.reset();
    } else {
        g_log.WriteLine(L"SoapPool::Clear: " + std::to_wstring(held) + L" context(s) still held, not freed");
        // A holder may still use its context: the array stays allocated until the process ends.
        (void)contexts_.release();
    }
}

soap* SoapPool::Acquire() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!free_.empty()) {
            soap* context = free_.front();
            free_.pop_front();
            return context;
        }
    }
    // Shown without the lock: another thread may give a context back meanwhile.
    KvrMessageBox(L"soap pool full!");
    return nullptr;
}

bool SoapPool::Release(soap* context) {
    if (context == nullptr) return false;
    std::lock_guard<std::mutex> hold(lock_);
    const bool ours = contexts_ && context >= &contexts_[0] && context < &contexts_[0] + count_;
    if (!ours || std::find(free_.begin(), free_.end(), context) != free_.end()) return false;
    FinishContext(context);
    free_.push_back(context);
    return true;
}

int SoapPool::FreeCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(free_.size());
}

SoapPool& GlobalSoapPool() {
    static SoapPool pool;
    return pool;
}
