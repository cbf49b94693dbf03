// The content texts the library makes instead of the service: the idiom fill-in, the Schulte usage
// text and the arithmetic drills, chosen by content id.
#pragma once
#include <string>

namespace pelgrum {

// The kind of a content id ("成语填空", "舒尔特表", "文本", "作业本", "算术练习题"); empty when unknown.
std::wstring ContentKindOf(const std::wstring& contentId);
// The text for a content id; empty for ids the library does not generate.
std::wstring GetLibContent(const std::wstring& contentId, const std::wstring& baseDir);

// The generated texts by kind; each gives the empty text until its generator exists.
std::wstring GenerateIdiomText(const std::wstring& baseDir);
std::wstring SchulteUsageText();
std::wstring ArithmeticDrillText(const std::wstring& contentId);

}  // namespace pelgrum
