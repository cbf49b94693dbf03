// Plays the frames of a page turn from a timer on the user-interface thread, so that the window
// keeps painting and answering between them. A turn asked for while one plays ends that one at once
// and goes on, so quick clicks never pile up frames.
#pragma once

#include <functional>

#include <QTimer>

#include "platform/gdi/gdi_types.h"

class TracePage;
class ViewSurface;

class PageTurner {
  public:
    // ended runs once a turn has shown its last page.
    PageTurner(ViewSurface& view, TracePage& page, std::function<void()> ended);
    ~PageTurner();
    PageTurner(const PageTurner&) = delete;
    PageTurner& operator=(const PageTurner&) = delete;

    // Slides to the previous (0) or next (1) page; false when there is no page that way. Shows the
    // first frame at once.
    bool Start(int direction, const kvr::RECT& client);
    // Shows the end of a running turn now.
    void Finish();
    bool Running() const;

  private:
    void ShowNextFrame();
    void Ended();

    ViewSurface& view_;
    TracePage& page_;
    std::function<void()> ended_;
    QTimer timer_;
};
