/*
 * Maps operation type names to progress weights and type codes, escapes comment text, and builds a
 * group's progress description. While building it, each operation is stamped with its group,
 * segment, parent and level, and gets a share of the group's progress in proportion to its weight.
 */
#include "service/transfer/progress_info.h"

#include <array>
#include <charconv>
#include <utility>

#include "service/transfer/trans_operation.h"

namespace {

// Names not in this table weigh 1.
const std::array<std::pair<const wchar_t*, int>, 18> kWeights = {{
    {L"GetImgDpi", 1},
    {L"GetPageMargin", 1},
    {L"PrintPuzzle", 2},
    {L"PrintWenBen", 2},
    {L"PrintSuanShu", 2},
    {L"PrintWmf", 10},
    {L"PrintPictrue", 50},
    {L"GetCoordsByWS", 50},
    {L"PrintJpg", 100},
    {L"笔记本", 100},
    {L"生字本", 100},
    {L"五线谱", 100},
    {L"拼音本", 100},
    {L"英文本", 100},
    {L"作文本", 100},
    {L"PrintBook", 100},
    {L"数学作业本", 100},
    {L"田字格练习本", 100},
}};

// Unknown names give 0; two names share code 6, and no name has code 8.
const std::array<std::pair<const wchar_t*, int>, 17> kTypeCodes = {{
    {L"PrintWenBen", 1},
    {L"GetCoordsByWS", 2},
    {L"PrintJpg", 3},
    {L"PrintPictrue", 4},
    {L"PrintWmf", 5},
    {L"GetTikaFileName", 6},
    {L"GetWmfPageMargin", 6},
    {L"PrintPuzzle", 7},
    {L"PrintSuanShu", 9},
    {L"笔记本", 10},
    {L"数学作业本", 11},
    {L"作文本", 12},
    {L"生字本", 13},
    {L"拼音本", 14},
    {L"英文本", 15},
    {L"五线谱", 16},
    {L"田字格练习本", 17},
}};

template <size_t N>
int Lookup(const std::array<std::pair<const wchar_t*, int>, N>& table, const std::wstring& name, int other) {
    for (const auto& [key, value] : table)
        if (name == key) return value;
    return other;
}

std::wstring Ratio(float ratio) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ratio, std::chars_format::fixed, 3);
    return std::wstring(buffer, result.ptr);
}

}  // namespace

int GetOperationWeight(const std::wstring& typeName) {
    return Lookup(kWeights, typeName, 1);
}

int SumOperationWeights(const std::vector<WSTransOperation*>& operations) {
    int sum = 0;
    for (const WSTransOperation* op : operations) sum += GetOperationWeight(op->name);
    return sum;
}

int GetOperationTypeCode(const std::wstring& typeName) {
    return Lookup(kTypeCodes, typeName, 0);
}

// Replaces the separator and quote characters with full-width forms inside single quotes, so "a,b"
// becomes "'a，b'".
std::wstring QuoteProgressComment(const std::wstring& comment) {
    std::wstring out = L"'";
    for (wchar_t c : comment) {
        switch (c) {
            case L',':
                out += L'，';
                break;
            case L'=':
                out += L'＝';
                break;
            case L'(':
                out += L'（';
                break;
            case L')':
                out += L'）';
                break;
            case L'\'':
                out += L'＇';
                break;
            case L'"':
                out += L'＂';
                break;
            case L'\\':
                out += L'＼';
                break;
            default:
                out += c;
        }
    }
    return out + L"'";
}

void BuildGroupProgressText(std::wstring& out, int groupId, int level, int parentPgId, int parentSegId,
                            const std::vector<WSTransOperation*>& operations, const std::wstring& comment) {
    out.clear();
    // An empty list leaves the text empty and stamps nothing.
    if (operations.empty()) return;
    out = L"progress=((level=" + std::to_wstring(level) + L",id=" + std::to_wstring(groupId) +
          L",parentPgID=" + std::to_wstring(parentPgId) + L",parentSegID=" + std::to_wstring(parentSegId) +
          L",comment=" + comment + L",seg=(";
    const int total = SumOperationWeights(operations);
    std::wstring ids, ratios;
    float sum = 0.0f;
    for (size_t i = 0; i < operations.size(); ++i) {
        WSTransOperation* op = operations[i];
        op->segID = static_cast<int>(i);
        op->pgID = groupId;
        op->parentPgID = parentPgId;
        op->parentSegID = parentSegId;
        op->level = level;
        if (i) {
            ids += L',';
            ratios += L',';
        }
        ids += std::to_wstring(i);
        float ratio;
        if (i + 1 < operations.size()) {
            ratio = static_cast<float>(GetOperationWeight(op->name)) / static_cast<float>(total);
            sum += ratio;
        } else {
            // The last segment takes the remainder, so the ratios add up to 1 despite float
            // rounding. With PrintJpg (100) and GetImgDpi (1), the total is 101 and the ratios are
            // "0.990" and "0.010"; a single operation gets "1.000".
            ratio = 1.0f - sum;
        }
        ratios += Ratio(ratio);
    }
    out += L"id=(" + ids + L"),ratio=(" + ratios + L")))";
    // Closes the outer parenthesis opened after "progress=".
    out += L")";
}
