/*
 * Tests the resource index format and its reader and writer. A file is a 32-bit count followed by
 * entries, and each entry is a 32-bit byte length and UTF-16LE key, then a 32-bit byte length and
 * UTF-16LE value. WriteIndexMap writes entries in UTF-16 order and reports whether it wrote any.
 * ReadIndexMap adds entries to the map it is given, where a later duplicate key replaces an
 * earlier one, cuts a string at its first zero unit and drops a trailing odd byte. On an
 * implausible field it stops, sets damaged and keeps what it has read so far.
 */
#include "service/reslib/res_index.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/text/text_codec.h"
#include "tests/service/reslib/res_test_home.h"

std::string Utf16(const std::wstring& text) {
    return kvr::WideToUtf16LE(text);
}

// Builds one entry the way the reader expects it. For example, key L"a" becomes Le32(2) followed
// by "a\0", then the value's byte length and bytes.
std::string IndexEntry(const std::wstring& key, const std::wstring& value) {
    return Le32(static_cast<int>(Utf16(key).size())) + Utf16(key) +
           Le32(static_cast<int>(Utf16(value).size())) + Utf16(value);
}

namespace {

// Returns the written bytes and stores WriteIndexMap's result in any.
std::string Write(const IndexMap& map, bool& any) {
    std::ostringstream out;
    any = WriteIndexMap(map, out);
    return out.str();
}

}  // namespace

TEST(ResIndex, WritesCountThenEntriesInUtf16Order) {
    // U+20000 is a surrogate pair starting D840, so it sorts before U+FF01 in UTF-16 order.
    const IndexMap map = {{L"\xFF01", L"w"}, {L"\U00020000", L"s"}, {L"a", L"\u4E2D\u6587"}};
    bool any = false;
    const std::string bytes = Write(map, any);
    EXPECT_TRUE(any);
    // The order is a (0061), then U+20000 (D840 DC00), then U+FF01. This is UTF-16 order, not code
    // point order.
    EXPECT_EQ(bytes, Le32(3) + IndexEntry(L"a", L"\u4E2D\u6587") + IndexEntry(L"\U00020000", L"s") +
                         IndexEntry(L"\xFF01", L"w"));
    // After the 4-byte count come key length 2, then "a\0", then value length 4 for the two value
    // characters.
    EXPECT_EQ(bytes.substr(4, 10), std::string("\x02\0\0\0a\0\x04\0\0\0", 10));

    std::istringstream in(bytes);
    IndexMap back;
    // damaged starts as true, so the check below proves the reader clears it.
    bool damaged = true;
    EXPECT_TRUE(ReadIndexMap(in, back, damaged));
    EXPECT_FALSE(damaged);
    EXPECT_EQ(back, map);
}

TEST(ResIndex, EmptyMapWritesZeroCountAndReportsFalse) {
    bool any = true;
    EXPECT_EQ(Write({}, any), Le32(0));
    EXPECT_FALSE(any);
}

TEST(ResIndex, ReadingAddsToTheMapAndCutsAtZeroUnits) {
    IndexMap map = {{L"old", L"kept"}, {L"k", L"before"}};
    std::istringstream in(Le32(3) + IndexEntry(L"k", L"first") +
                          IndexEntry(std::wstring(L"ab\0cd", 5), L"v") +
                          IndexEntry(L"k", std::wstring(L"last\0junk", 9)));
    bool damaged = true;
    EXPECT_TRUE(ReadIndexMap(in, map, damaged));
    EXPECT_FALSE(damaged);
    // The existing "old" entry survives. Key "k" ends as "last" because the later entry wins over
    // both "before" and "first", and the value is cut at its zero unit. Key "ab\0cd" becomes "ab".
    EXPECT_EQ(map, (IndexMap{{L"old", L"kept"}, {L"k", L"last"}, {L"ab", L"v"}}));
}

TEST(ResIndex, StopsAtTheFirstImplausibleField) {
    const std::string good = IndexEntry(L"a", L"1");
    struct Case {
        const char* what;
        std::string bytes;
        // kept is the number of entries read before the bad field. The reader returns true only
        // when that number is above zero.
        size_t kept;
    };
    const Case cases[] = {
        {"empty file", "", 0},
        {"short count", "\x01\x00", 0},
        {"negative count", Le32(-1) + good, 0},
        {"count beyond the entries", Le32(1000000000) + good, 1},
        {"negative key length", Le32(2) + good + Le32(-2), 1},
        {"key length beyond the file", Le32(2) + good + Le32(0x7FFFFFFF) + "xx", 1},
        {"value length beyond the file", Le32(2) + good + Le32(2) + Utf16(L"b") + Le32(1 << 30), 1},
        {"missing value", Le32(2) + good + Le32(2) + Utf16(L"b"), 1},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        IndexMap map;
        bool damaged = false;
        EXPECT_EQ(ReadIndexMap(in, map, damaged), c.kept > 0) << c.what;
        EXPECT_TRUE(damaged) << c.what;
        EXPECT_EQ(map.size(), c.kept) << c.what;
    }
}

TEST(ResIndex, OddLengthDropsTheLastByte) {
    // The key length is 3, an odd number of bytes, so the trailing "b" byte is dropped and the key
    // reads as "a". The file is not marked damaged.
    std::istringstream in(Le32(1) + Le32(3) + std::string("a\0b", 3) + Le32(2) + Utf16(L"v"));
    IndexMap map;
    bool damaged = true;
    EXPECT_TRUE(ReadIndexMap(in, map, damaged));
    EXPECT_FALSE(damaged);
    EXPECT_EQ(map, (IndexMap{{L"a", L"v"}}));
}
