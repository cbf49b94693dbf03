#include "service/calls/service_proxy.h"

#include <mutex>
#include <thread>

#include <stdsoap2.h>

#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "service/calls/call_trace.h"
#include "service/calls/net_error_prompt.h"
#include "service/calls/service_globals.h"
#include "service/calls/soap_pool.h"

namespace {

std::mutex g_endpointLock;
bool g_endpointLoaded = false;
std::string g_builtInEndpoint;

std::mutex g_waitLock;
RetryWait g_retryWait;

void Wait(std::chrono::milliseconds span) {
    RetryWait wait;
    {
        std::lock_guard<std::mutex> hold(g_waitLock);
        wait = g_retryWait;
    }
    if (wait) {
        wait(span);
    } else {
        std::this_thread::sleep_for(span);
    }
}

// The engine calls this for every read of the answer: the request has gone out by then.
size_t RecvNoticingSend(soap* context, char* buffer, size_t length) {
    auto* hook = static_cast<ServiceProxy::ReceiveHook*>(context->user);
    hook->sent->store(true);
    return hook->recv(context, buffer, length);
}

}  // namespace

std::string BuiltInEndpoint() {
    std::lock_guard<std::mutex> hold(g_endpointLock);
    if (!g_endpointLoaded) {
        std::wstring value;
        g_builtInEndpoint = ReadRegString(g_regKeyPath, kEndpointValueName, value) && !value.empty()
                                ? kvr::WideToUtf8(value)
                                : kDefaultServiceEndpoint;
        g_endpointLoaded = true;
    }
    return g_builtInEndpoint;
}

void ReloadBuiltInEndpoint() {
    {
        std::lock_guard<std::mutex> hold(g_endpointLock);
        g_endpointLoaded = false;
    }
    BuiltInEndpoint();
}

RetryWait SetRetryWait(RetryWait wait) {
    std::lock_guard<std::mutex> hold(g_waitLock);
    std::swap(g_retryWait, wait);
    return wait;
}

ServiceProxy::ServiceProxy() : ServiceProxy(GlobalSoapPool()) {}

ServiceProxy::ServiceProxy(SoapPool& pool) : pool_(pool), builtIn_(BuiltInEndpoint()) {
    TakeContext();
    if (!g_endpointOverride.empty()) {
        endpoint_ = g_endpointOverride;
        useDefaultEndpoint = false;
    }
}

ServiceProxy::~ServiceProxy() {
    if (!keepContext) ReleaseContext();
}

const char* ServiceProxy::Endpoint() const {
    return useDefaultEndpoint ? builtIn_.c_str() : endpoint_.c_str();
}

bool ServiceProxy::TakeContext() {
    context_ = pool_.Acquire();
    if (context_ == nullptr) return false;
    soap_init(context_);
    context_->recv_timeout = context_->send_timeout = kTimeoutSeconds;
    context_->connect_timeout = context_->accept_timeout = kTimeoutSeconds;
    context_->recv_maxlength = kMaxAnswerBytes;
    hook_ = ReceiveHook{context_->frecv, &requestSent};
    context_->user = &hook_;
    context_->frecv = RecvNoticingSend;
    return context_->error == SOAP_OK;
}

void ServiceProxy::ReleaseContext() {
    if (context_ == nullptr) return;
    pool_.Release(context_);
    context_ = nullptr;
}

int ServiceProxy::CheckContext() {
    if (g_appQuitting) return kCallQuitting;
    if (context_ != nullptr && context_->error == SOAP_OK) return kCallSucceeded;
    ReleaseContext();
    return TakeContext() ? kCallSucceeded : kCallNoContext;
}

void ServiceProxy::FreeAnswer() {
    if (context_ == nullptr) return;
    soap_destroy(context_);
    soap_end(context_);
}

namespace {

// The status of an answer in which the service itself refused the call.
bool IsServiceFault(int error) {
    return error == SOAP_CLI_FAULT || error == SOAP_SVR_FAULT || error == SOAP_FAULT ||
           error == SOAP_MUSTUNDERSTAND;
}

}  // namespace

SeriesEnd CallSeries::Run(ServiceProxy& proxy, CallTrace& trace, const Attempt& attempt, Resend resend) {
    int attempts = 0;
    for (;;) {
        if (g_cancelTransfer) return SeriesEnd::Failed;
        // The pool was empty when the context was to be replaced: never call the engine without one.
        if (proxy.context_ == nullptr) {
            trace.canceled = true;
            return SeriesEnd::Failed;
        }
        proxy.requestSent = false;
        attempt(proxy.context_, proxy.Endpoint());
        if (proxy.context_->error == SOAP_OK) return SeriesEnd::Answered;

        const int error = proxy.context_->error;
        const bool sent = proxy.requestSent;
        proxy.ReleaseContext();
        Wait(kWait);
        proxy.TakeContext();
        ++trace.retries;
        ++attempts;

        const bool mayHaveTakenEffect = resend == Resend::UntilSent && sent;
        bool giveUp = proxy.context_ == nullptr || mayHaveTakenEffect;
        if (!giveUp && attempts == kAttempts) {
            if (proxy.interactive && AskRetry() == CRetryDialog::kRetry) {
                attempts = 0;
            } else {
                giveUp = true;
            }
        }
        if (giveUp) {
            trace.canceled = true;
            // The next connection check replaces this context before anything is sent.
            if (proxy.context_ != nullptr) proxy.context_->error = error;
            return mayHaveTakenEffect && !IsServiceFault(error) ? SeriesEnd::AnswerLost : SeriesEnd::Failed;
        }
    }
}
