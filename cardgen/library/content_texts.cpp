/*
 * Maps library content ids to a content kind and produces the text for the kinds generated here.
 * GetLibContent looks up the kind with ContentKindOf, then sends idiom ids to GenerateIdiomText,
 * the usage id to SchulteUsageText and drill ids to ArithmeticDrillText.
 */
#include "cardgen/library/content_texts.h"

#include <map>

#include "cardgen/library/content_idioms.h"

namespace pelgrum {

namespace {

// Built once, on the first lookup; the static's initialisation is safe when two callers ask at once.
const std::map<std::wstring, std::wstring>& ContentTable() {
    static const std::map<std::wstring, std::wstring> table = {
        {L"小学成语填空练习题/成语填空", L"成语填空"},
        {L"益智—提高注意力/舒尔特表", L"舒尔特表"},
        {L"益智—提高注意力/舒尔特表使用说明", L"文本"},
        {L"作业本/笔记本", L"作业本"},
        {L"作业本/数学作业本", L"作业本"},
        {L"作业本/作文本", L"作业本"},
        {L"作业本/生字本", L"作业本"},
        {L"作业本/拼音本", L"作业本"},
        {L"作业本/英文本", L"作业本"},
        {L"作业本/五线谱", L"作业本"},
        {L"作业本/田字格练习本", L"作业本"},
        {L"幼儿算术题/十以内加减法", L"算术练习题"},
        {L"幼儿算术题/二十以内加减法", L"算术练习题"},
        {L"幼儿算术题/五十以内加减法", L"算术练习题"},
        {L"幼儿算术题/一百以内加减法", L"算术练习题"},
        {L"幼儿算术题/九九乘法表练习题", L"算术练习题"},
    };
    return table;
}

}  // namespace

std::wstring ContentKindOf(const std::wstring& contentId) {
    auto found = ContentTable().find(contentId);
    // An id missing from the table gives the empty kind, which GetLibContent treats as no text.
    return found == ContentTable().end() ? std::wstring() : found->second;
}

std::wstring GetLibContent(const std::wstring& contentId, const std::wstring& baseDir) {
    const std::wstring kind = ContentKindOf(contentId);
    if (kind == L"成语填空") return GenerateIdiomText(baseDir);
    if (kind == L"文本")
        return contentId == L"益智—提高注意力/舒尔特表使用说明" ? SchulteUsageText() : std::wstring();
    if (kind == L"算术练习题") return ArithmeticDrillText(contentId);
    // The Schulte table and exercise-book kinds, and unknown ids, get no text here.
    return std::wstring();
}

}  // namespace pelgrum
