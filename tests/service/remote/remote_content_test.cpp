#include "service/remote/remote_content.h"

#include <cstdlib>

#include "tests/service/remote/remote_fixture.h"

namespace {

using kvr::soapc::DupWide;
using kvr::soapc::NewArrayOfInt;
using kvr::soapc::NewBase64Binary;

using ContentTest = RemoteTest;

TEST_F(ContentTest, TextAnswerIsReadCountedAndTraced) {
    std::wstring asked;
    service_.On<_ns1__getContent>(
        [&](soap* ctx, const _ns1__getContent& req, _ns1__getContentResponse& resp) {
            asked = Text(req.id);
            resp.getContentResult = DupWide(ctx, L"床前明月光\U00020BB7");
            return SOAP_OK;
        });
    std::wstring out = L"old";
    EXPECT_EQ(Remote_GetContent(L"课文/春天", proxy_.get(), out), 1);
    EXPECT_EQ(asked, L"课文/春天");
    EXPECT_EQ(out, L"床前明月光\U00020BB7");
    EXPECT_EQ(Counted(), 14u) << "2 per UTF-16 unit";
    const std::wstring log = LogText();
    EXPECT_NE(log.find(L"操作:Remote_GetContent 开始时间:"), std::wstring::npos);
    EXPECT_NE(log.find(L"\r\n参数 id : 课文/春天\r\n结果:床前明月光\U00020BB7\r\n耗时:"), std::wstring::npos);
    EXPECT_EQ(log.find(L"retry:"), std::wstring::npos);
}

TEST_F(ContentTest, FailuresLeaveTheOutputAndCountNothing) {
    // Without its result element, after five failed attempts, and when quitting.
    service_.On<_ns1__getContent>(
        [](soap*, const _ns1__getContent&, _ns1__getContentResponse&) { return SOAP_OK; });
    std::wstring out = L"old";
    EXPECT_EQ(Remote_GetContent(L"a", proxy_.get(), out), 0);
    EXPECT_EQ(out, L"old");

    Fail<_ns1__getContent>();
    EXPECT_EQ(Remote_GetContent(L"a", proxy_.get(), out), 0);
    EXPECT_EQ(Received<_ns1__getContent>(), 1 + 5);
    EXPECT_EQ(out, L"old");
    EXPECT_EQ(proxy_->CheckContext(), 1) << "the failed context is replaced before the next call";

    g_appQuitting = true;
    EXPECT_EQ(Remote_GetContent(L"a", proxy_.get(), out), -13);
    EXPECT_EQ(Received<_ns1__getContent>(), 6) << "nothing sent while quitting";
    EXPECT_EQ(Counted(), 0u);
    EXPECT_EQ(Remote_GetContent(L"a", nullptr, out), -11);

    // The last record: first line, parameter, time, blanks; no result or retry line.
    const std::wstring log = LogText();
    const std::wstring last = log.substr(log.rfind(L"操作:Remote_GetContent", log.size() - 30));
    EXPECT_EQ(last.find(L"结果:"), std::wstring::npos);
    EXPECT_EQ(last.find(L"retry"), std::wstring::npos);
    EXPECT_NE(log.find(L"retry: 5, canceled"), std::wstring::npos);
}

TEST_F(ContentTest, MultipleWebUrlsSplitAtLineFeeds) {
    struct Case {
        const wchar_t* answer;
        std::vector<std::wstring> items;
    } cases[] = {
        {L"#MUL#a\nb\n", {L"a", L"b"}},
        {L"#MUL#a\nb", {L"a"}},
        {L"#MUL#a\n\nb\n", {L"a", L"", L"b"}},
        {L"#MUL#", {}},
        {L"x\n", {L"x"}},
    };
    std::wstring answer;
    std::wstring asked;
    service_.On<_ns1__GetWebUrl>([&](soap* ctx, const _ns1__GetWebUrl& req, _ns1__GetWebUrlResponse& resp) {
        asked = Text(req.key);
        resp.GetWebUrlResult = DupWide(ctx, answer);
        return SOAP_OK;
    });
    for (const Case& c : cases) {
        answer = c.answer;
        std::vector<std::wstring> list{L"stale"};
        EXPECT_EQ(Remote_GetMultipleWebUrl(proxy_.get(), L"#MUL#天地", list), 1) << c.answer;
        EXPECT_EQ(list, c.items) << c.answer;
    }
    EXPECT_EQ(asked, L"#MUL#天地");
    std::vector<std::wstring> list{L"stale"};
    g_appQuitting = true;
    EXPECT_EQ(Remote_GetMultipleWebUrl(proxy_.get(), L"#MUL#天", list), -13);
    EXPECT_TRUE(list.empty()) << "the list is emptied before the connection check";
}

TEST_F(ContentTest, PageMarginsAreNumbersEachFollowedByAComma) {
    std::vector<int> numbers{10, 20, 30};
    service_.On<_ns1__GetPageMargin>(
        [&](soap* ctx, const _ns1__GetPageMargin& req, _ns1__GetPageMarginResponse& resp) {
            EXPECT_EQ(Text(req.id), L"r1");
            EXPECT_EQ(Text(req.type), L"kw");
            resp.GetPageMarginResult = NewArrayOfInt(ctx, numbers);
            return SOAP_OK;
        });
    std::wstring out = L"old";
    EXPECT_EQ(Remote_GetPageMargin(L"kw", L"r1", proxy_.get(), out), 1);
    EXPECT_EQ(out, L"10,20,30,");
    EXPECT_EQ(Counted(), 12u);
    numbers.clear();
    EXPECT_EQ(Remote_GetPageMargin(L"kw", L"r1", proxy_.get(), out), 1);
    EXPECT_EQ(out, L"");
}

TEST_F(ContentTest, TitleTypeCountsNothing) {
    service_.On<_ns1__GetTitleType>(
        [](soap* ctx, const _ns1__GetTitleType&, _ns1__GetTitleTypeResponse& resp) {
            resp.GetTitleTypeResult = DupWide(ctx, L"课文");
            return SOAP_OK;
        });
    std::wstring out;
    EXPECT_EQ(Remote_GetTitleType(proxy_.get(), L"12", out), 1);
    EXPECT_EQ(out, L"课文");
    EXPECT_EQ(Counted(), 0u);
}

TEST_F(ContentTest, CoordinateCalls) {
    const wchar_t* answer = L"1,2;3,4";
    std::wstring face;
    service_.On<_ns1__GetZXCoordsByType>(
        [&](soap* ctx, const _ns1__GetZXCoordsByType& req, _ns1__GetZXCoordsByTypeResponse& resp) {
            face = Text(req.type);
            if (answer != nullptr) resp.GetZXCoordsByTypeResult = DupWide(ctx, answer);
            return SOAP_OK;
        });
    std::wstring out;
    EXPECT_EQ(Remote_GetCoordsByWS(L"天", proxy_.get(), out, L"楷体"), 1);
    EXPECT_EQ(out, L"1,2;3,4");
    EXPECT_EQ(face, L"楷体");

    // The face sent is the caller's, whatever the view settings say meanwhile.
    SetGlyphFontFaceSource([] { return std::wstring(L"楷体"); });
    // Quitting: sent anyway (no connection check), the answer is kept, the result is 0.
    g_appQuitting = true;
    out.clear();
    EXPECT_EQ(Remote_GetCoordsByWS(L"天", proxy_.get(), out, L"仿宋"), 0);
    EXPECT_EQ(out, L"1,2;3,4");
    EXPECT_EQ(face, L"仿宋");
    g_appQuitting = false;
    SetGlyphFontFaceSource(nullptr);

    // No result element is a failure, not an empty success.
    answer = nullptr;
    EXPECT_EQ(Remote_GetCoordsByWS(L"天", proxy_.get(), out, L"楷体"), 0);
    EXPECT_EQ(out, L"");

    Fail<_ns1__GetMHCoordsByType>();
    out = L"old";
    EXPECT_EQ(Remote_GetMHCoordsByWS(L"天", proxy_.get(), out, L"楷体"), 0);
    EXPECT_EQ(out, L"") << "set to the empty text after a failed series";
    EXPECT_EQ(Received<_ns1__GetMHCoordsByType>(), 5);
    EXPECT_EQ(Counted(), 2 * 14u);
}

TEST_F(ContentTest, ByteAnswers) {
    std::string block;
    bool present = true;
    service_.On<_ns1__getSysBinFile>(
        [&](soap* ctx, const _ns1__getSysBinFile&, _ns1__getSysBinFileResponse& resp) {
            if (present) resp.getSysBinFileResult = NewBase64Binary(ctx, block);
            return SOAP_OK;
        });
    unsigned char* bytes = nullptr;
    int length = -1;
    block = std::string("\xFF\xD8\x00\x01", 4);
    ASSERT_EQ(Remote_GetJpg(proxy_.get(), bytes, length, L"图片/猫.jpg"), 1);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), block);
    std::free(bytes);
    block.clear();
    bytes = nullptr;
    ASSERT_EQ(Remote_GetJpg(proxy_.get(), bytes, length, L"empty.jpg"), 1);
    EXPECT_EQ(length, 0);
    std::free(bytes);
    present = false;
    length = 7;
    EXPECT_EQ(Remote_GetJpg(proxy_.get(), bytes, length, L"none.jpg"), 0);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(Counted(), 4u);
}

TEST_F(ContentTest, PartOfABinaryFile) {
    std::string block;
    LONG64 offset = -1, len = -1, kind = -1;
    service_.On<_ns1__GetPartBinFile>(
        [&](soap* ctx, const _ns1__GetPartBinFile& req, _ns1__GetPartBinFileResponse& resp) {
            offset = req.offset;
            len = req.len;
            kind = req.bType;
            resp.GetPartBinFileResult = NewBase64Binary(ctx, block);
            return SOAP_OK;
        });
    const std::string total5("\x05\x00\x00\x00", 4);
    const struct {
        const char* name;
        std::string answer;
        int result;
        int count;
        int total;
    } cases[] = {
        {"total only", total5, 0, 0, -1},
        {"one byte", total5 + "x", 1, 1, 5},
        {"zero total", std::string("\x00\x00\x00\x00", 4) + "x", 0, 0, -1},
        // The service's answer for a file of no bytes.
        {"empty file", std::string("\x00\x00\x00\x00", 4), 1, 0, 0},
        {"negative total", std::string("\xFF\xFF\xFF\xFF", 4) + "x", 0, 0, -1},
        {"total over the cap", std::string("\x00\x00\x00\x7F", 4) + "x", 0, 0, -1},
        {"little-endian total", std::string("\x01\x02\x00\x00", 4) + "abc", 1, 3, 0x201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        block = c.answer;
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&block);  // must be reset
        int count = -1;
        int total = -1;
        const uint64_t before = Counted();
        EXPECT_EQ(Remote_GetPartBinFile(proxy_.get(), L"lib/a.bin", 0, 1024, bytes, count, total, 3),
                  c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(total, c.total);
        if (c.result == 1) {
            EXPECT_EQ(bytes == nullptr ? std::string() : std::string(reinterpret_cast<char*>(bytes), count),
                      c.answer.substr(4));
            EXPECT_EQ(Counted() - before, c.answer.size());
            delete[] bytes;
        } else {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(Counted(), before);
        }
    }
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(len, 1024);
    EXPECT_EQ(kind, 3);
    // No quitting test: a block transfer finishes while the program closes.
    g_appQuitting = true;
    block = total5 + "y";
    unsigned char* bytes = nullptr;
    int count = 0, total = 0;
    EXPECT_EQ(Remote_GetPartBinFile(proxy_.get(), L"lib/a.bin", 4, 1, bytes, count, total, 3), 1);
    delete[] bytes;
}

TEST_F(ContentTest, ProxyWithoutAContextFailsWithoutCallingTheEngine) {
    std::vector<std::unique_ptr<ServiceProxy>> holders;
    while (pool_.FreeCount() > 0) holders.push_back(std::make_unique<ServiceProxy>(pool_));
    ServiceProxy empty(pool_);
    std::wstring out = L"old";
    EXPECT_EQ(Remote_GetCoordsByWS(L"天", &empty, out, L"楷体"), 0);
    EXPECT_EQ(out, L"");
    unsigned char* bytes = nullptr;
    int count = 0, total = 0;
    EXPECT_EQ(Remote_GetPartBinFile(&empty, L"a", 0, 1, bytes, count, total, 0), 0);
    EXPECT_EQ(Remote_GetContent(L"a", &empty, out), -11);
    EXPECT_EQ(Received<_ns1__GetZXCoordsByType>() + Received<_ns1__GetPartBinFile>(), 0);
}

}  // namespace
