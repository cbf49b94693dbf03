#include "platform/log/zt_log.h"

#include <cstdio>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files/mapped_text_file.h"
#include "platform/text/text_codec.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Utf16Line(const std::wstring& text) {
    return kvr::WideToUtf16LE(text) + std::string("\r\0\n\0", 4);
}

TEST(ZtLog, FreshInstallationKeepsItsFirstLog) {
    TempDir dir;
    std::wstring folder = dir.wide() + L"KVRResLib/";
    {
        CZtLog log(folder);
        log.WriteLine(L"开始");
        log.WriteLine(L"");
        log.WriteIntsFiltered(L"retry:", 3);
    }
    std::string expected = "\xFF\xFE" + Utf16Line(L"开始") + Utf16Line(L"") + Utf16Line(L"retry: 3");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "KVRResLib")) {
        ++files;
        EXPECT_EQ(entry.path().filename().string().size(), std::string("2026-12-14-05-30-00.log").size());
        EXPECT_EQ(ReadFileBytes(entry.path()), expected);
    }
    EXPECT_EQ(files, 1);
}

TEST(ZtLog, FilterTestsThePrefixOnly) {
    TempDir dir;
    CZtLog log;
    log.Open(dir.wide(), L"结果");
    log.WriteFiltered(L"结果:", L"ok");
    log.WriteFiltered(L"操作:", L"结果 in text only");
    log.WriteLine(L"no match");
    log.WriteLine(L"has 结果");
    log.Close();
    log.WriteLine(L"after close is dropped");
    EXPECT_EQ(ReadFileBytes(std::filesystem::path(kvr::WideToUtf8(log.path()))),
              "\xFF\xFE" + Utf16Line(L"结果:ok") + Utf16Line(L"has 结果"));
}

TEST(ZtLog, RecordsOfSeveralThreadsStayTogether) {
    TempDir dir;
    CZtLog log(dir.wide());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&log, t] {
            for (int r = 0; r < 200; ++r) {
                auto hold = log.HoldRecord();
                for (int line = 0; line < 4; ++line)
                    log.AppendLine(std::to_wstring(t) + L":" + std::to_wstring(line));
                log.WriteLine(std::to_wstring(t) + L":end");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    log.Close();
    std::wstring text =
        kvr::Utf16LEToWide(ReadFileBytes(std::filesystem::path(kvr::WideToUtf8(log.path()))).substr(2));
    std::vector<std::wstring> lines;
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 8u * 200u * 5u);
    for (size_t i = 0; i < lines.size(); i += 5) {
        std::wstring thread = lines[i].substr(0, lines[i].find(L':'));
        for (int line = 0; line < 4; ++line)
            EXPECT_EQ(lines[i + line], thread + L":" + std::to_wstring(line));
        EXPECT_EQ(lines[i + 4], thread + L":end");
    }
}

TEST(ZtLog, RunsOfOneSecondGetFilesOfTheirOwn) {
    TempDir dir;
    WriteFileBytes(dir / "2026-12-14-05-30-00.log", "earlier run");
    CZtLog first;
    CZtLog second;
    first.Open(dir.wide(), L"", L"2026-12-14-05-30-00.log");
    second.Open(dir.wide(), L"", L"2026-12-14-05-30-00.log");
    first.WriteLine(L"first");
    second.WriteLine(L"second");
    first.Close();
    second.Close();
    EXPECT_EQ(ReadFileBytes(dir / "2026-12-14-05-30-00.log"), "earlier run");
    EXPECT_EQ(first.path(), dir.wide() + L"2026-12-14-05-30-00_2.log");
    EXPECT_EQ(second.path(), dir.wide() + L"2026-12-14-05-30-00_3.log");
    EXPECT_EQ(ReadFileBytes(dir / "2026-12-14-05-30-00_2.log"), "\xFF\xFE" + Utf16Line(L"first"));
    EXPECT_EQ(ReadFileBytes(dir / "2026-12-14-05-30-00_3.log"), "\xFF\xFE" + Utf16Line(L"second"));
}

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// Many starts in one folder leave the newest run logs only; files that are not run logs stay.
TEST(ZtLog, EveryStartKeepsOnlyTheNewestRunLogs) {
    TempDir dir;
    WriteFileBytes(dir / "kvr_index.dat", "library");
    WriteFileBytes(dir / "notes.log", "not a run log");
    WriteFileBytes(dir / "2026-12-14-05-30-00.log.bak", "not a run log");
    const auto name = [](int run) {
        char text[32];
        std::snprintf(text, sizeof text, "2026-12-14-%02d-%02d-00.log", 5 + run / 60, run % 60);
        return std::string(text);
    };
    constexpr int kStarts = 75;
    for (int run = 0; run < kStarts; ++run) {
        CZtLog log;
        log.Open(dir.wide(), L"", kvr::Utf8ToWide(name(run)));
        log.WriteLine(L"run " + std::to_wstring(run));
    }
    // A second run within the last one's second sorts after it.
    CZtLog current;
    current.Open(dir.wide(), L"", kvr::Utf8ToWide(name(kStarts - 1)));
    current.WriteLine(L"current");
    std::set<std::string> expected = {"kvr_index.dat", "notes.log", "2026-12-14-05-30-00.log.bak"};
    for (int run = kStarts - CZtLog::kKeptLogs + 1; run < kStarts; ++run) expected.insert(name(run));
    expected.insert(name(kStarts - 1).substr(0, 19) + "_2.log");
    EXPECT_EQ(FilesIn(dir.path()), expected);
    EXPECT_EQ(ReadFileBytes(std::filesystem::path(kvr::WideToUtf8(current.path()))),
              "\xFF\xFE" + Utf16Line(L"current"));
}

// Older run logs are kept only while they fit in kKeptLogBytes together, newest first.
TEST(ZtLog, OlderRunLogsStayWithinTheirTotalSize) {
    TempDir dir;
    const std::pair<const char*, std::uintmax_t> older[] = {
        {"2026-12-14-05-30-03.log", CZtLog::kKeptLogBytes / 2},
        {"2026-12-14-05-30-02.log", CZtLog::kKeptLogBytes / 2},
        {"2026-12-14-05-30-01.log", CZtLog::kKeptLogBytes / 2 + 1},
        {"2026-12-14-05-30-00.log", 100},
    };
    for (const auto& [file, size] : older) {
        WriteFileBytes(dir / file, "");
        std::filesystem::resize_file(dir / file, size);  // sparse: no disk is used
    }
    CZtLog log;
    log.Open(dir.wide(), L"", L"2026-12-14-05-30-04.log");
    EXPECT_EQ(FilesIn(dir.path()),
              (std::set<std::string>{"2026-12-14-05-30-04.log", "2026-12-14-05-30-03.log",
                                     "2026-12-14-05-30-02.log"}));
}

TEST(ZtLog, TheProgramsLogReceivesFileDiagnostics) {
    TempDir dir;
    g_log.Open(dir.wide(), L"", L"run.log");
    MappedTextFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(MappedTextFile::kRead, dir.wide() + L"缺少.txt", MappedTextFile::kDetect));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    g_log.Close();
    const std::wstring line =
        L"CreateFile failed with error 2: No such file or directory (" + dir.wide() + L"缺少.txt)";
    EXPECT_EQ(stderrText, kvr::WideToUtf8(line) + "\n");
    EXPECT_EQ(ReadFileBytes(dir / "run.log"), "\xFF\xFE" + Utf16Line(line));
    // Closed, the log takes no more diagnostics.
    testing::internal::CaptureStderr();
    file.Open(MappedTextFile::kRead, dir.wide() + L"缺少.txt", MappedTextFile::kDetect);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(dir / "run.log"), "\xFF\xFE" + Utf16Line(line));
}

}  // namespace
