/*
 * Runs the start-up fetches on one worker thread in a fixed order: home information, home picture,
 * the nine preview pictures, then the resource tree depth first. It stops at the first result
 * other than 1 or when g_prefetchRunning clears. Progress text goes to the sink synchronously, and
 * a final message (done, fail with the code, or cancel) is posted. The destructor requests a stop
 * and joins with a bound.
 */
#include "shell/login/login_prefetch.h"

#include <vector>

#include "platform/os/stuck_thread.h"
#include "platform/ui/msg_bridge.h"
#include "service/calls/service_globals.h"
#include "sheets/sheet_categories.h"
#include "shell/app/text_pieces.h"

std::atomic<bool> g_prefetchRunning{false};

const wchar_t* const kPreviewPictures[9] = {
    L"预览_缺省图片.jpg", L"预览_笔记本.jpg",       L"预览_拼音本.jpg",
    L"预览_作文本.jpg",   L"预览_数学作业本.jpg",   L"预览_五线谱.jpg",
    L"预览_英文本.jpg",   L"预览_田字格练习本.jpg", L"预览_生字本.jpg",
};

namespace {

// The dialog's stop request, or the program closing: either ends the walk at the next check.
bool Running() {
    return g_prefetchRunning.load() && !g_appQuitting.load();
}

}  // namespace

LoginPrefetch::LoginPrefetch(std::unique_ptr<PrefetchSource> source, std::unique_ptr<PrefetchSink> sink,
                             std::chrono::milliseconds stopBound)
    : source_(std::move(source)), sink_(std::move(sink)), stopBound_(stopBound) {}

LoginPrefetch::~LoginPrefetch() {
    if (!thread_.joinable()) return;
    RequestStop();
    // A thread still inside a call would use the pool after it is gone: never let that happen.
    if (!Join(stopBound_)) EndProcessForStuckThread("The start-up prefetch thread");
}

void LoginPrefetch::Start() {
    if (thread_.joinable()) return;
    g_prefetchRunning = true;
    finished_ = false;
    // finished_ is set before the GUI waiters are woken, so a waiter in Join sees the thread as
    // done.
    thread_ = std::thread([this] {
        Run();
        finished_ = true;
        NotifyGuiWaiters();
    });
}

void LoginPrefetch::RequestStop() {
    g_prefetchRunning = false;
}

bool LoginPrefetch::Join(std::chrono::milliseconds bound) {
    if (!thread_.joinable()) return true;
    return JoinServingRequests(thread_, finished_, bound);
}

int LoginPrefetch::Run() {
    int r = 1;
    // A stop requested before Start's thread reaches this point skips every fetch and posts only
    // the cancel.
    bool stopped = !Running();
    if (!stopped) {
        sink_->Preparing(L"正在获取首页资讯……");
        r = Running() ? source_->HomeInfo(g_prefetchRunning) : 0;
        if (r != 0 && Running()) {
            sink_->Preparing(L"正在获取主页图片……");
            r = source_->HomeImage();
            if (r != 0 && Running()) {
                r = PreviewImages();
                if (r != 0) {
                    if (!Running())
                        stopped = true;
                    else
                        r = ResourceTree(L"");
                }
            }
        }
    }
    // A stop takes priority over any result. Otherwise only r == 1 counts as done, and any other
    // value, negative codes included, is posted as the failure code.
    if (stopped || !Running()) {
        sink_->Post(ZTM_PREPARE_CANCEL, 0);
    } else if (r == 1) {
        sink_->Preparing(L"获取启动信息结束.");
        sink_->Post(ZTM_PREPARE_DONE, 0);
    } else {
        sink_->Post(ZTM_PREPARE_FAIL, static_cast<WPARAM>(r));
    }
    g_prefetchRunning = false;
    return 0;
}

int LoginPrefetch::PreviewImages() {
    sink_->Preparing(L"正在获取预览图片……");
    int r = 0;
    for (const wchar_t* name : kPreviewPictures) {
        // A stop after at least one picture succeeded (r == 1) still posts the login step; a stop
        // before the first picture returns 0.
        if (!Running()) {
            if (r == 1) sink_->Post(ZTM_LOGIN_STEP, 0);
            return r;
        }
        r = source_->PreviewImage(name);
        if (r != 1) return r;
    }
    // After all nine pictures succeed this posts the prefetch's one login step, the second of the
    // two the dialog waits for.
    sink_->Post(ZTM_LOGIN_STEP, 0);
    return 1;
}

int LoginPrefetch::ResourceTree(const std::wstring& path) {
    const std::wstring status = L"正在获取资源: " + path;
    // Paths that contain the custom-table category produce no status text.
    if (status.find(kCategoryCustomTable) == std::wstring::npos) sink_->Preparing(status);
    int r = 0;
    std::wstring folders;
    if (Running()) {
        r = source_->NextOptions(path, folders);
        // The custom-table folder's own resources are not fetched; only its sub-folders are
        // listed.
        if (r == 1 && Running()) r = path == kCategoryCustomTable ? 1 : source_->Resources(path);
    }
    if (!Running()) return 0;
    if (r != 1 || folders.empty()) return r;
    // folders holds "\n"-separated names; for example, "a\nb" under path "x" visits "x/a" then
    // "x/b", each fully before the next.
    const std::vector<std::wstring> children = SplitPiecesKeepingEmpty(folders);
    for (const std::wstring& name : children) {
        // An empty piece would name the folder itself (at the root, the whole tree again): the
        // walk of this folder ends there instead of starting over.
        if (name.empty()) break;
        r = ResourceTree(path.empty() ? name : path + L"/" + name);
        if (r != 1 || !Running()) break;
    }
    return r;
}
