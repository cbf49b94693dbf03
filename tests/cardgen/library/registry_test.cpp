/*
 * Tests the dispatch from library records to generator slots. GenerateQuestion looks a key up in
 * the loaded TikaLib templates and runs the slot, or chain of slots, for the template's type.
 * GenerateAttentionQuestion looks a key up in the loaded ConcentrationLib items and runs the
 * attention slot that matches the item's whole type text. Fakes installed through ScopedGenerators
 * record which slots ran and with what arguments, and each test writes its library with LibFolder
 * and loads it before generating.
 */
#include <gtest/gtest.h>

#include "cardgen/library/library_files.h"
#include "cardgen/library/question_generators.h"
#include "cardgen/library/question_registry.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/lib_fixture.h"

using namespace pelgrum;

namespace {

// Kinds are 汉字 and 汉字答案, with one element per side so the two sides are the same size.
std::unique_ptr<Question> OneElementQuestion(const std::wstring& text) {
    auto q = std::make_unique<Question>();
    q->questionSide.push_back({text, L"汉字"});
    q->answerSide.push_back({text, L"汉字答案"});
    return q;
}

// [1, 加号, 2, 3], the expression shape with the result last.
std::unique_ptr<ArrayList> Expression() {
    auto list = std::make_unique<ArrayList>();
    list->Add(object::FromInt(1));
    list->AddString(L"加号");
    list->Add(object::FromInt(2));
    list->Add(object::FromInt(3));
    return list;
}

// [[填空], [大于号]], a question/answer pair with one item on each side.
std::unique_ptr<ArrayList> BlankPair() {
    ArrayList question;
    question.AddString(L"填空");
    ArrayList answer;
    answer.AddString(L"大于号");
    auto pair = std::make_unique<ArrayList>();
    pair->Add(object::FromList(question));
    pair->Add(object::FromList(answer));
    return pair;
}

// Number, 读作： and the reading, the three items a read list needs.
std::unique_ptr<ArrayList> ReadWriteList() {
    auto list = std::make_unique<ArrayList>();
    list->AddString(L"12");
    list->AddString(L"读作：");
    list->AddString(L"十二");
    return list;
}

// Every slot filled; each call is written to `calls` so a test sees which generators ran.
QuestionGenerators RecordingGenerators(std::vector<std::wstring>& calls) {
    QuestionGenerators g;
    // Captures calls by reference, so the vector must outlive every generator returned.
    auto note = [&calls](const std::wstring& name) { calls.push_back(name); };
    // The comma operator records the call and then returns the product.
    g.expression = [note](const QuestionTemplate&) { return note(L"expression"), Expression(); };
    g.comparison = [note](const QuestionTemplate&, const QuestionTemplate&) {
        return note(L"comparison"), BlankPair();
    };
    g.numberReadWrite = [note](const QuestionTemplate&) { return note(L"numberReadWrite"), ReadWriteList(); };
    g.unitConversion = [note](const QuestionTemplate&) { return note(L"unitConversion"), Expression(); };
    g.unitConversionToQuestion = [note](const ArrayList&) {
        return note(L"unitConversionToQuestion"), OneElementQuestion(L"u");
    };
    // Builds the fake for slots that take only a template; it returns a question named after the
    // slot.
    auto question = [note](const wchar_t* name) {
        return [note, name](const QuestionTemplate&) { return note(name), OneElementQuestion(name); };
    };
    g.operationLaw = question(L"operationLaw");
    // The count is the number passed to GenerateQuestion, 7 in the test below, so the record shows
    // it arrives unchanged.
    g.strokeQuestion = [note](const QuestionTemplate&, int32_t count, const std::wstring&) {
        return note(L"strokeQuestion:" + std::to_wstring(count)), OneElementQuestion(L"s");
    };
    g.fractionTopic = question(L"fractionTopic");
    g.multiplicationTable = [note] { return note(L"multiplicationTable"), OneElementQuestion(L"m"); };
    g.multiplicationMeaning = question(L"multiplicationMeaning");
    g.numberSort = question(L"numberSort");
    g.patternFill = question(L"patternFill");
    g.blankOperators = [note](const ArrayList&) { return note(L"blankOperators"), BlankPair(); };
    g.largestFill = [note](const QuestionTemplate&) { return note(L"largestFill"), Expression(); };
    g.largestFillToQuestion = [note](const ArrayList&) {
        return note(L"largestFillToQuestion"), BlankPair();
    };
    g.simplifiedNumber = [note](const QuestionTemplate&) { return note(L"simplifiedNumber"), BlankPair(); };
    g.factorsMultiples = question(L"factorsMultiples");
    return g;
}

std::string TemplateLine(const std::string& key, const std::string& type, const std::string& marker = "",
                         const std::string& blankStyle = "直接填空") {
    // Columns 3 to 16 are integers 0 to 13, then text 0 (type), 1, 2 (marker), 3, 4 (blank style).
    return key + ";0;" + std::string(14, ';') + type + ";整数;" + marker + ";;" + blankStyle + ";";
}

}  // namespace

class QuestionRegistry : public LibFolder {};

// Three types run two slots in order: 单位换算 and 填最大数 generate and then convert with their
// ToQuestion slot, and 填写运算符 runs expression before blankOperators. 算式 runs expression alone and
// still yields a filled question.
TEST_F(QuestionRegistry, EachTypeRunsItsGeneratorChain) {
    struct Row {
        std::string type;
        std::vector<std::wstring> calls;
    } rows[] = {
        {"算式", {L"expression"}},
        {"比较大小", {L"comparison"}},
        {"数字读写", {L"numberReadWrite"}},
        {"单位换算", {L"unitConversion", L"unitConversionToQuestion"}},
        {"运算定律", {L"operationLaw"}},
        {"汉字笔画", {L"strokeQuestion:7"}},
        {"分数相关", {L"fractionTopic"}},
        {"乘法口诀表", {L"multiplicationTable"}},
        {"乘法的意义", {L"multiplicationMeaning"}},
        {"数字排序", {L"numberSort"}},
        {"找规律填空", {L"patternFill"}},
        {"填写运算符", {L"expression", L"blankOperators"}},
        {"填最大数", {L"largestFill", L"largestFillToQuestion"}},
        {"化简数", {L"simplifiedNumber"}},
        {"因数和倍数", {L"factorsMultiples"}},
    };
    std::vector<std::string> lines;
    // Each template's key is its own type text.
    for (const Row& row : rows) lines.push_back(TemplateLine(row.type, row.type));
    WriteLib("TikaLib.txt", lines);
    ASSERT_TRUE(LoadTikaLib(BaseDir()));
    std::vector<std::wstring> calls;
    for (const Row& row : rows) {
        std::wstring key = kvr::Utf8ToWide(row.type);
        {
            ScopedGenerators fakes(RecordingGenerators(calls), AttentionGenerators());
            // Cleared after the install, so only this row's calls are compared.
            calls.clear();
            Question out;
            EXPECT_TRUE(GenerateQuestion(out, BaseDir(), key, 7)) << row.type;
            EXPECT_EQ(calls, row.calls) << row.type;
            EXPECT_FALSE(out.questionSide.empty());
            EXPECT_EQ(out.questionSide.size(), out.answerSide.size());
        }
        // With the slot empty the kind fails cleanly.
        ScopedGenerators empty{QuestionGenerators(), AttentionGenerators()};
        Question out;
        EXPECT_FALSE(GenerateQuestion(out, BaseDir(), key, 7)) << row.type;
        EXPECT_TRUE(out.questionSide.empty());
    }
}

TEST_F(QuestionRegistry, TemplateChoiceByNumberOfLines) {
    // The keys have one, two and three lines of the same type, plus a type with a trailing space
    // and an unknown blank style.
    WriteLib("TikaLib.txt", {
                                TemplateLine("one", "比较大小", "first"),
                                TemplateLine("two", "比较大小", "first"),
                                TemplateLine("two", "比较大小", "second"),
                                TemplateLine("law", "运算定律", "first"),
                                TemplateLine("law", "运算定律", "second"),
                                TemplateLine("three", "算式"),
                                TemplateLine("three", "算式"),
                                TemplateLine("three", "算式"),
                                TemplateLine("blank", "算式 "),
                                TemplateLine("badStyle", "算式", "", "直接填空x"),
                            });
    ASSERT_TRUE(LoadTikaLib(BaseDir()));
    std::vector<std::wstring> seen;
    QuestionGenerators g;
    g.comparison = [&seen](const QuestionTemplate& t0, const QuestionTemplate& t1) {
        // Captures text 2 of both templates and texts 0, 19, 20, 21 and 31 of the second.
        seen = {t0.text[2], t1.text[2], t1.text[0], t1.text[19], t1.text[20], t1.text[21], t1.text[31]};
        return BlankPair();
    };
    g.operationLaw = [&seen](const QuestionTemplate& t0) {
        seen = {t0.text[2]};
        return OneElementQuestion(L"x");
    };
    int expressions = 0;
    g.expression = [&expressions](const QuestionTemplate&) { return ++expressions, Expression(); };
    ScopedGenerators fakes(g, AttentionGenerators());
    Question out;

    ASSERT_TRUE(GenerateQuestion(out, L"/base", L"one", 0));
    // With one line, the second template is blank except for 从大到小, 真分数, 无括号 and a path built from
    // the base folder given to GenerateQuestion.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"first", L"", L"", L"从大到小", L"真分数", L"无括号",
                                               L"/base\\lib\\ShengZiBiao.txt"}));
    ASSERT_TRUE(GenerateQuestion(out, L"/base", L"two", 0));
    EXPECT_EQ(seen[0], L"first");
    EXPECT_EQ(seen[1], L"second");
    EXPECT_EQ(seen[2], L"比较大小");
    ASSERT_TRUE(GenerateQuestion(out, L"/base", L"law", 0));
    // operationLaw takes one template and gets the first of the two lines.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"first"}));

    // Three 算式 lines and the type "算式 " both fail before the expression slot runs. An unknown
    // blank style fails only after it has run once.
    EXPECT_FALSE(GenerateQuestion(out, L"/base", L"three", 0));
    EXPECT_FALSE(GenerateQuestion(out, L"/base", L"blank", 0));
    EXPECT_EQ(expressions, 0);
    EXPECT_FALSE(GenerateQuestion(out, L"/base", L"badStyle", 0));
    EXPECT_EQ(expressions, 1);
    EXPECT_FALSE(GenerateQuestion(out, L"/base", L"absent", 0));
}

class AttentionRegistry : public LibFolder {};

TEST_F(AttentionRegistry, WholeTypeNamesSelectTheGenerator) {
    // The type sits in field 4 and is matched whole, so 填数字 and 视觉分辨/填数字 reach different slots and
    // 找图形 reaches none.
    WriteLib("ConcentrationLib.txt",
             {
                 "读数字;100;;0;读数字;0;0;;;",
                 "读倒写的故事;0;故事一;0;读倒写的故事;0;0;;\\lib\\story.txt;",
                 "填数字;0;;1;填数字;2;3;;;",
                 "视觉分辨/填数字;0;;1;视觉分辨/填数字;2;3;;;",
                 "加减法;0;;0;加减法;2;0;加法;;",
                 "视觉分辨/数图形数目;0;图形;0;视觉分辨/数图形数目;4;4;;\\lib\\figures.txt;",
                 "视觉分辨/数字串数目;3;;0;视觉分辨/数字串数目;5;20;;;",
                 "视觉分辨/找不同数字;10;;0;视觉分辨/找不同数字;0;0;;;",
                 "视觉分辨/找相同序列;4;序列;0;视觉分辨/找相同序列;0;0;;\\lib\\seq.txt;",
                 "数独;30;;0;数独;0;0;;;",
                 "未知;0;;0;找图形;0;0;;;",
             });
    ASSERT_TRUE(LoadConcentrationLib(BaseDir()));
    std::wstring called;
    AttentionGenerators g;
    auto from = [&called](const wchar_t* name) {
        // Reports integer 2 (field 5): "填数字;0;;1;填数字;2;3;;;" gives fillDigits:2.
        return [&called, name](const AttentionItem& item, AttentionQuestion&) {
            called = name + (L":" + std::to_wstring(item.integer[2]));
            return true;
        };
    };
    auto fromFolder = [&called](const wchar_t* name) {
        // Reports text 0 (field 2) and the base folder the call was given.
        return [&called, name](const AttentionItem& item, const std::wstring& baseDir, AttentionQuestion&) {
            called = name + (L":" + item.text[0] + L":" + baseDir);
            return true;
        };
    };
    // readDigits gets integer 0 from field 1, which is 100 here.
    g.readDigits = [&called](int32_t count, AttentionQuestion&) {
        called = L"readDigits:" + std::to_wstring(count);
        return true;
    };
    // reversedStory gets text 0 as its key, the path from field 8 and the base folder.
    g.reversedStory = [&called](const std::wstring& key, const std::wstring& path,
                                const std::wstring& baseDir, AttentionQuestion&) {
        called = L"reversedStory:" + key + L":" + path + L":" + baseDir;
        return true;
    };
    g.fillDigits = from(L"fillDigits");
    g.numberGridFill = from(L"numberGridFill");
    g.digitChain = from(L"digitChain");
    g.figureCount = fromFolder(L"figureCount");
    g.digitPairCount = from(L"digitPairCount");
    g.findDifferentDigits = from(L"findDifferentDigits");
    g.findSameSequence = fromFolder(L"findSameSequence");
    // Its false result must pass through GenerateAttentionQuestion unchanged.
    g.sudoku = [&called](AttentionQuestion&, int32_t cells) {
        called = L"sudoku:" + std::to_wstring(cells);
        return false;
    };
    ScopedGenerators fakes(QuestionGenerators(), g);
    struct Case {
        std::wstring key;
        std::wstring called;
        bool result;
    } cases[] = {
        {L"读数字", L"readDigits:100", true},
        {L"读倒写的故事", L"reversedStory:故事一:\\lib\\story.txt:/b", true},
        {L"填数字", L"fillDigits:2", true},
        {L"视觉分辨/填数字", L"numberGridFill:2", true},
        {L"加减法", L"digitChain:2", true},
        {L"视觉分辨/数图形数目", L"figureCount:图形:/b", true},
        {L"视觉分辨/数字串数目", L"digitPairCount:5", true},
        {L"视觉分辨/找不同数字", L"findDifferentDigits:0", true},
        {L"视觉分辨/找相同序列", L"findSameSequence:序列:/b", true},
        {L"数独", L"sudoku:30", false},
        {L"未知", L"", false},
        {L"absent", L"", false},
    };
    for (const Case& c : cases) {
        called.clear();
        AttentionQuestion out;
        EXPECT_EQ(GenerateAttentionQuestion(out, c.key, L"/b"), c.result) << c.key.size();
        EXPECT_EQ(called, c.called);
    }
}

TEST_F(AttentionRegistry, EmptySlotFails) {
    WriteLib("ConcentrationLib.txt", {"k;10;;0;读数字;0;0;;;"});
    ASSERT_TRUE(LoadConcentrationLib(BaseDir()));
    // The question generators are the built-in ones but the attention set is empty, so the 读数字
    // item has no readDigits slot and fails.
    ScopedGenerators empty(BuiltInQuestionGenerators(), AttentionGenerators());
    AttentionQuestion out;
    EXPECT_FALSE(GenerateAttentionQuestion(out, L"k", BaseDir()));
}
