/*
 * Turns a template key into one question, or an attention item key into one exercise, by matching
 * the record's type text against two fixed tables. Each table row adapts the shared inputs to one
 * generator slot. The slots are two function-local statics filled from the built-in generators on
 * first use; ScopedGenerators exchanges them and restores the saved ones when it ends. The Is*Type
 * checks read the same tables as dispatch, so a type passes exactly when a row exists for it.
 */
#include "cardgen/library/question_registry.h"

#include <utility>
#include <vector>

#include "cardgen/generators/fill_and_simplify.h"
#include "cardgen/library/library_files.h"
#include "cardgen/library/library_limits.h"
#include "cardgen/library/question_conversions.h"
#include "cardgen/library/question_generators.h"

namespace pelgrum {

namespace {

// Mutable so ScopedGenerators can exchange its contents; it is built on the first call, whichever
// path makes that call.
QuestionGenerators& QuestionSlots() {
    static QuestionGenerators slots = BuiltInQuestionGenerators();
    return slots;
}

AttentionGenerators& AttentionSlots() {
    static AttentionGenerators slots = BuiltInAttentionGenerators();
    return slots;
}

// References into GenerateQuestion's locals, valid only during one row call. Only the comparison
// row reads t1, and only the stroke row reads count and baseDir.
struct QuestionInputs {
    const QuestionTemplate& t0;
    const QuestionTemplate& t1;
    int32_t count;
    const std::wstring& baseDir;
};

using Questions = const QuestionGenerators&;
using QuestionArgs = const QuestionInputs&;
using QuestionRow = std::unique_ptr<Question> (*)(Questions, QuestionArgs);

// Calls a generator slot; an empty slot gives no result, which fails the row like a null result.
template <typename Generator, typename... Args>
auto Call(const Generator& generator, Args&&... args) -> decltype(generator(std::forward<Args>(args)...)) {
    // The nullptr converts to the slot's result type, so this suits pointer-returning slots only;
    // exercise slots return bool and go through CallExercise.
    if (!generator) return nullptr;
    return generator(std::forward<Args>(args)...);
}

// A null pair from a failed or empty slot fails the row here.
std::unique_ptr<Question> ListToQuestion(std::unique_ptr<ArrayList> blankPair, const QuestionTemplate& t) {
    return blankPair ? ExpressionToQuestion(blankPair.get(), t) : nullptr;
}

// t0 drives the draw, the blanking and the kinds; the second template plays no part.
std::unique_ptr<Question> Expression(Questions g, QuestionArgs in) {
    std::unique_ptr<ArrayList> expression = Call(g.expression, in.t0);
    if (!expression) return nullptr;
    return ListToQuestion(BlankExpression(*expression, in.t0), in.t0);
}

// An expression whose operators cannot be told from it (2 + 2 and 2 x 2 are both 4) gives no pair
// and is drawn again, a bounded number of times.
constexpr int32_t kOperatorFillAttempts = 1000;

// Only a missing blank pair causes a redraw; a null or empty expression fails the row at once, and
// after 1000 draws without a pair the row returns null.
std::unique_ptr<Question> OperatorFill(Questions g, QuestionArgs in) {
    for (int32_t attempt = 0; attempt < kOperatorFillAttempts; ++attempt) {
        std::unique_ptr<ArrayList> expression = Call(g.expression, in.t0);
        if (!expression || expression->Count() == 0) return nullptr;
        std::unique_ptr<ArrayList> pair = Call(g.blankOperators, *expression);
        if (pair) return ListToQuestion(std::move(pair), in.t0);
    }
    return nullptr;
}

std::unique_ptr<Question> LargestFill(Questions g, QuestionArgs in) {
    std::unique_ptr<ArrayList> fill = Call(g.largestFill, in.t0);
    if (!fill) return nullptr;
    return ListToQuestion(Call(g.largestFillToQuestion, *fill), in.t0);
}

// The template's text 8 is the direction, deciding between a reading and a writing exercise.
std::unique_ptr<Question> ReadWrite(Questions g, QuestionArgs in) {
    std::unique_ptr<ArrayList> list = Call(g.numberReadWrite, in.t0);
    return list ? ReadWriteToQuestion(list.get(), in.t0.text[8]) : nullptr;
}

// The second slot builds the whole Question, so ExpressionToQuestion and the template's kinds are
// not used.
std::unique_ptr<Question> UnitConversion(Questions g, QuestionArgs in) {
    std::unique_ptr<ArrayList> list = Call(g.unitConversion, in.t0);
    return list ? Call(g.unitConversionToQuestion, *list) : nullptr;
}

// A plain function pointer, so the table's lambdas must capture nothing to convert to it.
struct QuestionKind {
    const wchar_t* name;
    QuestionRow run;
};

// Tried in this order; the first name equal to the template's type text wins.
const QuestionKind kQuestionKinds[] = {
    {L"算式", Expression},
    {L"比较大小",
     [](Questions g, QuestionArgs in) { return ListToQuestion(Call(g.comparison, in.t0, in.t1), in.t0); }},
    {L"数字读写", ReadWrite},
    {L"单位换算", UnitConversion},
    {L"运算定律", [](Questions g, QuestionArgs in) { return Call(g.operationLaw, in.t0); }},
    {L"汉字笔画",
     [](Questions g, QuestionArgs in) { return Call(g.strokeQuestion, in.t0, in.count, in.baseDir); }},
    {L"分数相关", [](Questions g, QuestionArgs in) { return Call(g.fractionTopic, in.t0); }},
    {L"乘法口诀表", [](Questions g, QuestionArgs) { return Call(g.multiplicationTable); }},
    {L"乘法的意义", [](Questions g, QuestionArgs in) { return Call(g.multiplicationMeaning, in.t0); }},
    {L"数字排序", [](Questions g, QuestionArgs in) { return Call(g.numberSort, in.t0); }},
    {L"找规律填空", [](Questions g, QuestionArgs in) { return Call(g.patternFill, in.t0); }},
    {L"填写运算符", OperatorFill},
    {L"填最大数", LargestFill},
    {L"化简数",
     [](Questions g, QuestionArgs in) { return ListToQuestion(Call(g.simplifiedNumber, in.t0), in.t0); }},
    {L"因数和倍数", [](Questions g, QuestionArgs in) { return Call(g.factorsMultiples, in.t0); }},
};

struct ExerciseInputs {
    const AttentionItem& item;
    const std::wstring& baseDir;
    AttentionQuestion& out;
};

using Exercises = const AttentionGenerators&;
using ExerciseArgs = const ExerciseInputs&;
using ExerciseRow = bool (*)(Exercises, ExerciseArgs);

template <typename Generator, typename... Args>
bool CallExercise(const Generator& generator, Args&&... args) {
    // && short-circuits, so an empty slot gives false without a call; a generator's own false
    // fails the exercise the same way.
    return generator && generator(std::forward<Args>(args)...);
}

struct ExerciseType {
    const wchar_t* name;
    ExerciseRow run;
};

// Whole-text comparison: "填数字" and "视觉分辨/填数字" are different types.
const ExerciseType kExerciseTypes[] = {
    {L"读数字",
     [](Exercises g, ExerciseArgs in) { return CallExercise(g.readDigits, in.item.integer[0], in.out); }},
    {L"读倒写的故事",
     [](Exercises g, ExerciseArgs in) {
         return CallExercise(g.reversedStory, in.item.text[0], in.item.text[3], in.baseDir, in.out);
     }},
    {L"填数字", [](Exercises g, ExerciseArgs in) { return CallExercise(g.fillDigits, in.item, in.out); }},
    {L"视觉分辨/填数字",
     [](Exercises g, ExerciseArgs in) { return CallExercise(g.numberGridFill, in.item, in.out); }},
    {L"加减法", [](Exercises g, ExerciseArgs in) { return CallExercise(g.digitChain, in.item, in.out); }},
    {L"视觉分辨/数图形数目",
     [](Exercises g, ExerciseArgs in) { return CallExercise(g.figureCount, in.item, in.baseDir, in.out); }},
    {L"视觉分辨/数字串数目",
     [](Exercises g, ExerciseArgs in) { return CallExercise(g.digitPairCount, in.item, in.out); }},
    {L"视觉分辨/找不同数字",
     [](Exercises g, ExerciseArgs in) { return CallExercise(g.findDifferentDigits, in.item, in.out); }},
    {L"视觉分辨/找相同序列",
     [](Exercises g, ExerciseArgs in) {
         return CallExercise(g.findSameSequence, in.item, in.baseDir, in.out);
     }},
    {L"数独",
     [](Exercises g, ExerciseArgs in) { return CallExercise(g.sudoku, in.out, in.item.integer[0]); }},
};

}  // namespace

// Returns the live static itself, so a held reference sees whatever a later ScopedGenerators
// installs.
const QuestionGenerators& ActiveQuestionGenerators() {
    return QuestionSlots();
}

const AttentionGenerators& ActiveAttentionGenerators() {
    return AttentionSlots();
}

// std::exchange keeps the slots in force and installs the given ones in one step; nested scopes
// restore properly when they end in reverse order.
ScopedGenerators::ScopedGenerators(QuestionGenerators questions, AttentionGenerators attention)
    : savedQuestions_(std::exchange(QuestionSlots(), std::move(questions))),
      savedAttention_(std::exchange(AttentionSlots(), std::move(attention))) {}

ScopedGenerators::~ScopedGenerators() {
    QuestionSlots() = std::move(savedQuestions_);
    AttentionSlots() = std::move(savedAttention_);
}

bool IsQuestionType(const std::wstring& type) {
    for (const QuestionKind& kind : kQuestionKinds)
        if (type == kind.name) return true;
    return false;
}

bool IsExerciseType(const std::wstring& type) {
    for (const ExerciseType& exercise : kExerciseTypes)
        if (type == exercise.name) return true;
    return false;
}

bool GenerateQuestion(Question& out, const std::wstring& baseDir, const std::wstring& key, int32_t count) {
    // Both templates start from baseDir; a single template leaves t1 that way, and any count other
    // than one or two replaces neither.
    QuestionTemplate t0(baseDir);
    QuestionTemplate t1(baseDir);
    std::vector<QuestionTemplate> templates;
    if (!FindTemplates(key, templates)) return false;
    for (const QuestionTemplate& t : templates)
        if (!TemplateLimitProblem(t).empty()) return false;
    if (templates.size() == 1) {
        t0 = templates[0];
    } else if (templates.size() == 2) {
        t0 = templates[1];  // the key's first line in the file
        t1 = templates[0];
    }
    // Only t0's type text is matched; the first equal name wins and no match gives false.
    for (const QuestionKind& kind : kQuestionKinds) {
        if (t0.text[0] != kind.name) continue;
        std::unique_ptr<Question> question = kind.run(ActiveQuestionGenerators(), {t0, t1, count, baseDir});
        if (!question) return false;
        // Only the two sides move into `out`; its other members stay as they were.
        out.questionSide = std::move(question->questionSide);
        out.answerSide = std::move(question->answerSide);
        return true;
    }
    return false;
}

bool GenerateAttentionQuestion(AttentionQuestion& out, const std::wstring& key, const std::wstring& baseDir) {
    AttentionItem item;
    // The exercise type is the item's text 1, and the row's result comes back as is.
    if (!FindAttentionItem(key, item) || !AttentionItemLimitProblem(item).empty()) return false;
    for (const ExerciseType& type : kExerciseTypes)
        if (item.text[1] == type.name) return type.run(ActiveAttentionGenerators(), {item, baseDir, out});
    return false;
}

}  // namespace pelgrum
