// The start-up prefetch: while the login dialog waits for the user, one worker thread fetches the
// information-pane addresses, the home picture, the nine preview pictures and the resource tree
// through the local-first getters, so later readers find them in the local store.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/window_messages.h"

// 1 while the prefetch may go on; the dialog clears it to stop the thread, which checks it between
// steps.
extern std::atomic<bool> g_prefetchRunning;

// The fetches the prefetch makes. Each returns the getter's result: 1 success, 0 failure, or a
// negative code of a call that could not be attempted. Values are kept by the local store only.
class PrefetchSource {
  public:
    virtual ~PrefetchSource() = default;
    // The three pane addresses through one silent session, stopping at the first that is not 1 or
    // when the flag clears.
    virtual int HomeInfo(const std::atomic<bool>& running) = 0;
    virtual int HomeImage() = 0;
    virtual int PreviewImage(const std::wstring& name) = 0;
    // Sub-folder names of a folder ("\n" separated), through a silent session.
    virtual int NextOptions(const std::wstring& path, std::wstring& folders) = 0;
    virtual int Resources(const std::wstring& path) = 0;
};

// Where the thread's messages go: the dialog, or nowhere once it has gone.
class PrefetchSink {
  public:
    virtual ~PrefetchSink() = default;
    // Sent: returns after the receiver has copied the text.
    virtual void Preparing(const std::wstring& text) = 0;
    // Posted: ZTM_LOGIN_STEP, ZTM_PREPARE_DONE, ZTM_PREPARE_FAIL (wParam the code), ZTM_PREPARE_CANCEL.
    virtual void Post(unsigned id, WPARAM wParam) = 0;
};

// The preview pictures, in the order they are fetched.
extern const wchar_t* const kPreviewPictures[9];

class LoginPrefetch {
  public:
    // `stopBound`: how long the destructor waits for the thread to stop.
    LoginPrefetch(std::unique_ptr<PrefetchSource> source, std::unique_ptr<PrefetchSink> sink,
                  std::chrono::milliseconds stopBound = std::chrono::seconds(30));
    // Stops the thread and joins it; a thread that does not stop within the bound ends the process
    // (EndProcessForStuckThread).
    ~LoginPrefetch();
    LoginPrefetch(const LoginPrefetch&) = delete;
    LoginPrefetch& operator=(const LoginPrefetch&) = delete;

    // Sets g_prefetchRunning and starts the thread once.
    void Start();
    // Clears g_prefetchRunning: the thread stops at its next check.
    static void RequestStop();
    // Waits for the thread (serving GUI requests meanwhile) and joins it; false when the bound
    // passed first, the thread then still running.
    bool Join(std::chrono::milliseconds bound);
    bool Started() const { return thread_.joinable(); }
    bool Finished() const { return finished_; }

    // The thread's body; tests call it directly. Returns 0.
    int Run();
    // One folder and, depth first, its sub-folders.
    int ResourceTree(const std::wstring& path);

  private:
    int PreviewImages();

    std::unique_ptr<PrefetchSource> source_;
    std::unique_ptr<PrefetchSink> sink_;
    std::chrono::milliseconds stopBound_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
};
