// One character of the tracing page: its stroke outlines and the strips along which each stroke is
// painted, the strokes traced so far, and the drawing, hit testing and stroke animation of it.
// Coordinates are in a 768-unit square, divided by the size level to give pixels.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"

class ViewSurface;
class ZtResLib;

inline constexpr kvr::COLORREF kOutlineColor = 0xBBA6F4;
inline constexpr kvr::COLORREF kTraceColor = 0x0000FF;
inline constexpr kvr::COLORREF kFallbackTextColor = 0x646464;
inline constexpr int kGlyphBox = 768;
// Pause after a traced stroke.
inline constexpr int kStrokePauseMs = 600;
// Numbers in coordinate texts are clamped here instead of overflowing.
inline constexpr int kMaxCoordValue = 1000000;

// What the animation needs from its thread: sleeping (which may end early when a stop is asked
// for) and the pause gate it passes between quads, and the view to draw into.
struct AnimationContext {
    std::function<void(int ms)> sleep;
    std::function<void()> gate;
    ViewSurface* view = nullptr;
};

class TraceGlyph {
  public:
    TraceGlyph();
    TraceGlyph(const TraceGlyph&) = delete;
    TraceGlyph& operator=(const TraceGlyph&) = delete;

    // Reads the character's outline and strip texts from the library (a glyph without strokes when
    // it has none); false only when the program is quitting.
    bool Load(ZtResLib& lib, const std::wstring& character);
    // The same from texts at hand.
    bool LoadFromTexts(const std::wstring& character, const std::wstring& lk, const std::wstring& mh);
    std::wstring GetCharacter() const { return character_; }

    void ParseOutlines(const std::wstring& text);
    void ParseStrips(const std::wstring& text);
    const std::vector<std::vector<int>>& Outlines() const { return outlines_; }
    const std::vector<std::vector<std::vector<int>>>& Strips() const { return strips_; }
    int StrokeCount() const { return static_cast<int>(outlines_.size()); }

    // Stroke numbers from here on are 0-based.
    bool IsStrokeDone(int stroke) const;
    void MarkStrokeDone(int stroke);
    std::wstring DoneList() const;
    void ClearDone();

    void Draw(kvr::DeviceContext& dc, int x, int y);
    // 1-based stroke under a point relative to the cell's top-left, or -1.
    int HitTest(int x, int y) const;
    double DistanceToOutline(int stroke, int x, int y) const;
    // The stroke's polygon in pixels at (x, y); empty for fewer than three points.
    std::vector<kvr::POINT> StrokePolygon(int stroke, int x, int y) const;

    // Animates the 1-based stroke quad by quad on the stroke canvas, the page canvas and the view.
    void AnimateStroke(int strokeNumber, const AnimationContext& context);
    void FillQuad(const std::vector<int>& strip, size_t offset, ViewSurface* view);
    void CompleteCurrentStroke(ViewSurface* view);
    void ShowExpectedStroke(kvr::DeviceContext& dc, int x, int y);
    void HideExpectedStroke(kvr::DeviceContext& dc, int x, int y);

    void SetStopFlag(bool stop) { stop_ = stop; }
    bool StopFlag() const { return stop_; }
    void SetDelay(int delay) { delay_ = delay; }
    void SetSizeLevel(int level) { sizeLevel_ = level < 1 ? 1 : level; }
    int SizeLevel() const { return sizeLevel_; }
    void SetScreenOffset(int x, int y) {
        screenX_ = x;
        screenY_ = y;
    }
    void SetCellOffset(int x, int y) {
        cellX_ = x;
        cellY_ = y;
    }
    void SetStrokeCanvas(kvr::DeviceContext* canvas) { strokeCanvas_ = canvas; }
    kvr::DeviceContext* PageCanvas() const { return pageCanvas_; }
    void SetPageCanvas(kvr::DeviceContext* canvas) { pageCanvas_ = canvas; }
    int CurrentStroke() const { return currentStroke_; }
    int NextExpected() const { return nextExpected_; }
    void AdvanceExpected() { ++nextExpected_; }

  private:
    void DrawExpectedOutline(kvr::DeviceContext& dc, int x, int y, kvr::COLORREF pen);

    std::wstring character_;
    std::vector<std::vector<int>> outlines_;
    std::vector<std::vector<std::vector<int>>> strips_;
    std::atomic<bool> stop_{false};
    std::atomic<int> delay_;
    std::atomic<int> sizeLevel_;
    std::atomic<int> screenX_{0};
    std::atomic<int> screenY_{0};
    std::atomic<int> cellX_{0};
    std::atomic<int> cellY_{0};
    std::atomic<kvr::DeviceContext*> pageCanvas_{nullptr};
    std::atomic<kvr::DeviceContext*> strokeCanvas_{nullptr};
    std::atomic<int> currentStroke_{-1};
    std::atomic<int> nextExpected_{0};
    mutable std::mutex doneLock_;
    std::wstring done_;
};

// True for characters the text layout makes that have no picture: blanks, newlines, controls.
bool IsBlankCharacter(const std::wstring& character);
