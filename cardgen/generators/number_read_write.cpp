#include "cardgen/generators/number_read_write.h"

#include "cardgen/generators/number_draws.h"

namespace pelgrum {

namespace {

bool IsPair(const std::unique_ptr<ArrayList>& pair) {
    return pair && pair->Count() >= 2;
}

std::unique_ptr<ArrayList> TextPair(std::wstring number, std::wstring reading) {
    auto pair = std::make_unique<ArrayList>();
    pair->AddString(std::move(number));
    pair->AddString(std::move(reading));
    return pair;
}

}  // namespace

std::unique_ptr<ArrayList> RandomFractionReading(const QuestionTemplate& t) {
    std::unique_ptr<ArrayList> denominator = RandomIntegerReading(t);
    if (!IsPair(denominator)) return nullptr;
    const int32_t b = (*denominator)[0].ToInt();
    // No fraction has a denominator of 0 or 1.
    if (b < 2 || (*denominator)[0].ToString() != std::to_wstring(b)) return nullptr;
    QuestionTemplate own = t;
    own.integer[1] = b;
    std::unique_ptr<ArrayList> numerator = RandomIntegerReading(own);
    if (!IsPair(numerator)) return nullptr;
    const int32_t a = (*numerator)[0].ToInt();
    return TextPair(std::to_wstring(a) + L"," + std::to_wstring(b),
                    (*denominator)[1].ToString() + L"分之" + (*numerator)[1].ToString());
}

std::unique_ptr<ArrayList> RandomNegativeReading(const QuestionTemplate& t) {
    std::unique_ptr<ArrayList> number;
    if (t.text[9] == L"整数") {
        number = RandomIntegerReading(t);
    } else if (t.text[9] == L"小数") {
        number = RandomDecimalReading(t);
    }
    // "负" alone names no number: the question fails instead.
    if (!IsPair(number)) return nullptr;
    return TextPair(L"-" + (*number)[0].ToString(), L"负" + (*number)[1].ToString());
}

std::unique_ptr<ArrayList> FrameReadWrite(const ArrayList* pair, const QuestionTemplate& t) {
    if (!pair || pair->Count() < 2) return nullptr;
    auto list = std::make_unique<ArrayList>();
    if (t.text[8] == L"读题型") {
        list->Add((*pair)[0]);
        list->AddString(L"读作：");
        list->Add((*pair)[1]);
    } else if (t.text[8] == L"写题型") {
        list->Add((*pair)[1]);
        list->AddString(L"写作：");
        list->Add((*pair)[0]);
    }
    return list;
}

std::unique_ptr<ArrayList> GenerateNumberReadWrite(const QuestionTemplate& t) {
    if (t.integer[0] > t.integer[1]) return nullptr;
    std::unique_ptr<ArrayList> pair;
    if (t.text[1] == L"整数") {
        pair = RandomIntegerReading(t);
    } else if (t.text[1] == L"小数") {
        pair = RandomDecimalReading(t);
    } else if (t.text[1] == L"分数") {
        pair = RandomFractionReading(t);
    } else if (t.text[1] == L"百分数") {
        pair = RandomPercentReading(t);
        // A percentage of no kind comes back as an empty number: the question fails instead.
        if (IsPair(pair) && (*pair)[0].ToString().empty()) return nullptr;
    } else if (t.text[1] == L"负数") {
        pair = RandomNegativeReading(t);
    }
    return IsPair(pair) ? FrameReadWrite(pair.get(), t) : nullptr;
}

}  // namespace pelgrum
