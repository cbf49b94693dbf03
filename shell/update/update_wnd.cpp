/*
 * Keeps the update window's state between the worker's posted messages and the widgets. Progress
 * messages set the percent and the status text. The first result message fixes the result and has
 * the view start the end timer. End then closes the view once, whichever of the timer, Enter or
 * Esc comes first.
 */
#include "shell/update/update_wnd.h"

#include <algorithm>

#include "platform/settings/registry.h"

std::wstring UpdateResultText(int result) {
    switch (result) {
        case kUpdateResultInstalled:
            return L"升级成功，即将运行新版本软件！";
        case kUpdateResultMandatoryEnd:
            return L"升级失败，程序即将关闭！";
        case kUpdateResultSkipped:
            return L"升级失败，即将运行旧版本！";
        default:
            return {};
    }
}

std::wstring ReadShownVersion() {
    std::wstring version;
    if (!ReadRegString(g_regKeyPath, L"kvrVersion", version)) return {};
    std::replace(version.begin(), version.end(), L' ', L'.');
    return version;
}

ZtUpdateWnd::ZtUpdateWnd(UpdateJob& job) : job_(job) {}

ZtUpdateWnd::~ZtUpdateWnd() {
    if (started_) job_.Wait();
}

void ZtUpdateWnd::OnInitDialog() {
    if (started_) return;
    started_ = true;
    job_.Start(Target());
}

LRESULT ZtUpdateWnd::OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) {
    if (id == ZTM_UPDATE_PROGRESS) {
        // WPARAM is unsigned, so clamping at 100 keeps the percent between 0 and 100; a zero
        // lParam keeps the previous status text.
        percent_ = static_cast<int>(std::min<WPARAM>(wParam, 100));
        if (lParam != 0) status_ = reinterpret_cast<const wchar_t*>(lParam);
        if (view_) view_->Invalidate(false);
        return 0;
    }
    if (id == ZTM_UPDATE_RESULT) {
        // Only the first result counts; a second one cannot restart the end.
        if (resultArrived_) return 0;
        resultArrived_ = true;
        result_ = static_cast<int>(wParam);
        if (std::wstring text = UpdateResultText(result_); !text.empty()) status_ = std::move(text);
        if (view_) {
            view_->Invalidate(true);
            view_->StartEndTimer(kEndDelayMs);
        }
        return 0;
    }
    return 0;
}

void ZtUpdateWnd::OnTimer() {
    if (resultArrived_) End();
}

void ZtUpdateWnd::OnEndRequest() {
    if (resultArrived_) End();
}

void ZtUpdateWnd::OnCloseRequest() {
    if (resultArrived_) {
        End();
    } else if (started_) {
        job_.Stop();
    }
}

int ZtUpdateWnd::FilledWidth() const {
    // kBarWidth / 100 is 3 in integer arithmetic, so 45 percent fills 135 pixels and 100 percent
    // fills all 300.
    return std::clamp(percent_ * (kBarWidth / 100), 0, kBarWidth);
}

void ZtUpdateWnd::End() {
    if (ended_) return;
    ended_ = true;
    if (view_) view_->EndDialog(result_);
}
