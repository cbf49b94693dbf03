/*
 * Builds the texts generated here: the fixed Schulte usage text and arithmetic drills of forty
 * lines. Every drill line goes through LineOfForm, which draws where the blank goes. Addition and
 * subtraction lines draw two operands until their sum lies in the drill's range. Multiplication
 * lines draw two factors. ArithmeticDrillText finds the range for a content id in DrillRanges, or
 * recognises the multiplication drill by its own id.
 */
#include <map>

#include "cardgen/library/content_texts.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

constexpr int kDrillLines = 40;
const wchar_t kBlank[] = L"(   )";

std::wstring Number(int32_t value) {
    return CSConverter::IntToString(value);
}

// "left op right = result", each of the three an operand or the blank.
std::wstring Equation(const std::wstring& left, const wchar_t* op, const std::wstring& right,
                      const std::wstring& result) {
    return left + L" " + op + L" " + right + L" = " + result;
}

// The three forms of a line: the blank at the result, at the second operand or at the first.
std::wstring LineOfForm(const wchar_t* op, int32_t first, int32_t second, int32_t result) {
    // One draw picks the blank's place. Example: first 3, second 4, result 7 with "+" gives "3 + 4
    // = (   )", "3 + (   ) = 7" or "(   ) + 4 = 7".
    switch (CSRandom::Next(0, 3)) {
        case 0:
            return Equation(Number(first), op, Number(second), kBlank);
        case 1:
            return Equation(Number(first), op, kBlank, Number(result));
        default:
            return Equation(kBlank, op, Number(second), Number(result));
    }
}

const wchar_t kUsageText[] =
    L"    舒尔特表是一张画着1到25的方格表，常用来训练眼睛的视觉神经末梢，"
    L"心理学上也用它来研究和测量人的感知速度。练习时，孩子从1开始，一边大声读出数字，"
    L"一边用笔依次指出它在表中的位置，一直找到25，同时由家长在旁边计时。"
    L"找完全部数字所用的时间越短，说明注意力越集中。这个练习适合一年级到十二年级的学生，"
    L"也适合成年人，每天练习五分钟左右即可。"
    L"训练时请注意以下几点：1.眼睛离表格30到35厘米，视线落在表格的中心，"
    L"尽量不转动头部，用余光看清全表；2.按顺序找出每一个数字，不跳过，也不回头重找；"
    L"3.每练完一张表，闭眼或望远处休息片刻，让眼睛放松；"
    L"4.刚开始练习时不要去背数字的位置，每天可以练习二十四张表，熟练后换用新的表；"
    L"5.每次练习都要计时并记录下来，和上一次的成绩比一比，看到自己的进步。"
    L"成绩可以这样参考：一般成年人用8到15秒为优秀，16到26秒为中等，27到36秒为较差；"
    L"7到12岁的孩子在25秒以内为优秀，26到50秒为中等，超过50秒说明注意力需要加强训练。"
    L"除了用打印的表格练习，也可以在电脑上做在线练习，但在线练习和纸上测试的方式不同，"
    L"成绩不能直接比较。最后提醒家长：有的孩子求胜心强，总想打破自己的纪录，"
    L"请控制好每次的练习量，不要让孩子过度用眼、过分劳累。";

const std::map<std::wstring, std::pair<int32_t, int32_t>>& DrillRanges() {
    // Each drill id maps to {max, min}, in that order, as ArithmeticDrillText passes first and
    // second to ArithmeticLines.
    static const std::map<std::wstring, std::pair<int32_t, int32_t>> ranges = {
        {L"幼儿算术题/十以内加减法", {10, 0}},
        {L"幼儿算术题/二十以内加减法", {20, 10}},
        {L"幼儿算术题/五十以内加减法", {50, 20}},
        {L"幼儿算术题/一百以内加减法", {100, 50}},
    };
    return ranges;
}

}  // namespace

std::wstring SchulteUsageText() {
    return kUsageText;
}

std::wstring AdditionLine(int32_t a, int32_t b) {
    return LineOfForm(L"+", a, b, a + b);
}

std::wstring SubtractionLine(int32_t a, int32_t b) {
    // The sum goes first, so the result is never negative: a = 3, b = 4 gives "7 - 3 = 4" with one
    // part blanked.
    return LineOfForm(L"-", a + b, a, b);
}

std::wstring MultiplicationLine() {
    const int32_t x = CSRandom::Next(1, 10);
    const int32_t y = CSRandom::Next(1, 10);
    return LineOfForm(L"×", x, y, x * y);
}

std::wstring ArithmeticLines(int32_t max, int32_t min) {
    for (int32_t attempts = 0; attempts < kMaxRedrawAttempts; ++attempts) {
        const int32_t a = CSRandom::Next(0, max);
        const int32_t b = CSRandom::Next(0, max);
        // A pair whose sum is outside [min, max] is drawn again. Example with max 20, min 10: 2
        // and 3 (sum 5) are redrawn, while 6 and 7 (sum 13) are kept.
        if (a + b > max || a + b < min) continue;
        return CSRandom::Next(0, 2) == 1 ? AdditionLine(a, b) : SubtractionLine(a, b);
    }
    // Empty when every attempt missed the range.
    return {};
}

std::wstring ArithmeticDrillText(const std::wstring& contentId) {
    const bool multiplication = contentId == L"幼儿算术题/九九乘法表练习题";
    auto range = DrillRanges().find(contentId);
    if (!multiplication && range == DrillRanges().end()) return {};
    std::wstring text;
    for (int i = 0; i < kDrillLines; ++i) {
        const std::wstring line = multiplication ? MultiplicationLine()
                                                 : ArithmeticLines(range->second.first, range->second.second);
        // One failed line empties the whole drill, so a caller never gets a drill cut short.
        if (line.empty()) return {};
        // The "\n" goes between lines only, so the text does not end with a newline.
        text += line + (i + 1 < kDrillLines ? L"\n" : L"");
    }
    return text;
}

}  // namespace pelgrum
