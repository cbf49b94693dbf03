#include "cardgen/generators/operation_law.h"

#include "cardgen/generators/expression_selection.h"

namespace pelgrum {

namespace {

// Symbol names are drawn as symbols; a fraction text as a fraction, not as a symbol name.
std::wstring KindOf(const object& item) {
    if (item.Type() != object::kString) return L"数字";
    const std::wstring text = item.ToString();
    if (text.find(L"号") != std::wstring::npos) return L"符号";
    return text.find(L',') != std::wstring::npos ? L"分数" : L"数字";
}

}  // namespace

std::unique_ptr<Question> CommutativeLawToQuestion(const ArrayList* expression) {
    if (!expression || expression->Count() < 3) return nullptr;
    const ArrayList& e = *expression;
    auto question = std::make_unique<Question>();
    for (int32_t i = 0; i + 1 < e.Count(); ++i) {
        const DisplayElement element{e[i].ToString(), KindOf(e[i])};
        question->questionSide.push_back(element);
        question->answerSide.push_back(element);
    }
    const DisplayElement equals{L"等号", L"符号"};
    const DisplayElement sign{e[1].ToString(), L"符号"};
    question->questionSide.insert(question->questionSide.end(),
                                  {equals, {L"填空", L"填空"}, sign, {L"填空", L"填空"}});
    question->answerSide.insert(
        question->answerSide.end(),
        {equals, {e[2].ToString(), KindOf(e[2])}, sign, {e[0].ToString(), KindOf(e[0])}});
    return question;
}

std::unique_ptr<Question> GenerateOperationLaw(const QuestionTemplate& t) {
    if (t.integer[4] != 2 || t.text[11] != L"交换律") return nullptr;
    if (t.text[2] != L"加法运算" && t.text[2] != L"乘法运算") return nullptr;
    std::unique_ptr<ArrayList> expression = GenerateExpression(t);
    // Two operands only: [a, sign, b, result].
    if (!expression || expression->Count() != 4) return nullptr;
    return CommutativeLawToQuestion(expression.get());
}

}  // namespace pelgrum
