// The view's side of tracing, without the widget: its demonstration and practice flags and what
// its mouse input, its tracing commands and the messages ZTM_TRACE_STOP and ZTM_TRACE_RESUME do.
// The view forwards to it; everything is ignored while a page loads.
#pragma once

#include "sheets/tracing/page_turner.h"

class CMiaoHongHandler;
class SheetViewHost;
class TracePage;

class TracingViewController {
  public:
    TracingViewController(SheetViewHost& view, CMiaoHongHandler& handler, TracePage& page);

    bool Demo() const { return demo_; }
    // A page turn plays: its frames follow from a timer.
    bool Turning() const { return turner_.Running(); }
    // Shows the end of a running page turn at once (before the view changes under it).
    void FinishPageTurn() { turner_.Finish(); }
    bool Practice() const { return practice_; }

    // Whether a mouse move marks the cell under it: not while a page loads or turns.
    bool TakesHover() const;
    // Left button down and mouse move.
    void OnLeftButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    // "演示" (32787), practice, "清除" (32788), "上一页" (32783) and "下一页" (32786).
    void OnDemo();
    void OnPractice();
    void OnClear();
    void OnPrevPage();
    void OnNextPage();
    // Before any other command body (New, Open, Settings...): a page turn is finished and the worker
    // is held still.
    bool BeginCommand();

    void OnTraceStop();
    void OnTraceResume();

  private:
    void TurnPage(bool next);

    SheetViewHost& view_;
    CMiaoHongHandler& handler_;
    TracePage& page_;
    bool demo_ = false;
    bool practice_ = false;
    PageTurner turner_;
};
