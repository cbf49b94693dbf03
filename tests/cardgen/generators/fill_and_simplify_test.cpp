// Operator fill-ins make a true equation with only one choice of operators, largest-number
// fill-ins blank the largest factor that fits, and rewritten numbers equal (or round) the originals.
#include <gtest/gtest.h>

#include "cardgen/generators/expression_selection.h"
#include "cardgen/generators/fill_and_simplify.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/library/question_registry.h"
#include "tests/cardgen/generators/arithmetic_test_kit.h"
#include "tests/cardgen/generators/generator_test_support.h"

namespace pelgrum {
namespace {

using testing::Exact;
using testing::ExactEvaluator;
using testing::ForSeeds;
using testing::ListText;
using testing::ParseNumber;
using testing::RoundedHalfUp;
using testing::ScriptedRandom;
using testing::TemplateBuilder;

// Builds the item list that the generators take: a text that parses to a whole number and has no
// comma becomes an int object, and every other text (operator names, brackets, decimals,
// "1,2"-style fractions) stays a string. The comma test keeps fraction text as a string even when
// its value is whole.
ArrayList Items(std::initializer_list<std::wstring> texts) {
    ArrayList list;
    for (const std::wstring& text : texts) {
        std::optional<Exact> v = ParseNumber(text);
        if (v && v->den == 1 && text.find(L',') == std::wstring::npos) {
            list.Add(object::FromInt(static_cast<int32_t>(v->num)));
        } else {
            list.AddString(text);
        }
    }
    return list;
}

// Returns the text of one side of a generated pair; in these tests index 0 is the question list
// and index 1 is the answer list.
std::string Side(const ArrayList& pair, int side) {
    return ListText(*pair[side].List());
}

// Every choice of the four operators at the blanks, evaluated by the kit's own evaluator.
int TrueChoices(const ArrayList& question, const ArrayList& answer) {
    // Tokens mirror the answer items, and blanks holds the positions in tokens where the question
    // shows "填空", so those positions can be overwritten with each operator in turn.
    std::vector<std::wstring> tokens;
    std::vector<size_t> blanks;
    const int32_t n = answer.Count();
    // The loop stops two items short of the end, leaving out the "等号" and the result, so tokens
    // hold only the left-hand expression.
    for (int32_t i = 0; i + 2 < n; ++i) {
        if (question[i].ToString() == L"填空") blanks.push_back(tokens.size());
        tokens.push_back(answer[i].ToString());
    }
    // The last answer item is the result; the dereference assumes it parses, which holds for the
    // generated numbers these tests pass in.
    const Exact result = *ParseNumber(answer[n - 1].ToString());
    int count = 0;
    const wchar_t* ops[] = {L"加号", L"减号", L"乘号", L"除号"};
    int combinations = 1;
    // There are four operators per blank, so two blanks give 4 × 4 = 16 combinations.
    for (size_t i = 0; i < blanks.size(); ++i) combinations *= 4;
    // Each c is read as base-4 digits, lowest digit for the first blank. With two blanks, c = 6
    // puts ops[6 % 4] = 乘号 in the first blank and ops[1] = 减号 in the second.
    for (int c = 0; c < combinations; ++c) {
        int code = c;
        for (size_t b : blanks) {
            tokens[b] = ops[code % 4];
            code /= 4;
        }
        // A combination the evaluator gives no value for is not counted.
        std::optional<Exact> v = ExactEvaluator::Evaluate(tokens);
        if (v && *v == result) ++count;
    }
    // A count of 1 means the numbers fix the operators; 0 means the equation is false, and 2 or
    // more means it is ambiguous.
    return count;
}

TEST(OperatorFill, BlanksOnlyTheOperators) {
    // The input has no "等号"; BlankOperators puts one before the result on both sides, as the
    // expected texts show.
    std::unique_ptr<ArrayList> pair = BlankOperators(Items({L"12", L"加号", L"7", L"减号", L"4", L"15"}));
    ASSERT_TRUE(pair);
    EXPECT_EQ(Side(*pair, 0), "12 填空 7 填空 4 等号 15");
    EXPECT_EQ(Side(*pair, 1), "12 加号 7 减号 4 等号 15");
    // Fraction operands and brackets are shown; only the operator is asked.
    pair = BlankOperators(Items({L"(", L"1,2", L"加号", L"1,3", L")", L"乘号", L"6", L"5"}));
    ASSERT_TRUE(pair);
    EXPECT_EQ(Side(*pair, 0), "( 1,2 填空 1,3 ) 填空 6 等号 5");
    // 2 + 2 and 2 x 2 are both 4; 3 x 1 and 3 ÷ 1 both 3; and a false equation has no answer.
    EXPECT_FALSE(BlankOperators(Items({L"2", L"加号", L"2", L"4"})));
    EXPECT_FALSE(BlankOperators(Items({L"3", L"乘号", L"1", L"3"})));
    EXPECT_FALSE(BlankOperators(Items({L"3", L"乘号", L"2", L"7"})));
    // An empty list must also give null rather than an empty question.
    EXPECT_FALSE(BlankOperators(ArrayList()));
}

TEST(OperatorFill, DrawnExpressionsHaveOneTrueChoice) {
    const QuestionTemplate templates[] = {
        TemplateBuilder(L"加减混合运算", L"整数")
            .Text(5, L"普通减法")
            .Range(1, 100)
            .Results(0, 100)
            .Int(2, 1)
            .Int(3, 50),
        TemplateBuilder(L"加减混合运算", L"小数").Range(0, 10).Results(0, 30).Int(2, 0).Int(3, 10),
        TemplateBuilder(L"加减混合运算", L"分数")
            .Text(14, L"异分母")
            .Range(2, 5)
            .Int(5, 24)
            .Int(2, 2)
            .Int(3, 9),
    };
    for (const QuestionTemplate& t : templates) {
        int asked = 0;
        ForSeeds(400, [&](uint32_t seed) {
            // The seed is used only in failure messages, which identifies the run that broke.
            std::unique_ptr<ArrayList> expression = GenerateExpression(t);
            ASSERT_TRUE(expression) << seed;
            std::unique_ptr<ArrayList> pair = BlankOperators(*expression);
            const ArrayList answer = *expression;
            if (!pair) {
                // Refused only when the operators cannot be told from the numbers.
                ArrayList question = answer;
                // This rebuilds the question BlankOperators would have asked. Every item before
                // the result whose text contains "号" becomes a blank, then "等号" goes before the
                // result. The same insert into a copy of the answer lets TrueChoices count the
                // alternatives.
                for (int32_t i = 0; i + 1 < question.Count(); ++i)
                    if (question[i].ToString().find(L"号") != std::wstring::npos)
                        question[i] = object::FromString(L"填空");
                question.InsertString(question.Count() - 1, L"等号");
                ArrayList full = answer;
                full.InsertString(full.Count() - 1, L"等号");
                // A refusal is only correct when the count of true choices is 0 or more than 1.
                EXPECT_NE(TrueChoices(question, full), 1) << ListText(answer);
                return;
            }
            // Counts accepted expressions, so refusals cannot quietly account for every seed.
            ++asked;
            EXPECT_EQ(TrueChoices(*(*pair)[0].List(), *(*pair)[1].List()), 1) << Side(*pair, 1);
        });
        // Each template must yield more than 100 questions out of 400 seeds.
        EXPECT_GT(asked, 100);
    }
}

TEST(LargestFill, TheBlankedFactorIsTheLargestThatFits) {
    for (const wchar_t* kind : {L"多位数乘法", L"带0多位数乘法"}) {
        const QuestionTemplate t = TemplateBuilder(L"", L"整数")
                                       .Text(0, L"填最大数")
                                       .Text(6, kind)
                                       .Results(0, 90000)
                                       .Digits(3, 2)
                                       .Int(11, 1);
        ForSeeds(500, [&](uint32_t seed) {
            std::unique_ptr<ArrayList> fill = GenerateLargestFill(t);
            ASSERT_TRUE(fill) << seed;
            std::unique_ptr<ArrayList> pair = LargestFillToQuestion(*fill);
            ASSERT_TRUE(pair);
            const ArrayList& q = *(*pair)[0].List();
            const ArrayList& a = *(*pair)[1].List();
            // The answer must have exactly five items: factor, operator, factor, "小于号" and the
            // bound w.
            ASSERT_EQ(a.Count(), 5);
            EXPECT_EQ(a[3].ToString(), L"小于号");
            const long long x = a[0].ToInt(), y = a[2].ToInt(), w = a[4].ToInt();
            // The product uses long long so that factors near the 90000 result range cannot
            // overflow. The filled-in answer must keep the product strictly below w.
            EXPECT_LT(x * y, w) << ListText(a);
            // The blank is either the first factor (index 0) or the second (index 2). The other
            // factor must be shown unchanged on the question side.
            const int blank = q[0].ToString() == L"填空" ? 0 : 2;
            EXPECT_EQ(q[2 - blank].ToString(), a[2 - blank].ToString());
            // One more than the answer no longer fits.
            EXPECT_GE(blank == 0 ? (x + 1) * y : x * (y + 1), w) << ListText(a);
        });
    }
    ScriptedRandom script;
    // Each of these must give null: a multiplication template with Int(4, 3), a kind that is not
    // one of the multiplication kinds, and a three-item list where LargestFillToQuestion needs the
    // five-item form.
    EXPECT_FALSE(GenerateLargestFill(TemplateBuilder(L"", L"整数").Text(6, L"多位数乘法").Int(4, 3)));
    EXPECT_FALSE(GenerateLargestFill(TemplateBuilder(L"", L"整数").Text(6, L"加法")));
    EXPECT_FALSE(LargestFillToQuestion(Items({L"2", L"乘号", L"3"})));
}

// Formats a generated pair as "question | answer", or as "null" when the generator refuses, so one
// string comparison checks both sides.
std::string Pair(const QuestionTemplate& t) {
    std::unique_ptr<ArrayList> pair = GenerateSimplifiedNumber(t);
    return pair ? Side(*pair, 0) + " | " + Side(*pair, 1) : "null";
}

TEST(SimplifiedNumber, ScriptedKinds) {
    // Each case differs only in the kind set at index 27, plus whatever the case chains on.
    auto kind = [](const wchar_t* k) {
        return TemplateBuilder(L"", L"整数").Text(0, L"化简数").Text(27, k).Range(0, 20000);
    };
    ScriptedRandom script;
    const struct {
        QuestionTemplate t;
        std::vector<int32_t> draws;
        // Draws are queued with Draw and raws with Raw before the case runs. The expected pair is
        // compared as text.
        std::vector<int32_t> raws;  // after the first draw
        std::string pair;
    } cases[] = {
        {kind(L"整数四舍五入").Int(14, 2).Text(13, L"近似值"),
         {4567},
         {},
         "4567 约等号 填空 （精确到百位） | 4567 约等号 4600 （精确到百位）"},
        {kind(L"整数四舍五入").Int(14, 1),
         {4567},
         {},
         "4567 约等号 填空 （精确到千位） | 4567 约等号 5000 （精确到千位）"},
        // A number the rounding leaves as it is would be its own answer: drawn again.
        {kind(L"整数四舍五入").Int(14, 2).Text(13, L"近似值"),
         {4500, 4567},
         {},
         "4567 约等号 填空 （精确到百位） | 4567 约等号 4600 （精确到百位）"},
        // The carry into a new digit keeps its zeros.
        {kind(L"整数四舍五入").Int(14, 2),
         {9950},
         {},
         "9950 约等号 填空 （精确到百位） | 9950 约等号 10000 （精确到百位）"},
        // 3 + 0.25 (raw 8192, places from raw 16384: two).
        {kind(L"小数四舍五入").Int(14, 1),
         {3},
         {8192, 16384},
         "3.25 约等号 填空 （保留一位小数） | 3.25 约等号 3.3 （保留一位小数）"},
        // The places asked for stay: 99.03 (raw 983, two places) is about 99.0.
        {kind(L"小数四舍五入").Int(14, 1),
         {99},
         {983, 16384},
         "99.03 约等号 填空 （保留一位小数） | 99.03 约等号 99.0 （保留一位小数）"},
        // 3.25 has no third place to round: drawn again with four places, 3.2136 (raw 7000).
        {kind(L"小数四舍五入").Int(14, 3).Text(13, L"近似值"),
         {3},
         {8192, 7000},
         "3.2136 约等号 填空 （保留三位小数） | 3.2136 约等号 3.214 （保留三位小数）"},
        {kind(L"化简小数位"), {3}, {8192, 16384}, "3.25000 等号 填空 | 3.25000 等号 3.25"},
        {kind(L"改写单位").Text(26, L"初级"), {35}, {}, "350000 等号 填空 万 | 350000 等号 35 万"},
        // Without "≈" the number of 亿 is exact; with it, rounded half up.
        {kind(L"改写单位"), {35}, {}, "350000000 等号 填空 亿 | 350000000 等号 3.5 亿"},
        {kind(L"改写单位").Text(13, L"近似值"),
         {35},
         {},
         "350000000 约等号 填空 亿 （保留整数） | 350000000 约等号 4 亿 （保留整数）"},
    };
    // Each case queues its own values; Exhausted then proves the generator used every queued value
    // and left none for the next case.
    for (const auto& c : cases) {
        for (int32_t d : c.draws) script.Draw(d);
        for (int32_t r : c.raws) script.Raw(r);
        // The "化简小数位" cases need one more draw, queued after the case's own values.
        if (std::wstring(c.t.text[27]) == L"化简小数位") script.Draw(2);
        EXPECT_EQ(Pair(c.t), c.pair);
        EXPECT_TRUE(script.Exhausted());
    }
    // 增加小数位 with places 4: n, the places (2), then the fraction 0.25.
    script.Draws({3, 2}).Raw(8192);
    EXPECT_EQ(Pair(kind(L"增加小数位").Int(14, 4)),
              "改写成四位小数： 3.25 等号 填空 | 改写成四位小数： 3.25 等号 3.2500");
    // The front() in the message is evaluated only when the expectation fails, which is when
    // Errors is non-empty.
    EXPECT_TRUE(script.Errors().empty()) << script.Errors().front();
    // An unknown kind, 增加小数位 with zero places, and a rounding template whose index-4 text is
    // "别的填空" must all give null.
    EXPECT_EQ(Pair(kind(L"别的")), "null");
    EXPECT_EQ(Pair(kind(L"增加小数位").Int(14, 0)), "null");
    EXPECT_EQ(Pair(kind(L"整数四舍五入").Int(14, 2).Text(4, L"别的填空")), "null");
}

// "30000000 ≈ 0 亿", "0.02 ≈ 0.0" and "0.349 × 0.1 ≈ 0.0" keep nothing of their number: a rounding
// never comes to 0, also from ranges where many draws would.
TEST(RoundedAnswers, NeverComeToZero) {
    // Every kind here adds "近似值" at index 13, the setting under which results are rounded.
    auto kind = [](const wchar_t* k) {
        return TemplateBuilder(L"", L"整数").Text(0, L"化简数").Text(27, k).Text(13, L"近似值");
    };
    const QuestionTemplate product = TemplateBuilder(L"乘法运算", L"小数")
                                         .Text(24, L"小数乘小数")
                                         .Text(13, L"近似值")
                                         .Int(14, 1)
                                         .Range(0, 2);
    const struct {
        const char* name;
        QuestionTemplate t;
    } cases[] = {
        {"in 亿", kind(L"改写单位").Range(1, 30)},
        {"decimal", kind(L"小数四舍五入").Int(14, 1).Range(0, 2)},
        {"product", product},
        {"product of three", TemplateBuilder(product).Int(4, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int rounded = 0;
        ForSeeds(1000, [&](uint32_t seed) {
            std::unique_ptr<ArrayList> pair;
            // Templates marked "化简数" go to GenerateSimplifiedNumber; the others build an
            // expression and blank it. A null expression leaves pair null, which fails the
            // assertion below.
            if (c.t.text[0] == L"化简数") {
                pair = GenerateSimplifiedNumber(c.t);
            } else if (std::unique_ptr<ArrayList> expression = GenerateExpression(c.t)) {
                pair = BlankExpression(*expression, c.t);
            }
            ASSERT_TRUE(pair) << seed;
            const ArrayList& answer = *(*pair)[1].List();
            // Every "约等号" in the answer is checked. The bound i + 1 < Count makes sure an item
            // follows it to be parsed.
            for (int32_t i = 0; i + 1 < answer.Count(); ++i) {
                if (answer[i].ToString() != L"约等号") continue;
                ++rounded;
                const std::optional<Exact> value = ParseNumber(answer[i + 1].ToString());
                ASSERT_TRUE(value) << ListText(answer);
                EXPECT_NE(value->num, 0) << seed << ": " << ListText(answer);
            }
        });
        // At least one rounding must appear across the 1000 seeds, so the check above cannot pass
        // without having run.
        EXPECT_GT(rounded, 0);
    }
}

TEST(SimplifiedNumber, AnswersEqualOrRoundTheNumber) {
    const struct {
        const wchar_t* kind;
        int32_t places;
    } cases[] = {{L"整数四舍五入", 2}, {L"小数四舍五入", 1}, {L"小数四舍五入", 2},
                 {L"增加小数位", 4},   {L"增加小数位", 1},   {L"化简小数位", 0}};
    for (const auto& c : cases) {
        const QuestionTemplate t = TemplateBuilder(L"", L"整数")
                                       .Text(0, L"化简数")
                                       .Text(27, c.kind)
                                       .Range(0, 30000)
                                       .Int(14, c.places);
        ForSeeds(400, [&](uint32_t seed) {
            std::unique_ptr<ArrayList> pair = GenerateSimplifiedNumber(t);
            ASSERT_TRUE(pair) << seed;
            ArrayList a = *(*pair)[1].List();
            // Roundings say to which place or how many places they round, after the item; added
            // places are asked for ahead of it.
            const bool rounding = std::wstring(c.kind).find(L"四舍五入") != std::wstring::npos;
            const bool morePlaces = std::wstring(c.kind) == L"增加小数位";
            // Rounding kinds and 增加小数位 have four answer items, and 化简小数位 has three.
            ASSERT_EQ(a.Count(), rounding || morePlaces ? 4 : 3);
            if (morePlaces) {
                // The leading note must match RewrittenPlacesNote on both sides. It is removed
                // afterwards so the number, relation and answer sit at indices 0 to 2 for every
                // kind.
                EXPECT_EQ(a[0].ToString(), RewrittenPlacesNote(c.places));
                EXPECT_EQ((*(*pair)[0].List())[0].ToString(), a[0].ToString());
                a.RemoveAt(0);
            }
            if (rounding) {
                // Never its own answer: a rounding always changes the number.
                EXPECT_EQ(a[1].ToString(), L"约等号") << ListText(a);
                const std::wstring note = a[3].ToString();
                // Decimal roundings use DecimalPlacesNote. Integer roundings use the number's
                // digit count minus places, floored at 0: 4567 with places 2 gives
                // RoundingPlaceNote(2).
                EXPECT_EQ(note, std::wstring(c.kind) == L"小数四舍五入"
                                    ? DecimalPlacesNote(c.places, false)
                                    : RoundingPlaceNote(std::max<int32_t>(
                                          static_cast<int32_t>(a[0].ToString().size()) - c.places, 0)));
                EXPECT_EQ((*(*pair)[0].List())[3].ToString(), note);
            }
            const Exact shown = *ParseNumber(a[0].ToString());
            const std::wstring answerText = a[2].ToString();
            const Exact answer = *ParseNumber(answerText);
            // "等号" answers must equal the shown number exactly, as for added or removed trailing
            // zeros.
            if (a[1].ToString() == L"等号") {
                EXPECT_EQ(answer, shown) << ListText(a);
            } else if (std::wstring(c.kind) == L"小数四舍五入") {
                EXPECT_EQ(answer, RoundedHalfUp(shown, c.places)) << ListText(a);
                // The answer text must keep exactly the places asked for, counted after the point:
                // "99.0" for one place.
                EXPECT_EQ(answerText.size() - answerText.find(L'.') - 1, static_cast<size_t>(c.places));
            } else {
                const std::wstring digits = a[0].ToString();
                long long unit = 1;
                // unit is 10 to the power (digits − places). 4567 with places 2 gives unit 100,
                // and 45.67 rounds half up to 46, giving 4600.
                for (size_t i = c.places; i < digits.size(); ++i) unit *= 10;
                EXPECT_EQ(answer, RoundedHalfUp(shown * Exact::Of(1, unit), 0) * Exact::Of(unit, 1))
                    << ListText(a);
            }
            if (morePlaces) {
                // Added places must appear in the text: places 4 turns 3.25 into "3.2500".
                EXPECT_EQ(answerText.size() - answerText.find(L'.') - 1, static_cast<size_t>(c.places));
            }
        });
    }
}

}  // namespace
}  // namespace pelgrum
