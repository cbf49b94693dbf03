#include "platform/text/text_codec.h"
#include "platform/text/string_helpers.h"

#include <gtest/gtest.h>

using namespace kvr;

TEST(TextCodec, Utf8RoundTripKeepsCharactersOutsideTheBmp) {
    const std::wstring text = L"描红 a\u00e9\U00020BB7z";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(L"\U00020BB7"), "\xF0\xA0\xAE\xB7");
}

TEST(TextCodec, InvalidUtf8BecomesReplacementWithoutLosingTheRest) {
    struct Case {
        std::string in;
        std::wstring out;
    } cases[] = {
        {"a\x80"
         "b",
         L"a\uFFFDb"},
        {"\xE4\xB8", L"\uFFFD"},          // truncated at the end
        {"\xE4\xB8z", L"\uFFFDz"},        // broken in the middle
        {"\xC0\xAF", L"\uFFFD\uFFFD"},    // overlong
        {"\xED\xA0\x80z", L"\uFFFDz"},    // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD"},  // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.in;
}

TEST(TextCodec, Utf16LeBytesAndUnitCounts) {
    EXPECT_EQ(WideToUtf16LE(L"a\U00020BB7"), std::string("a\0\x42\xD8\xB7\xDF", 6));
    EXPECT_EQ(Utf16LEToWide(std::string("a\0\x42\xD8\xB7\xDF", 6)), L"a\U00020BB7");
    EXPECT_EQ(Utf16Length(L"汉\U00020BB7"), 3u);
    // A lone surrogate unit survives the round trip through the wide form.
    std::u16string lone = u"x";
    lone += static_cast<char16_t>(0xD800);
    EXPECT_EQ(WideToUtf16(Utf16ToWide(lone)), lone);
}

TEST(TextCodec, GbkRoundTrip) {
    EXPECT_EQ(WideToGbk(L"汉字A"),
              "\xBA\xBA\xD7\xD6"
              "A");
    EXPECT_EQ(GbkToWide("\xBA\xBA\xD7\xD6"
                        "A"),
              L"汉字A");
}

TEST(TextCodec, GbkReplacesOnlyWhatItCannotConvert) {
    const std::pair<std::wstring, std::string> toGbk[] = {
        {L"\U0001F600", "?"},
        {L"汉\U0001F600字", "\xBA\xBA?\xD7\xD6"},
        {L"a\u0E01\u0E01b", "a??b"},
    };
    for (const auto& [wide, gbk] : toGbk) {
        bool lossless = true;
        EXPECT_EQ(WideToGbk(wide, &lossless), gbk);
        EXPECT_FALSE(lossless);
        EXPECT_EQ(WStringToString(wide), gbk);
    }
    bool lossless = false;
    EXPECT_EQ(WideToGbk(L"汉字", &lossless), "\xBA\xBA\xD7\xD6");
    EXPECT_TRUE(lossless);

    const std::pair<std::string, std::wstring> fromGbk[] = {
        {"\xBA\xBA\xFF\xD7\xD6", L"汉\uFFFD字"},
        {"A\xBA", L"A\uFFFD"},
        {"\xBA\x20\xD7\xD6", L"\uFFFD 字"},
    };
    for (const auto& [gbk, wide] : fromGbk) {
        EXPECT_EQ(GbkToWide(gbk), wide);
        EXPECT_EQ(StringToWString(gbk), wide);
    }
}
