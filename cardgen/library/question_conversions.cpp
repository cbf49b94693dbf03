/*
 * Turns a generated expression into what the sheets draw. PlaceBlank takes an item list whose last
 * item is the result, blanks one item and returns a question list and an answer list of equal
 * length, so each blank's answer sits at the same position. ExpressionToQuestion maps that pair to
 * display elements, choosing kinds from template texts 0 and 1. ReadWriteToQuestion builds its
 * question directly from three items.
 */
#include "cardgen/library/question_conversions.h"

#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

namespace {

const wchar_t kBlank[] = L"填空";

bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

std::wstring AnswerKind(const object& item, const QuestionTemplate& t) {
    // Checks run in order: a non-string is a number, a text with "号" is a symbol and one with
    // "......" is a number. Fraction templates other than comparisons give a fraction answer only
    // when the text has a comma. Anything else is Chinese text.
    if (item.Type() != object::kString) return L"数字答案";
    std::wstring text = item.ToString();
    if (Contains(text, L"号")) return L"符号答案";
    if (Contains(text, L"......")) return L"数字答案";
    if (t.text[1] == L"分数" && t.text[0] != L"比较大小")
        return Contains(text, L",") ? L"分数答案" : L"数字答案";
    return L"汉字答案";
}

std::wstring ShownKind(const object& item, const QuestionTemplate& t) {
    if (item.Type() != object::kString) return L"数字";
    std::wstring text = item.ToString();
    if (Contains(text, L"号")) return L"符号";
    if (t.text[1] == L"分数") return Contains(text, L",") ? L"分数" : L"数字";
    return L"汉字";
}

}  // namespace

std::unique_ptr<ArrayList> PlaceBlank(const ArrayList* expression, const std::wstring& blankStyle,
                                      const std::wstring& approximationMarker) {
    if (!expression || expression->Count() == 0) return nullptr;
    const ArrayList& items = *expression;
    const int32_t n = items.Count();
    // The marker "近似值" switches the sign's name from "等号" to "约等号".
    const std::wstring sign = approximationMarker == L"近似值" ? L"约等号" : L"等号";
    ArrayList question;
    ArrayList answer;
    if (blankStyle == L"直接填空") {
        // Every item but the last goes to both sides, then the sign. The question ends with the
        // blank and the answer with the last item. Example: [3, op, 4, 7] gives 3 op 4 = blank and
        // 3 op 4 = 7.
        for (int32_t i = 0; i <= n - 2; ++i) {
            question.Add(items[i]);
            answer.Add(items[i]);
        }
        question.AddString(sign);
        answer.AddString(sign);
        question.AddString(kBlank);
        answer.Add(items[n - 1]);
    } else if (blankStyle == L"挖空填空") {
        // k picks which even-position item to blank, counting those items from 0. Example: n = 4
        // gives (n+1)/2 = 2; with k = 1, item 2 is blanked.
        const int32_t k = CSRandom::Next(0, (n + 1) / 2);
        int32_t evenCounter = 0;
        for (int32_t i = 0; i <= n - 2; ++i) {
            if (i % 2 == 1) {
                question.Add(items[i]);
                answer.Add(items[i]);
                continue;
            }
            if (evenCounter == k)
                question.AddString(kBlank);
            else
                question.Add(items[i]);
            answer.Add(items[i]);
            ++evenCounter;
        }
        question.AddString(sign);
        answer.AddString(sign);
        // In this style the result shows on both sides; only the blanked item differs.
        question.Add(items[n - 1]);
        answer.Add(items[n - 1]);
    } else {
        // Any other blank style gives no question.
        return nullptr;
    }
    auto pair = std::make_unique<ArrayList>();
    pair->Add(object::FromList(question));
    pair->Add(object::FromList(answer));
    return pair;
}

std::unique_ptr<Question> ExpressionToQuestion(const ArrayList* blankPair, const QuestionTemplate& t) {
    if (!blankPair || blankPair->Count() == 0) return nullptr;
    const ArrayList* questionItems = (*blankPair)[0].List();
    const ArrayList* answerItems = (*blankPair)[1].List();
    if (!questionItems || !answerItems || questionItems->Count() == 0 || answerItems->Count() == 0)
        return nullptr;
    auto result = std::make_unique<Question>();
    for (int32_t i = 0; i < questionItems->Count(); ++i) {
        const object& item = (*questionItems)[i];
        const std::wstring shown = item.ToString();
        if (shown == kBlank) {
            // Integer templates and comparison questions get a plain blank and others the bracket
            // form; the element's kind stays "填空" either way.
            const bool plainBlank = t.text[1] == L"整数" || t.text[0] == L"比较大小";
            AppendElement({plainBlank ? L"填空" : L"括号", kBlank}, result->questionSide);
            const object& answer = (*answerItems)[i];
            AppendElement({answer.ToString(), AnswerKind(answer, t)}, result->answerSide);
        } else {
            DisplayElement element{shown, ShownKind(item, t)};
            AppendElement(element, result->questionSide);
            AppendElement(element, result->answerSide);
        }
    }
    return result;
}

std::unique_ptr<Question> ReadWriteToQuestion(const ArrayList* list, const std::wstring& direction) {
    if (!list || list->Count() < 3) return nullptr;
    DisplayElement e0{(*list)[0].ToString(), L""};
    DisplayElement e1{(*list)[1].ToString(), L"汉字"};
    DisplayElement e2{(*list)[2].ToString(), L""};
    const DisplayElement underline{L"下划线", L"符号"};
    const bool isFraction0 = e0.text.find(L',') != std::wstring::npos;
    const bool isFraction2 = e2.text.find(L',') != std::wstring::npos;
    // The reading direction shows the number (a fraction when it has a comma) and asks for Chinese
    // text. Any other direction shows Chinese text and asks for a number or fraction.
    if (direction == L"读题型") {
        e0.kind = isFraction0 ? L"分数" : L"数字";
        e2.kind = L"汉字答案";
    } else {
        e0.kind = L"汉字";
        e2.kind = isFraction2 ? L"分数答案" : L"数字答案";
    }
    auto result = std::make_unique<Question>();
    // The question side shows an underline where the answer side shows item 2.
    result->questionSide = {e0, e1, underline};
    result->answerSide = {e0, e1, e2};
    return result;
}

}  // namespace pelgrum
