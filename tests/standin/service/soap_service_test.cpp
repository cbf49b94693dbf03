// Every operation the program calls, through its client stubs, against the in-process service on an
// ephemeral loopback port; and the scripted failure modes as the stubs see them.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>

#include "standin/service/content_service.h"
#include "tests/standin/service/raw_http.h"
#include "tests/standin/service/stub_client.h"
#include "tests/standin/service/temp_dir.h"
#include "tests/standin/service/test_config.h"

namespace kvr::standin {
namespace {

class SoapServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service_ = std::make_unique<ContentService>(TestConfig(dir_.path()), MakeSoapCodec());
        std::string error;
        ASSERT_TRUE(service_->Start(0, error)) << error;
        client_ = std::make_unique<StubClient>(service_->Address());
    }

    std::string Base() const {
        return "http://127.0.0.1:" + std::to_string(service_->Port()) + "/kelvaronWS/";
    }

    TempDir dir_;
    std::unique_ptr<ContentService> service_;
    std::unique_ptr<StubClient> client_;
};

TEST_F(SoapServiceTest, ContentOperationsAnswerInTheReadersFormats) {
    StubClient& c = *client_;
    c.Call(Req<_ns1__getNextOptions>({c.W("一年级")}), [](int status, const _ns1__getNextOptionsResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(U(r.getNextOptionsResult), "上册\n下册");
    });
    c.Call(Req<_ns1__getResources>({c.W("一年级/上册")}),
           [](int status, const _ns1__getResourcesResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(U(r.getResourcesResult),
                         "课文/春天#\t#春(chūn)天(tiān)#\t#课文\n文本/说明#\t#说明#\t#文本");
           });
    c.Call(Req<_ns1__GetTitleType>({c.W("课文/春天")}), [](int status, const _ns1__GetTitleTypeResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(U(r.GetTitleTypeResult), "春(chūn)天(tiān)#\t#课文");
    });
    c.Call(Req<_ns1__getContent>({c.W("课文/春天")}), [](int status, const _ns1__getContentResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(U(r.getContentResult), "~春(chūn)天(tiān)来(lái)了(le)。\n");
    });
    c.Call(Req<_ns1__getContent>({c.W("../folders")}), [](int status, const _ns1__getContentResponse& r) {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(r.getContentResult, nullptr);
    });
    c.Call(Req<_ns1__getDpi>({c.W("图片/猫.jpg")}), [](int status, const _ns1__getDpiResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(U(r.getDpiResult), "96,96");
    });
    c.Call(Req<_ns1__GetPageMargin>({c.W("图片/猫.jpg"), c.W("jpg")}),
           [](int status, const _ns1__GetPageMarginResponse& r) {
               ASSERT_EQ(status, 0);
               ASSERT_NE(r.GetPageMarginResult, nullptr);
               ASSERT_EQ(r.GetPageMarginResult->__sizeint, 3);
               EXPECT_EQ(r.GetPageMarginResult->int_[2], 30);
           });
    c.Call(Req<_ns1__getTikaAndAnswerFns>({c.W("T1")}),
           [](int status, const _ns1__getTikaAndAnswerFnsResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(U(r.getTikaAndAnswerFnsResult).rfind("T1_q.emf\nT1_a.emf\nhead.wmf\n", 0), 0u);
           });
    c.Call(Req<_ns1__getSysBinFile>({c.W("home.jpg")}), [](int status, const _ns1__getSysBinFileResponse& r) {
        ASSERT_EQ(status, 0);
        ASSERT_NE(r.getSysBinFileResult, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.getSysBinFileResult->__ptr),
                              r.getSysBinFileResult->__size),
                  "JPEG-home-0123456789");
    });
    c.Call(Req<_ns1__GetPartBinFile>({c.W("home.jpg"), 15, 32768, 1}),
           [](int status, const _ns1__GetPartBinFileResponse& r) {
               ASSERT_EQ(status, 0);
               ASSERT_NE(r.GetPartBinFileResult, nullptr);
               EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.GetPartBinFileResult->__ptr),
                                     r.GetPartBinFileResult->__size),
                         std::string("\x14\0\0\0"
                                     "56789",
                                     9));
           });
    const std::string base = Base();
    c.Call(Req<_ns1__GetWebUrl>({c.W("#MUL#春天")}), [&base](int status, const _ns1__GetWebUrlResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(U(r.GetWebUrlResult), "#MUL#" + base + "pages/zi.htm\n" + base + "pages/zi_5929.htm\n");
    });
    c.Call(Req<_ns1__GetTip>({c.W("demo"), c.W("点数不足"), c.W("3.2.0.0")}),
           [](int status, const _ns1__GetTipResponse& r) {
               ASSERT_EQ(status, 0);
               ASSERT_NE(r.GetTipResult, nullptr);
               ASSERT_EQ(r.GetTipResult->__sizestring, 9);
               EXPECT_EQ(WideToUtf8(r.GetTipResult->string[8]), "楷体");
           });
    c.Call(Req<_ns1__GetAD>({c.W("demo")}), [](int status, const _ns1__GetADResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(U(r.GetADResult), "第一条广告");
    });
    // The coordinate texts keep their CR LF line ends across the wire.
    c.Call(Req<_ns1__GetZXCoordsByType>({c.W("天"), c.W("楷体")}),
           [](int status, const _ns1__GetZXCoordsByTypeResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(U(r.GetZXCoordsByTypeResult),
                         "天#天#0:(1,2) (3,4) (5,6)\r\n1:(7,8) (9,10) (11,12)\r\n#");
           });
    c.Call(Req<_ns1__GetMHCoordsByType>({c.W("天"), c.W("楷体")}),
           [](int status, const _ns1__GetMHCoordsByTypeResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(U(r.GetMHCoordsByTypeResult),
                         "天#天#0:1 2 3 4 5 6 7 8;\r\n1:9 10 11 12 13 14 15 16;\r\n#");
           });
}

TEST_F(SoapServiceTest, AccountOperationsKeepBalancesAndSecrets) {
    StubClient& c = *client_;
    c.Call(Req<_ns1__CheckLogin>({c.W("demo"), c.W("secret99")}),
           [](int status, const _ns1__CheckLoginResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(U(r.CheckLoginResult), "1\t登录成功");
           });
    c.Call(Req<_ns1__CheckLogin>({c.W("demo"), c.W("wrong")}), [](int, const _ns1__CheckLoginResponse& r) {
        EXPECT_EQ(U(r.CheckLoginResult).rfind("0\t", 0), 0u);
    });
    c.Call(Req<_ns1__UpdateUserInfo>(
               {c.W("demo"), c.W("王"), c.W("w@x.y"), c.W("北京"), c.W("100000"), c.W("123")}),
           [](int status, const _ns1__UpdateUserInfoResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(r.UpdateUserInfoResult, 1);
           });
    c.Call(Req<_ns1__GetUserInfo>({c.W("demo")}), [](int status, const _ns1__GetUserInfoResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(U(r.GetUserInfoResult), "王\tw@x.y\t北京\t100000\t123\t\tYQ7");
    });
    c.Call(Req<_ns1__ChargePoint>({c.W("demo"), c.W(kTestCode)}),
           [](int, const _ns1__ChargePointResponse& r) { EXPECT_EQ(r.ChargePointResult, 1); });
    c.Call(Req<_ns1__ChargePoint>({c.W("demo"), c.W(kTestCode)}),
           [](int, const _ns1__ChargePointResponse& r) { EXPECT_EQ(r.ChargePointResult, -2); });
    c.Call(Req<_ns1__ChargePoint>({c.W("demo"), c.W("0000000000000000")}),
           [](int, const _ns1__ChargePointResponse& r) { EXPECT_EQ(r.ChargePointResult, -1); });
    c.Call(Req<_ns1__ChargePointHistory>({c.W("demo"), c.W(""), c.W("")}),
           [](int, const _ns1__ChargePointHistoryResponse& r) {
               EXPECT_EQ(U(r.ChargePointHistoryResult).rfind("ABCD********5678\t10\t20\t100\t", 0), 0u);
           });
    c.Call(Req<_ns1__GetPoint>({c.W("demo")}),
           [](int, const _ns1__GetPointResponse& r) { EXPECT_EQ(r.GetPointResult, 130); });
    c.Call(Req<_ns1__GetJifen>({c.W("demo")}),
           [](int, const _ns1__GetJifenResponse& r) { EXPECT_EQ(r.GetJifenResult, 140); });
    c.Call(Req<_ns1__GetJifenPointScale>({}), [](int, const _ns1__GetJifenPointScaleResponse& r) {
        EXPECT_EQ(U(r.GetJifenPointScaleResult), "10:100;50:450;12:120;");
    });
    c.Call(Req<_ns1__ExchangeJifenPoint>({c.W("demo"), 450, 50}),
           [](int, const _ns1__ExchangeJifenPointResponse& r) { EXPECT_EQ(r.ExchangeJifenPointResult, 0); });
    c.Call(Req<_ns1__ExchangeJifenPoint>({c.W("demo"), 100, 10}),
           [](int, const _ns1__ExchangeJifenPointResponse& r) { EXPECT_EQ(r.ExchangeJifenPointResult, 1); });
    c.Call(Req<_ns1__ExchangeJifenPointHistory>({c.W("demo"), c.W(""), c.W("")}),
           [](int, const _ns1__ExchangeJifenPointHistoryResponse& r) {
               EXPECT_EQ(U(r.ExchangeJifenPointHistoryResult).rfind("100\t10\t", 0), 0u);
           });
    c.Call(Req<_ns1__writePrintLog>(
               {c.W("课文/春天"), 2, 5, c.W("127.0.0.1"), c.W(""), c.W("PDF"), c.W("demo")}),
           [](int, const _ns1__writePrintLogResponse& r) { EXPECT_EQ(r.writePrintLogResult, 1); });
    c.Call(Req<_ns1__GetPoint>({c.W("demo")}),
           [](int, const _ns1__GetPointResponse& r) { EXPECT_EQ(r.GetPointResult, 130); });
    c.Call(Req<_ns1__SaveLogInfo>({c.W("demo"), c.W("打开软件"), c.W("")}),
           [](int, const _ns1__SaveLogInfoResponse& r) { EXPECT_EQ(r.SaveLogInfoResult, 1); });
    EXPECT_EQ(service_->Store().CountUsageLogs("demo"), 1);
    c.Call(Req<_ns1__GetYaoQingRule>({}), [](int, const _ns1__GetYaoQingRuleResponse& r) {
        EXPECT_EQ(U(r.GetYaoQingRuleResult), "邀请规则");
    });
    c.Call(Req<_ns1__GetYaoQingLink>({}), [](int, const _ns1__GetYaoQingLinkResponse& r) {
        EXPECT_EQ(U(r.GetYaoQingLinkResult), "http://127.0.0.1/r?yq=");
    });
    c.Call(Req<_ns1__GetMyExtendHistory>({c.W("demo")}), [](int, const _ns1__GetMyExtendHistoryResponse& r) {
        EXPECT_EQ(U(r.GetMyExtendHistoryResult), "100\t10\t50\t5");
    });
    c.Call(Req<_ns1__GetRewardContent>({}), [](int, const _ns1__GetRewardContentResponse& r) {
        EXPECT_EQ(U(r.GetRewardContentResult), "开奖信息");
    });
    c.Call(Req<_ns1__GetMyRewardInfo>({c.W("demo")}), [](int, const _ns1__GetMyRewardInfoResponse& r) {
        EXPECT_EQ(U(r.GetMyRewardInfoResult), "R1\t三等奖");
    });
    c.Call(Req<_ns1__ExchangeMyReward>({c.W("demo"), c.W("R1")}),
           [](int, const _ns1__ExchangeMyRewardResponse& r) { EXPECT_EQ(r.ExchangeMyRewardResult, 2); });
    c.Call(Req<_ns1__GetOtherExchange>({c.W("demo"), c.W(""), c.W(""), c.W("")}),
           [](int, const _ns1__GetOtherExchangeResponse& r) {
               const std::string records = U(r.GetOtherExchangeResult);
               EXPECT_EQ(records.rfind("打印\t0\t-10\t", 0), 0u) << records;
               EXPECT_NE(records.find("\n领奖\t0\t0\t"), std::string::npos) << records;
           });
    c.Call(Req<_ns1__GetRules>({}),
           [](int, const _ns1__GetRulesResponse& r) { EXPECT_EQ(U(r.GetRulesResult), "规则一\n规则二"); });
    c.Call(Req<_ns1__UpdatePw>({c.W("demo"), c.W("wrong999"), c.W("newpass1")}),
           [](int, const _ns1__UpdatePwResponse& r) { EXPECT_EQ(r.UpdatePwResult, -1); });
    c.Call(Req<_ns1__UpdatePw>({c.W("demo"), c.W("secret99"), c.W("newpass1")}),
           [](int, const _ns1__UpdatePwResponse& r) { EXPECT_EQ(r.UpdatePwResult, 1); });
    c.Call(Req<_ns1__CheckLogin>({c.W("demo"), c.W("newpass1")}),
           [](int, const _ns1__CheckLoginResponse& r) { EXPECT_EQ(U(r.CheckLoginResult), "1\t登录成功"); });
}

TEST_F(SoapServiceTest, UserTablesGoRoundTheService) {
    StubClient& c = *client_;
    c.Call(Req<_ns1__RegisterZidingYi>({c.W("demo"), c.W("春天"), c.W("春天"), c.W("自定义生字表"), c.W("")}),
           [](int status, const _ns1__RegisterZidingYiResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(U(r.RegisterZidingYiResult), "1#\t#春天");
           });
    c.Call(Req<_ns1__GetZDYResources>({c.W("demo"), c.W("自定义生字表")}),
           [](int, const _ns1__GetZDYResourcesResponse& r) {
               EXPECT_EQ(U(r.GetZDYResourcesResult), "1#\t#春天#\t#自定义生字表");
           });
    c.Call(Req<_ns1__GetZDYContent>({c.W("demo"), c.W("1")}), [](int, const _ns1__GetZDYContentResponse& r) {
        EXPECT_EQ(U(r.GetZDYContentResult), "\n春(chūn)天(tiān)");
    });
    c.Call(Req<_ns1__DeleteZDYResources>({c.W("demo"), c.W("'1',''")}),
           [](int, const _ns1__DeleteZDYResourcesResponse& r) { EXPECT_EQ(r.DeleteZDYResourcesResult, 1); });
    c.Call(Req<_ns1__GetZDYResources>({c.W("demo"), c.W("自定义生字表")}),
           [](int status, const _ns1__GetZDYResourcesResponse& r) {
               EXPECT_EQ(status, 0);
               EXPECT_EQ(U(r.GetZDYResourcesResult), "");
           });
}

TEST_F(SoapServiceTest, ScriptedFailuresReachTheStubsAsTheirStatusCodes) {
    // status: the code the program's stubs should give; exact false where they now report some other
    // failure code for it (the bytes the service sends are checked over raw HTTP elsewhere).
    struct Case {
        const char* name;
        Script script;
        int status;
        bool exact = true;
    };
    const auto fault = [](FaultCode code) {
        Script s = Script::Of(ScriptKind::Fault);
        s.fault = code;
        return s;
    };
    const auto http = [](int status) {
        Script s = Script::Of(ScriptKind::HttpError);
        s.httpStatus = status;
        return s;
    };
    const Case cases[] = {
        {"receiver fault", fault(FaultCode::Receiver), 2},
        {"sender fault", fault(FaultCode::Sender), 1},
        {"must understand", fault(FaultCode::MustUnderstand), 8},
        {"version mismatch", fault(FaultCode::VersionMismatch), 39},
        {"other fault", fault(FaultCode::Other), 12},
        {"HTTP 404", http(404), 404},
        {"HTTP 500", http(500), 500},
        {"SOAP 1.1", Script::Of(ScriptKind::Soap11Envelope), 39},
        {"wrong element", Script::Of(ScriptKind::WrongElement), 3},
        {"close after headers", Script::Of(ScriptKind::CloseAfterHeaders), -1},
    };
    for (const auto& c : cases) {
        service_->Control().SetScript("getContent", c.script);
        client_->Call(Req<_ns1__getContent>({client_->W("课文/春天")}),
                      [&c](int status, const _ns1__getContentResponse& r) {
                          if (c.exact) {
                              EXPECT_EQ(status, c.status) << c.name;
                          }
                          EXPECT_NE(status, 0) << c.name;
                          EXPECT_EQ(r.getContentResult, nullptr) << c.name;
                      });
    }
    service_->Control().SetScript("getContent", Script::Of(ScriptKind::MissingResult));
    client_->Call(Req<_ns1__getContent>({client_->W("课文/春天")}),
                  [](int status, const _ns1__getContentResponse& r) {
                      EXPECT_EQ(status, 0);
                      EXPECT_EQ(r.getContentResult, nullptr);
                  });
    service_->Control().SetScript("getContent", Script::Of(ScriptKind::EmptyResult));
    client_->Call(Req<_ns1__getContent>({client_->W("课文/春天")}),
                  [](int status, const _ns1__getContentResponse& r) {
                      EXPECT_EQ(status, 0);
                      EXPECT_EQ(U(r.getContentResult), "");
                  });
    Script value = Script::Of(ScriptKind::Value);
    value.value = ServiceAnswer::OfNumber(-13);
    service_->Control().SetScript("GetPoint", value);
    client_->Call(Req<_ns1__GetPoint>({client_->W("demo")}), [](int status, const _ns1__GetPointResponse& r) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(r.GetPointResult, -13);
    });
}

TEST_F(SoapServiceTest, ScriptedEnvelopesAndPagesOnTheWire) {
    const std::string request = Soap12Envelope("<ns1:GetPoint><ns1:name>demo</ns1:name></ns1:GetPoint>");
    struct Case {
        ScriptKind kind;
        int status;
        std::string expected;  // a piece of the answer
    };
    const Case cases[] = {
        {ScriptKind::Soap11Envelope, 200, "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""},
        {ScriptKind::WrongElement, 200, "<SOAP-ENV:Body><ns1:UnexpectedElement>"},
        {ScriptKind::MissingResult, 200, "<SOAP-ENV:Body><ns1:GetPointResponse/></SOAP-ENV:Body>"},
        {ScriptKind::EmptyResult, 200, "<ns1:GetPointResponse><ns1:GetPointResult/></ns1:GetPointResponse>"},
        {ScriptKind::HttpError, 500, "<html>"},
        {ScriptKind::CloseAfterHeaders, 200, "Content-Length: 4096\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& c : cases) {
        service_->Control().SetScript("GetPoint", Script::Of(c.kind));
        const std::string answer = HttpPost(service_->Port(), kServicePath, request);
        EXPECT_EQ(HttpStatus(answer), c.status) << static_cast<int>(c.kind);
        EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
    }
    EXPECT_EQ(HttpBody(HttpPost(service_->Port(), kServicePath, request)), "");
}

TEST_F(SoapServiceTest, FailingTheFirstCallsThenAnsweringAsARetryingCallerSeesIt) {
    Script flaky = Script::Of(ScriptKind::Fault, 2);
    service_->Control().SetScript("GetPoint", flaky);
    std::vector<int> statuses;
    for (int attempt = 0; attempt < 3; ++attempt) {
        client_->Call(Req<_ns1__GetPoint>({client_->W("demo")}),
                      [&statuses](int status, const _ns1__GetPointResponse&) { statuses.push_back(status); });
    }
    EXPECT_EQ(statuses, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(service_->Control().CallCount("GetPoint"), 3);
    const auto captured = service_->Control().Captured("GetPoint");
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(captured[0].request.Text("name"), "demo");
    EXPECT_NE(captured[0].body.find("<ns1:GetPoint>"), std::string::npos);
}

TEST_F(SoapServiceTest, ADelayBeyondTheTimeOutEndsTheCallAndStopDoesNotWaitForIt) {
    Script stall = Script::Of(ScriptKind::Delay);
    stall.delay = std::chrono::hours(1);
    service_->Control().SetScript("getContent", stall);
    StubClient impatient(service_->Address(), 1);
    impatient.Call(Req<_ns1__getContent>({impatient.W("课文/春天")}),
                   [](int status, const _ns1__getContentResponse&) { EXPECT_EQ(status, -1); });
    service_->Stop();
}

TEST_F(SoapServiceTest, ManyCallersAreServedAtOnce) {
    std::vector<std::future<int>> callers;
    for (int t = 0; t < 8; ++t) {
        callers.push_back(std::async(std::launch::async, [this] {
            StubClient client(service_->Address());
            int answered = 0;
            for (int i = 0; i < 5; ++i) {
                client.Call(Req<_ns1__GetPoint>({client.W("demo")}),
                            [&answered](int status, const _ns1__GetPointResponse& r) {
                                answered += status == 0 && r.GetPointResult == 30;
                            });
            }
            return answered;
        }));
    }
    for (auto& caller : callers) EXPECT_EQ(caller.get(), 5);
}

// Requests as written by hand (only the two namespaces the body needs), one per called operation, with
// each field filled from a table by its name.
TEST_F(SoapServiceTest, HandWrittenRequestsOfEveryCalledOperationGetSoap12Answers) {
    const std::map<std::string, std::string> values = {{"name", "demo"},
                                                       {"userName", "demo"},
                                                       {"username", "demo"},
                                                       {"pw", "secret99"},
                                                       {"oldPw", "secret99"},
                                                       {"newPw", "secret99"},
                                                       {"id", "课文/春天"},
                                                       {"rl", "一年级/上册"},
                                                       {"filename", "home.jpg"},
                                                       {"inputFilename", "home.jpg"},
                                                       {"tika", "T1"},
                                                       {"str", "天"},
                                                       {"type", "楷体"},
                                                       {"key", "helpInfo"},
                                                       {"flag", "version"},
                                                       {"version", "3.2.0.0"},
                                                       {"code", kTestCode},
                                                       {"idStr", "'1',''"},
                                                       {"title", "春天"},
                                                       {"content", "春天"},
                                                       {"len", "8"}};
    std::set<std::string> faults;
    int operations = 0;
#define KVR_HAND_WRITTEN(k, op, called, fields, result)                                                   \
    if constexpr (called) {                                                                               \
        ++operations;                                                                                     \
        const std::string operation = kvr::soapc::kOperations[k].name.c_str();                            \
        std::string body = "<ns1:" + operation + ">";                                                     \
        const _ns1__##op blank;                                                                           \
        _ns1__##op::VisitFields(blank, [&](const char* tag, const auto&) {                                \
            const auto value = values.find(tag + 4);                                                      \
            body += std::string("<") + tag + ">" + (value != values.end() ? value->second : "1") + "</" + \
                    tag + ">";                                                                            \
        });                                                                                               \
        const std::string answer =                                                                        \
            HttpPost(service_->Port(), kServicePath, Soap12Envelope(body + "</ns1:" + operation + ">"));  \
        EXPECT_NE(answer.find("\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos)          \
            << operation;                                                                                 \
        if (HttpStatus(answer) == 200) {                                                                  \
            EXPECT_NE(answer.find("<ns1:" + operation + "Response>"), std::string::npos) << answer;       \
        } else {                                                                                          \
            EXPECT_NE(answer.find("<SOAP-ENV:Fault>"), std::string::npos) << answer;                      \
            faults.insert(operation);                                                                     \
        }                                                                                                 \
    }
    KVR_OPERATION_CATALOGUE(KVR_HAND_WRITTEN)
#undef KVR_HAND_WRITTEN
    EXPECT_EQ(operations, 39);
    // Only the table content, whose id must be a table's number, is refused with these values.
    EXPECT_EQ(faults, (std::set<std::string>{"GetZDYContent"}));
}

TEST_F(SoapServiceTest, AnOperationTheServiceDoesNotOfferGetsAFault) {
    const std::string envelope = Soap12Envelope("<ns1:GetJfPaiHang><ns1:num>3</ns1:num></ns1:GetJfPaiHang>");
    const std::string answer = HttpPost(service_->Port(), kServicePath, envelope);
    EXPECT_EQ(HttpStatus(answer), 500);
    EXPECT_NE(answer.find("SOAP-ENV:Receiver"), std::string::npos);
    const std::string garbage = HttpPost(service_->Port(), kServicePath, "<not-soap/>");
    EXPECT_GE(HttpStatus(garbage), 400);
    EXPECT_NE(garbage.find("SOAP-ENV:Fault"), std::string::npos);
}

}  // namespace
}  // namespace kvr::standin
