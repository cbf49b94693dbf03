// The main window: the toolbar through which the user reaches the commands, a three-pane status
// bar, the view and the three information panes. Closing it marks the program as quitting.
#pragma once

#include <map>

#include <QMainWindow>

#include "platform/ui/msg_bridge.h"

class CMorvaneView;
class InfoPane;
class QAction;
class QLabel;
class QTimer;

class CMainFrame : public QMainWindow, public MsgReceiver {
  public:
    explicit CMainFrame(CMorvaneView* view);

    // The information panes' first navigation (after the frame is shown).
    void InitialUpdate();
    void OnApplicationLook(unsigned id);
    unsigned ApplicationLook() const { return look_; }
    bool PrevEnabled() const { return prevEnabled_; }
    bool NextEnabled() const { return nextEnabled_; }
    InfoPane* CharPane() const { return charPane_; }
    QAction* Action(unsigned id) const;

    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnCommand(unsigned id);
    void UpdateActions();
    void ShowInfoPanes();
    void About();

    CMorvaneView* view_;
    InfoPane* webPane_ = nullptr;
    InfoPane* charPane_ = nullptr;
    InfoPane* helpPane_ = nullptr;
    std::map<unsigned, QAction*> actions_;
    QTimer* idle_ = nullptr;
    unsigned look_ = 214;
    bool prevEnabled_ = false;
    bool nextEnabled_ = false;
};
