#include "platform/text/string_helpers.h"

#include <climits>

#include <gtest/gtest.h>

using Pieces = std::vector<std::wstring>;

TEST(StringHelpers, Trimming) {
    EXPECT_EQ(TrimBlanks(L" \t a b\t "), L"a b");
    EXPECT_EQ(TrimBlanks(L" \t\t "), L"");
    EXPECT_EQ(TrimBlanks(L"\r\nx\n"), L"\r\nx\n");
    EXPECT_EQ(TrimQuotes(L"  'abc' "), L"abc");
    EXPECT_EQ(TrimQuotes(L"\"\""), L"");
    EXPECT_EQ(TrimQuotes(L"'"), L"'");
    EXPECT_EQ(TrimQuotes(L"'abc\""), L"'abc\"");
}

TEST(StringHelpers, SplitLinesDropsEmptyPiecesAndKeepsCarriageReturns) {
    Pieces out{L"old"};
    SplitLines(L"a\r\n\n\nb\n", out);
    EXPECT_EQ(out, (Pieces{L"a\r", L"b"}));
    SplitLines(L"", out);
    EXPECT_TRUE(out.empty());
}

TEST(StringHelpers, SplitByCharsSplitsAtAnyCharacterOfTheSet) {
    Pieces out;
    SplitByChars(L"12#\t#标题#1#\t#课文", out, L"#\t#");
    // A "#" inside a field splits it: stored lists rely on this.
    EXPECT_EQ(out, (Pieces{L"12", L"标题", L"1", L"课文"}));
}

TEST(StringHelpers, NumbersAndPathTexts) {
    EXPECT_EQ(IntToWString(INT_MIN), L"-2147483648");
    EXPECT_EQ(IntToWString(42), L"42");
    EXPECT_EQ(FindLastBackslash(L""), -1);
    EXPECT_EQ(FindLastBackslash(L"a\\b\\c"), 3);
    EXPECT_EQ(FindLastSlash(L"a/b"), 1);
    EXPECT_EQ(GetLastPathPart(L"abc"), L"abc");
    EXPECT_EQ(GetLastPathPart(L"a\\b\\"), L"");
    EXPECT_EQ(GetLastPathPart(L"a\\b.txt"), L"b.txt");
    std::wstring dashed = L"lib-pic-a.b";
    DashToBackslash(dashed);
    EXPECT_EQ(dashed, L"lib\\pic\\a.b");
}

TEST(StringHelpers, AnsiConversions) {
    EXPECT_EQ(StringToWString(WStringToString(L"生字表")), L"生字表");
    EXPECT_EQ(AnsiToWide(nullptr), L"");
    EXPECT_EQ(WideToAnsi(L"表\U0001F600"), "\xB1\xED?");
}
