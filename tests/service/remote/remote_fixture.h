// A proxy talking to a scripted service on 127.0.0.1, with its own pool, a run log and a settings
// folder in temporary folders, a scripted prompt and waits that do not sleep.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include <gtest/gtest.h>

#include "platform/ui/scripted_prompt_provider.h"
#include "protocol/soap_server.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/downloaded_bytes.h"
#include "service/remote/remote_call.h"
#include "tests/protocol/loopback_peer.h"
#include "tests/service/calls/trace_log_fixture.h"
#include "tests/support/temp_dir.h"

inline std::wstring Text(const wchar_t* field) {
    return field != nullptr ? field : L"(null)";
}

class RemoteTest : public ::testing::Test {
  protected:
    RemoteTest() {
        service_.SetRequestObserver([this](soap*, int operation) {
            std::lock_guard<std::mutex> hold(lock_);
            ++requests_[operation];
            return SOAP_OK;
        });
    }
    void SetUp() override {
        ASSERT_TRUE(peer_.Started());
        previousProvider_ = SetPromptProvider(script_);
        previousWait_ = SetRetryWait([](std::chrono::milliseconds) {});
        g_endpointOverride = peer_.Endpoint();
        proxy_ = std::make_unique<ServiceProxy>(pool_);
        proxy_->interactive = false;
        g_userName.Set(L"小明");
        bytesBefore_ = DownloadedBytes();
    }
    void TearDown() override {
        proxy_.reset();
        g_endpointOverride.clear();
        g_appQuitting = false;
        g_cancelTransfer = 0;
        g_userName.Set(L"");
        SetRetryWait(previousWait_);
        SetPromptProvider(previousProvider_);
    }

    // Requests the service received for the operation with this request class.
    template <class Request>
    int Received() {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_[kvr::soapc::OperationOf<Request>::index];
    }
    uint64_t Counted() const { return DownloadedBytes() - bytesBefore_; }
    std::wstring LogText() const { return kvr::Utf16LEToWide(log_.Bytes()); }

    // The operation's handler records the request's fields ("name=value;" each, "(null)" for an
    // absent text) and lets `answer` fill the response.
    template <class Request>
    using Response = typename kvr::soapc::OperationOf<Request>::Response;
    template <class Request>
    void Serve(std::function<int(soap*, Response<Request>&)> answer) {
        service_.On<Request>([this, answer](soap* ctx, const Request& req, Response<Request>& resp) {
            std::wstring fields;
            Request::VisitFields(req, [&](const char* tag, const auto& field) {
                using Field = std::decay_t<decltype(field)>;
                fields += kvr::Utf8ToWide(tag + 4) + L"=";
                if constexpr (std::is_same_v<Field, wchar_t*>) {
                    fields += Text(field);
                } else if constexpr (std::is_arithmetic_v<Field>) {
                    fields += std::to_wstring(field);
                }
                fields += L";";
            });
            {
                std::lock_guard<std::mutex> hold(lock_);
                captured_[kvr::soapc::OperationOf<Request>::index] = fields;
            }
            return answer(ctx, resp);
        });
    }
    // Answers with this text as the result.
    template <class Request>
    void ServeText(const std::wstring& text) {
        Serve<Request>([text](soap* ctx, Response<Request>& resp) {
            *remote::ResultAs<wchar_t*>(resp) = kvr::soapc::DupWide(ctx, text);
            return SOAP_OK;
        });
    }
    template <class Request>
    void ServeNumber(int number) {
        Serve<Request>([number](soap*, Response<Request>& resp) {
            *remote::ResultAs<int>(resp) = number;
            return SOAP_OK;
        });
    }
    template <class Request>
    std::wstring Captured() {
        std::lock_guard<std::mutex> hold(lock_);
        return captured_[kvr::soapc::OperationOf<Request>::index];
    }

    // The operation's handler answers with a fault.
    template <class Request>
    void Fail() {
        service_.On<Request>(
            [](soap* ctx, const Request&, typename kvr::soapc::OperationOf<Request>::Response&) {
                return kvr::soapc::ReceiverFault(ctx, "scripted failure");
            });
    }

    TempDir home_;
    ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().string()};
    ScopedEnv kvrHome_{"KVR_HOME", home_.path().string()};
    TraceLog log_;
    kvr::soapc::SoapService service_;
    kvr::test::LoopbackPeer peer_{service_};
    SoapPool pool_;
    std::unique_ptr<ServiceProxy> proxy_;
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    std::shared_ptr<PromptProvider> previousProvider_;
    RetryWait previousWait_;
    uint64_t bytesBefore_ = 0;
    std::mutex lock_;
    std::map<int, int> requests_;
    std::map<int, std::wstring> captured_;
};
