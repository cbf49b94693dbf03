// The tracing page: the open text laid out as pages of practice cells with one glyph per cell, the
// page canvas the view copies from (twice the screen each way, so scrolling inside it is a copy),
// the stroke canvas of the stroke being traced, the page turn, hit tests, hover marks and the
// tracing requests of the stroke animation thread. Shows the home picture when no text is open.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "platform/gdi/qpainter_dc.h"
#include "sheets/tracing/trace_glyph.h"
#include "sheets/tracing/trace_request_queue.h"

class ServiceSession;
class ViewSurface;
class ZtResLib;

class TracePage {
  public:
    // The screen size is injected (the system metrics in the program).
    TracePage(int screenWidth, int screenHeight);
    ~TracePage();
    TracePage(const TracePage&) = delete;
    TracePage& operator=(const TracePage&) = delete;

    using SessionFactory = std::function<std::unique_ptr<ServiceSession>()>;
    // A user-defined table's text and characters (local store first, then the service); 1 on success.
    using CustomTableSource =
        std::function<int(const std::wstring& id, std::wstring& text, std::vector<std::wstring>& chars)>;
    void SetSessionFactory(SessionFactory factory) { makeSession_ = std::move(factory); }
    void SetCustomTableSource(CustomTableSource source) { customTable_ = std::move(source); }
    // The library glyphs read their coordinates from; the session's when none is set.
    void SetLibrary(ZtResLib* lib) { lib_ = lib; }

    // Loading and layout. Load fetches the text aside: the page changes only once all of it came.
    bool Load(const std::wstring& resourceId);
    void Relayout();
    bool LoadText(const std::wstring& text);
    bool AddGlyph(const std::wstring& character);
    void ApplySettings();
    void LoadSkin();
    std::wstring GetText() const { return text_; }
    std::vector<std::wstring> GetCharList() const { return charList_; }
    void SetText(const std::wstring& text) { text_ = text; }
    // The home picture from the cache only (no service call); drawn from memory afterwards.
    void LoadHomePicture(ZtResLib& lib);
    void SetHomePicture(const QImage& picture) { homePicture_ = picture; }

    // Drawing: under g_drawLock, on the user-interface thread.
    void Render();
    void Blit(const kvr::RECT& client, kvr::DeviceContext& dc);
    void DrawHomePage();
    void DrawGrid(kvr::DeviceContext& dc);
    void DrawGridCell(kvr::DeviceContext& dc, int x, int y);
    void DrawGlyphs(kvr::DeviceContext& dc);
    // Draws page `pageIndex` (0-based) into a new context over the bitmap.
    std::unique_ptr<kvr::MemoryDC> RenderOffscreen(int pageIndex, kvr::Bitmap& bitmap);
    // The slide to the previous (0) or next (1) page, one frame at a time, so that the caller can
    // keep the window answering between frames. Begin renders both pages (false: no page that
    // way); each ShowPageTurnFrame copies the next frame to the view and is false once the last
    // was shown, which ends the turn; EndPageTurn ends it at once and, given the view, puts the
    // end page in it in place of the frame last shown. Call without g_drawLock.
    bool BeginPageTurn(const kvr::RECT& client, int direction);
    bool ShowPageTurnFrame(ViewSurface& view);
    void EndPageTurn(ViewSurface* view);
    bool PageTurnRunning() const { return turn_ != nullptr; }
    void UpdateCellOffset();
    void UpdateScreenOffset();

    // Tracing.
    struct Hit {
        int glyph = 0;  // 1-based, 0 none
        int stroke = 0;
    };
    Hit HitTest(int x, int y) const;
    int CellIndexAt(int x, int y) const;
    // The character of a newly entered cell, else "". Draws into the view's context (g_drawLock held).
    std::wstring Hover(kvr::DeviceContext& dc, int x, int y);
    bool RunRequest(TraceRequest request, const AnimationContext& context);
    void CompleteTracedStroke(ViewSurface* view);
    void SetStopFlag(bool flag);
    void ClearTracing();
    void QueueAllStrokes(TraceRequestQueue& queue);
    void MarkHoveredCell(kvr::DeviceContext& dc);
    void UnmarkHoveredCell(kvr::DeviceContext& dc);

    // Geometry.
    int Pitch() const { return kGlyphBox / sizeLevel_; }
    // Position of cell n of a page in the page canvas.
    kvr::POINT CellPosition(int n) const;
    kvr::POINT TracedCellPosition(int n) const;
    int CellsPerPage() const { return columns_ * rows_; }
    int PageStart() const { return (shownPage_ - 1) * CellsPerPage(); }

    // State the view and the commands read and write.
    void SetScroll(int x, int y) {
        scrollX_ = x;
        scrollY_ = y;
    }
    void SetPractice(bool on) { practice_ = on; }
    bool Practice() const { return practice_; }
    void SetClickFlag(bool on) { click_ = on; }
    void SetHomeFlag(bool on) { home_ = on; }
    bool HomeFlag() const { return home_; }
    void SetTextFlag(bool on) { textFlag_ = on; }
    bool TextFlag() const { return textFlag_; }
    void SetCustomTableFlag(bool on) { customTableFlag_ = on; }
    bool CustomTableFlag() const { return customTableFlag_; }
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }
    int ShownPage() const { return shownPage_; }
    int GlyphCount() const { return static_cast<int>(glyphs_.size()); }
    TraceGlyph& Glyph(int index) { return *glyphs_[static_cast<size_t>(index)]; }
    int HoveredIndex() const { return hovered_; }
    int TracedIndex() const { return traced_; }
    bool StopFlag() const { return stop_; }
    size_t SkinCount() const { return skins_.size(); }
    kvr::MemoryDC& PageCanvas() { return *pageCanvas_; }
    kvr::MemoryDC& StrokeCanvas() { return *strokeCanvas_; }
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int Delay() const { return delay_; }
    bool HasHomePicture() const { return !homePicture_.isNull(); }

  private:
    struct PageTurn;

    void ClearGlyphs();
    void NewStrokeCanvas();
    void FrameCell(kvr::DeviceContext& dc, kvr::COLORREF colour);
    ZtResLib* Library(ServiceSession* session) const;

    std::vector<std::unique_ptr<TraceGlyph>> glyphs_;
    std::atomic<int> pageOffsetX_{0};
    std::atomic<int> pageOffsetY_{0};
    int delay_ = 5;
    int sizeLevel_ = 8;
    int columns_ = 9;
    int rows_ = 7;
    int lineSpacing_ = 10;
    int charSpacing_ = 10;
    std::atomic<int> shownPage_{1};
    std::atomic<int> hovered_{-1};
    std::atomic<int> traced_{-1};
    std::atomic<bool> click_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> scrollX_{0};
    std::atomic<int> scrollY_{0};
    std::atomic<bool> practice_{false};
    // The glyph whose expected-stroke outline is drawn in the view, -1 none.
    std::atomic<int> expectedOn_{-1};
    int laidOutPages_ = 0;
    int turnAngle_ = 90;
    int turnStep_ = 20;
    std::wstring text_;
    std::vector<std::wstring> charList_;
    std::atomic<int> currentPage_{1};
    std::atomic<int> pageCount_{1};
    std::vector<std::unique_ptr<kvr::Bitmap>> skins_;
    std::unique_ptr<kvr::Bitmap> pageBitmap_;
    std::unique_ptr<kvr::MemoryDC> pageCanvas_;
    std::unique_ptr<kvr::Bitmap> strokeBitmap_;
    std::unique_ptr<kvr::MemoryDC> strokeCanvas_;
    int screenWidth_;
    int screenHeight_;
    int blockX_ = 0;
    int blockY_ = 0;
    std::atomic<bool> textFlag_{true};
    std::atomic<bool> home_{true};
    std::atomic<bool> customTableFlag_{false};
    QImage homePicture_;
    SessionFactory makeSession_;
    CustomTableSource customTable_;
    ZtResLib* lib_ = nullptr;
    std::unique_ptr<PageTurn> turn_;
};

// The 5 x 909 paper strip stretched over each screen-size quarter of the page canvas.
std::unique_ptr<kvr::Bitmap> MakeSkinStrip();
