// The view: shows the tracing page from its back buffer, turns the user's commands, clicks and
// scrolling into the command helpers and the stroke animation handler, hosts the dialogs they run,
// and ignores its input while a page loads.
#pragma once

#include <atomic>
#include <memory>

#include <QAbstractScrollArea>

#include "platform/ui/msg_bridge.h"
#include "sheets/sheet_view_host.h"

class CMiaoHongHandler;
class TracingViewController;
class ViewPrintCommands;

// Set from the start of a print preview until printing ends; closing the frame then does not quit.
extern std::atomic<bool> g_printing;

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

class CMorvaneView : public QAbstractScrollArea, public MsgReceiver, public SheetViewHost {
  public:
    // Needs the print state (g_printState); makes the stroke animation handler.
    explicit CMorvaneView(QWidget* parent = nullptr);
    // Stops the animation worker before the view it draws on goes.
    ~CMorvaneView() override;

    // The view's first update: the Open command once the message loop runs.
    void OnInitialUpdate();
    // Toolbar commands by their ids.
    void OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    bool Practice() const;
    bool Demo() const;
    // Whether the mouse over the page is followed now (it is not while a page loads or turns).
    bool TakesHover() const;

    void SetMainWindow(QWidget* frame, MsgTarget target);
    QWidget* MainWindow() const { return frame_; }

    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

    // SheetViewHost
    void RequestRepaint() override;
    void RepaintNow() override;
    MsgTarget ViewTarget() override { return MsgTarget(this); }
    MsgTarget MainTarget() override { return frameTarget_; }
    void SetMainTitle(const std::wstring& title) override;
    void Invalidate() override;
    void SetHandCursor(bool hand) override;
    kvr::RECT ClientRect() override;
    void SetScrollPosition(int x, int y) override;
    void SetFontFace(const std::wstring& face) override;
    bool RunNewDialog(ResourceChoice& choice) override;
    bool RunOpenDialog(const std::wstring& startFolder, ResourceChoice& choice,
                       std::wstring& endFolder) override;
    bool RunDeleteDialog(const std::wstring& openTitle, bool& openDeleted) override;
    SettingsResult RunSettingsDialog() override;
    void RunAccountDialog() override;
    bool StartPrintPreview() override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void UpdateScrollBars();

    std::unique_ptr<CMiaoHongHandler> handler_;
    std::unique_ptr<TracingViewController> controller_;
    std::unique_ptr<ViewPrintCommands> print_;
    QWidget* frame_ = nullptr;
    MsgTarget frameTarget_;
    bool firstDraw_ = true;
    bool openPending_ = false;
};
