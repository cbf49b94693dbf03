// The service's folder and resource texts cut at every "\n": empty pieces are kept, and so is the
// piece after the last separator. An empty text gives no pieces.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::wstring> SplitPiecesKeepingEmpty(const std::wstring& text) {
    std::vector<std::wstring> out;
    if (text.empty()) return out;
    for (size_t start = 0;;) {
        const size_t end = text.find(L'\n', start);
        out.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return out;
        start = end + 1;
    }
}
