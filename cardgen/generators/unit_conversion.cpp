#include "cardgen/generators/unit_conversion.h"

#include <string>

#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

const wchar_t* const g_lengthUnitNames[4] = {L"毫米", L"厘米", L"分米", L"米"};

namespace {

// Question and answer items side by side; a blank shows "填空" and is answered by its number.
class BlankPair {
  public:
    BlankPair& Number(int32_t v) {
        question_.Add(object::FromInt(v));
        answer_.Add(object::FromInt(v));
        return *this;
    }
    BlankPair& Text(const wchar_t* text) {
        question_.AddString(text);
        answer_.AddString(text);
        return *this;
    }
    BlankPair& Blank(int32_t answer) {
        question_.AddString(L"填空");
        answer_.Add(object::FromInt(answer));
        return *this;
    }
    std::unique_ptr<ArrayList> Take() {
        auto pair = std::make_unique<ArrayList>();
        pair->Add(object::FromList(question_));
        pair->Add(object::FromList(answer_));
        return pair;
    }

  private:
    ArrayList question_;
    ArrayList answer_;
};

}  // namespace

std::unique_ptr<ArrayList> GenerateUnitConversion(const QuestionTemplate& t) {
    if (t.text[10] == L"重量单位") return GenerateWeightConversion();
    if (t.text[10] == L"时间单位") return GenerateTimeConversion();
    if (t.text[10] == L"长度单位") return GenerateLengthConversion();
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateWeightConversion() {
    BlankPair pair;
    if (CSRandom::Next(0, 2) == 0) {
        const int32_t c = CSRandom::Next(0, 20);
        if (CSRandom::Next(0, 2) == 0) {
            pair.Number(c).Text(L"千克").Text(L"等号").Blank(c * 1000).Text(L"克");
        } else {
            pair.Number(c * 1000).Text(L"克").Text(L"等号").Blank(c).Text(L"千克");
        }
        return pair.Take();
    }
    const int32_t n = CSRandom::Next(1000, 5000);
    const int32_t tons = n / 1000;
    const int32_t kilograms = n % 1000;
    if (CSRandom::Next(0, 2) == 0) {
        pair.Number(n).Text(L"千克").Text(L"等号").Blank(tons).Text(L"吨");
        if (kilograms != 0) pair.Blank(kilograms).Text(L"千克");
    } else {
        pair.Number(tons).Text(L"吨");
        if (kilograms != 0) pair.Number(kilograms).Text(L"千克");
        pair.Text(L"等号").Blank(n).Text(L"千克");
    }
    return pair.Take();
}

std::unique_ptr<ArrayList> GenerateTimeConversion() {
    BlankPair pair;
    const int32_t first = CSRandom::Next(0, 2);
    const int32_t c = CSRandom::Next(1, 20);
    if (first == 0) {
        pair.Number(c).Text(L"时").Text(L"等号").Blank(c * 60).Text(L"分");
        if (c <= 4) pair.Text(L"等号").Blank(c * 3600).Text(L"秒");
    } else if (c <= 4) {
        pair.Number(c * 3600).Text(L"秒").Text(L"等号").Blank(c * 60).Text(L"分").Text(L"等号").Blank(c).Text(
            L"时");
    } else if (CSRandom::Next(0, 2) == 0) {
        pair.Number(c).Text(L"分").Text(L"等号").Blank(c * 60).Text(L"秒");
    } else {
        pair.Number(c).Text(L"时").Text(L"等号").Blank(c * 60).Text(L"分");
    }
    return pair.Take();
}

std::unique_ptr<ArrayList> GenerateLengthConversion() {
    BlankPair pair;
    if (CSRandom::Next(0, 2) == 0) {
        const int32_t n = CSRandom::Next(1000, 10000);
        const int32_t km = n / 1000;
        const int32_t m = n % 1000;
        if (CSRandom::Next(0, 2) == 0) {
            pair.Number(km).Text(L"千米");
            if (m != 0) pair.Number(m).Text(L"米");
            pair.Text(L"等号").Blank(n).Text(L"米");
        } else {
            pair.Number(n).Text(L"米").Text(L"等号").Blank(km).Text(L"千米");
            if (m != 0) pair.Blank(m).Text(L"米");
        }
        return pair.Take();
    }
    const int32_t d = CSRandom::Next(50, 2000);
    pair.Number(d).Text(L"毫米").Text(L"等号");
    const std::wstring digits = std::to_wstring(d);
    for (size_t i = 0; i < digits.size(); ++i) {
        const int32_t digit = digits[i] - L'0';
        const size_t place = digits.size() - 1 - i;
        if (digit != 0 && place < 4) pair.Blank(digit).Text(g_lengthUnitNames[place]);
    }
    return pair.Take();
}

std::unique_ptr<Question> UnitConversionToQuestion(const ArrayList& pair) {
    if (pair.Count() < 2 || !pair[0].List() || !pair[1].List()) return nullptr;
    const ArrayList& questionItems = *pair[0].List();
    const ArrayList& answerItems = *pair[1].List();
    if (answerItems.Count() < questionItems.Count()) return nullptr;
    auto question = std::make_unique<Question>();
    for (int32_t i = 0; i < questionItems.Count(); ++i) {
        const object& item = questionItems[i];
        const std::wstring text = item.ToString();
        if (item.Type() != object::kString) {
            question->questionSide.push_back({text, L"数字"});
            question->answerSide.push_back({text, L"数字"});
        } else if (text == L"等号") {
            question->questionSide.push_back({text, L"符号"});
            question->answerSide.push_back({text, L"符号"});
        } else if (text == L"填空") {
            question->questionSide.push_back({L"括号", L"填空"});
            question->answerSide.push_back({answerItems[i].ToString(), L"数字"});
        } else {
            question->questionSide.push_back({text, L"汉字"});
            question->answerSide.push_back({text, L"汉字"});
        }
    }
    return question;
}

}  // namespace pelgrum
