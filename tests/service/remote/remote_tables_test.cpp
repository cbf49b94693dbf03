#include "service/remote/remote_tables.h"

#include "tests/service/remote/remote_fixture.h"

namespace {

using Texts = std::vector<std::wstring>;
using TablesTest = RemoteTest;

TEST(SplitAnnotatedChars, Cases) {
    const struct {
        const wchar_t* text;
        const wchar_t* chars;
        Texts annotations;
    } cases[] = {
        {L"\n天(tian)地", L"天地", {L"tian", L""}},
        {L"\n", L"", {}},
        {L"", L"", {}},
        {L"#天(ti", L"天", {L"ti"}},
        {L"#天()地(dì) \r", L"天地", {L"", L"dì", L"", L""}},
        {L"#\U00020BB7(x)", L"\U00020BB7", {L"x"}},
    };
    for (const auto& c : cases) {
        std::wstring chars = L"stale";
        Texts annotations{L"stale"};
        SplitAnnotatedChars(c.text, chars, annotations);
        EXPECT_EQ(chars, c.chars) << c.text;
        EXPECT_EQ(annotations, c.annotations) << c.text;
    }
}

TEST(ProgramFacts, VersionAndAddress) {
    std::wstring version;
    EXPECT_EQ(GetProgramVersion(version), 1);
    EXPECT_EQ(version, L"3.2.0.0");
    std::wstring ip;
    GetLocalIpAddress(ip);
    EXPECT_EQ(std::count(ip.begin(), ip.end(), L'.'), 3) << "dotted decimal";
}

TEST_F(TablesTest, TableContentIsEmptiedAfterTheSeriesAndSplitOnRequest) {
    ServeText<_ns1__GetZDYContent>(L"\n天(tian)地(di)");
    std::wstring out = L"stale";
    Texts list{L"stale"};
    EXPECT_EQ(Remote_GetZDYContent(L"z1", proxy_.get(), out, list, true), 1);
    EXPECT_EQ(out, L"天地");
    EXPECT_EQ(list, (Texts{L"tian", L"di"}));
    EXPECT_EQ(Counted(), 4u) << "2 per character of out";
    EXPECT_EQ(Captured<_ns1__GetZDYContent>(), L"userName=小明;id=z1;");
    EXPECT_EQ(Remote_GetZDYContent(L"z1", proxy_.get(), out, list, false), 1);
    EXPECT_EQ(out, L"\n天(tian)地(di)");
    EXPECT_TRUE(list.empty());

    Fail<_ns1__GetZDYContent>();
    out = L"stale";
    list = {L"stale"};
    EXPECT_EQ(Remote_GetZDYContent(L"z1", proxy_.get(), out, list, true), 0);
    EXPECT_EQ(out, L"");
    EXPECT_TRUE(list.empty());

    g_appQuitting = true;
    out = L"stale";
    list = {L"stale"};
    EXPECT_EQ(Remote_GetZDYContent(L"z1", proxy_.get(), out, list, true), -13);
    EXPECT_EQ(out, L"stale");
    EXPECT_EQ(list, Texts{L"stale"});
}

TEST_F(TablesTest, LogAndDeleteAnswersOfZeroFail) {
    int answer = 0;
    auto number = [&](soap*, auto& resp) {
        *remote::ResultAs<int>(resp) = answer;
        return SOAP_OK;
    };
    Serve<_ns1__DeleteZDYResources>(number);
    Serve<_ns1__SaveLogInfo>(number);
    Serve<_ns1__writePrintLog>(number);

    EXPECT_EQ(Remote_DeleteZDYResources(L"1,2", proxy_.get()), 0);
    EXPECT_EQ(Counted(), 0u) << "a delete answered with 0 counts nothing";
    EXPECT_EQ(Remote_SaveOperation(proxy_.get(), L"登录", L"ok"), 0);
    EXPECT_EQ(Remote_WritePrintLog(proxy_.get(), L"课文/春天", 2, 3, L"PDF####pdf####file", L"t"), 0);
    EXPECT_EQ(Counted(), 20u);
    std::wstring log = LogText();
    const size_t deleteRecord = log.find(L"操作:Remote_DeleteZDYResources");
    EXPECT_EQ(log.substr(deleteRecord, log.find(L"操作:", deleteRecord + 1) - deleteRecord).find(L"结果:"),
              std::wstring::npos);

    answer = 3;
    EXPECT_EQ(Remote_DeleteZDYResources(L"1,2", proxy_.get()), 3);
    EXPECT_EQ(Remote_SaveOperation(proxy_.get(), L"登录", L"ok"), 1);
    EXPECT_EQ(Remote_WritePrintLog(proxy_.get(), L"课文/春天", 2, 3, L"PDF####pdf####file", L"t"), 1);
    EXPECT_EQ(Captured<_ns1__DeleteZDYResources>(), L"userName=小明;idStr=1,2;");
    EXPECT_EQ(Captured<_ns1__SaveLogInfo>(), L"userName=小明;type=登录;content=ok;");
    const std::wstring printLog = Captured<_ns1__writePrintLog>();
    EXPECT_EQ(printLog.rfind(L"id=课文/春天;ncopy=2;npage=3;ip=", 0), 0u) << printLog;
    EXPECT_NE(printLog.find(L";tag=t;printer=PDF####pdf####file;username=小明;"), std::wstring::npos)
        << printLog;
    log = LogText();
    EXPECT_NE(log.find(L"参数 resIds : 1,2\r\n结果: 3\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"参数 ncopies : 2\r\n参数 npages : 3\r\n参数 deviceName : PDF####pdf####file\r\n参数 "
                       L"tag : t\r\n耗时:"),
              std::wstring::npos);
}

TEST_F(TablesTest, TipsAreAppendedAndAFailureAddsOneEmptyText) {
    Serve<_ns1__GetTip>([](soap* ctx, _ns1__GetTipResponse& resp) {
        resp.GetTipResult = kvr::soapc::NewArrayOfString(ctx, {L"版本", L"", L"说明"});
        return SOAP_OK;
    });
    Texts list{L"mine"};
    EXPECT_EQ(Remote_GetTip(list, L"version", proxy_.get()), 1);
    EXPECT_EQ(list, (Texts{L"mine", L"版本", L"", L"说明"}));
    EXPECT_EQ(Counted(), 8u);
    EXPECT_EQ(Captured<_ns1__GetTip>(), L"name=小明;flag=version;version=3.2.0.0;");
    EXPECT_NE(LogText().find(L"结果:mine\r\n     版本\r\n     \r\n     说明\r\n"), std::wstring::npos);

    Fail<_ns1__GetTip>();
    list = {L"mine"};
    EXPECT_EQ(Remote_GetTip(list, L"点数不足", proxy_.get()), 0);
    EXPECT_EQ(list, (Texts{L"mine", L""}));
}

TEST_F(TablesTest, TextWrappersSendTheirFields) {
    ServeText<_ns1__GetZDYResources>(L"z1#\t#表#\t#自定义生字表");
    ServeText<_ns1__GetAD>(L"广告");
    ServeText<_ns1__RegisterZidingYi>(L"z2#\t#新表");
    std::wstring out;
    EXPECT_EQ(Remote_GetZDYResources(L"自定义生字表", proxy_.get(), out), 1);
    EXPECT_EQ(Captured<_ns1__GetZDYResources>(), L"userName=小明;type=自定义生字表;");
    EXPECT_EQ(Remote_GetAD(proxy_.get(), out), 1);
    EXPECT_EQ(out, L"广告");
    EXPECT_EQ(Captured<_ns1__GetAD>(), L"name=小明;");
    EXPECT_EQ(Remote_SaveZiDingYiRes(proxy_.get(), L"新表", L"天地", L"1", out), 1);
    EXPECT_EQ(out, L"z2#\t#新表");
    EXPECT_EQ(Captured<_ns1__RegisterZidingYi>(), L"userName=小明;title=新表;content=天地;type=1;tag=;");
    EXPECT_NE(LogText().find(L"参数 resource : 自定义生字表\r\n"), std::wstring::npos);

    // A registration that went out is not sent again: it would make a second table.
    Fail<_ns1__RegisterZidingYi>();
    out = L"kept";
    EXPECT_EQ(Remote_SaveZiDingYiRes(proxy_.get(), L"新表", L"天地", L"1", out), 0);
    EXPECT_EQ(out, L"kept");
    EXPECT_EQ(Received<_ns1__RegisterZidingYi>(), 2);
}

}  // namespace
