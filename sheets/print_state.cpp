#include "sheets/print_state.h"

#include <mutex>

#include "platform/log/zt_log.h"
#include "service/remote/remote_content.h"
#include "service/session/service_session.h"
#include "sheets/command_helpers.h"
#include "sheets/sheet_categories.h"
#include "sheets/tracing/trace_page.h"
#include "sheets/view_settings.h"

CBookMsgHandler* g_printState = nullptr;
std::atomic<bool> g_pageRedraw{true};
std::atomic<bool> g_pageLoading{true};
std::atomic<bool> g_isTextType{true};

namespace {

// The category and title are written on the user-interface thread and read by the loader too.
struct ResourceNames {
    std::mutex lock;
    std::wstring type = kCategoryLesson;
    std::wstring title;
};

ResourceNames& Names() {
    static ResourceNames names;
    return names;
}

}  // namespace

std::wstring GetResourceType() {
    std::lock_guard<std::mutex> hold(Names().lock);
    return Names().type;
}

void SetResourceType(const std::wstring& type) {
    std::lock_guard<std::mutex> hold(Names().lock);
    Names().type = type;
}

std::wstring GetResourceTitle() {
    std::lock_guard<std::mutex> hold(Names().lock);
    return Names().title;
}

void SetResourceTitle(const std::wstring& title) {
    std::lock_guard<std::mutex> hold(Names().lock);
    Names().title = title;
}

bool IsTextCategory(const std::wstring& type) {
    return type == kCategoryLesson || type == kCategoryPoem || type == kCategoryCharTable ||
           type == kCategoryCustomTable;
}

CBookMsgHandler::CBookMsgHandler(std::unique_ptr<ServiceSession> session, int screenWidth, int screenHeight)
    : session_(std::move(session)) {
    page_ = std::make_unique<TracePage>(screenWidth, screenHeight);
    // Loading starts set so that the view ignores commands until its first paint showed the home page.
    g_pageLoading = true;
    g_pageRedraw = true;
    loadParam = std::make_unique<PageLoadParam>();
    SetResourceType(kCategoryHome);
    windowTitle = ApplicationTitle();
    g_isTextType = true;
    // The glyph coordinates are fetched and read in the face the Open and New dialogs chose.
    SetGlyphFontFaceSource([] { return g_viewSettings.GetFontFace(); });
    if (g_printState == nullptr) g_printState = this;
}

CBookMsgHandler::~CBookMsgHandler() {
    if (loader_.joinable()) JoinLoader(true);
    page_.reset();
    loadParam.reset();
    SetGlyphFontFaceSource(nullptr);
    if (g_printState == this) g_printState = nullptr;
}

void CBookMsgHandler::JoinLoader(bool logged) {
    if (!loader_.joinable()) return;
    if (logged) g_log.WriteLine(L"CBookMsgHandler::WaitForSingleObject");
    // The loader may be waiting for a download window or a prompt run on this thread.
    JoinServingRequests(loader_, loaderFinished_);
    if (logged) g_log.WriteLine(L"CBookMsgHandler::WaitForSingleObject OK");
    loaderFinished_ = false;
}
