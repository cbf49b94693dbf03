/*
 * Tests the step that turns generated lists into display questions. PlaceBlank takes an expression
 * list whose last item is the result and makes a question/answer pair with one item blanked.
 * ExpressionToQuestion turns such a pair into two element sides, tagging each element with a kind
 * chosen from its value's type, its text and the template's type and number type.
 * ReadWriteToQuestion does the same for read and write lists. Lists are built in a compact form
 * and results are flattened to strings for comparison, and seeding CSRandom before a call steers
 * PlaceBlank's random choice.
 */
#include <gtest/gtest.h>

#include "cardgen/library/question_conversions.h"
#include "cardgen/runtime/cs_random.h"

using namespace pelgrum;

namespace {

// Items written compactly: "#n" is the integer n, anything else a text.
ArrayList Items(std::initializer_list<std::wstring> items) {
    ArrayList list;
    for (const std::wstring& item : items) {
        // A lone "#" stays text. After "#" the rest must parse as an integer, since std::stoi
        // throws otherwise.
        if (item.size() > 1 && item[0] == L'#')
            list.Add(object::FromInt(std::stoi(item.substr(1))));
        else
            list.AddString(item);
    }
    return list;
}

std::vector<std::wstring> Texts(const ArrayList& list) {
    std::vector<std::wstring> texts;
    for (int32_t i = 0; i < list.Count(); ++i) texts.push_back(list[i].ToString());
    return texts;
}

std::vector<std::wstring> Texts(const ElementList& side) {
    std::vector<std::wstring> texts;
    // Text and kind are joined as text/kind, so one comparison checks both.
    for (const DisplayElement& e : side) texts.push_back(e.text + L"/" + e.kind);
    return texts;
}

// The [question, answer] shape ExpressionToQuestion reads, with each side held as a list item.
ArrayList Pair(const ArrayList& question, const ArrayList& answer) {
    ArrayList pair;
    pair.Add(object::FromList(question));
    pair.Add(object::FromList(answer));
    return pair;
}

QuestionTemplate Template(const std::wstring& type, const std::wstring& numberType) {
    QuestionTemplate t;
    t.text[0] = type;
    t.text[1] = numberType;
    return t;
}

using Strings = std::vector<std::wstring>;

}  // namespace

TEST(PlaceBlank, DirectBlankHidesTheResult) {
    ArrayList expression = Items({L"#3", L"加号", L"#4", L"#7"});
    // In [3, 加号, 4, 7] the last item is the result: a direct blank inserts 等号 before it and shows
    // 填空 in its place, while the answer side keeps 7.
    auto pair = PlaceBlank(&expression, L"直接填空", L"");
    ASSERT_TRUE(pair);
    EXPECT_EQ(Texts(*(*pair)[0].List()), (Strings{L"3", L"加号", L"4", L"等号", L"填空"}));
    EXPECT_EQ(Texts(*(*pair)[1].List()), (Strings{L"3", L"加号", L"4", L"等号", L"7"}));
    // The result keeps its kind on the answer side.
    EXPECT_EQ((*(*pair)[1].List())[4].Type(), object::kInt);

    ArrayList single = Items({L"#5"});
    // A list holding only the result gives just the relation and the value, and the third argument
    // 近似值 turns 等号 into 约等号.
    pair = PlaceBlank(&single, L"直接填空", L"近似值");
    EXPECT_EQ(Texts(*(*pair)[0].List()), (Strings{L"约等号", L"填空"}));
    EXPECT_EQ(Texts(*(*pair)[1].List()), (Strings{L"约等号", L"5"}));
}

namespace {

// Seeds the generator so that its first draw from [0, n) gives k.
void SeedForFirstDraw(int32_t n, int32_t k) {
    // Tries seeds 0, 7919, 15838 and so on until the first draw hits k, then reseeds with that
    // seed so the next caller gets the same draw; k must lie in [0, n) or the search never ends.
    for (uint32_t seed = 0;; seed += 7919) {
        CSRandom::Seed(seed);
        if (CSRandom::Next(0, n) == k) {
            CSRandom::Seed(seed);
            return;
        }
    }
}

}  // namespace

TEST(PlaceBlank, OperandBlankFollowsTheDraw) {
    ArrayList expression = Items({L"#3", L"加号", L"#4", L"#7"});
    // The draw picks item 2k: 0 blanks the 3 and 1 blanks the 4, and the answer side is the same
    // either way.
    for (int32_t k = 0; k < 2; ++k) {
        SeedForFirstDraw(2, k);
        auto pair = PlaceBlank(&expression, L"挖空填空", L"近似值");
        ASSERT_TRUE(pair);
        Strings question = k == 0 ? Strings{L"填空", L"加号", L"4", L"约等号", L"7"}
                                  : Strings{L"3", L"加号", L"填空", L"约等号", L"7"};
        EXPECT_EQ(Texts(*(*pair)[0].List()), question);
        EXPECT_EQ(Texts(*(*pair)[1].List()), (Strings{L"3", L"加号", L"4", L"约等号", L"7"}));
    }
}

TEST(PlaceBlank, OddListCanLeaveNothingBlank) {
    // [a, op, r]: k from [0, 2) may point past the only operand, leaving both sides equal.
    ArrayList three = Items({L"#8", L"减号", L"#5"});
    SeedForFirstDraw(2, 1);
    auto pair = PlaceBlank(&three, L"挖空填空", L"");
    EXPECT_EQ(Texts(*(*pair)[0].List()), (Strings{L"8", L"减号", L"等号", L"5"}));
    EXPECT_EQ(Texts(*(*pair)[1].List()), Texts(*(*pair)[0].List()));
    SeedForFirstDraw(2, 0);
    pair = PlaceBlank(&three, L"挖空填空", L"");
    EXPECT_EQ(Texts(*(*pair)[0].List()), (Strings{L"填空", L"减号", L"等号", L"5"}));
}

TEST(PlaceBlank, UnknownStylesAndEmptyListsGiveNothing) {
    ArrayList expression = Items({L"#1", L"加号", L"#1", L"#2"});
    // Styles match only as whole text, so a trailing space, an empty style or a number-type word
    // in the style slot yields no pair.
    for (const wchar_t* style : {L"近似值", L"约等号", L"", L"直接填空 "})
        EXPECT_FALSE(PlaceBlank(&expression, style, L"")) << style;
    ArrayList empty;
    EXPECT_FALSE(PlaceBlank(&empty, L"直接填空", L""));
    // Null and empty lists give no pair at all, not a pair of empty sides.
    EXPECT_FALSE(PlaceBlank(nullptr, L"直接填空", L""));
}

TEST(ExpressionToQuestion, KindsOfShownItemsAndBlanks) {
    // The string "4" stays 汉字 while the integer 3 is 数字, so here a kind follows the item's value
    // type; operator words such as 加号 and 等号 are 符号.
    ArrayList question = Items({L"#3", L"加号", L"(", L"4", L"填空", L"等号", L"填空"});
    ArrayList answer = Items({L"#3", L"加号", L"(", L"4", L"#9", L"等号", L"七"});
    ArrayList pair = Pair(question, answer);
    auto q = ExpressionToQuestion(&pair, Template(L"算式", L"整数"));
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->questionSide), (Strings{L"3/数字", L"加号/符号", L"(/汉字", L"4/汉字", L"填空/填空",
                                               L"等号/符号", L"填空/填空"}));
    EXPECT_EQ(Texts(q->answerSide), (Strings{L"3/数字", L"加号/符号", L"(/汉字", L"4/汉字", L"9/数字答案",
                                             L"等号/符号", L"七/汉字答案"}));
    // Outside integer exercises a blank is shown as a bracket pair.
    q = ExpressionToQuestion(&pair, Template(L"算式", L"小数"));
    EXPECT_EQ(q->questionSide[4].text, L"括号");
}

TEST(ExpressionToQuestion, AnswerKinds) {
    // Under 整数 the string "2.5" is 汉字答案 while the remainder form "3......1" is 数字答案; under 分数
    // "3,4" is 分数答案 but "2" is 数字答案; in a comparison "3,4" becomes 汉字答案.
    struct Case {
        object answer;
        std::wstring type;
        std::wstring numberType;
        std::wstring kind;
    } cases[] = {
        {object::FromDouble(2.5), L"算式", L"小数", L"数字答案"},
        {object::FromString(L"2.5"), L"算式", L"整数", L"汉字答案"},
        {object::FromString(L"大于号"), L"比较大小", L"分数", L"符号答案"},
        {object::FromString(L"3......1"), L"算式", L"整数", L"数字答案"},
        {object::FromString(L"3,4"), L"算式", L"分数", L"分数答案"},
        {object::FromString(L"2"), L"算式", L"分数", L"数字答案"},
        {object::FromString(L"3,4"), L"比较大小", L"分数", L"汉字答案"},
    };
    for (const Case& c : cases) {
        ArrayList question = Items({L"填空"});
        ArrayList answer;
        answer.Add(c.answer);
        ArrayList pair = Pair(question, answer);
        auto q = ExpressionToQuestion(&pair, Template(c.type, c.numberType));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->answerSide[0].kind, c.kind) << c.answer.ToString();
        // The blank shows as 填空 only in integer or comparison exercises, and as 括号 otherwise.
        EXPECT_EQ(q->questionSide[0].text,
                  c.numberType == L"整数" || c.type == L"比较大小" ? L"填空" : L"括号");
    }
}

TEST(ExpressionToQuestion, FractionExercisesShowNumbersAndFractions) {
    // Unlike in integer exercises, here the string "1" is 数字 and the comma forms are 分数.
    ArrayList question = Items({L"1,2", L"加号", L"1", L"等号", L"填空"});
    ArrayList answer = Items({L"1,2", L"加号", L"1", L"等号", L"1,1,2"});
    ArrayList pair = Pair(question, answer);
    auto q = ExpressionToQuestion(&pair, Template(L"算式", L"分数"));
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->answerSide),
              (Strings{L"1,2/分数", L"加号/符号", L"1/数字", L"等号/符号", L"1,1,2/分数答案"}));
}

TEST(ExpressionToQuestion, EmptyOrMalformedPairs) {
    ArrayList empty;
    EXPECT_FALSE(ExpressionToQuestion(&empty, Template(L"算式", L"整数")));
    EXPECT_FALSE(ExpressionToQuestion(nullptr, Template(L"算式", L"整数")));
    // A pair with an empty question side, or items that are not lists, fail as well.
    ArrayList emptySide = Pair(ArrayList(), Items({L"1"}));
    EXPECT_FALSE(ExpressionToQuestion(&emptySide, Template(L"算式", L"整数")));
    ArrayList notLists = Items({L"1", L"2"});
    EXPECT_FALSE(ExpressionToQuestion(&notLists, Template(L"算式", L"整数")));
}

TEST(ReadWriteToQuestion, ReadingAndWritingForms) {
    // The question shows the first two items and a 下划线 in place of the third; a fourth item is
    // ignored.
    ArrayList reading = Items({L"#305", L"读作：", L"三百零五", L"ignored"});
    auto q = ReadWriteToQuestion(&reading, L"读题型");
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->questionSide), (Strings{L"305/数字", L"读作：/汉字", L"下划线/符号"}));
    EXPECT_EQ(Texts(q->answerSide), (Strings{L"305/数字", L"读作：/汉字", L"三百零五/汉字答案"}));

    ArrayList writing = Items({L"四分之三", L"写作：", L"3,4"});
    q = ReadWriteToQuestion(&writing, L"写题型");
    EXPECT_EQ(Texts(q->answerSide), (Strings{L"四分之三/汉字", L"写作：/汉字", L"3,4/分数答案"}));
    ArrayList fractionReading = Items({L"3,4", L"读作：", L"四分之三"});
    EXPECT_EQ(ReadWriteToQuestion(&fractionReading, L"读题型")->questionSide[0].kind, L"分数");

    // Two items are too few and give no question.
    ArrayList two = Items({L"1", L"2"});
    EXPECT_FALSE(ReadWriteToQuestion(&two, L"读题型"));
    EXPECT_FALSE(ReadWriteToQuestion(nullptr, L"读题型"));
}
