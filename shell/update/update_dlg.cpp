/*
 * Turns an update offer into the dialog's texts and records the user's answer in result_, which
 * stays 0 until a button, Esc or close sets it to IDOK or IDCANCEL; Accepted and the widget's Run
 * read it back.
 */
#include "shell/update/update_dlg.h"

#include <algorithm>

#include "platform/ui/prompt_provider.h"

std::wstring ShownVersion(const std::wstring& version) {
    if (version.empty()) return {};
    std::wstring shown = version;
    std::replace(shown.begin(), shown.end(), L' ', L'.');
    return L"v" + shown;
}

std::wstring KVRUpdateDlg::DescriptionText() const {
    std::wstring out;
    size_t start = 0;
    const std::wstring& text = offer_.description;
    // Each piece up to a LF loses one trailing CR and gets CR LF, so "a\n\r\nb" gives
    // "a\r\n\r\nb\r\n"; a final LF adds no empty line, because the loop stops once start passes
    // the end.
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        const bool last = end == std::wstring::npos;
        if (last) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        out += line + L"\r\n";
        start = end + 1;
    }
    return out;
}

std::wstring KVRUpdateDlg::VersionLine() const {
    std::wstring line = L"最新版本 " + ShownVersion(offer_.offeredVersion);
    if (!offer_.installedVersion.empty()) line += L"（当前 " + ShownVersion(offer_.installedVersion) + L"）";
    return line;
}

std::wstring KVRUpdateDlg::MandatoryNote() const {
    return offer_.mandatory ? L"此次为必要升级，暂不升级将关闭程序。" : L"";
}

int KVRUpdateDlg::OnBtnUpgrade() {
    return result_ = IDOK;
}

int KVRUpdateDlg::OnBtnLater() {
    return result_ = IDCANCEL;
}

int KVRUpdateDlg::OnCancel() {
    return result_ = IDCANCEL;
}

bool KVRUpdateDlg::Accepted() const {
    return result_ == IDOK;
}
