// The stand-in content service for one test, and the service globals its calls rely on: started on a
// free loopback port, the calls go to it as the user "demo", prompts go to the test's provider and
// retries do not wait. Stop puts every global back, so the next test starts from the program's state.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "standin/service/content_service.h"
#include "standin/service/wire_codec.h"

namespace kvr::test {

class StandinHarness {
  public:
    StandinHarness() = default;
    StandinHarness(const StandinHarness&) = delete;
    StandinHarness& operator=(const StandinHarness&) = delete;

    ::testing::AssertionResult Start(std::unique_ptr<standin::ContentService>& service,
                                     const standin::ServiceConfig& config,
                                     std::shared_ptr<PromptProvider> prompts) {
        service = std::make_unique<standin::ContentService>(config, standin::MakeSoapCodec());
        std::string error;
        if (!service->Start(0, error))
            return ::testing::AssertionFailure() << "the stand-in did not start: " << error;
        previousProvider_ = SetPromptProvider(std::move(prompts));
        previousWait_ = SetRetryWait([](std::chrono::milliseconds) {});
        g_endpointOverride = service->Address();
        g_userName.Set(L"demo");
        started_ = true;
        return ::testing::AssertionSuccess();
    }

    // Stops the service, when there is one, and puts the globals back.
    void Stop(std::unique_ptr<standin::ContentService>& service) {
        if (service) service->Stop();
        if (!started_) return;
        started_ = false;
        g_endpointOverride.clear();
        g_appQuitting = false;
        g_cancelTransfer = 0;
        g_userName.Set(L"");
        SetRetryWait(previousWait_);
        SetPromptProvider(previousProvider_);
    }

  private:
    bool started_ = false;
    std::shared_ptr<PromptProvider> previousProvider_;
    RetryWait previousWait_;
};

}  // namespace kvr::test
