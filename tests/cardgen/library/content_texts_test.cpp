/*
 * Tests the built-in texts behind GetLibContent that need no library files. ContentKindOf maps
 * whole content ids to kinds, the arithmetic drills give 40 equation lines, and the Schulte usage
 * text is one indented paragraph. ParseDrillLine reads each generated line back and solves its
 * single blank, so operand ranges can be checked against the equation itself. CSRandom::Seed fixes
 * the draws, so each seed gives a repeatable sheet. The base folder "/base" is not created by
 * these tests.
 */
#include <gtest/gtest.h>

#include "cardgen/library/content_texts.h"

#include <algorithm>
#include <set>
#include <vector>

#include "cardgen/runtime/cs_random.h"
#include "platform/text/text_codec.h"

using namespace pelgrum;

// Ids are matched whole. A trailing space or an ASCII hyphen gives an empty kind, and the usage id
// maps to the text kind, not to the table kind of its prefix.
TEST(ContentKind, WholeIdsOnly) {
    struct Case {
        std::wstring id;
        std::wstring kind;
    } cases[] = {
        {L"小学成语填空练习题/成语填空", L"成语填空"},
        {L"益智—提高注意力/舒尔特表", L"舒尔特表"},
        {L"益智—提高注意力/舒尔特表使用说明", L"文本"},
        {L"作业本/田字格练习本", L"作业本"},
        {L"幼儿算术题/九九乘法表练习题", L"算术练习题"},
        {L"幼儿算术题/十以内加减法 ", L""},
        {L"益智-提高注意力/舒尔特表", L""},  // ASCII hyphen instead of the dash
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentKindOf(c.id), c.kind);
    // A known folder with an unknown item, and an unknown id, both give empty content.
    EXPECT_EQ(GetLibContent(L"作业本/笔记本", L"/base"), L"");
    EXPECT_EQ(GetLibContent(L"unknown", L"/base"), L"");
}

namespace {

// blanks counts the "(   )" fields; a valid line has exactly one.
struct Equation {
    int left = 0, right = 0, result = 0;
    wchar_t op = 0;
    int blanks = 0;
};

// Reads "a op b = c" with exactly one of the three a blank "(   )"; the blank is solved.
bool ParseDrillLine(const std::wstring& line, Equation& e) {
    // The five tokens are the left operand, the operator, the right operand, "=" and the result.
    std::wstring parts[5];
    size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        // The blank contains spaces, so it is matched whole before any splitting at a space.
        if (line.compare(at, 5, L"(   )") == 0) {
            parts[i] = L"?";
            at += 5;
        } else {
            const size_t end = line.find(L' ', at);
            parts[i] = line.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
            at = end;
        }
        if (i < 4) {
            // Tokens 0 to 3 must each be followed by a single space; after token 4 nothing may
            // remain, as in "3 + 4 = (   )".
            if (at == std::wstring::npos || line[at] != L' ') return false;
            ++at;
        } else if (at != std::wstring::npos && at != line.size()) {
            return false;
        }
    }
    if (parts[1].size() != 1 || parts[3] != L"=") return false;
    e.op = parts[1][0];
    int* values[3] = {&e.left, &e.right, &e.result};
    const std::wstring* texts[3] = {&parts[0], &parts[2], &parts[4]};
    int blank = -1;
    for (int i = 0; i < 3; ++i) {
        if (*texts[i] == L"?") {
            ++e.blanks;
            blank = i;
        } else {
            // Only unsigned digit strings count, so a negative number fails the parse.
            if (texts[i]->empty() || texts[i]->find_first_not_of(L"0123456789") != std::wstring::npos)
                return false;
            *values[i] = std::stoi(*texts[i]);
        }
    }
    if (e.blanks != 1) return false;
    // The blank is solved from the other two values. For example, "7 - (   ) = 4" gives right = 7
    // − 4 = 3.
    if (e.op == L'+') {
        if (blank == 0) e.left = e.result - e.right;
        if (blank == 1) e.right = e.result - e.left;
        if (blank == 2) e.result = e.left + e.right;
    } else if (e.op == L'-') {
        if (blank == 0) e.left = e.result + e.right;
        if (blank == 1) e.right = e.left - e.result;
        if (blank == 2) e.result = e.left - e.right;
    } else if (e.op == L'×') {
        // A zero factor leaves the blank at 0 instead of dividing, as in "0 × (   ) = 0".
        if (blank == 0) e.left = e.right ? e.result / e.right : 0;
        if (blank == 1) e.right = e.left ? e.result / e.left : 0;
        if (blank == 2) e.result = e.left * e.right;
    } else {
        return false;
    }
    return true;
}

// 39 newlines with no newline at the end give 40 lines.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TEST(ArithmeticDrills, FortyLinesWithinTheirRanges) {
    const struct {
        const wchar_t* id;
        int min, max;  // of the sum (addition) or the minuend (subtraction)
    } drills[] = {{L"幼儿算术题/十以内加减法", 0, 10},
                  {L"幼儿算术题/二十以内加减法", 10, 20},
                  {L"幼儿算术题/五十以内加减法", 20, 50},
                  {L"幼儿算术题/一百以内加减法", 50, 100}};
    for (const auto& d : drills) {
        for (uint32_t seed = 0; seed < 50; ++seed) {
            CSRandom::Seed(seed * 2654435761u);
            const std::wstring text = GetLibContent(d.id, L"/base");
            ASSERT_EQ(std::count(text.begin(), text.end(), L'\n'), 39);
            for (const std::wstring& line : Lines(text)) {
                Equation e;
                ASSERT_TRUE(ParseDrillLine(line, e)) << kvr::WideToUtf8(line);
                // For addition the whole is the sum. For subtraction it is the minuend, and the
                // parts are the subtrahend and the difference, so "12 - 5 = 7" gives whole 12, a 5
                // and b 7.
                const int whole = e.op == L'+' ? e.result : e.left;
                const int a = e.op == L'+' ? e.left : e.right;
                const int b = e.op == L'+' ? e.right : e.result;
                EXPECT_TRUE(whole >= d.min && whole <= d.max && a >= 0 && b >= 0 && a < d.max && b < d.max &&
                            a + b == whole)
                    << kvr::WideToUtf8(line);
            }
        }
    }
    for (uint32_t seed = 0; seed < 50; ++seed) {
        CSRandom::Seed(seed * 2654435761u);
        const std::wstring text = GetLibContent(L"幼儿算术题/九九乘法表练习题", L"/base");
        const std::vector<std::wstring> lines = Lines(text);
        ASSERT_EQ(lines.size(), 40u);
        for (const std::wstring& line : lines) {
            Equation e;
            ASSERT_TRUE(ParseDrillLine(line, e) && e.op == L'×') << kvr::WideToUtf8(line);
            EXPECT_TRUE(e.left >= 1 && e.left <= 9 && e.right >= 1 && e.right <= 9 &&
                        e.result == e.left * e.right)
                << kvr::WideToUtf8(line);
        }
    }
    // The trailing space makes the id unknown. An unlisted range gives no drill text.
    EXPECT_EQ(GetLibContent(L"幼儿算术题/十以内加减法 ", L"/base"), L"");
    EXPECT_EQ(ArithmeticDrillText(L"幼儿算术题/千以内加减法"), L"");
}

TEST(ArithmeticDrills, TheThreeFormsOfALine) {
    std::set<std::wstring> additions, subtractions;
    CSRandom::Seed(11);
    // Over 100 draws, both line makers must produce all three blank positions and no other form;
    // subtraction uses 3 + 4 = 7 as its whole.
    for (int i = 0; i < 100; ++i) {
        additions.insert(AdditionLine(3, 4));
        subtractions.insert(SubtractionLine(3, 4));
    }
    EXPECT_EQ(additions, (std::set<std::wstring>{L"3 + 4 = (   )", L"3 + (   ) = 7", L"(   ) + 4 = 7"}));
    EXPECT_EQ(subtractions, (std::set<std::wstring>{L"7 - 3 = (   )", L"7 - (   ) = 4", L"(   ) - 3 = 4"}));
}

TEST(SchulteUsage, OneParagraphWithTheTipsAndReferenceTimes) {
    const std::wstring text = GetLibContent(L"益智—提高注意力/舒尔特表使用说明", L"/base");
    // rfind from 0 tests that the text starts with four spaces.
    ASSERT_EQ(text.rfind(L"    ", 0), 0u);
    EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
    for (const wchar_t* part : {L"1.", L"2.", L"3.", L"4.", L"5.", L"8到15秒", L"27到36秒", L"25秒以内",
                                L"超过50秒", L"30到35厘米"})
        EXPECT_NE(text.find(part), std::wstring::npos) << kvr::WideToUtf8(part);
    EXPECT_EQ(text.find(L"http"), std::wstring::npos);
    // Only the usage id has built-in text; the table id itself gives nothing here.
    EXPECT_EQ(GetLibContent(L"益智—提高注意力/舒尔特表", L"/base"), L"");
}
