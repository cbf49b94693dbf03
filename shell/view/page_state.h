// What the view shows until the tracing page and the print commands plug in: the sheet category,
// the resource's title and the home picture. The calls the view makes go through PageCommands so
// the real page and commands replace this without touching the view.
#pragma once

#include <atomic>
#include <string>

#include <QImage>

#include "service/calls/service_globals.h"

class CMorvaneView;
class QPainter;

// Set from the start of a print preview until printing ends; closing the frame then does not quit.
extern std::atomic<bool> g_printing;

class PageCommands {
  public:
    virtual ~PageCommands() = default;
    // Cmd_ShowHome: category and title "首页", the page drawn again.
    virtual void ShowHome(CMorvaneView& view) = 0;
    // Cmd_OpenResource: the Open dialog, then the page of the chosen resource; true when one opened.
    virtual bool OpenResource(CMorvaneView& view) = 0;
    // Cmd_Settings: the settings dialog.
    virtual void Settings(CMorvaneView& view) = 0;
    // The page into the view's buffer at the scroll offset.
    virtual void Present(QPainter& painter, const QSize& area, const QPoint& scroll) = 0;
    // The scroll size of the page.
    virtual QSize Extent() const = 0;
    virtual bool PageLoading() const = 0;
    virtual std::wstring Category() const = 0;
};

// The home page and the title of an opened resource; a command that belongs to a later part of
// the program says so instead of acting.
class HomePageCommands : public PageCommands {
  public:
    HomePageCommands();
    void ShowHome(CMorvaneView& view) override;
    bool OpenResource(CMorvaneView& view) override;
    void Settings(CMorvaneView& view) override;
    void Present(QPainter& painter, const QSize& area, const QPoint& scroll) override;
    QSize Extent() const override;
    bool PageLoading() const override { return false; }
    std::wstring Category() const override { return category_.Get(); }

    std::wstring openPath;  // the Open dialog's remembered folder

  private:
    SharedText category_;
    SharedText title_;
    QImage home_;
};
