#include "platform/text/desc_text.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    std::wstring text;
    bool ok;
    DescMap expected;
};

}  // namespace

TEST(DescText, ParseTable) {
    const ParseCase cases[] = {
        {L"a=1, b = two words ,c=", true, {{L"a", L"1"}, {L"b", L"two words"}, {L"c", L""}}},
        {L"a='x, y', b='it\\'s'", true, {{L"a", L"x, y"}, {L"b", L"it\\'s"}}},
        {L"p=((level=1,id=7),(level=2))", true, {{L"p", L"(level=1,id=7),(level=2)"}}},
        {L"a=1,a=2", true, {{L"a", L"2"}}},
        {L"a=1, =2, b=3", true, {{L"a", L"1"}}},
        {L"a=1, junk", true, {{L"a", L"1"}}},
        {L"a=1 b=2", true, {{L"a", L"1 b=2"}}},
        {L"a=(x='(' )", true, {{L"a", L"x='(' "}}},
        {L"a=1,\nb=2", true, {{L"a", L"1"}, {L"\nb", L"2"}}},
        {L"a=,b=1", true, {{L"a", L""}, {L"b", L"1"}}},
        {L"a='open", false, {}},
        {L"a=(x=1", false, {}},
        {L"a='x' y", false, {}},
        {L"a=(x)y", false, {}},
        {L"", true, {}},
    };
    for (const ParseCase& c : cases) {
        auto map = ParseDescText(c.text);
        ASSERT_EQ(map != nullptr, c.ok) << std::string(c.text.begin(), c.text.end());
        if (map) {
            EXPECT_EQ(*map, c.expected);
        }
    }
}

TEST(DescText, NestedGroupsParseAgain) {
    auto outer = ParseDescText(L"p=((level=1,id=7),(level=2))");
    ASSERT_TRUE(outer);
    std::vector<std::wstring> items;
    ASSERT_TRUE(DescGetStringList(*outer, L"p", items));
    ASSERT_EQ(items, (std::vector<std::wstring>{L"(level=1,id=7)", L"(level=2)"}));
    auto inner = ParseDescText(items[0].substr(1, items[0].size() - 2));
    ASSERT_TRUE(inner);
    int id = 0;
    EXPECT_TRUE(DescGetInt(*inner, L"id", id));
    EXPECT_EQ(id, 7);
}

TEST(DescText, ScalarGetters) {
    auto map = ParseDescText(L"n=-7, big=99999999999, sp='12 ', e=, d=2.5, w=x");
    ASSERT_TRUE(map);
    int n = 5;
    EXPECT_TRUE(DescGetInt(*map, L"n", n));
    EXPECT_EQ(n, -7);
    EXPECT_TRUE(DescGetInt(*map, L"big", n));
    EXPECT_EQ(n, INT_MAX);
    n = 5;
    EXPECT_FALSE(DescGetInt(*map, L"sp", n));
    EXPECT_FALSE(DescGetInt(*map, L"w", n));
    EXPECT_FALSE(DescGetInt(*map, L"missing", n));
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(DescGetInt(*map, L"e", n));
    EXPECT_EQ(n, 0);
    double d = 0;
    EXPECT_TRUE(DescGetDouble(*map, L"d", d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    std::wstring s = L"keep";
    EXPECT_FALSE(DescGetString(*map, L"missing", s));
    EXPECT_EQ(s, L"keep");
}

TEST(DescText, ListGetters) {
    struct Case {
        std::wstring value;
        bool ok;
        std::vector<int> ints;
    } cases[] = {
        {L"(1,,2)", true, {1, 0, 2}},
        {L"(1,2,)", true, {1, 2}},
        {L"(,1)", true, {0, 1}},
        {L"(1,x)", false, {}},
    };
    for (const Case& c : cases) {
        auto map = ParseDescText(L"k=" + c.value);
        ASSERT_TRUE(map);
        std::vector<int> ints{9};
        EXPECT_EQ(DescGetIntList(*map, L"k", ints), c.ok);
        EXPECT_EQ(ints, c.ints);
    }
    auto map = ParseDescText(L"q=('a',\"b\"), r=\"'a,b'\", d=(1.5,2)");
    ASSERT_TRUE(map);
    std::vector<std::wstring> strings;
    ASSERT_TRUE(DescGetStringList(*map, L"q", strings));
    EXPECT_EQ(strings, (std::vector<std::wstring>{L"a", L"b"}));
    ASSERT_TRUE(DescGetStringList(*map, L"r", strings));
    EXPECT_EQ(strings, (std::vector<std::wstring>{L"'a", L"b'"}));
    std::vector<double> doubles{1};
    EXPECT_FALSE(DescGetDoubleList(*map, L"none", doubles));
    EXPECT_TRUE(doubles.empty());
    ASSERT_TRUE(DescGetDoubleList(*map, L"d", doubles));
    EXPECT_EQ(doubles, (std::vector<double>{1.5, 2.0}));
}
