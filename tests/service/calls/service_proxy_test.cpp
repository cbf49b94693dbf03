#include "service/calls/service_proxy.h"

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <stdsoap2.h>

#include "platform/settings/registry.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/call_trace.h"
#include "service/calls/net_error_prompt.h"
#include "service/calls/service_globals.h"
#include "service/calls/soap_pool.h"
#include "tests/service/calls/trace_log_fixture.h"

namespace {

using std::chrono::milliseconds;

// Every test gets its own pool, a scripted prompt, recorded (not slept) waits and clean flags.
class ProxyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousProvider_ = SetPromptProvider(script_);
        previousWait_ = SetRetryWait([this](milliseconds span) {
            waits_.push_back(span);
            if (duringWait_) duringWait_();
        });
    }
    void TearDown() override {
        SetRetryWait(previousWait_);
        SetPromptProvider(previousProvider_);
        g_cancelTransfer = 0;
        g_appQuitting = false;
        g_endpointOverride.clear();
    }

    // An attempt that fails with each status of the script in turn and then succeeds. `sent`
    // says whether the request had gone out when it failed.
    CallSeries::Attempt Scripted(std::vector<int> statuses, bool sent = false) {
        return [this, statuses, sent](soap* context, const char* endpoint) {
            endpoints_.push_back(endpoint);
            contexts_.push_back(context);
            const size_t i = attempts_++;
            if (duringAttempt_) duringAttempt_(i);
            context->error = i < statuses.size() ? statuses[i] : SOAP_OK;
            if (context->error != SOAP_OK && sent) current_->requestSent = true;
            return context->error;
        };
    }

    struct Outcome {
        bool succeeded;
        int retries;
        bool canceled;
        SeriesEnd end;
    };
    Outcome RunSeries(ServiceProxy& proxy, const CallSeries::Attempt& attempt,
                      Resend resend = Resend::Always) {
        TraceLog log;
        CallTrace trace(L"Remote_Test");
        current_ = &proxy;
        const SeriesEnd end = CallSeries::Run(proxy, trace, attempt, resend);
        return {end == SeriesEnd::Answered, trace.retries, trace.canceled, end};
    }

    SoapPool pool_;
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    std::shared_ptr<PromptProvider> previousProvider_;
    RetryWait previousWait_;
    std::vector<milliseconds> waits_;
    std::vector<std::string> endpoints_;
    std::vector<soap*> contexts_;
    size_t attempts_ = 0;
    ServiceProxy* current_ = nullptr;
    std::function<void()> duringWait_;
    std::function<void(size_t)> duringAttempt_;
};

TEST_F(ProxyTest, TakesAContextWithThreeSecondTimeOuts) {
    ServiceProxy proxy(pool_);
    ASSERT_NE(proxy.context(), nullptr);
    EXPECT_EQ(proxy.context()->recv_timeout, 3);
    EXPECT_EQ(proxy.context()->send_timeout, 3);
    EXPECT_EQ(proxy.context()->connect_timeout, 3);
    EXPECT_EQ(proxy.context()->accept_timeout, 3);
    EXPECT_EQ(proxy.context()->recv_maxlength, ServiceProxy::kMaxAnswerBytes);
    EXPECT_TRUE(proxy.interactive);
    EXPECT_FALSE(proxy.keepContext);
    EXPECT_EQ(pool_.FreeCount(), SoapPool::kCount - 1);
}

TEST_F(ProxyTest, ConnectionCheck) {
    std::vector<std::unique_ptr<ServiceProxy>> holders;
    for (int i = 0; i < SoapPool::kCount; ++i) holders.push_back(std::make_unique<ServiceProxy>(pool_));
    ServiceProxy without(pool_);
    EXPECT_EQ(without.context(), nullptr);
    EXPECT_EQ(without.CheckContext(), kCallNoContext);
    holders.pop_back();
    EXPECT_EQ(without.CheckContext(), kCallSucceeded) << "a context came back";

    soap* before = without.context();
    before->error = SOAP_TCP_ERROR;
    EXPECT_EQ(without.CheckContext(), kCallSucceeded);
    EXPECT_EQ(without.context()->error, SOAP_OK) << "a context left with an error is replaced";

    g_appQuitting = true;
    EXPECT_EQ(without.CheckContext(), kCallQuitting);
}

TEST_F(ProxyTest, EndpointOverrideCountsOnlyForProxiesBuiltAfterIt) {
    ServiceProxy before(pool_);
    g_endpointOverride = "http://127.0.0.1:9/elsewhere.asmx";
    ServiceProxy after(pool_);
    g_endpointOverride = "http://127.0.0.1:10/changed-later.asmx";
    EXPECT_EQ(std::string(before.Endpoint()), BuiltInEndpoint());
    EXPECT_TRUE(before.useDefaultEndpoint);
    EXPECT_EQ(std::string(after.Endpoint()), "http://127.0.0.1:9/elsewhere.asmx");
    EXPECT_FALSE(after.useDefaultEndpoint);
}

TEST_F(ProxyTest, BuiltInEndpointIsASettingWithTheStandInAsDefault) {
    TempDir config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
    ReloadBuiltInEndpoint();
    EXPECT_EQ(BuiltInEndpoint(), kDefaultServiceEndpoint);
    EXPECT_EQ(std::string(kDefaultServiceEndpoint).rfind("http://127.0.0.1:", 0), 0u);
    ASSERT_TRUE(CreateRegKey(g_regKeyPath));
    ASSERT_TRUE(
        WriteRegString(g_regKeyPath, L"http://127.0.0.1:4711/kelvaronWS/service.asmx", kEndpointValueName));
    ReloadBuiltInEndpoint();
    ServiceProxy proxy(pool_);
    EXPECT_EQ(std::string(proxy.Endpoint()), "http://127.0.0.1:4711/kelvaronWS/service.asmx");
    ASSERT_TRUE(WriteRegString(g_regKeyPath, L"", kEndpointValueName));
    ReloadBuiltInEndpoint();
    EXPECT_EQ(BuiltInEndpoint(), kDefaultServiceEndpoint) << "an empty setting keeps the default";
}

TEST_F(ProxyTest, SeriesOutcomes) {
    const int E = SOAP_TCP_ERROR;
    struct Case {
        const char* name;
        std::vector<int> statuses;
        bool interactive;
        std::vector<int> answers;  // prompt answers in turn
        bool succeeded;
        size_t attempts;
        int retries;
        bool canceled;
    };
    const Case cases[] = {
        {"first attempt succeeds", {}, true, {}, true, 1, 0, false},
        {"second attempt succeeds", {E}, true, {}, true, 2, 1, false},
        {"silent proxy gives up after five", std::vector<int>(99, E), false, {}, false, 5, 5, true},
        {"retry twice then cancel", std::vector<int>(99, E), true, {1, 1, 2}, false, 15, 15, true},
        {"retry once then succeed", std::vector<int>(7, E), true, {1}, true, 8, 7, false},
        {"closed prompt is cancel", std::vector<int>(99, E), true, {}, false, 5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attempts_ = 0;
        waits_.clear();
        script_ = std::make_shared<ScriptedPromptProvider>();
        SetPromptProvider(script_);
        for (int answer : c.answers) script_->Push(answer);
        ServiceProxy proxy(pool_);
        proxy.interactive = c.interactive;
        const Outcome out = RunSeries(proxy, Scripted(c.statuses));
        EXPECT_EQ(out.succeeded, c.succeeded);
        EXPECT_EQ(attempts_, c.attempts);
        EXPECT_EQ(out.retries, c.retries);
        EXPECT_EQ(out.canceled, c.canceled);
        EXPECT_EQ(waits_, std::vector<milliseconds>(c.retries, milliseconds(250)));
        EXPECT_EQ(script_->Count(),
                  c.interactive && !c.succeeded ? std::max<size_t>(c.answers.size(), 1) : c.answers.size());
        if (!c.succeeded) {
            EXPECT_EQ(proxy.context()->error, E) << "the next check replaces this context";
        }
        EXPECT_EQ(pool_.FreeCount(), SoapPool::kCount - 1) << "no context lost on the way";
    }
}

TEST_F(ProxyTest, EveryFailedAttemptRunsOnAFreshContext) {
    ServiceProxy proxy(pool_);
    proxy.interactive = false;
    std::vector<uint64_t> limits;
    duringAttempt_ = [&](size_t i) { limits.push_back(contexts_[i]->recv_maxlength); };
    RunSeries(proxy, Scripted({SOAP_EOF, SOAP_EOF}));
    ASSERT_EQ(contexts_.size(), 3u);
    EXPECT_NE(contexts_[0], contexts_[1]);
    EXPECT_NE(contexts_[1], contexts_[2]);
    EXPECT_EQ(endpoints_[0], BuiltInEndpoint());
    EXPECT_EQ(limits, std::vector<uint64_t>(3, ServiceProxy::kMaxAnswerBytes)) << "the receive limit on each";
}

TEST_F(ProxyTest, CancelFlagStopsTheSeries) {
    ServiceProxy proxy(pool_);
    g_cancelTransfer = 1;
    Outcome out = RunSeries(proxy, Scripted({}));
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(attempts_, 0u) << "nothing is sent";
    EXPECT_EQ(out.retries, 0);
    EXPECT_FALSE(out.canceled) << "no retry line";

    // Set during the second attempt: that attempt and its wait finish, then nothing more.
    g_cancelTransfer = 0;
    attempts_ = 0;
    duringAttempt_ = [](size_t i) {
        if (i == 1) g_cancelTransfer = 1;
    };
    out = RunSeries(proxy, Scripted(std::vector<int>(9, SOAP_EOF)));
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(attempts_, 2u);
    EXPECT_EQ(out.retries, 2);
}

TEST_F(ProxyTest, CancelFlagClosesTheOpenPrompt) {
    ServiceProxy proxy(pool_);
    script_->PushHoldOpen();
    std::thread canceller([this] {
        script_->WaitShown(1);
        g_cancelTransfer = 1;
    });
    const Outcome out = RunSeries(proxy, Scripted(std::vector<int>(9, SOAP_EOF)));
    canceller.join();
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(attempts_, 5u);
    EXPECT_TRUE(out.canceled);
}

TEST_F(ProxyTest, StateChangingCallIsNotSentAgainOnceItWentOut) {
    ServiceProxy proxy(pool_);
    Outcome out = RunSeries(proxy, Scripted({SOAP_EOF}, /*sent=*/true), Resend::UntilSent);
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.end, SeriesEnd::AnswerLost) << "sent, answer lost: the outcome is unknown";
    EXPECT_EQ(attempts_, 1u);
    EXPECT_EQ(out.retries, 1);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(script_->Count(), 0u) << "no prompt offers to send it again";

    // The service's fault is its answer: a refusal, not an unknown outcome.
    for (const int fault : {SOAP_CLI_FAULT, SOAP_SVR_FAULT, SOAP_FAULT}) {
        attempts_ = 0;
        proxy.CheckContext();
        out = RunSeries(proxy, Scripted({fault}, /*sent=*/true), Resend::UntilSent);
        EXPECT_EQ(out.end, SeriesEnd::Failed) << fault;
    }

    // A request that never went out (no connection) is tried again as usual.
    attempts_ = 0;
    proxy.CheckContext();
    out = RunSeries(proxy, Scripted({SOAP_TCP_ERROR, SOAP_TCP_ERROR}, /*sent=*/false), Resend::UntilSent);
    EXPECT_TRUE(out.succeeded);
    EXPECT_EQ(attempts_, 3u);
}

TEST_F(ProxyTest, PoolEmptyAfterAFailedAttemptEndsTheSeries) {
    ServiceProxy proxy(pool_);
    std::vector<soap*> grabbed;
    // Another thread takes every free context while this series waits.
    duringWait_ = [&] {
        while (soap* c = pool_.FreeCount() > 0 ? pool_.Acquire() : nullptr) grabbed.push_back(c);
    };
    const Outcome out = RunSeries(proxy, Scripted(std::vector<int>(9, SOAP_EOF)));
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(attempts_, 1u) << "the engine never runs without a context";
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(proxy.context(), nullptr);
    ASSERT_EQ(script_->Count(), 1u);
    EXPECT_EQ(script_->History()[0].text, L"soap pool full!");
    EXPECT_EQ(proxy.CheckContext(), kCallNoContext);
    for (soap* c : grabbed) pool_.Release(c);
}

}  // namespace
