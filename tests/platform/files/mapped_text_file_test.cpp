#include "platform/files/mapped_text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <fstream>

#include "platform/text/text_codec.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::wstring>;

class MappedTextFileTest : public ::testing::Test {
  protected:
    std::wstring PathOf(const std::string& name) { return kvr::Utf8ToWide((dir_ / name).string()); }

    std::wstring Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(dir_ / name, bytes);
        return PathOf(name);
    }

    Lines ReadAll(const std::wstring& path, int encoding) {
        MappedTextFile file;
        EXPECT_TRUE(file.Open(MappedTextFile::kRead, path, encoding));
        Lines lines;
        std::wstring line;
        while (file.ReadLine(line)) lines.push_back(line);
        file.Close();
        return lines;
    }

    TempDir dir_;
};

TEST_F(MappedTextFileTest, ReadsLinesInEveryEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        int encoding;
        Lines lines;
    } cases[] = {
        {"le",
         std::string("\xFF\xFE"
                     "a\0b\0\r\0\n\0\r\0\n\0c\0d\0",
                     18),
         4,
         {L"ab", L"", L"cd"}},
        {"be", std::string("\xFE\xFF\0x\0\r\0\n\0y", 10), 4, {L"x", L"y"}},
        {"u8",
         "\xEF\xBB\xBF"
         "a",
         4,
         {L"a"}},
        {"gbk", "\xBA\xBA\xD7\xD6\r\nA", 4, {L"汉字", L"A"}},
        // Characters outside the BMP come back whole from UTF-8 and UTF-16.
        {"u8wide", "\xEF\xBB\xBF\xF0\xA0\xAE\xB7!", 4, {L"\U00020BB7!"}},
        {"lewide", std::string("\xFF\xFE\x42\xD8\xB7\xDF", 6), 4, {L"\U00020BB7"}},
        // A stray byte becomes U+FFFD and the rest of the line is kept.
        {"stray",
         "\xEF\xBB\xBF"
         "ab\x80"
         "cd\r\n\x80x",
         4,
         {L"ab\uFFFDcd", L"\uFFFDx"}},
        {"truncated",
         "\xEF\xBB\xBF"
         "a\xE4\xB8",
         4,
         {L"a\uFFFD"}},
        // CR ends a line only before LF; CR CR LF keeps the second CR and the LF.
        {"cr", "a\rb\r\r\nc\r", 3, {L"a\rb\r\r\nc\r"}},
        // A named encoding keeps the first bytes of a file that has no byte-order mark.
        {"nomark", "hi\r\nyo", 3, {L"hi", L"yo"}},
        {"nomark16", std::string("h\0i\0", 4), 1, {L"hi"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAll(Write(c.name, c.bytes), c.encoding), c.lines) << c.name;
}

TEST_F(MappedTextFileTest, EmptyAndMissingFiles) {
    MappedTextFile file;
    ASSERT_TRUE(file.Open(MappedTextFile::kRead, Write("empty", ""), 4));
    std::wstring line;
    EXPECT_FALSE(file.ReadLine(line));
    file.Close();

    // Reported narrow on standard error; standard output stays narrow, so later printf and
    // std::cout lines of the process still appear.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(MappedTextFile::kRead, PathOf("missing"), 4));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CreateFile failed with error 2: No such file or directory (" +
                  kvr::WideToUtf8(PathOf("missing")) + ")\n");
    EXPECT_LE(fwide(stdout, 0), 0);
    file.Close();

    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.Open(MappedTextFile::kReadWrite, Write("empty2", ""), 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("CreateFileMapping failed with error", 0), 0u);
    file.Close();
}

TEST_F(MappedTextFileTest, FileCutShortUnderAReaderEndsItsText) {
    // More than one read window, so the old text's later part no longer exists after the rewrite.
    std::string bytes = "\xEF\xBB\xBF";
    const size_t count = 150000;
    for (size_t i = 0; i < count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    ASSERT_GT(bytes.size(), 1u << 20);
    const std::wstring path = Write("shrinking", bytes);
    MappedTextFile file;
    ASSERT_TRUE(file.Open(MappedTextFile::kRead, path, 4));
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, L"line 0");
    {
        std::ofstream out(dir_ / "shrinking", std::ios::binary | std::ios::trunc);
        out << "\xEF\xBB\xBFnew\r\n";
    }
    // Only lines that were in the window already read, then the end: never a fault, never a hang.
    size_t more = 0;
    while (file.ReadLine(line) && more < count) ++more;
    EXPECT_LT(more, count - 1);
    file.Close();
    EXPECT_EQ(ReadAll(path, 4), Lines{L"new"});
}

TEST_F(MappedTextFileTest, LongLinesComeBackInPieces) {
    std::wstring longLine(40000, L'x');
    std::string bytes = "\xFF\xFE" + kvr::WideToUtf16LE(longLine);
    Lines lines = ReadAll(Write("long", bytes), 4);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 32767u);
    EXPECT_EQ(lines[1].size(), 7233u);
}

TEST_F(MappedTextFileTest, ReadsAcrossMappedWindows) {
    // More than one window, with multi-byte characters straddling the window borders.
    std::string bytes = "\xEF\xBB\xBF";
    Lines expected;
    for (int i = 0; i < 120000; ++i) {
        std::wstring line = L"第" + std::to_wstring(i) + L"行";
        bytes += kvr::WideToUtf8(line) + "\r\n";
        expected.push_back(line);
    }
    ASSERT_GT(bytes.size(), 1u << 20);
    EXPECT_EQ(ReadAll(Write("big", bytes), 4), expected);
}

TEST_F(MappedTextFileTest, RewriteAndAppendBytes) {
    std::wstring path = Write("out", std::string(100, 'z'));
    MappedTextFile file;
    ASSERT_TRUE(file.Open(MappedTextFile::kRewrite, path, 1));
    EXPECT_TRUE(file.WriteLine(L"x"));
    EXPECT_TRUE(file.WriteLine(L"y"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(dir_ / "out"), std::string("\xFF\xFE"
                                                       "x\0\r\0\n\0y\0\r\0\n\0",
                                                       14));

    ASSERT_TRUE(file.Open(MappedTextFile::kAppend, path, 1));
    EXPECT_TRUE(file.WriteLine(L"z"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(dir_ / "out"), std::string("\xFF\xFE"
                                                       "x\0\r\0\n\0y\0\r\0\n\0z\0\r\0\n\0",
                                                       20));

    // Appending to an empty file writes the mark, as rewriting does.
    ASSERT_TRUE(file.Open(MappedTextFile::kAppend, PathOf("new"), 3));
    EXPECT_TRUE(file.WriteLine(L"汉\U00020BB7"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(dir_ / "new"), "\xEF\xBB\xBF\xE6\xB1\x89\xF0\xA0\xAE\xB7\r\n");

    // Rewriting without a line leaves the file empty, without a mark.
    ASSERT_TRUE(file.Open(MappedTextFile::kRewrite, path, 1));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(dir_ / "out"), "");
}

TEST_F(MappedTextFileTest, WriteEncodings) {
    struct Case {
        int encoding;
        std::wstring line;
        bool ok;
        std::string bytes;
    } cases[] = {
        {0, L"汉A", true,
         "\xBA\xBA"
         "A\r\n"},
        {2, L"a", true, std::string("\xFE\xFF\0a\0\r\0\n", 8)},
        {0, L"\U0001F600", false, ""},  // not in the code page: refused, not dropped silently
    };
    for (const Case& c : cases) {
        std::wstring path = PathOf("enc" + std::to_string(c.encoding));
        MappedTextFile file;
        ASSERT_TRUE(file.Open(MappedTextFile::kRewrite, path, c.encoding));
        EXPECT_EQ(file.WriteLine(c.line), c.ok);
        file.Close();
        EXPECT_EQ(ReadFileBytes(dir_ / ("enc" + std::to_string(c.encoding))), c.bytes);
    }
    // A file that did not exist is detected as unknown: nothing can be written.
    MappedTextFile file;
    ASSERT_TRUE(file.Open(MappedTextFile::kRewrite, PathOf("unknown"), 4));
    EXPECT_FALSE(file.WriteLine(L"x"));
    file.Close();
    EXPECT_EQ(ReadFileBytes(dir_ / "unknown"), "");
}

TEST_F(MappedTextFileTest, WritersHoldTheFileAloneAndReadersShareIt) {
    std::wstring path = Write("lock", "a");
    MappedTextFile first, second;
    ASSERT_TRUE(first.Open(MappedTextFile::kRead, path, 0));
    EXPECT_TRUE(second.Open(MappedTextFile::kRead, path, 0));
    second.Close();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.Open(MappedTextFile::kAppend, path, 0));
    first.Close();
    second.Close();
    ASSERT_TRUE(first.Open(MappedTextFile::kAppend, path, 0));
    EXPECT_FALSE(second.Open(MappedTextFile::kRead, path, 0));
    testing::internal::GetCapturedStdout();
    first.Close();
    second.Close();
    EXPECT_TRUE(second.Open(MappedTextFile::kRead, path, 0));
    second.Close();
}

TEST_F(MappedTextFileTest, DetectEncoding) {
    EXPECT_EQ(MappedTextFile::DetectEncoding(Write("d1", "\xFF\xFE")), 1);
    EXPECT_EQ(MappedTextFile::DetectEncoding(Write("d2", "\xFE\xFFx")), 2);
    EXPECT_EQ(MappedTextFile::DetectEncoding(Write("d3", "\xEF\xBB\xBF")), 3);
    EXPECT_EQ(MappedTextFile::DetectEncoding(Write("d0", "\xEF\xBB")), 0);
    EXPECT_EQ(MappedTextFile::DetectEncoding(Write("d00", "a")), 0);
    EXPECT_EQ(MappedTextFile::DetectEncoding(PathOf("none")), 5);
}

}  // namespace
