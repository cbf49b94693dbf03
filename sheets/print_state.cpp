#include "sheets/print_state.h"

#include <mutex>

#include "platform/log/zt_log.h"
#include "service/session/service_session.h"
#include "sheets/tracing/trace_page.h"

CBookMsgHandler* g_printState = nullptr;
std::atomic<bool> g_pageRedraw{true};
std::atomic<bool> g_pageLoading{true};
std::atomic<bool> g_isTextType{true};

namespace {

// The category and title are written on the user-interface thread and read by the loader too.
struct ResourceNames {
    std::mutex lock;
    std::wstring type = L"课文";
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
    return type == L"课文" || type == L"唐诗" || type == L"生字表" || type == L"自定义生字表";
}

CBookMsgHandler::CBookMsgHandler(std::unique_ptr<ServiceSession> session, int screenWidth, int screenHeight)
    : session_(std::move(session)) {
    page_ = std::make_unique<TracePage>(screenWidth, screenHeight);
    // Loading starts set so that the view ignores commands until its first paint showed the home page.
    g_pageLoading = true;
    g_pageRedraw = true;
    loadParam = std::make_unique<PageLoadParam>();
    SetResourceType(L"首页");
    g_isTextType = true;
    if (g_printState == nullptr) g_printState = this;
}

CBookMsgHandler::~CBookMsgHandler() {
    if (loader_.joinable()) JoinLoader(true);
    page_.reset();
    loadParam.reset();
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
