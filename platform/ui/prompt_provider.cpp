#include "platform/ui/prompt_provider.h"

#include <mutex>

#include "platform/ui/msg_bridge.h"
#include "platform/ui/qt_prompt_provider.h"

namespace {

std::mutex g_providerLock;

std::shared_ptr<PromptProvider>& ProviderSlot() {
    static std::shared_ptr<PromptProvider> provider = std::make_shared<QtPromptProvider>();
    return provider;
}

std::shared_ptr<PromptProvider> CurrentProvider() {
    std::lock_guard<std::mutex> hold(g_providerLock);
    return ProviderSlot();
}

std::wstring& CaptionSlot() {
    static std::wstring caption;
    return caption;
}

std::wstring CaptionOr(const std::wstring& caption) {
    if (!caption.empty()) return caption;
    std::lock_guard<std::mutex> hold(g_providerLock);
    return CaptionSlot();
}

}  // namespace

int MessageBoxClosedAnswer(unsigned type) {
    switch (type & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

std::shared_ptr<PromptProvider> SetPromptProvider(std::shared_ptr<PromptProvider> provider) {
    std::lock_guard<std::mutex> hold(g_providerLock);
    std::swap(ProviderSlot(), provider);
    return provider;
}

void SetMessageBoxCaption(const std::wstring& caption) {
    std::lock_guard<std::mutex> hold(g_providerLock);
    CaptionSlot() = caption;
}

int KvrMessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) {
    const MessageBoxRequest request{text, CaptionOr(caption), type};
    int answer = MessageBoxClosedAnswer(type);
    const auto provider = CurrentProvider();
    if (provider) RunOnGuiThread([&] { answer = provider->ShowMessageBox(request); });
    return answer;
}

int KvrPrompt(const PromptRequest& request) {
    int answer = request.closedResult;
    const auto provider = CurrentProvider();
    if (provider) RunOnGuiThread([&] { answer = provider->ShowPrompt(request); });
    return answer;
}
