#include "service/calls/call_trace.h"

#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/service/calls/trace_log_fixture.h"

namespace {

const std::wstring kFirst = L"操作:Remote_GetContent 开始时间: 09:05:07 ";

TEST(CallTrace, RecordMatchesTheLogByteForByte) {
    TraceLog log;
    log.clock.step = 21;
    std::wstring out = L"旧";
    {
        CallTrace trace(L"Remote_GetContent");
        trace.AddParam(L"id", L"R12");
        trace.AddIntParam(L"offset", -3);
        trace.resultText = &out;
        trace.retries = 1;
        out = L"床前明月光";  // printed as it is when the scope ends
    }
    EXPECT_EQ(log.Bytes(), TraceLog::Lines({kFirst, L"参数 id : R12", L"参数 offset : -3", L"结果:床前明月光",
                                            L"耗时:21(毫秒)", L"retry: 1", L"", L""}));
}

TEST(CallTrace, ResultAndRetryLinesByCase) {
    const std::vector<std::wstring> one{L"a"};
    const std::vector<std::wstring> three{L"a", L"", L"c"};
    const std::vector<std::wstring> none;
    const std::vector<int> ints{10, -2};
    const std::vector<int> noInts;
    const int zero = 0;
    struct Case {
        const char* name;
        const int* resultInt;
        const std::vector<std::wstring>* list;
        const std::vector<int>* ints;
        int retries;
        bool canceled;
        std::initializer_list<std::wstring> middle;  // lines between the first and the time line
        std::initializer_list<std::wstring> tail;    // lines after the time line, before the blanks
    };
    const Case cases[] = {
        {"no result, early return", nullptr, nullptr, nullptr, 0, false, {}, {}},
        {"int 0 is still printed", &zero, nullptr, nullptr, 0, false, {L"结果: 0"}, {}},
        {"list of one", nullptr, &one, nullptr, 0, false, {L"结果:a"}, {}},
        {"list of three", nullptr, &three, nullptr, 0, false, {L"结果:a", L"     ", L"     c"}, {}},
        {"empty list", nullptr, &none, nullptr, 0, false, {}, {}},
        {"ints", nullptr, nullptr, &ints, 0, false, {L"结果: 10  -2 "}, {}},
        {"empty ints", nullptr, nullptr, &noInts, 0, false, {}, {}},
        {"gave up after five", nullptr, nullptr, nullptr, 5, true, {}, {L"retry: 5, canceled"}},
        {"canceled before any attempt", nullptr, nullptr, nullptr, 0, true, {}, {L"retry: 0, canceled"}},
        {"retried fifteen times", nullptr, nullptr, nullptr, 15, false, {}, {L"retry: 15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceLog log;
        {
            CallTrace trace(L"Remote_GetContent");
            trace.resultInt = c.resultInt;
            trace.resultList = c.list;
            trace.resultInts = c.ints;
            trace.retries = c.retries;
            trace.canceled = c.canceled;
        }
        std::string expected = TraceLog::Lines({kFirst});
        for (const auto& line : c.middle) expected += TraceLog::Lines({line});
        expected += TraceLog::Lines({L"耗时:0(毫秒)"});
        for (const auto& line : c.tail) expected += TraceLog::Lines({line});
        expected += TraceLog::Lines({L"", L""});
        EXPECT_EQ(log.Bytes(), expected);
    }
}

TEST(CallTrace, SecretsKeepTheirLineButNotTheirValue) {
    TraceLog log;
    {
        CallTrace trace(L"Remote_SaveUserInfo");
        for (const wchar_t* name : {L"pw", L"oldPw", L"newPw", L"changeCode", L"realName", L"email",
                                    L"address", L"postcode", L"telephone"}) {
            trace.AddParam(name, L"s3cret-值");
        }
        trace.AddIntParam(L"changeCode", 4711);
        trace.AddParam(L"name", L"小明");
    }
    const std::string bytes = log.Bytes();
    EXPECT_EQ(bytes.find(kvr::WideToUtf16LE(L"s3cret")), std::string::npos);
    EXPECT_EQ(bytes.find(kvr::WideToUtf16LE(L"4711")), std::string::npos);
    EXPECT_NE(bytes.find(TraceLog::Lines({L"参数 pw : ******"})), std::string::npos);
    EXPECT_NE(bytes.find(TraceLog::Lines({L"参数 telephone : ******"})), std::string::npos);
    EXPECT_NE(bytes.find(TraceLog::Lines({L"参数 name : 小明"})), std::string::npos);
    // Names are matched whole: a parameter that merely contains a secret name is logged.
    EXPECT_FALSE(CallTrace::IsSecretParam(L"pwd"));
    EXPECT_FALSE(CallTrace::IsSecretParam(L"PW"));
}

TEST(CallTrace, UnreadableLocalTimePrintsMinusOne) {
    TraceLog log;
    log.clock.broken = true;
    EXPECT_EQ(FormatClockTime(), L" -1:-1:-1 ");
}

TEST(CallTrace, RecordsOfEightThreadsStayWhole) {
    TraceLog log;
    constexpr int kThreads = 8;
    constexpr int kRecords = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int r = 0; r < kRecords; ++r) {
                const std::wstring id = std::to_wstring(t) + L"-" + std::to_wstring(r);
                const std::vector<std::wstring> list{id + L"a", id + L"b"};
                CallTrace trace(L"T" + id);
                trace.AddParam(L"id", id);
                trace.resultList = &list;
                trace.retries = 2;
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // Cut the log into lines and check that every record is its own seven lines in order.
    const std::wstring text = kvr::Utf16LEToWide(log.Bytes());
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), size_t{kThreads * kRecords * 8});
    std::map<std::wstring, int> seen;
    for (size_t i = 0; i < lines.size(); i += 8) {
        const std::wstring& first = lines[i];
        ASSERT_EQ(first.rfind(L"操作:T", 0), 0u) << "line " << i;
        const std::wstring id = first.substr(4, first.find(L' ') - 4);
        EXPECT_EQ(lines[i + 1], L"参数 id : " + id);
        EXPECT_EQ(lines[i + 2], L"结果:" + id + L"a");
        EXPECT_EQ(lines[i + 3], L"     " + id + L"b");
        EXPECT_EQ(lines[i + 4].rfind(L"耗时:", 0), 0u);
        EXPECT_EQ(lines[i + 5], L"retry: 2");
        EXPECT_EQ(lines[i + 6], L"");
        EXPECT_EQ(lines[i + 7], L"");
        ++seen[id];
    }
    EXPECT_EQ(seen.size(), size_t{kThreads * kRecords});
}

}  // namespace
