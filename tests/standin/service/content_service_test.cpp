// The service's HTTP side and test control over raw loopback connections. A plain-text codec stands in
// for SOAP here so that these tests see the framing and the scripts alone.
#include "standin/service/content_service.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "tests/standin/service/raw_http.h"
#include "tests/standin/service/temp_dir.h"
#include "tests/standin/service/test_config.h"

namespace kvr::standin {
namespace {

// Request body: the operation on the first line, then "name=value" lines. Answers: "kind:text", sent
// with status 200, or 500 for a fault.
class PlainCodec : public WireCodec {
  public:
    std::string Exchange(const std::string& httpRequest, const CallHandler& handler) override {
        std::istringstream in(httpRequest.substr(httpRequest.find("\r\n\r\n") + 4));
        ServiceRequest request;
        std::getline(in, request.operation);
        if (request.operation.empty()) return HttpResponse(400, "text/plain", "unreadable");
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) request.texts[line.substr(0, eq)] = line.substr(eq + 1);
        }
        const CallOutcome outcome = handler(request);
        const ServiceAnswer& answer = outcome.answer;
        switch (outcome.kind) {
            case CallOutcome::Kind::Answer:
                return HttpResponse(
                    answer.kind == ServiceAnswer::Kind::Fault ? 500 : 200, "text/plain",
                    std::to_string(static_cast<int>(answer.kind)) + ":" +
                        (answer.kind == ServiceAnswer::Kind::Number ? std::to_string(answer.number)
                                                                    : answer.text));
            case CallOutcome::Kind::Envelope:
                return HttpResponse(200, "text/plain",
                                    "scripted " + std::to_string(static_cast<int>(outcome.envelope)));
            case CallOutcome::Kind::Raw:
                return outcome.raw;
            case CallOutcome::Kind::Drop:
                return {};
        }
        return {};
    }
};

class ContentServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service_ = std::make_unique<ContentService>(TestConfig(dir_.path()), std::make_unique<PlainCodec>(),
                                                    [this](const std::string& line) {
                                                        std::lock_guard guard(logLock_);
                                                        log_ += line + "\n";
                                                    });
        std::string error;
        ASSERT_TRUE(service_->Start(0, error)) << error;
    }
    std::string Soap(const std::string& body) { return HttpPost(service_->Port(), kServicePath, body); }

    TempDir dir_;
    std::mutex logLock_;
    std::string log_;
    std::unique_ptr<ContentService> service_;
};

TEST_F(ContentServiceTest, ServesTheEndpointOnLoopbackAndRefusesOtherPaths) {
    EXPECT_EQ(service_->Address(),
              "http://127.0.0.1:" + std::to_string(service_->Port()) + "/kelvaronWS/service.asmx");
    EXPECT_GT(service_->Port(), 0);

    const std::string answer = Soap("GetPoint\nname=demo");
    EXPECT_EQ(HttpStatus(answer), 200);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    EXPECT_EQ(HttpBody(answer), "1:30");

    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"GET /other HTTP/1.1\r\n\r\n", 404},
        {"GET /kelvaronWS/service.asmx HTTP/1.1\r\n\r\n", 405},
        {"POST /kelvaronWS/service.asmx HTTP/1.1\r\nHost: x\r\n\r\n", 411},
        {"POST /kelvaronWS/service.asmx HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n", 413},
        {"GET /kelvaronWS/pages/help.htm HTTP/1.1\r\n\r\n", 200},
        {"GET /kelvaronWS/pages/../folders.tsv HTTP/1.1\r\n\r\n", 404},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpStatus(RawExchange(service_->Port(), c.request)), c.status) << c.request;
}

TEST_F(ContentServiceTest, StartsOnceAndKeepsItsAccountsForTheNextService) {
    std::string error;
    EXPECT_FALSE(service_->Start(0, error));
    Soap("ChargePoint\nname=demo\ncode=" + std::string(kTestCode));
    service_->Stop();
    EXPECT_FALSE(service_->Start(0, error));

    ContentService next(TestConfig(dir_.path()), std::make_unique<PlainCodec>());
    ASSERT_TRUE(next.Start(0, error)) << error;
    EXPECT_EQ(HttpBody(HttpPost(next.Port(), kServicePath, "GetPoint\nname=demo")), "1:130");
}

TEST_F(ContentServiceTest, BrokenRequestsEndTheirConnectionAndNothingElse) {
    const std::string cases[] = {
        "",
        "POST",
        "\x01\x02\x03\r\n\r\n",
        "POST /kelvaronWS/service.asmx HTTP/1.1\r\nContent-Length: 100\r\n\r\nGetPoint\n",
        "POST /kelvaronWS/service.asmx HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        std::string(70000, 'A'),
    };
    for (const auto& request : cases) {
        const int port = service_->Port();
        const int status = HttpStatus(RawExchange(port, request));
        EXPECT_TRUE(status == 0 || (status >= 400 && status < 500)) << status;
    }
    EXPECT_EQ(HttpBody(Soap("GetPoint\nname=demo")), "1:30");
}

TEST_F(ContentServiceTest, UnreadableRequestsAndUnservedOperationsGetFaults) {
    EXPECT_EQ(HttpStatus(Soap("")), 400);
    const std::string unserved = Soap("GetJfPaiHang");
    EXPECT_EQ(HttpStatus(unserved), 500);
    EXPECT_EQ(HttpBody(unserved).rfind("5:operation not served", 0), 0u);
}

TEST_F(ContentServiceTest, ScriptedAnswersReplaceTheServicesOwn) {
    struct Case {
        Script script;
        int status;
        std::string bodyStart;
    };
    Script value = Script::Of(ScriptKind::Value);
    value.value = ServiceAnswer::OfNumber(42);
    Script fault = Script::Of(ScriptKind::Fault);
    fault.fault = FaultCode::Receiver;
    Script notFound = Script::Of(ScriptKind::HttpError);
    notFound.httpStatus = 404;
    Script shortDelay = Script::Of(ScriptKind::Delay);
    shortDelay.delay = std::chrono::milliseconds(1);
    const Case cases[] = {
        {value, 200, "1:42"},
        {fault, 500, "5:scripted fault"},
        {notFound, 404, "<html>"},
        {Script::Of(ScriptKind::Soap11Envelope), 200, "scripted 3"},
        {Script::Of(ScriptKind::WrongElement), 200, "scripted 4"},
        {Script::Of(ScriptKind::MissingResult), 200, "scripted 5"},
        {Script::Of(ScriptKind::EmptyResult), 200, "scripted 6"},
        {shortDelay, 200, "1:30"},
    };
    for (const auto& c : cases) {
        service_->Control().SetScript("GetPoint", c.script);
        const std::string answer = Soap("GetPoint\nname=demo");
        EXPECT_EQ(HttpStatus(answer), c.status) << static_cast<int>(c.script.kind);
        EXPECT_EQ(HttpBody(answer).rfind(c.bodyStart, 0), 0u) << HttpBody(answer);
    }
    service_->Control().ClearScripts();
    EXPECT_EQ(HttpBody(Soap("GetPoint\nname=demo")), "1:30");
}

TEST_F(ContentServiceTest, CloseAfterHeadersSendsLessThanTheHeaderPromises) {
    service_->Control().SetScript("GetPoint", Script::Of(ScriptKind::CloseAfterHeaders));
    const std::string answer = Soap("GetPoint\nname=demo");
    EXPECT_EQ(HttpStatus(answer), 200);
    EXPECT_NE(answer.find("Content-Length: 4096"), std::string::npos);
    EXPECT_EQ(HttpBody(answer), "");
}

TEST_F(ContentServiceTest, FailingTheFirstCallsThenAnsweringCountsAndCapturesEveryCall) {
    service_->Control().SetScript("GetPoint", Script::Of(ScriptKind::HttpError, 2));
    EXPECT_EQ(HttpStatus(Soap("GetPoint\nname=demo")), 500);
    EXPECT_EQ(HttpStatus(Soap("GetPoint\nname=demo")), 500);
    EXPECT_EQ(HttpBody(Soap("GetPoint\nname=demo")), "1:30");
    EXPECT_EQ(service_->Control().CallCount("GetPoint"), 3);
    EXPECT_EQ(service_->Control().TotalCalls(), 3);
    const auto captured = service_->Control().Captured("GetPoint");
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(captured[2].request.Text("name"), "demo");
    EXPECT_EQ(captured[2].body, "GetPoint\nname=demo");
    service_->Control().ClearCaptured();
    EXPECT_EQ(service_->Control().CallCount("GetPoint"), 0);
    EXPECT_TRUE(service_->Control().Captured("GetPoint").empty());
}

TEST_F(ContentServiceTest, TheLogNamesOperationsButNoSecret) {
    Soap("CheckLogin\nname=demo\npw=secret99");
    Soap(std::string("ChargePoint\nname=demo\ncode=") + kTestCode);
    std::lock_guard guard(logLock_);
    EXPECT_NE(log_.find("CheckLogin: ok"), std::string::npos) << log_;
    EXPECT_NE(log_.find("ChargePoint: ok"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("secret99"), std::string::npos);
    EXPECT_EQ(log_.find(kTestCode), std::string::npos);
    EXPECT_EQ(log_.find("demo"), std::string::npos);
}

TEST_F(ContentServiceTest, DelayedCallsDoNotHoldUpOthersAndStopEndsThem) {
    Script stall = Script::Of(ScriptKind::Delay);
    stall.delay = std::chrono::hours(1);
    service_->Control().SetScript("GetJifen", stall);
    std::vector<std::future<std::string>> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::async(std::launch::async, [this] { return Soap("GetJifen\nname=demo"); }));
    }
    while (service_->Control().CallCount("GetJifen") < 4) std::this_thread::yield();
    // Four connections wait in their delay; another one is still answered.
    EXPECT_EQ(HttpBody(Soap("GetPoint\nname=demo")), "1:30");
    service_->Stop();
    for (auto& f : stalled) EXPECT_EQ(f.get(), "");
}

}  // namespace
}  // namespace kvr::standin
