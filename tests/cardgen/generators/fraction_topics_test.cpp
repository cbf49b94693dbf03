// The fraction questions: every answer equals its question exactly (or is its half-up rounding,
// shown with "约等号"), fractions are in lowest terms, and templates that can give no question fail.
#include <gtest/gtest.h>

#include <set>

#include "cardgen/generators/fraction_topics.h"
#include "cardgen/generators/number_helpers.h"
#include "tests/cardgen/generators/arithmetic_test_kit.h"
#include "tests/cardgen/generators/generator_test_support.h"

namespace pelgrum {
namespace {

using testing::Exact;
using testing::ForSeeds;
using testing::ParseNumber;
using testing::RoundedHalfUp;
using testing::ScriptedRandom;
using testing::TemplateBuilder;

// Turns a wide string into narrow text for failure messages by passing a one-item list through
// ListText.
std::string Narrow(const std::wstring& text) {
    ArrayList list;
    list.AddString(text);
    return testing::ListText(list);
}

// A card's number, fraction, mixed number or percentage as an exact value.
Exact Value(const DisplayElement& e) {
    // A trailing '%' is stripped and the value divided by 100, so "12.5%" gives 12.5 × 1/100 =
    // 1/8. Text that does not parse records a failure and returns a default Exact, so the calling
    // test continues.
    std::wstring text = e.text;
    const bool percent = !text.empty() && text.back() == L'%';
    if (percent) text.pop_back();
    std::optional<Exact> v = ParseNumber(text);
    EXPECT_TRUE(v) << Narrow(e.text);
    if (!v) return {};
    return percent ? *v * Exact::Of(1, 100) : *v;
}

// Text is split on commas: "n,d" is a fraction and "w,n,d" a mixed number, while text with no
// comma counts as reduced. It requires d > 1, gcd(n, d) = 1 and, for mixed numbers, n < d. So
// "2,1,4" passes, while "6,12" and "12,6" fail.
bool LowestTerms(const std::wstring& text) {
    std::vector<long long> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(L',', start)) != std::wstring::npos; start = comma + 1)
        parts.push_back(std::stoll(text.substr(start, comma - start)));
    parts.push_back(std::stoll(text.substr(start)));
    if (parts.size() < 2) return true;
    const long long num = parts[parts.size() - 2];
    const long long den = parts.back();
    return den > 1 && std::gcd(num, den) == 1 && (parts.size() == 2 || num < den);
}

// This is the base template that each test narrows with more Text, Int or Range calls.
QuestionTemplate Topic(const wchar_t* topic) {
    return TemplateBuilder(L"", L"").Text(0, L"分数相关").Text(17, topic).Range(2, 30).Int(4, 2).Int(14, 2);
}

// Each element's text is followed by '|', the form of the expected strings such as "12,6|等号|2|".
std::wstring Texts(const ElementList& side) {
    std::wstring s;
    for (const DisplayElement& e : side) s += e.text + L"|";
    return s;
}

// A conversion is [wanted, shown, relation, blank] / [wanted, shown, relation, answer]; the answer is
// the shown value, or its rounding to `places` places when the relation is "约等号".
void CheckConversion(const Question& q, const wchar_t* wanted, int places, const wchar_t* answerKind,
                     bool reduced, bool percent) {
    // A rounded conversion says to how many places it rounds.
    const bool approximate = q.answerSide.size() > 2 && q.answerSide[2].text == L"约等号";
    // A rounded conversion has a fifth item, the note, on both sides.
    ASSERT_EQ(q.questionSide.size(), approximate ? 5u : 4u);
    ASSERT_EQ(q.answerSide.size(), q.questionSide.size());
    if (approximate) {
        // For percentages the note counts the places of the percentage, two fewer than the decimal
        // places rounded to: places 3 gives a note for one place.
        EXPECT_EQ(q.questionSide[4].text, DecimalPlacesNote(percent ? places - 2 : places, percent));
        EXPECT_EQ(q.answerSide[4].text, q.questionSide[4].text);
    }
    EXPECT_EQ(q.questionSide[0].text, wanted);
    EXPECT_EQ(q.answerSide[0].text, wanted);
    EXPECT_EQ(q.questionSide[3].kind, L"填空");
    EXPECT_EQ(q.answerSide[3].kind, answerKind);
    EXPECT_EQ(q.answerSide[1].text, q.questionSide[1].text);
    const Exact shown = Value(q.answerSide[1]);
    const Exact answer = Value(q.answerSide[3]);
    if (approximate) {
        EXPECT_EQ(answer, RoundedHalfUp(shown, places)) << Narrow(Texts(q.answerSide));
        // A rounded answer must differ from the exact value, or "约等号" would be wrong.
        EXPECT_FALSE(answer == shown);
    } else {
        EXPECT_EQ(q.answerSide[2].text, L"等号");
        EXPECT_EQ(answer, shown) << Narrow(Texts(q.answerSide));
    }
    // Only fraction answers go through the form checks below.
    if (q.answerSide[3].kind != L"分数答案") return;
    if (reduced) {
        EXPECT_TRUE(LowestTerms(q.answerSide[3].text));
        return;
    }
    // The elementary form keeps the decimal's own tenths, hundredths or thousandths (0.5 = 5,10).
    const std::wstring& decimal = q.answerSide[1].text;
    const std::wstring& fraction = q.answerSide[3].text;
    // The count of digits after the point sets the denominator. "2.25" has two, so the fraction
    // must end in ",100".
    const size_t decimalPlaces = decimal.size() - decimal.find(L'.') - 1;
    EXPECT_EQ(fraction.substr(fraction.find(L',') + 1), L"1" + std::wstring(decimalPlaces, L'0'))
        << Narrow(fraction);
}

TEST(FractionTopics, ReductionGivesAWholeNumberOrAUnitFraction) {
    ForSeeds(1500, [](uint32_t seed) {
        std::unique_ptr<Question> q = GenerateFractionTopic(Topic(L"约分"));
        ASSERT_TRUE(q) << seed;
        ASSERT_EQ(q->questionSide.size(), 2u);
        ASSERT_EQ(q->answerSide.size(), 3u);
        const Exact answer = Value(q->answerSide[2]);
        EXPECT_EQ(answer, Value(q->questionSide[0]));
        // Reduction must give a whole number or a fraction with numerator 1. The answer kind
        // follows: 数字答案 for whole numbers, 分数答案 otherwise.
        EXPECT_TRUE(answer.den == 1 || answer.num == 1) << seed;
        EXPECT_EQ(q->answerSide[2].kind, answer.den == 1 ? L"数字答案" : L"分数答案");
        EXPECT_TRUE(LowestTerms(q->answerSide[2].text));
    });
    ScriptedRandom script;
    // Two scripted runs that differ only in their third draw give a whole-number answer and a
    // unit-fraction answer.
    script.Draws({4, 6, 0});
    std::unique_ptr<Question> q = GenerateFractionTopic(Topic(L"约分"));
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->answerSide), L"12,6|等号|2|");
    script.Draws({4, 6, 1});
    q = GenerateFractionTopic(Topic(L"约分"));
    EXPECT_EQ(Texts(q->answerSide), L"4,12|等号|1,3|");
}

TEST(FractionTopics, CommonDenominatorIsTheLeastOne) {
    for (int32_t count : {2, 3}) {
        ForSeeds(800, [&](uint32_t seed) {
            std::unique_ptr<Question> q =
                GenerateFractionTopic(TemplateBuilder(Topic(L"通分")).Int(4, count));
            ASSERT_TRUE(q) << seed;
            // The fractions are separated by "和", so count fractions give 2 × count − 1 elements.
            ASSERT_EQ(q->answerSide.size(), static_cast<size_t>(2 * count - 1));
            // Every answer denominator must equal the least common multiple of the question's
            // denominators. For 1/2 and 1/3 that is 6, as in the scripted "3,6|和|2,6|".
            long long lcm = 1;
            std::set<std::wstring> fractions;
            for (size_t i = 0; i < q->questionSide.size(); i += 2) {
                // "1/2 和 1/2" asks nothing.
                EXPECT_TRUE(fractions.insert(q->questionSide[i].text).second) << seed;
                const Exact f = Value(q->questionSide[i]);
                EXPECT_TRUE(LowestTerms(q->questionSide[i].text));
                EXPECT_EQ(Value(q->answerSide[i]), f);
                lcm = std::lcm(lcm, static_cast<long long>(f.den));
            }
            for (size_t i = 0; i < q->answerSide.size(); i += 2) {
                const std::wstring& text = q->answerSide[i].text;
                // The text after the comma is the denominator.
                EXPECT_EQ(std::stoll(text.substr(text.find(L',') + 1)), lcm) << seed;
            }
        });
    }
    ScriptedRandom script;
    script.Draws({2, 1, 3, 1});
    std::unique_ptr<Question> q = GenerateFractionTopic(Topic(L"通分"));
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->answerSide), L"3,6|和|2,6|");
}

// "4/5 和 1/5" already shares one denominator and is its own answer: the fractions of an item never
// all share one, also from narrow ranges (the shipped ones among them) where many draws would.
TEST(FractionTopics, CommonDenominatorItemsAreNotTheirOwnAnswer) {
    // The ranges are narrow enough that many draws would share a denominator, which forces the
    // generator to redraw.
    const struct { int32_t count, low, high; } ranges[] = {{2, 2, 6}, {2, 2, 13}, {3, 4, 6}, {3, 2, 11}};
    for (const auto& r : ranges) {
        ForSeeds(1000, [&](uint32_t seed) {
            std::unique_ptr<Question> q =
                GenerateFractionTopic(TemplateBuilder(Topic(L"通分")).Range(r.low, r.high).Int(4, r.count));
            ASSERT_TRUE(q) << seed;
            std::set<std::wstring> denominators;
            for (size_t i = 0; i < q->questionSide.size(); i += 2) {
                const std::wstring& text = q->questionSide[i].text;
                // Denominators are collected as text. More than one distinct denominator must
                // appear.
                denominators.insert(text.substr(text.find(L',') + 1));
            }
            EXPECT_GT(denominators.size(), 1u) << seed << " " << Narrow(Texts(q->questionSide));
        });
    }
    // 4/5, then 1/5 over the same denominator is drawn again as 1/3.
    ScriptedRandom script;
    script.Draws({5, 4, 5, 1, 3, 1});
    std::unique_ptr<Question> q = GenerateFractionTopic(Topic(L"通分"));
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->questionSide), L"4,5|和|1,3|");
    EXPECT_EQ(Texts(q->answerSide), L"12,15|和|5,15|");
    // Exhausted confirms that the redraw used exactly the six scripted draws.
    EXPECT_TRUE(script.Exhausted());
}

TEST(FractionTopics, ReciprocalAndMixedNumbers) {
    ForSeeds(1000, [](uint32_t seed) {
        std::unique_ptr<Question> q = GenerateFractionTopic(Topic(L"求倒数"));
        ASSERT_TRUE(q) << seed;
        // A number times its reciprocal must be exactly 1.
        EXPECT_EQ(Value(q->questionSide[0]) * Value(q->answerSide[0]), Exact::Of(1, 1));
        for (const wchar_t* form : {L"带分数化假分数", L"假分数化带分数"}) {
            q = GenerateFractionTopic(TemplateBuilder(Topic(L"分数互化")).Text(18, form));
            ASSERT_TRUE(q) << seed;
            ASSERT_EQ(q->answerSide.size(), 3u);
            EXPECT_EQ(Value(q->answerSide[0]), Value(q->answerSide[2]));
            // The first answer item holds the improper or mixed form. Its value must be above 1,
            // with num greater than den.
            EXPECT_GT(Value(q->answerSide[0]).num, Value(q->answerSide[0]).den);
            EXPECT_TRUE(LowestTerms(q->answerSide[0].text) && LowestTerms(q->answerSide[2].text));
        }
    });
    ScriptedRandom script;
    // With draws 3 and 7 the question shows 7/3, and the answer is 2 and 1/3.
    script.Draws({3, 7});
    std::unique_ptr<Question> q =
        GenerateFractionTopic(TemplateBuilder(Topic(L"分数互化")).Text(18, L"假分数化带分数"));
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->questionSide), L"7,3|等号|");
    EXPECT_EQ(Texts(q->answerSide), L"7,3|等号|2,1,3|");
}

TEST(FractionTopics, ConversionsAreExactOrRoundedWithApproximation) {
    const struct {
        const wchar_t* topic;
        const wchar_t* direction;
        const wchar_t* level;
        const wchar_t* answerKind;
        const wchar_t* wanted;
    } cases[] = {
        {L"小数和分数的互化", L"分数化小数", L"", L"数字答案", L"化成小数："},
        {L"小数和分数的互化", L"小数化分数", L"", L"分数答案", L"化成分数："},
        {L"小数和分数的互化", L"分数化小数", L"初级", L"数字答案", L"化成小数："},
        {L"小数和分数的互化", L"小数化分数", L"初级", L"分数答案", L"化成分数："},
        {L"小数和百分数的互化", L"百分数化小数", L"", L"数字答案", L"化成小数："},
        {L"小数和百分数的互化", L"小数化百分数", L"", L"数字答案", L"化成百分数："},
        {L"分数和百分数的互化", L"分数化百分数", L"", L"数字答案", L"化成百分数："},
        {L"分数和百分数的互化", L"百分数化分数", L"", L"分数答案", L"化成分数："},
    };
    for (const auto& c : cases) {
        // Each conversion is tried at 0, 2 and 3 places.
        for (int32_t places : {0, 2, 3}) {
            const QuestionTemplate t = TemplateBuilder(Topic(c.topic))
                                           .Range(0, 40)
                                           .Text(23, c.direction)
                                           .Text(26, c.level)
                                           .Int(14, places);
            ForSeeds(300, [&](uint32_t seed) {
                // The fraction-to-decimal and fraction-to-percent directions also get Int(0, 2).
                std::unique_ptr<Question> q = GenerateFractionTopic(
                    std::wstring(c.direction) == L"分数化小数" || std::wstring(c.direction) == L"分数化百分数"
                        ? TemplateBuilder(t).Int(0, 2).Build()
                        : t);
                ASSERT_TRUE(q) << Narrow(c.topic) << " " << seed;
                // A percentage rounds as the fraction did: at `places` places before the times hundred.
                const bool percent = std::wstring(c.direction) == L"分数化百分数";
                // Only the "初级" level may keep an unreduced fraction such as "5,10".
                CheckConversion(*q, c.wanted, places, c.answerKind, std::wstring(c.level) != L"初级",
                                percent);
                if (percent) {
                    // Percentage answers must end with '%'.
                    EXPECT_EQ(q->answerSide[3].text.back(), L'%');
                }
            });
        }
    }
}

TEST(FractionTopics, ScriptedConversions) {
    ScriptedRandom script;
    // 1/3 to two places is only about 0.33.
    script.Draws({3, 1});
    std::unique_ptr<Question> q =
        GenerateFractionTopic(TemplateBuilder(Topic(L"小数和分数的互化")).Text(23, L"分数化小数"));
    EXPECT_EQ(Texts(q->answerSide), L"化成小数：|1,3|约等号|0.33|（保留两位小数）|");
    // w = 2, f = 0.25 (raw 8192, two places).
    script.Draw(2).Raw(8192).Draw(2);
    q = GenerateFractionTopic(TemplateBuilder(Topic(L"小数和分数的互化")).Text(23, L"小数化分数"));
    EXPECT_EQ(Texts(q->questionSide), L"化成分数：|2.25|等号|填空|");
    EXPECT_EQ(Texts(q->answerSide), L"化成分数：|2.25|等号|2,1,4|");
    // 0.57 is 57%.
    script.Draw(0).Raw(18678).Draw(2);
    q = GenerateFractionTopic(TemplateBuilder(Topic(L"小数和百分数的互化")).Range(0, 5));
    EXPECT_EQ(Texts(q->answerSide), L"化成百分数：|0.57|等号|57%|");
    // 12.5% is 1/8, 50% is 1/2, 100% is 1.
    script.Draws({12, 1}).Raw(16384).Draws({50, 0}).Raw(0).Draws({100, 0}).Raw(0);
    const QuestionTemplate percent = TemplateBuilder(Topic(L"分数和百分数的互化")).Range(0, 200);
    EXPECT_EQ(Texts(GenerateFractionTopic(percent)->answerSide), L"化成分数：|12.5%|等号|1,8|");
    EXPECT_EQ(Texts(GenerateFractionTopic(percent)->answerSide), L"化成分数：|50%|等号|1,2|");
    EXPECT_EQ(Texts(GenerateFractionTopic(percent)->answerSide), L"化成分数：|100%|等号|1|");
    // front() is evaluated only when the expectation fails, which is when Errors is non-empty.
    EXPECT_TRUE(script.Errors().empty()) << script.Errors().front();
    EXPECT_TRUE(script.Exhausted());
}

TEST(FractionTopics, ImpossibleTemplatesFail) {
    // Each template here must make GenerateFractionTopic return null.
    const QuestionTemplate cases[] = {
        Topic(L"没有这个"),
        TemplateBuilder(Topic(L"约分")).Range(5, 6),
        TemplateBuilder(Topic(L"约分")).Range(0, 6),
        TemplateBuilder(Topic(L"求倒数")).Range(7, 8),
        TemplateBuilder(Topic(L"通分")).Int(4, 1),
        TemplateBuilder(Topic(L"通分")).Range(1, 2),
        TemplateBuilder(Topic(L"分数互化")).Text(18, L"假分数化带分数").Range(2, 3),
        TemplateBuilder(Topic(L"分数互化")).Text(18, L"别的"),
        TemplateBuilder(Topic(L"分数和百分数的互化")).Text(23, L"分数化百分数").Range(1, 2),
        TemplateBuilder(Topic(L"小数和分数的互化")).Text(23, L"分数化小数").Range(0, 9),
    };
    // The text at index 17 (the topic) is printed so a failure shows which case did not return
    // null.
    for (const QuestionTemplate& t : cases) EXPECT_FALSE(GenerateFractionTopic(t)) << Narrow(t.text[17]);
}

}  // namespace
}  // namespace pelgrum
