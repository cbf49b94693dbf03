#include "service/remote/remote_account.h"

#include "tests/service/remote/remote_fixture.h"

namespace {

using AccountTest = RemoteTest;

TEST_F(AccountTest, LoginAnswerSetsUserIdAndText) {
    const struct {
        const wchar_t* answer;
        int userId;
        const wchar_t* text;
    } cases[] = {{L"12\tab", 12, L"ab"}, {L"ab", 0, L"ab"}, {L"7\t\tx", 7, L"\tx"}, {L"x\ty", 0, L"y"}};
    for (const auto& c : cases) {
        ServeText<_ns1__CheckLogin>(c.answer);
        g_userId = -1;
        const uint64_t before = Counted();
        EXPECT_EQ(Remote_CheckLogin(proxy_.get(), L"demo", L"秘密pw"), 1) << c.answer;
        EXPECT_EQ(g_userId.load(), c.userId) << c.answer;
        EXPECT_EQ(g_loginText.Get(), c.text) << c.answer;
        EXPECT_EQ(Counted() - before, 2 * std::wcslen(c.answer));
    }
    EXPECT_EQ(Captured<_ns1__CheckLogin>(), L"name=demo;pw=秘密pw;");
    const std::wstring log = LogText();
    EXPECT_NE(log.find(L"参数 pw : ******\r\n"), std::wstring::npos);
    EXPECT_EQ(log.find(L"秘密"), std::wstring::npos) << "the password never reaches the run log";
}

TEST_F(AccountTest, UserInfoFillsMissingFieldsWithEmptyTextsAndMasksTheTrace) {
    ServeText<_ns1__GetUserInfo>(L"王小明\tw@x.cn\t北京");
    std::wstring out[7] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7"};
    EXPECT_EQ(Remote_GetUserInfo(proxy_.get(), out[0], out[1], out[2], out[3], out[4], out[5], out[6]), 1);
    EXPECT_EQ(out[0], L"王小明");
    EXPECT_EQ(out[1], L"w@x.cn");
    EXPECT_EQ(out[2], L"北京");
    for (int i = 3; i < 7; ++i) EXPECT_EQ(out[i], L"") << i;
    EXPECT_EQ(Captured<_ns1__GetUserInfo>(), L"userName=小明;");
    const std::wstring summary =
        L" realName: 王小明,email: w@x.cn,address: 北京,postcode: ,telephone: ,reguid: ";
    EXPECT_EQ(Counted(), 2 * summary.size());
    const std::wstring log = LogText();
    EXPECT_NE(
        log.find(L"结果: realName: ******,email: ******,address: ******,postcode: ******,telephone: ******,"
                 L"reguid: \r\n"),
        std::wstring::npos);
    EXPECT_EQ(log.find(L"王小明"), std::wstring::npos);
}

TEST_F(AccountTest, TextWrappersSendTheirFieldsAndCountTheirAnswer) {
    const std::wstring answer = L"记录1\t10\n记录2\t20";
    const uint64_t perChar = 2 * answer.size();
    using Wrapper = int (*)(ServiceProxy*, std::wstring&);
    struct Row {
        const wchar_t* tag;
        Wrapper wrapper;
        std::function<void()> serve;
        std::function<std::wstring()> captured;
        const wchar_t* fields;
        uint64_t counted;
    };
#define ROW(fn, Req, fields, counted)                                                                  \
    Row {                                                                                              \
        L## #fn, fn, [&] { ServeText<Req>(answer); }, [&] { return Captured<Req>(); }, fields, counted \
    }
    const Row rows[] = {
        ROW(Remote_GetChargePointHistory, _ns1__ChargePointHistory, L"name=小明;startdate=;enddate=;",
            perChar),
        ROW(Remote_GetJifen2PointHistory, _ns1__ExchangeJifenPointHistory,
            L"username=小明;startdate=;enddate=;", 10),
        ROW(Remote_GetJifenPointScales, _ns1__GetJifenPointScale, L"", 10),
        ROW(Remote_GetYqRules, _ns1__GetYaoQingRule, L"", perChar),
        ROW(Remote_GetYqLink, _ns1__GetYaoQingLink, L"", perChar),
        ROW(Remote_GetYqRecords, _ns1__GetMyExtendHistory, L"userName=小明;", perChar),
        ROW(Remote_GetOtherExchange, _ns1__GetOtherExchange, L"name=小明;startdate=;enddate=;type=;",
            perChar),
        ROW(Remote_GetRewardContent, _ns1__GetRewardContent, L"", perChar),
        ROW(Remote_GetMyRewardInfo, _ns1__GetMyRewardInfo, L"userName=小明;", perChar),
        ROW(Remote_GetRules, _ns1__GetRules, L"", perChar),
    };
#undef ROW
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        row.serve();
        std::wstring out;
        const uint64_t before = Counted();
        EXPECT_EQ(row.wrapper(proxy_.get(), out), 1);
        EXPECT_EQ(out, answer);
        EXPECT_EQ(row.captured(), row.fields);
        EXPECT_EQ(Counted() - before, row.counted);
        EXPECT_NE(LogText().find(std::wstring(L"操作:") + row.tag + L" "), std::wstring::npos);
    }
}

TEST_F(AccountTest, RulesWithoutTextSucceedEmptyWhileOtherTextsFail) {
    Serve<_ns1__GetRules>([](soap*, _ns1__GetRulesResponse&) { return SOAP_OK; });
    Serve<_ns1__GetRewardContent>([](soap*, _ns1__GetRewardContentResponse&) { return SOAP_OK; });
    std::wstring rules = L"old", reward = L"old";
    EXPECT_EQ(Remote_GetRules(proxy_.get(), rules), 1);
    EXPECT_EQ(rules, L"");
    EXPECT_EQ(Remote_GetRewardContent(proxy_.get(), reward), 0);
    EXPECT_EQ(reward, L"old");
}

TEST_F(AccountTest, NumbersAndBalances) {
    ServeNumber<_ns1__GetPoint>(250);
    ServeNumber<_ns1__GetJifen>(0);
    ServeNumber<_ns1__ChargePoint>(-2);
    ServeNumber<_ns1__ExchangeJifenPoint>(3);
    ServeNumber<_ns1__UpdatePw>(1);
    ServeNumber<_ns1__UpdateUserInfo>(5);
    ServeNumber<_ns1__ExchangeMyReward>(2);
    int points = -1, jifen = -1;
    EXPECT_EQ(Remote_GetCurPoint(proxy_.get(), points), 1);
    EXPECT_EQ(points, 250);
    EXPECT_EQ(Remote_GetCurJifen(proxy_.get(), jifen), 1);
    EXPECT_EQ(jifen, 0);
    EXPECT_EQ(Remote_ChangePoint(proxy_.get(), L"ABCD-1234"), -2);
    EXPECT_EQ(Captured<_ns1__ChargePoint>(), L"name=小明;code=ABCD-1234;");
    EXPECT_EQ(Remote_Jifen2Point(proxy_.get(), 100, 800), 3);
    EXPECT_EQ(Captured<_ns1__ExchangeJifenPoint>(), L"name=小明;jifen=100;point=800;");
    EXPECT_EQ(Remote_UpdatePw(proxy_.get(), L"old秘", L"new秘"), 1);
    EXPECT_EQ(Captured<_ns1__UpdatePw>(), L"userName=小明;oldPw=old秘;newPw=new秘;");
    EXPECT_EQ(Remote_SaveUserInfo(proxy_.get(), L"王", L"e@x", L"街", L"100000", L"138"), 5);
    EXPECT_EQ(Captured<_ns1__UpdateUserInfo>(),
              L"userName=小明;realName=王;email=e@x;address=街;postcode=100000;telephone=138;");
    EXPECT_EQ(Remote_ExchangeMyReward(proxy_.get(), L"r9"), 2);
    EXPECT_EQ(Counted(), 7 * 10u);
    const std::wstring log = LogText();
    EXPECT_NE(log.find(L"参数 jifen : 100\r\n参数 point : 800\r\n结果: 3\r\n"), std::wstring::npos);
    for (const wchar_t* secret : {L"秘", L"ABCD", L"王", L"e@x", L"138"})
        EXPECT_EQ(log.find(secret), std::wstring::npos) << secret;
}

TEST_F(AccountTest, CancelFlagSendsNothingAndKeepsTheBalance) {
    ServeNumber<_ns1__GetPoint>(250);
    ServeNumber<_ns1__ChargePoint>(1);
    g_cancelTransfer = 1;
    int points = 17;
    EXPECT_EQ(Remote_GetCurPoint(proxy_.get(), points), 0);
    EXPECT_EQ(points, 17);
    EXPECT_EQ(Remote_ChangePoint(proxy_.get(), L"c"), 0);
    EXPECT_EQ(Received<_ns1__GetPoint>() + Received<_ns1__ChargePoint>(), 0);
    EXPECT_EQ(Counted(), 0u);
    EXPECT_EQ(LogText().find(L"retry"), std::wstring::npos);
}

TEST_F(AccountTest, StateChangingCallsAreNotSentTwice) {
    // The recharge reached the service but its answer did not come back whole.
    Fail<_ns1__ChargePoint>();
    proxy_->interactive = true;
    script_->Push(1);
    EXPECT_EQ(Remote_ChangePoint(proxy_.get(), L"c"), 0);
    EXPECT_EQ(Received<_ns1__ChargePoint>(), 1);
    EXPECT_EQ(script_->Count(), 0u) << "no prompt offers to send it again";
    EXPECT_NE(LogText().find(L"retry: 1, canceled"), std::wstring::npos);

    // Nothing went out (nobody listens): the series tries five times as usual.
    g_endpointOverride = "http://127.0.0.1:1/kelvaronWS/service.asmx";
    ServiceProxy unreachable(pool_);
    unreachable.interactive = false;
    int waits = 0;
    SetRetryWait([&](std::chrono::milliseconds) { ++waits; });
    EXPECT_EQ(Remote_Jifen2Point(&unreachable, 10, 100), 0);
    EXPECT_EQ(waits, 5);
}

TEST(SplitAtChar, KeepsEmptyPieces) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    } cases[] = {{L"", {}}, {L"a", {L"a"}}, {L"a\t", {L"a", L""}}, {L"\t\tb", {L"", L"", L"b"}}};
    for (const auto& c : cases) {
        std::vector<std::wstring> pieces{L"kept"};
        SplitAtChar(c.text, L'\t', pieces);
        std::vector<std::wstring> expected{L"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.text;
    }
}

}  // namespace
