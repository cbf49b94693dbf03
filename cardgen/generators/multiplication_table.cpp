/*
 * Produces two question kinds directly as Question objects. The rhyme card shows two digit names
 * and the product spelled out; the meaning card is a question/answer pair of item lists that
 * ExpressionToQuestion turns into a Question with the template.
 */
#include "cardgen/generators/multiplication_table.h"

#include "cardgen/generators/number_helpers.h"
#include "cardgen/library/question_conversions.h"
#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

std::wstring RhymeResultText(int32_t product) {
    // Below ten the text is the quoted 得 form. From ten on it is the tens name, 十, then the units
    // name if the units digit is nonzero. So 24 gives the name for 2, 十, then the name for 4.
    if (product < 10) return std::wstring(L"\" 得") + g_digitNames[product % 10] + L" \"";
    std::wstring text = std::wstring(L" \"") + g_digitNames[(product / 10) % 10] + L"十";
    if (product % 10 != 0) text += g_digitNames[product % 10];
    return text + L" \"";
}

std::unique_ptr<Question> GenerateMultiplicationTable() {
    // a is drawn up to b, so a ≤ b always holds and the product is at most 81.
    const int32_t b = CSRandom::Next(1, 10);
    const int32_t a = CSRandom::Next(1, b + 1);
    auto question = std::make_unique<Question>();
    const DisplayElement first{g_digitNames[a], L"汉字"};
    const DisplayElement second{g_digitNames[b], L"汉字"};
    question->questionSide = {first, second, {L"括号", L"填空"}};
    question->answerSide = {first, second, {RhymeResultText(a * b), L"汉字"}};
    return question;
}

std::unique_ptr<Question> GenerateMultiplicationMeaning(const QuestionTemplate& t) {
    // There are k equal addends of c, with k in 2..9 and c in 1..9. Both lists share the sum and
    // the equals sign.
    const int32_t k = CSRandom::Next(2, 10);
    const int32_t c = CSRandom::Next(1, 10);
    ArrayList questionItems;
    ArrayList answerItems;
    for (ArrayList* items : {&questionItems, &answerItems}) {
        items->Add(object::FromInt(c));
        for (int32_t i = 1; i < k; ++i) {
            items->AddString(L"加号");
            items->Add(object::FromInt(c));
        }
        items->AddString(L"等号");
    }
    // The question side gets two blanks around the sign; the answer side gets the actual factors.
    const auto addProduct = [&](int32_t x, int32_t y) {
        questionItems.AddString(L"填空");
        questionItems.AddString(L"乘号");
        questionItems.AddString(L"填空");
        answerItems.Add(object::FromInt(x));
        answerItems.AddString(L"乘号");
        answerItems.Add(object::FromInt(y));
    };
    // The second product, joined by 或, appears only when c ≠ k. Example: 3+3+3+3 gives 3×4 或 4×3.
    addProduct(c, k);
    if (c != k) {
        questionItems.AddString(L"或");
        answerItems.AddString(L"或");
        addProduct(k, c);
    }
    ArrayList pair;
    // Item 0 is the question list and item 1 is the answer list.
    pair.Add(object::FromList(questionItems));
    pair.Add(object::FromList(answerItems));
    return ExpressionToQuestion(&pair, t);
}

}  // namespace pelgrum
