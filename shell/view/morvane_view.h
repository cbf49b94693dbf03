// The view: shows the page from its back buffer, turns the user's commands, clicks and scrolling
// into calls of the page commands, and ignores its input while a page loads.
#pragma once

#include <mutex>

#include <QAbstractScrollArea>
#include <QImage>

#include "platform/ui/msg_bridge.h"

class PageCommands;

class CMorvaneView : public QAbstractScrollArea, public MsgReceiver {
  public:
    CMorvaneView(PageCommands& commands, QWidget* parent = nullptr);

    // The view's first update: the Open command once the message loop runs.
    void OnInitialUpdate();
    // Toolbar commands by their ids.
    void OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;

    void SetMainWindow(QWidget* frame, MsgTarget target);
    QWidget* MainWindow() const { return frame_; }
    MsgTarget FrameTarget() const { return frameTarget_; }
    void SetWindowTitle(const std::wstring& title);
    void ResetScroll();
    void RefreshPage();
    bool FirstDrawDone() const { return !firstDraw_; }

    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void UpdateScrollBars();

    PageCommands& commands_;
    // Held while the back buffer is drawn; the tracing page's drawing lock takes its place once
    // the page draws into the buffer from its animation thread.
    std::mutex drawLock_;
    QWidget* frame_ = nullptr;
    MsgTarget frameTarget_;
    QImage buffer_;
    bool firstDraw_ = true;
    bool practice_ = false;
    bool demo_ = false;
};

// Command ids of the toolbar.
enum ShellCommand : unsigned {
    kCmdNew = 32814,
    kCmdOpen = 32775,
    kCmdDelete = 32779,
    kCmdPreview = 57609,
    kCmdDemo = 32787,
    kCmdPractice = 32799,
    kCmdClear = 32788,
    kCmdSettings = 32789,
    kCmdPrevPage = 32783,
    kCmdNextPage = 32786,
    kCmdAccount = 32809,
    kCmdInfoPanes = 32798,
    kCmdAbout = 57664,
    kCmdExit = 57665,
};
