#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_object.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/runtime_error.h"

using namespace pelgrum;

namespace {

// The runtime's errors carry exact texts that reach the logs of the host.
void ExpectError(const std::function<void()>& action, const std::wstring& text) {
    try {
        action();
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Text(), text);
    }
}

ArrayList Numbers(std::initializer_list<int> values) {
    ArrayList list;
    for (int v : values) list.Add(object::FromInt(v));
    return list;
}

}  // namespace

TEST(Object, ToStringByKind) {
    struct Case {
        object value;
        std::wstring text;
    } cases[] = {
        {object(), L""},
        {object::FromInt(-42), L"-42"},
        {object::FromInt64(12345678901234LL), L"12345678901234"},
        {object::FromString(L"  加号 \t"), L"加号"},
        {object::FromDouble(1.0), L"1"},
        {object::FromDouble(0.5), L"0.5"},
        {object::FromDouble(12.34), L"12.34"},
        {object::FromDouble(1e-7), L"0"},
        {object::FromDouble(-1e-7), L"-0"},
        {object::FromDouble(0.1234567), L"0.123457"},
        {object::FromDouble(100.0), L"100"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.ToString(), c.text);
    ExpectError([] { object::FromList(ArrayList()).ToString(); },
                L"exception in object::ToString : m_type is not supported");
}

TEST(Object, NumberReading) {
    EXPECT_EQ(object::FromString(L" 12abc").ToInt(), 12);
    EXPECT_EQ(object::FromString(L"abc").ToInt(), 0);
    EXPECT_EQ(object::FromDouble(2.5).ToInt(), 3);
    EXPECT_EQ(object::FromDouble(-2.5).ToInt(), -3);
    EXPECT_DOUBLE_EQ(object::FromString(L"3.25e1x").ToDouble(), 32.5);
    EXPECT_DOUBLE_EQ(object::FromInt(7).ToDouble(), 7.0);
    ExpectError([] { object::FromInt64(1).ToDouble(); },
                L"a exception in object::ToDouble: m_type is not supported.");
    ExpectError([] { object().ToDouble(); }, L"a exception in object::ToDouble: m_type is not supported.");
    EXPECT_THROW(object::FromList(ArrayList()).ToInt(), RuntimeError);
    EXPECT_THROW(object().ToInt(), RuntimeError);
}

TEST(Object, Equality) {
    object list = object::FromList(Numbers({1}));
    object big = object::FromInt64(5);
    EXPECT_TRUE(object::FromDouble(0.3).Equals(object::FromDouble(0.1 + 0.2)));
    EXPECT_FALSE(object::FromDouble(0.3).Equals(object::FromDouble(0.3000002)));
    EXPECT_FALSE(object::FromInt(3).Equals(object::FromDouble(3.0)));
    EXPECT_FALSE(big.Equals(big));
    EXPECT_FALSE(list.Equals(list));
    EXPECT_TRUE(object().Equals(object()));
    EXPECT_TRUE(object::FromString(L"a").Equals(object::FromString(L"a")));
    EXPECT_FALSE(object::FromString(L"a").Equals(object::FromString(L"A")));
}

TEST(Object, CopiesOwnTheirNestedList) {
    ArrayList inner = Numbers({1, 2});
    object nested = object::FromList(inner);
    inner.Clear();
    ASSERT_NE(nested.List(), nullptr);
    EXPECT_EQ(nested.List()->Count(), 2);

    object copy = nested;
    copy.List()->Add(object::FromInt(3));
    EXPECT_EQ(nested.List()->Count(), 2);

    copy.AssignString(L"x");
    EXPECT_EQ(copy.List(), nullptr);
    EXPECT_EQ(copy.Type(), object::kString);
    copy = object::FromInt(4);
    EXPECT_EQ(copy.ToInt(), 4);
}

TEST(ArrayList, RangeErrorsCarryTheirTexts) {
    const std::wstring indexError = L"a exception in ArrayList::[]: index invalid.";
    ArrayList empty;
    ExpectError([&] { empty[0]; }, indexError);
    ArrayList list = Numbers({1, 2, 3});
    ExpectError([&] { list[-1]; }, indexError);
    ExpectError([&] { list[3]; }, indexError);
    ExpectError([&] { list.Insert(4, object()); }, indexError);
    ExpectError([&] { list.Insert(-1, object()); }, indexError);
    const std::wstring removeError = L"a exception in ArrayList::Remove: index invalid.";
    ExpectError([&] { list.Remove(3, 0); }, removeError);
    ExpectError([&] { list.Remove(1, 3); }, removeError);
    ExpectError([&] { list.Remove(0, -1); }, removeError);
    ExpectError([&] { list.RemoveAt(3); }, L"a exception in ArrayList::RemoveAt: index invalid.");
    EXPECT_EQ(list.Count(), 3);
}

TEST(ArrayList, EditingAndSearching) {
    ArrayList list = Numbers({1, 2, 3});
    list.Remove(0, 0);
    EXPECT_EQ(list.Count(), 3);
    list.Insert(3, object::FromInt(4));
    list.InsertString(0, L"填空");
    list.AddString(L"等号");
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list[0].ToString(), L"填空");
    EXPECT_EQ(list[4].ToInt(), 4);
    EXPECT_EQ(list.IndexOf(object::FromInt(3)), 3);
    EXPECT_EQ(list.IndexOf(object::FromDouble(3.0)), -1);
    EXPECT_TRUE(list.Contains(object::FromString(L"等号")));
    list.Remove(1, 2);
    list.RemoveAt(0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].ToInt(), 3);
    std::unique_ptr<ArrayList> clone = list.Clone();
    list.Clear();
    EXPECT_EQ(clone->Count(), 3);
    ArrayListSelfTest();
}

TEST(CSRandom, SequenceForAFixedSeed) {
    CSRandom::Seed(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t value : expected) EXPECT_EQ(CSRandom::NextRaw(), value);
}

TEST(CSRandom, DrawScalesAndTruncatesTowardZero) {
    // Raw values 41, 18467, 6334, 26500 after seed 1.
    CSRandom::Seed(1);
    EXPECT_EQ(CSRandom::Next(0, 10), 0);
    EXPECT_EQ(CSRandom::Next(0, 10), 5);
    EXPECT_EQ(CSRandom::Next(3, 3), 3);
    // -5 + 26500 * 5 / 32768 = -0.956..., truncated to 0.
    EXPECT_EQ(CSRandom::Next(-5, 0), 0);
    CSRandom::Seed(0x7FFF0000u);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = CSRandom::Next(10, 20);
        ASSERT_GE(v, 10);
        ASSERT_LT(v, 20);
    }
}

TEST(CSRandom, ReseedMultipliesTheClockByTheCounter) {
    SetRandomClock([]() -> int64_t { return 1000; });
    SetSeedCounter(3);
    CSRandom::Reseed();
    EXPECT_EQ(SeedCounter(), 4);
    int32_t first = CSRandom::NextRaw();
    CSRandom::Seed(3000);
    EXPECT_EQ(first, CSRandom::NextRaw());

    // The product is 32 bits and wraps.
    SetRandomClock([]() -> int64_t { return 0x100000001LL; });
    SetSeedCounter(0x40000000);
    CSRandom::Reseed();
    int32_t wrapped = CSRandom::NextRaw();
    CSRandom::Seed(0x40000000u);
    EXPECT_EQ(wrapped, CSRandom::NextRaw());
    SetRandomClock(nullptr);
}

TEST(CSMath, Rounding) {
    struct Case {
        double x;
        int n;
        double expected;
    } cases[] = {
        {0.7 + 0.1, 1, 0.8}, {2.5, 0, 3.0},  {-2.5, 0, -2.0}, {0.9996, 3, 1.0},
        {2.4, -1, 2.0},      {1.25, 1, 1.3}, {0.0, 2, 0.0},   {123.456, 2, 123.46},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CSMath::Round(c.x, c.n), c.expected) << c.x << " " << c.n;
    EXPECT_EQ(CSMath::RoundToInt(-0.5), -1);
    EXPECT_EQ(CSMath::RoundToInt(2.4999), 2);
    EXPECT_EQ(CSMath::RoundToInt(0.0), 0);
    EXPECT_EQ(CSMath::RoundToInt(1e12), INT32_MAX);
    EXPECT_EQ(CSMath::RoundToInt(NAN), 0);
}

TEST(CSConverter, NumberTexts) {
    EXPECT_EQ(CSConverter::IntToString(-7), L"-7");
    EXPECT_EQ(CSConverter::DoubleToString(3.0), L"3");
    EXPECT_EQ(CSConverter::JoinDoubles({1.5, 2.0, 0.125}), L"1.5 2 0.125");
    EXPECT_EQ(CSConverter::JoinDoubles({}), L"");
    struct Case {
        std::wstring in;
        std::wstring out;
    } cases[] = {{L"", L""},          {L"120", L"120"},      {L"2.500000", L"2.5"},
                 {L"3.000000", L"3"}, {L"-0.000000", L"-0"}, {L"10.010", L"10.01"}};
    for (Case c : cases) {
        TrimTrailingZeros(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(LeadingNumbers, ParseLikeTheFileColumns) {
    struct IntCase {
        std::wstring text;
        int32_t value;
    } ints[] = {{L"12abc", 12},
                {L" -3", -3},
                {L"abc", 0},
                {L"", 0},
                {L"+8", 8},
                {L"99999999999", INT32_MAX},
                {L"-99999999999", INT32_MIN},
                {L"- 3", 0}};
    for (const IntCase& c : ints) EXPECT_EQ(ParseLeadingInt(c.text), c.value) << c.text.size();
    struct RealCase {
        std::wstring text;
        double value;
    } reals[] = {{L"1.5", 1.5}, {L" -2e2x", -200.0}, {L".5", 0.5},   {L"5.", 5.0}, {L"e5", 0.0},
                 {L"3e", 3.0},  {L"inf", 0.0},       {L"0x10", 0.0}, {L"", 0.0}};
    for (const RealCase& c : reals) EXPECT_DOUBLE_EQ(ParseLeadingDouble(c.text), c.value);
}
