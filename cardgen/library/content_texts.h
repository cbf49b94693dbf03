// The content texts the library makes instead of the service: the idiom fill-in, the Schulte usage
// text and the arithmetic drills, chosen by content id.
#pragma once
#include <cstdint>
#include <string>

namespace pelgrum {

// The kind of a content id ("成语填空", "舒尔特表", "文本", "作业本", "算术练习题"); empty when unknown.
std::wstring ContentKindOf(const std::wstring& contentId);
// The text for a content id; empty for ids the library does not generate.
std::wstring GetLibContent(const std::wstring& contentId, const std::wstring& baseDir);

std::wstring SchulteUsageText();
// Forty drill lines for a drill id, separated by "\n"; empty for any other id.
std::wstring ArithmeticDrillText(const std::wstring& contentId);

// One drill line: operands below `max` whose sum lies in [min, max], as an addition or a
// subtraction with one blank "(   )".
std::wstring ArithmeticLines(int32_t max, int32_t min);
std::wstring AdditionLine(int32_t a, int32_t b);
std::wstring SubtractionLine(int32_t a, int32_t b);
std::wstring MultiplicationLine();

}  // namespace pelgrum
