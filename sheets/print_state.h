// The print state: everything the program knows about the open resource (its id, folder, title and
// pinyin, the window title, the loading state and the page loader thread,
// the tracing page) and a service session of its own. One instance, made at start-up.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/msg_bridge.h"

class ServiceSession;
class TracePage;

// What the page loader thread reads: written before it starts.
struct PageLoadParam {
    MsgTarget view;
    TracePage* page = nullptr;
    std::wstring resourceId;
};

// What Open and New change about the open resource before its page loads: kept from the page still
// shown, so that a failed load can put it back.
struct ShownResource {
    std::wstring id;
    std::wstring type;
    std::wstring title;
    std::wstring folder;
    std::vector<std::wstring> pinyin;
    std::wstring fontFace;
    std::wstring windowTitle;
    bool isText = true;
    bool customTable = false;
    bool textFlag = true;
};

class CBookMsgHandler {
  public:
    // The session may be null (no service: commands skip the connection check). The screen size
    // is the tracing page's.
    CBookMsgHandler(std::unique_ptr<ServiceSession> session, int screenWidth, int screenHeight);
    // Waits for a running loader before the page it uses goes.
    ~CBookMsgHandler();
    CBookMsgHandler(const CBookMsgHandler&) = delete;
    CBookMsgHandler& operator=(const CBookMsgHandler&) = delete;

    TracePage& Page() { return *page_; }
    ServiceSession* Session() const { return session_.get(); }

    // Waits for the loader thread (serving the user-interface bridge on the GUI thread) and forgets
    // it; logs the wait texts when asked to.
    void JoinLoader(bool logged);
    bool HasLoader() const { return loader_.joinable(); }

    std::unique_ptr<PageLoadParam> loadParam;
    std::thread loader_;
    std::atomic<bool> loaderFinished_{false};

    std::wstring resourceId;
    std::wstring folder;
    std::vector<std::wstring> pinyinList;
    std::wstring windowTitle;
    // The resource of the page shown while another one loads.
    ShownResource shown;

  private:
    std::unique_ptr<ServiceSession> session_;
    std::unique_ptr<TracePage> page_;
};

// The program's print state, null before start-up made it and after exit destroyed it.
extern CBookMsgHandler* g_printState;

// The tracing page must be rendered again before the next paint.
extern std::atomic<bool> g_pageRedraw;
// A page load runs: the view paints white and ignores commands and mouse input.
extern std::atomic<bool> g_pageLoading;
// The open resource is traced on screen; when clear, a finished load goes to print preview.
extern std::atomic<bool> g_isTextType;

// The sheet category of the open resource ("首页" on the home page) and its title.
std::wstring GetResourceType();
void SetResourceType(const std::wstring& type);
std::wstring GetResourceTitle();
void SetResourceTitle(const std::wstring& title);
// Whether the category is traced on screen ("课文", "唐诗", "生字表", "自定义生字表").
bool IsTextCategory(const std::wstring& type);
