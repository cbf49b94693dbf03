// Transactions against the in-process stand-in service, run the way the program runs them: the
// test's thread is the GUI thread (an application object and the request bridge installed), the
// download window runs headless in an event loop there and records what it was shown. A watchdog
// ends a hung test with a message instead of letting it sit until the ctest time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QApplication>
#include <QEventLoop>

#include "platform/ui/msg_bridge.h"
#include "service/transfer/block_transfer.h"
#include "service/transfer/download_wnd.h"
#include "service/transfer/trans_manager.h"
#include "tests/service/session/session_fixture.h"
#include "tests/support/wait_until.h"

// Aborts the process when not disarmed within the bound: a deadlock fails loudly.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds bound, const char* what) {
        thread_ = std::thread([this, bound, what] {
            std::unique_lock<std::mutex> hold(lock_);
            if (!done_.wait_for(hold, bound, [this] { return disarmed_; })) {
                std::fprintf(stderr, "watchdog: %s did not finish within %lld s\n", what,
                             static_cast<long long>(bound.count()));
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            disarmed_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

  private:
    std::mutex lock_;
    std::condition_variable done_;
    bool disarmed_ = false;
    std::thread thread_;
};

// A headless window that records the items it was shown and how it ended.
struct WindowRecord {
    std::mutex lock;
    std::vector<ProgressItem> shown;
    std::atomic<ZtDownloadWnd*> window{nullptr};
    int views = 0;
    int ends = 0;
    int endCode = 0;

    std::vector<ProgressItem> Shown() {
        std::lock_guard<std::mutex> hold(lock);
        return shown;
    }
};

class RecordingView : public DownloadView {
  public:
    RecordingView(ZtDownloadWnd& window, WindowRecord& record) : window_(window), record_(record) {}
    int RunModal() override {
        record_.window = &window_;
        window_.OnInitDialog();
        if (!ended_) loop_.exec();
        record_.window = nullptr;
        return code_;
    }
    void EndDialog(int code) override {
        ++record_.ends;
        record_.endCode = code;
        ended_ = true;
        code_ = code;
        loop_.exit(code);
    }
    void ShowPreview(const ProgressItem& item) override {
        std::lock_guard<std::mutex> hold(record_.lock);
        record_.shown.push_back(item);
    }

  private:
    ZtDownloadWnd& window_;
    WindowRecord& record_;
    QEventLoop loop_;
    bool ended_ = false;
    int code_ = IDCANCEL;
};

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "transfer_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: statics of the drawing layer may outlive a destroyed application.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class TransferTest : public SessionTest {
  protected:
    void SetUp() override {
        TestApplication();
        scope_ = std::make_unique<GuiThreadScope>();
        SessionTest::SetUp();
        previousFactory_ =
            SetDownloadViewFactory([this](ZtDownloadWnd& window) -> std::unique_ptr<DownloadView> {
                ++record_.views;
                return std::make_unique<RecordingView>(window, record_);
            });
        g_cancelTransfer = 0;
    }
    void TearDown() override {
        SetDownloadViewFactory(previousFactory_);
        SessionTest::TearDown();
        scope_.reset();
    }

    void Prepare(CWSTransManager& manager) {
        manager.pool = &pool_;
        manager.library = lib_.get();
        manager.rowStartGap = std::chrono::milliseconds(0);
    }
    // Puts a file into the stand-in's content.
    std::string ServeFile(const std::string& name, size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        const auto path = home_.path() / "servicedata" / "content" / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        WriteFileBytes(path, bytes);
        return bytes;
    }
    // Runs a file step of the given class in a modal transaction.
    template <class Step>
    bool Fetch(const std::wstring& name, std::unique_ptr<unsigned char[]>& data, int& size,
               std::function<void(CWSTransManager&)> adjust = nullptr) {
        CWSTransManager manager;
        Prepare(manager);
        manager.title = L"test";
        auto* step = new Step(L"PrintJpg", L"图片:" + name, &manager);
        step->fileName = &fileName_;
        fileName_ = name;
        step->data = &data;
        step->size = &size;
        step->fileType = 1;
        if constexpr (std::is_same_v<Step, WSTO_GetBinFile_MB>)
            step->threadStartGap = std::chrono::milliseconds(0);
        manager.operations.push_back(step);
        if (adjust) adjust(manager);
        return CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0);
    }
    static std::string Bytes(const std::unique_ptr<unsigned char[]>& data, int size) {
        return data ? std::string(reinterpret_cast<const char*>(data.get()), static_cast<size_t>(size)) : "";
    }
    // From another thread: runs the work on the test's (GUI) thread once the window is open.
    void OnWindow(std::function<void(ZtDownloadWnd&)> work) {
        const ::testing::AssertionResult opened =
            kvr::test::WaitUntil("the download window to open", std::chrono::seconds(10),
                                 [this] { return record_.window.load() != nullptr; });
        if (!opened) {
            ADD_FAILURE() << opened.message();
            return;
        }
        RunOnGuiThread([&] {
            if (ZtDownloadWnd* window = record_.window.load()) work(*window);
        });
    }

    std::unique_ptr<GuiThreadScope> scope_;
    DownloadViewFactory previousFactory_;
    WindowRecord record_;
    std::wstring fileName_;
};
