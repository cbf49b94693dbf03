// The wrappers against the in-process stand-in service: real answers, scripted failures, lost
// answers of state-changing calls and one prompt shared by several threads.
#include <functional>
#include <future>

#include "service/calls/net_error_prompt.h"
#include "service/remote/remote_account.h"
#include "service/remote/remote_content.h"
#include "service/remote/remote_tables.h"
#include "standin/service/content_service.h"
#include "tests/service/remote/remote_fixture.h"
#include "tests/support/standin_harness.h"

namespace {

using kvr::standin::Script;
using kvr::standin::ScriptKind;

class StandinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = home_.path() / "service.db";
        config.contentDir = std::filesystem::path(KVR_STANDIN_FIXTURES) / "data" / "content";
        config.demoPassword = "secret99";
        config.demoPoints = 30;
        config.rechargeCodes = {{"ABCD1234EFGH5678", 100, 10, 20}, {"QQQQ1234EFGH5678", 50, 5, 0}};
        // A fatal failure here makes gtest skip the test body, so no test runs against a service
        // that never started.
        ASSERT_TRUE(standin_.Start(service_, config, script_));
    }
    void TearDown() override { standin_.Stop(service_); }
    kvr::standin::TestControl& Control() { return service_->Control(); }
    // The trace log holds UTF-16LE bytes, so it is turned into a wide string before tests search
    // it.
    std::wstring LogText() const { return kvr::Utf16LEToWide(log_.Bytes()); }

    TempDir home_;
    // Points XDG_CONFIG_HOME at the temporary home. It must be declared after home_, because
    // members are initialised in declaration order and this one reads home_.path().
    ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().string()};
    TraceLog log_;
    SoapPool pool_;
    std::unique_ptr<kvr::standin::ContentService> service_;
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    kvr::test::StandinHarness standin_;
};

TEST_F(StandinTest, LoginPointsAndRecharge) {
    ServiceProxy proxy(pool_);
    // The id is set to -1 first, so the check below proves the login wrote it.
    g_userId = -1;
    EXPECT_EQ(Remote_CheckLogin(&proxy, L"demo", L"secret99"), 1);
    EXPECT_GT(g_userId.load(), 0);
    // The call still returns 1 because the service answered. The refusal shows only as g_userId
    // dropping to 0.
    EXPECT_EQ(Remote_CheckLogin(&proxy, L"demo", L"wrong"), 1);
    EXPECT_EQ(g_userId.load(), 0) << "a refused login is the caller's judgement of the id";

    int points = -1;
    EXPECT_EQ(Remote_GetCurPoint(&proxy, points), 1);
    EXPECT_EQ(points, 30);
    EXPECT_EQ(Remote_ChangePoint(&proxy, L"ABCD1234EFGH5678"), 1);
    // -2 is how the wrapper reports a code that was already used; the balance below shows it was
    // not credited twice.
    EXPECT_EQ(Remote_ChangePoint(&proxy, L"ABCD1234EFGH5678"), -2) << "a used code";
    EXPECT_EQ(Remote_GetCurPoint(&proxy, points), 1);
    EXPECT_EQ(points, 130);
    const auto captured = Control().Captured("ChargePoint");
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured[0].request.Text("name"), "demo");
    // The recharge code must not appear anywhere in the trace log.
    EXPECT_EQ(LogText().find(L"ABCD1234"), std::wstring::npos);
}

TEST_F(StandinTest, AStateChangingCallWhoseAnswerWasLostIsNotSentAgainAndSaysSo) {
    std::wstring out;
    const struct {
        const char* operation;
        std::function<int(ServiceProxy*)> call;
    } cases[] = {
        {"ChargePoint", [](ServiceProxy* p) { return Remote_ChangePoint(p, L"QQQQ1234EFGH5678"); }},
        {"ExchangeJifenPoint", [](ServiceProxy* p) { return Remote_Jifen2Point(p, 10, 1); }},
        {"SaveLogInfo", [](ServiceProxy* p) { return Remote_SaveOperation(p, L"t", L"c"); }},
        {"RegisterZidingYi",
         [&](ServiceProxy* p) { return Remote_SaveZiDingYiRes(p, L"表", L"天", L"1", out); }},
    };
    for (const auto& c : cases) {
        ServiceProxy proxy(pool_);
        // CloseAfterHeaders drops the connection after the headers, once, so the request reached
        // the service but its answer is lost.
        Control().SetScript(c.operation, Script::Of(ScriptKind::CloseAfterHeaders, 1));
        // Not 0, which reads as a refusal: a recharge that went through would be retried by the
        // user and reported as a used code.
        EXPECT_EQ(c.call(&proxy), kCallOutcomeUnknown) << c.operation;
        // Exactly one request arrived for each operation, which shows the wrapper did not send the
        // state-changing call again.
        EXPECT_EQ(Control().CallCount(c.operation), 1) << c.operation;
    }
    // The trace log records that the single try ended as canceled, not as a refusal.
    EXPECT_NE(LogText().find(L"retry: 1, canceled"), std::wstring::npos);

    // A refusal in a fault stays a plain failure.
    ServiceProxy proxy(pool_);
    // With a Fault the service did answer, so the outcome is known and the wrapper returns its
    // ordinary failure value, 0.
    Control().SetScript("ChargePoint", Script::Of(ScriptKind::Fault, 1));
    EXPECT_EQ(Remote_ChangePoint(&proxy, L"QQQQ1234EFGH5678"), 0);
}

TEST_F(StandinTest, RetryThroughThePromptAfterFiveFailures) {
    ServiceProxy proxy(pool_);
    // HttpError makes the first five getContent calls fail. After that the prompt offers a retry.
    Control().SetScript("getContent", Script::Of(ScriptKind::HttpError, 5));
    // Push queues the answer the scripted prompt will give when it is shown.
    script_->Push(CRetryDialog::kRetry);
    std::wstring out;
    EXPECT_EQ(Remote_GetContent(L"课文/春天", &proxy, out), 1);
    EXPECT_FALSE(out.empty());
    // 5 failed calls plus the one call after Retry give 6.
    EXPECT_EQ(Control().CallCount("getContent"), 6);
    ASSERT_EQ(script_->Count(), 1u);
    EXPECT_EQ(script_->History()[0].dialogId, 424);
    EXPECT_NE(LogText().find(L"\r\nretry: 5\r\n"), std::wstring::npos);
}

// Runs once with Retry and once with Cancel. Both threads exhaust their tries while the first
// thread's prompt is still open, and both must end with that one prompt's answer.
TEST_F(StandinTest, ThreadsThatRunOutTogetherShareOnePrompt) {
    for (const int answer : {CRetryDialog::kRetry, CRetryDialog::kCancel}) {
        SCOPED_TRACE(answer);
        // A Fault script with no count keeps failing every GetAD call until ClearScripts.
        Control().SetScript("GetAD", Script::Of(ScriptKind::Fault));
        // The next prompt stays open until Release is called or the transfer is cancelled.
        script_->PushHoldOpen();
        auto call = [this] {
            ServiceProxy proxy(pool_);
            std::wstring out;
            return Remote_GetAD(&proxy, out);
        };
        auto first = std::async(std::launch::async, call);
        auto second = std::async(std::launch::async, call);
        // WaitShown blocks until the prompt has been shown once.
        ASSERT_TRUE(script_->WaitShown(1));
        while (SharedRetryPrompt().WaiterCount() < 1) std::this_thread::yield();
        // Scripts are cleared before answering, so the calls made after Retry succeed.
        Control().ClearScripts();
        if (answer == CRetryDialog::kRetry) {
            script_->Release(answer);
        } else {
            // A transfer being cancelled closes the prompt as Cancel.
            g_cancelTransfer = 1;
        }
        const int expected = answer == CRetryDialog::kRetry ? 1 : 0;
        EXPECT_EQ(first.get(), expected);
        EXPECT_EQ(second.get(), expected);
        EXPECT_EQ(script_->Count(), 1u);
        // Each thread makes 5 failing calls before the prompt, which gives 10. Retry adds one
        // successful call per thread, which gives 12.
        EXPECT_EQ(Control().CallCount("GetAD"), answer == CRetryDialog::kRetry ? 12 : 10);
        // A fresh provider is installed and the captured requests are cleared. The Cancel round's
        // expected count of 10 relies on its calls being counted from zero.
        script_ = std::make_shared<ScriptedPromptProvider>();
        SetPromptProvider(script_);
        Control().ClearCaptured();
        g_cancelTransfer = 0;
    }
}

TEST_F(StandinTest, TablesTipsAndLogs) {
    ServiceProxy proxy(pool_);
    std::wstring reply;
    // The reply starts with the new table's id, followed by a "#\t#" separator.
    ASSERT_EQ(Remote_SaveZiDingYiRes(&proxy, L"我的表", L"天地人", L"1", reply), 1);
    const size_t sep = reply.find(L"#\t#");
    ASSERT_NE(sep, std::wstring::npos) << reply;
    const std::wstring id = reply.substr(0, sep);
    std::wstring chars;
    std::vector<std::wstring> pinyin;
    EXPECT_EQ(Remote_GetZDYContent(id, &proxy, chars, pinyin, true), 1);
    EXPECT_EQ(chars, L"天地人");
    // One pinyin entry is expected for each of the three stored characters.
    EXPECT_EQ(pinyin.size(), 3u);
    std::wstring tables;
    EXPECT_EQ(Remote_GetZDYResources(L"1", &proxy, tables), 1);
    EXPECT_NE(tables.find(id), std::wstring::npos);
    // Deleting the table by the id taken from the reply reports a positive result.
    EXPECT_GT(Remote_DeleteZDYResources(id, &proxy), 0);

    std::vector<std::wstring> tips;
    Remote_GetTip(tips, L"version", &proxy);
    EXPECT_FALSE(tips.empty());
    EXPECT_EQ(Control().Captured("GetTip").at(0).request.Text("version"), "3.2.0.0");
    EXPECT_EQ(Remote_SaveOperation(&proxy, L"登录", L"ok"), 1);
    EXPECT_EQ(Remote_WritePrintLog(&proxy, L"课文/春天", 1, 2, L"PDF####pdf####file", L""), 1);
    const auto printLog = Control().Captured("writePrintLog").at(0).request;
    // The copy count and page count passed as 1 and 2 arrive in the request as the numbers ncopy
    // and npage.
    EXPECT_EQ(printLog.Number("ncopy"), 1);
    EXPECT_EQ(printLog.Number("npage"), 2);
    EXPECT_EQ(printLog.Text("username"), "demo");
    EXPECT_FALSE(printLog.Text("ip").empty());
}

}  // namespace
