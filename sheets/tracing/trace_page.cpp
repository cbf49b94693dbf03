/*
 * Lays a text's characters out in a grid of cells split into pages, keeps one TraceGlyph per cell,
 * and draws, scrolls, turns and traces those pages. Load fetches the text and its glyph data, then
 * Relayout rebuilds the glyph list through LoadText and AddGlyph and counts the pages. Render
 * paints the current page, or the home picture when there is no text, into a page canvas two
 * screens wide and two high. Blit copies the scrolled part of that canvas into the view, rendering
 * again when the scroll enters another screen-sized block. Page turns render both pages once in
 * BeginPageTurn and compose each frame in ShowPageTurnFrame until EndPageTurn settles on the end
 * page. RunRequest animates strokes while traced_ names the glyph, so that Render lays the shared
 * stroke canvas over its cell, and several steps take g_drawLock around drawing into the stroke
 * canvas and the view.
 */
#include "sheets/tracing/trace_page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/gdi/region.h"
#include "service/calls/service_globals.h"
#include "service/session/glyph_coords.h"
#include "service/session/service_session.h"
#include "sheets/print_state.h"
#include "sheets/sheet_categories.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/view_surface.h"
#include "sheets/view_settings.h"

using kvr::POINT;
using kvr::RECT;

namespace {

constexpr kvr::COLORREF kWhite = 0xFFFFFF;
constexpr kvr::COLORREF kGridColor = 0xBBA6F4;
// The strip is stretched over each screen quarter by Render and over one screen by
// RenderOffscreen, so only its vertical shading shows.
constexpr int kSkinWidth = 5;
constexpr int kSkinHeight = 909;

// Every memory canvas here is made screen-compatible at the given pixel size.
kvr::DeviceFacts CanvasFacts(int width, int height) {
    return kvr::DeviceFacts::Screen(width, height);
}

// Line breaks and blanks take a cell but draw nothing, so they have no coordinates nor page address
// to fetch.
std::wstring DrawnCharacters(const std::wstring& text) {
    std::wstring drawn;
    for (const wchar_t c : text) {
        if (!IsBlankCharacter(std::wstring(1, c))) drawn += c;
    }
    return drawn;
}

}  // namespace

// Builds the one skin bitmap that LoadSkin keeps; it is filled pixel by pixel through its image.
std::unique_ptr<kvr::Bitmap> MakeSkinStrip() {
    std::unique_ptr<kvr::Bitmap> strip = kvr::Bitmap::Create(kSkinWidth, kSkinHeight);
    QImage& image = strip->Image();
    // Warm paper, a shade darker towards the bottom edge.
    for (int y = 0; y < kSkinHeight; ++y) {
        // The shade runs from 4 at the top to 13 on the last row (908 * 10 / 909 = 9, plus 4), so
        // the colour goes from (255, 251, 241) to (255, 247, 232).
        const int shade = 4 + y * 10 / kSkinHeight;
        const QRgb colour = qRgb(255, 253 - shade / 2, 245 - shade);
        for (int x = 0; x < kSkinWidth; ++x) image.setPixel(x, y, colour);
    }
    return strip;
}

// Screen sizes are clamped to at least 1 because Blit divides by them and takes remainders of
// them.
TracePage::TracePage(int screenWidth, int screenHeight)
    : screenWidth_(std::max(1, screenWidth)), screenHeight_(std::max(1, screenHeight)) {
    // The page canvas covers two screens each way, so the view can scroll up to one screen inside
    // it before a new render is needed.
    pageCanvas_ = std::make_unique<kvr::MemoryDC>(CanvasFacts(2 * screenWidth_, 2 * screenHeight_));
    strokeCanvas_ = std::make_unique<kvr::MemoryDC>(CanvasFacts(kGlyphBox, kGlyphBox));
    NewStrokeCanvas();
    ApplySettings();
    // The default session factory; Load makes a fresh session from it on each call.
    makeSession_ = [] { return std::make_unique<ServiceSession>(); };
}

// The page turn goes first so that its canvases and bitmaps are freed; then both bitmaps are
// deselected so neither canvas still has one selected when the members are destroyed.
TracePage::~TracePage() {
    turn_.reset();
    pageCanvas_->SelectBitmap(nullptr);
    strokeCanvas_->SelectBitmap(nullptr);
    ClearGlyphs();
}

void TracePage::NewStrokeCanvas() {
    // The whole cell at size level 1, so a stroke half traced is never cut when it is re-rendered.
    strokeCanvas_->SelectBitmap(nullptr);
    strokeBitmap_ = kvr::Bitmap::Create(kGlyphBox, kGlyphBox);
    strokeCanvas_->SelectBitmap(strokeBitmap_.get());
}

void TracePage::ClearGlyphs() {
    glyphs_.clear();
}

// The bound library wins; without one the session's library is used, and the result is null when
// both are missing.
ZtResLib* TracePage::Library(ServiceSession* session) const {
    if (lib_ != nullptr) return lib_;
    return session != nullptr ? &session->Library() : nullptr;
}

void TracePage::ApplySettings() {
    const ViewSettings& settings = g_viewSettings;
    // Poem resources take their own column and row counts.
    const bool tang = GetResourceType() == kCategoryPoem;
    delay_ = settings.tracingDelay;
    // Zero would divide by zero everywhere; the settings dialog allows no less than 1.
    sizeLevel_ = std::max(1, settings.sizeLevel);
    // Columns and rows are clamped to 1 because LoadText and CellPosition divide by columns_ and
    // LoadText compares its row count with rows_.
    columns_ = std::max(1, tang ? settings.tangColumns : settings.columns);
    rows_ = std::max(1, tang ? settings.tangRows : settings.rows);
    lineSpacing_ = settings.lineSpacing;
    charSpacing_ = settings.charSpacing;
}

// Each fetch must return 1, and any failure returns false before text_ or the glyphs change.
// Without textFlag_ the text stays empty, so the page later shows the home picture.
bool TracePage::Load(const std::wstring& resourceId) {
    if (g_appQuitting) return false;
    // Fetched aside: the page shown keeps its text until the new one has arrived whole.
    std::wstring text;
    std::vector<std::wstring> chars;
    std::unique_ptr<ServiceSession> session = makeSession_();
    // With customTableFlag_ the content comes from the custom table callback, which must be set
    // and must return 1.
    if (textFlag_) {
        if (customTableFlag_) {
            if (!customTable_ || customTable_(resourceId, text, chars) != 1) return false;
        } else if (session->GetContent(resourceId, true, text, chars) != 1) {
            return false;
        }
    }
    if (g_appQuitting) return false;
    const std::wstring drawn = DrawnCharacters(text);
    // Coordinates are fetched for drawn characters only; the URL lookup is skipped when there are
    // none.
    if (FetchGlyphCoords(nullptr, resourceId, drawn, -1, true) != 1) return false;
    if (!drawn.empty()) {
        std::vector<std::wstring> urls;
        if (session->GetMultipleWebUrl(L"#MUL#" + drawn, urls) != 1) return false;
    }
    if (g_appQuitting) return false;
    // The home picture (fetched at login) comes with a load from the cache, never inside a paint.
    if (homePicture_.isNull()) LoadHomePicture(session->Library());
    if (lib_ == nullptr) lib_ = &session->Library();
    {
        // The stroke canvas is also drawn by other code under this lock, so it is replaced while
        // the lock is held.
        std::lock_guard<std::mutex> hold(g_drawLock);
        NewStrokeCanvas();
    }
    text_ = std::move(text);
    charList_ = std::move(chars);
    Relayout();
    // A freshly loaded text always opens on its first page, whatever Relayout kept.
    currentPage_ = 1;
    return true;
}

void TracePage::LoadHomePicture(ZtResLib& lib) {
    QImage picture;
    // A failed or empty load leaves the previous home picture in place.
    if (LoadCachedImage(lib, L"home.jpg", picture) == 1 && !picture.isNull()) homePicture_ = picture;
}

// Runs while nobody else uses the page: on the loader thread, after the worker has stopped, or
// inside the render of the home page.
void TracePage::Relayout() {
    // Traces from the previous layout are wiped because the glyph under them is about to be
    // replaced.
    strokeCanvas_->FillRect({0, 0, kGlyphBox, kGlyphBox}, kWhite);
    turnAngle_ = g_viewSettings.turnAngle;
    // The step is clamped to 1 because BeginPageTurn divides 100 by it.
    turnStep_ = std::max(1, g_viewSettings.turnStep);
    LoadText(text_);
    // The page number survives a relayout only when the page count is unchanged, so a settings
    // change that keeps the count stays on the same page.
    if (laidOutPages_ != pageCount_) currentPage_ = 1;
    pageCount_ = laidOutPages_;
    LoadSkin();
}

// Fills glyphs_ cell by cell and counts pages in laidOutPages_; returns false at once when the
// program quits. result holds the outcome of the most recent AddGlyph.
bool TracePage::LoadText(const std::wstring& text) {
    ApplySettings();
    ClearGlyphs();
    laidOutPages_ = 0;
    int rowCounter = 0;
    int cells = 0;
    bool result = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (g_appQuitting) return false;
        const bool last = i + 1 == text.size();
        const std::wstring ch(1, text[i]);
        // k is where the next cell falls within its row, counted from 1, with 0 meaning the last
        // column; with 4 columns and 1 cell filled, k is 2.
        const int k = (cells + 1) % columns_;
        if (ch == L"\n") {
            // A newline landing on the last column takes that cell itself and ends the row; with
            // one column k is always 0, so newlines are dropped there.
            if (k == 0) {
                if (columns_ != 1) {
                    result = AddGlyph(ch);
                    ++cells;
                    ++rowCounter;
                }
            } else if (k != 1) {
                for (int j = 0; j < columns_ - k + 1; ++j) result = AddGlyph(L" ");
                cells += columns_ - k + 1;
                ++rowCounter;
            }
        } else {
            result = AddGlyph(ch);
            ++cells;
            // A character that fills the last column, or the final character, completes a row.
            if (k == 0 || last) ++rowCounter;
        }
        // A page closes when rows_ rows are complete or the text ends, so empty text gives no
        // pages and a short tail still counts as one.
        if (rowCounter == rows_ || last) {
            ++laidOutPages_;
            rowCounter = 0;
        }
    }
    return result;
}

// A glyph that fails to load is not appended, and a quit in progress also returns false.
bool TracePage::AddGlyph(const std::wstring& character) {
    auto glyph = std::make_unique<TraceGlyph>();
    bool loaded = true;
    if (ZtResLib* lib = lib_) {
        loaded = glyph->Load(*lib, character);
    } else {
        // Without a library the glyph is made from empty texts.
        loaded = glyph->LoadFromTexts(character, L"", L"");
    }
    if (!loaded || g_appQuitting) return false;
    // All glyphs share the page's single stroke canvas.
    glyph->SetStrokeCanvas(strokeCanvas_.get());
    glyphs_.push_back(std::move(glyph));
    return true;
}

void TracePage::LoadSkin() {
    if (g_appQuitting) return;
    // One strip serves every page; keeping a copy per relayout only grew the list.
    if (skins_.empty()) skins_.push_back(MakeSkinStrip());
}

// n is the cell index within the page, not the glyph index. For a pitch of 100, spacing 10 and 4
// columns, n = 5 sits in column 1, row 1, at x = 10 + 110 = 120 plus the page offset.
kvr::POINT TracePage::CellPosition(int n) const {
    const int pitch = Pitch();
    const int column = n % columns_;
    const int row = n / columns_;
    return {charSpacing_ + column * (pitch + charSpacing_) + pageOffsetX_,
            lineSpacing_ + row * (pitch + lineSpacing_) + pageOffsetY_};
}

// The same position without the page offset; Render subtracts the canvas origin itself.
kvr::POINT TracePage::TracedCellPosition(int n) const {
    const int pitch = Pitch();
    return {charSpacing_ + (n % columns_) * (pitch + charSpacing_),
            lineSpacing_ + (n / columns_) * (pitch + lineSpacing_)};
}

void TracePage::UpdateCellOffset() {
    const int traced = traced_;
    if (traced < 0 || traced >= GlyphCount()) return;
    // The cell offset is in page-canvas coordinates, because CellPosition includes the page
    // offset.
    const POINT cell = CellPosition(traced - PageStart());
    glyphs_[static_cast<size_t>(traced)]->SetCellOffset(cell.x, cell.y);
}

void TracePage::UpdateScreenOffset() {
    const int traced = traced_;
    if (traced < 0 || traced >= GlyphCount()) return;
    const POINT cell = CellPosition(traced - PageStart());
    // Removing the page offset and then the scroll turns the canvas position into view
    // coordinates.
    glyphs_[static_cast<size_t>(traced)]->SetScreenOffset(cell.x - scrollX_ - pageOffsetX_,
                                                          cell.y - scrollY_ - pageOffsetY_);
}

void TracePage::Render() {
    // The canvas origin in page space is one screen per block; Blit chooses the block from the
    // scroll.
    const int originX = screenWidth_ * blockX_;
    const int originY = screenHeight_ * blockY_;
    const int width = 2 * screenWidth_;
    const int height = 2 * screenHeight_;
    // The bitmap is made again only when its size differs from two screens each way.
    if (!pageBitmap_ || pageBitmap_->Width() != width || pageBitmap_->Height() != height) {
        pageCanvas_->SelectBitmap(nullptr);
        pageBitmap_ = kvr::Bitmap::Create(width, height);
        pageCanvas_->SelectBitmap(pageBitmap_.get());
    }
    kvr::MemoryDC& canvas = *pageCanvas_;
    canvas.SetStretchBltMode(kvr::COLORONCOLOR);
    canvas.FillRect({0, 0, width, height}, kWhite);
    if (home_) {
        DrawHomePage();
        return;
    }
    // A page with no text turns into the home page and records that in the settings.
    if (text_.empty()) {
        g_viewSettings.homeShown = 1;
        home_ = true;
        DrawHomePage();
    } else {
        g_viewSettings.homeShown = 0;
        home_ = false;
        if (!skins_.empty()) {
            const kvr::Bitmap& skin =
                *skins_[static_cast<size_t>(std::max(0, currentPage_ - 1)) % skins_.size()];
            for (const POINT at : {POINT{0, 0}, POINT{0, screenHeight_}, POINT{screenWidth_, 0},
                                   POINT{screenWidth_, screenHeight_}}) {
                canvas.StretchBlt(at.x, at.y, screenWidth_, screenHeight_, skin, 0, 0, skin.Width(),
                                  skin.Height(), kvr::SRCCOPY);
            }
        }
        // A negative offset makes CellPosition yield canvas coordinates for this block.
        pageOffsetX_ = -originX;
        pageOffsetY_ = -originY;
        shownPage_ = currentPage_.load();
        UpdateCellOffset();
        UpdateScreenOffset();
        DrawGrid(canvas);
        DrawGlyphs(canvas);
    }
    // The stroke canvas is laid over the traced cell with AND: white leaves the page as it is and
    // traced pixels show through, so a stroke half drawn survives a re-render.
    const int traced = traced_;
    if (traced >= 0 && traced < GlyphCount()) {
        const POINT at = TracedCellPosition(traced - PageStart());
        canvas.BitBlt(at.x - originX, at.y - originY, kGlyphBox, kGlyphBox, *strokeCanvas_, 0, 0,
                      kvr::SRCAND);
    }
}

// The picture is copied at its own size, and its size is recorded in the settings.
void TracePage::DrawHomePage() {
    kvr::MemoryDC& canvas = *pageCanvas_;
    if (!homePicture_.isNull()) {
        g_viewSettings.homeWidth = homePicture_.width();
        g_viewSettings.homeHeight = homePicture_.height();
        const std::unique_ptr<kvr::Bitmap> picture = kvr::Bitmap::FromImage(homePicture_);
        if (picture) {
            canvas.StretchBlt(0, 0, picture->Width(), picture->Height(), *picture, 0, 0, picture->Width(),
                              picture->Height(), kvr::SRCCOPY);
        }
    } else {
        canvas.SetBkMode(kvr::TRANSPARENT);
        canvas.TextOut(10, 10, L"暂无信息");
    }
    // Only a page that still holds text or glyphs needs emptying; the home page renders often.
    if (!text_.empty() || !glyphs_.empty() || pageCount_ != 0) {
        text_.clear();
        Relayout();
    }
}

void TracePage::Blit(const RECT& client, kvr::DeviceContext& dc) {
    // The copy below overwrites the hover frame and the expected-stroke outline.
    hovered_ = -1;
    expectedOn_ = -1;
    // Example: with screens 800 wide and a scroll of 1000, the block is 1 and the copy starts 200
    // pixels into a canvas covering page x 800 to 2400.
    const int newBlockX = scrollX_ / screenWidth_;
    const int newBlockY = scrollY_ / screenHeight_;
    if (newBlockX != blockX_ || newBlockY != blockY_) {
        blockX_ = newBlockX;
        blockY_ = newBlockY;
        Render();
    }
    const int sx = scrollX_ % screenWidth_;
    const int sy = scrollY_ % screenHeight_;
    int x = client.left;
    // The home picture is centred across the client when it is narrower, and the rest is filled
    // white.
    if (home_) {
        dc.FillRect(client, kWhite);
        const int extent = homePicture_.isNull() ? 0 : homePicture_.width();
        if (extent < client.Width()) x = client.left + (client.Width() - extent) / 2;
    }
    dc.BitBlt(x, client.top, client.right, client.bottom, *pageCanvas_, sx, sy, kvr::SRCCOPY);
}

// Renders the 0-based page into a bitmap the caller owns for a page turn; only one screen is
// filled. It also changes shownPage_ and the page offsets, which the Render in EndPageTurn sets
// again.
std::unique_ptr<kvr::MemoryDC> TracePage::RenderOffscreen(int pageIndex, kvr::Bitmap& bitmap) {
    auto dc = std::make_unique<kvr::MemoryDC>(CanvasFacts(bitmap.Width(), bitmap.Height()));
    dc->SelectBitmap(&bitmap);
    dc->SetStretchBltMode(kvr::COLORONCOLOR);
    dc->FillRect({0, 0, screenWidth_, screenHeight_}, kWhite);
    if (!skins_.empty()) {
        const kvr::Bitmap& skin = *skins_[static_cast<size_t>(pageIndex) % skins_.size()];
        dc->StretchBlt(0, 0, screenWidth_, screenHeight_, skin, 0, 0, skin.Width(), skin.Height(),
                       kvr::SRCCOPY);
    }
    shownPage_ = pageIndex + 1;
    pageOffsetX_ = -screenWidth_ * blockX_;
    pageOffsetY_ = -screenHeight_ * blockY_;
    UpdateCellOffset();
    UpdateScreenOffset();
    DrawGrid(*dc);
    DrawGlyphs(*dc);
    // The frame's context goes with the page turn; traced quads belong on the page canvas.
    const int start = PageStart();
    const int end = std::min(GlyphCount(), start + CellsPerPage());
    for (int i = std::max(0, start); i < end; ++i)
        glyphs_[static_cast<size_t>(i)]->SetPageCanvas(pageCanvas_.get());
    return dc;
}

// A page turn between its frames: the two pages rendered once, the frame composed from them.
struct TracePage::PageTurn {
    // 1 turns forward and any other value turns back.
    int direction = 1;
    RECT client{};
    // w, h: client size; dx, dy: how far the cover moves per frame.
    int w = 0;
    int h = 0;
    int dx = 0;
    int dy = 0;
    int frames = 0;
    int next = 0;  // the frame shown next
    // The 1-based page that becomes current when the turn ends.
    int endPage = 1;
    std::unique_ptr<kvr::Bitmap> baseBitmap;
    std::unique_ptr<kvr::Bitmap> coverBitmap;
    std::unique_ptr<kvr::Bitmap> frameBitmap;
    // After the bitmaps, so that they go first.
    std::unique_ptr<kvr::MemoryDC> base;
    std::unique_ptr<kvr::MemoryDC> cover;
    std::unique_ptr<kvr::MemoryDC> frame;
};

bool TracePage::BeginPageTurn(const RECT& client, int direction) {
    // A turn still running is finished first, so current below is already its end page.
    EndPageTurn(nullptr);
    const int current = currentPage_;
    // Forward is refused on the last page and backward on the first.
    if (direction == 1 ? current >= pageCount_ : current <= 1) return false;
    auto turn = std::make_unique<PageTurn>();
    turn->direction = direction;
    turn->client = client;
    turn->w = client.Width();
    turn->h = client.Height();
    turn->baseBitmap = kvr::Bitmap::Create(turn->w, turn->h);
    turn->coverBitmap = kvr::Bitmap::Create(turn->w, turn->h);
    turn->frameBitmap = kvr::Bitmap::Create(turn->w, turn->h);
    // When a bitmap cannot be made, no turn starts and the page stays as it is.
    if (!turn->baseBitmap || !turn->coverBitmap || !turn->frameBitmap) return false;
    // Forward: the next page is the base and the current page the cover that slides away.
    // Backward: the current page is the base and the previous page the cover that grows over it.
    const int a = direction == 1 ? current : current - 1;
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        turn->base = RenderOffscreen(a, *turn->baseBitmap);
        turn->cover = RenderOffscreen(a - 1, *turn->coverBitmap);
    }
    turn->frame = std::make_unique<kvr::MemoryDC>(CanvasFacts(turn->w, turn->h));
    turn->frame->SelectBitmap(turn->frameBitmap.get());
    // Example: width 800, step 20 and angle 90 give dx = round(160 * 1) = 160 and dy = 0, spread
    // 1, and 100 / 20 + 2 = 7 frames.
    const double r = turnAngle_ * 3.1415926 / 180;
    // w / 5 per frame for the defaults: rounding keeps the sine's last bit from costing a pixel.
    turn->dx = static_cast<int>(std::lround((turn->w * turnStep_ / 100) * std::sin(r)));
    turn->dy = static_cast<int>(std::lround(std::cos(r) * (turn->h * turnStep_ / 100)));
    const double spread = std::max(std::fabs(std::sin(r)), std::fabs(std::cos(r)));
    // 100 / turnStep_ divides integers first, so a step of 30 counts as 3. The two extra frames
    // let the cover leave the client completely.
    turn->frames = static_cast<int>((100 / turnStep_) / spread) + 2;
    turn->endPage = direction == 1 ? current + 1 : current - 1;
    turn_ = std::move(turn);
    return true;
}

bool TracePage::ShowPageTurnFrame(ViewSurface& view) {
    if (!turn_) return false;
    PageTurn& t = *turn_;
    // The frame number is taken before advancing, so the first call shows frame 0.
    const int k = t.next++;
    kvr::MemoryDC& frame = *t.frame;
    frame.FillRect({0, 0, t.w, t.h}, kWhite);
    frame.BitBlt(0, 0, t.w, t.h, *t.base, 0, 0, kvr::SRCCOPY);
    if (t.direction == 1) {
        // Forward, the cover shifts by k steps and is cut to what remains inside the client; at k
        // = 5 in the example it has gone.
        const int cw = std::max(0, t.w - k * t.dx);
        const int ch = std::max(0, t.h - k * t.dy);
        if (cw > 0 && ch > 0) frame.BitBlt(k * t.dx, k * t.dy, cw, ch, *t.cover, 0, 0, kvr::SRCCOPY);
    } else {
        // Backward, the cover's top-left part grows from the bottom-right corner; a zero step (dy
        // of 0 at 90 degrees) or an overshoot means the full extent.
        int cx = std::abs((k + 1) * t.dx);
        int cy = std::abs((k + 1) * t.dy);
        if (cx == 0 || cx > t.w) cx = t.w;
        if (cy == 0 || cy > t.h) cy = t.h;
        frame.BitBlt(t.w - cx, t.h - cy, cx, cy, *t.cover, 0, 0, kvr::SRCCOPY);
    }
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        kvr::DeviceContext& dc = view.SurfaceContext();
        dc.BitBlt(t.client.left, t.client.top, t.w, t.h, frame, 0, 0, kvr::SRCCOPY);
    }
    // Returns true while frames remain, so the caller keeps calling until false.
    view.RepaintNow();
    if (t.next < t.frames) return true;
    // The last frame shown is the end page already.
    EndPageTurn(nullptr);
    return false;
}

// Finishing early still lands on the end page. Given a view, the rendered page is copied into it
// at once.
void TracePage::EndPageTurn(ViewSurface* view) {
    if (!turn_) return;
    const RECT client = turn_->client;
    currentPage_ = turn_->endPage;
    shownPage_ = currentPage_.load();
    turn_.reset();
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        Render();
        // Cut short, the view still holds a half-turned frame.
        if (view != nullptr) Blit(client, view->SurfaceContext());
    }
    if (view != nullptr) view->RequestRepaint();
}

void TracePage::DrawGrid(kvr::DeviceContext& dc) {
    // Every cell of the page gets a grid, including cells past the last glyph.
    for (int i = 0; i < CellsPerPage(); ++i) {
        const POINT at = CellPosition(i);
        DrawGridCell(dc, at.x, at.y);
    }
}

void TracePage::DrawGridCell(kvr::DeviceContext& dc, int x, int y) {
    const int w = Pitch();
    const int h = Pitch();
    const kvr::LogPen oldPen = dc.SelectPen(kvr::LogPen{kvr::PS_SOLID, 1, kGridColor});
    // A solid square and cross through the middle, then dashed diagonals; the original pen comes
    // back at the end.
    const POINT square[] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
    dc.Polyline(square);
    dc.MoveTo(x, y + h / 2);
    dc.LineTo(x + w, y + h / 2);
    dc.MoveTo(x + w / 2, y);
    dc.LineTo(x + w / 2, y + h);
    dc.SelectPen(kvr::LogPen{kvr::PS_DASH, 1, kGridColor});
    dc.MoveTo(x, y);
    dc.LineTo(x + w, y + h);
    dc.MoveTo(x + w, y);
    dc.LineTo(x, y + h);
    dc.SelectPen(oldPen);
}

// Page delay and size level are pushed into each glyph before it draws, because glyph coordinates
// are divided by the size level.
void TracePage::DrawGlyphs(kvr::DeviceContext& dc) {
    const int start = PageStart();
    const int end = std::min(GlyphCount(), start + CellsPerPage());
    for (int i = std::max(0, start); i < end; ++i) {
        TraceGlyph& glyph = *glyphs_[static_cast<size_t>(i)];
        glyph.SetDelay(delay_);
        glyph.SetSizeLevel(sizeLevel_);
        const POINT at = CellPosition(i - start);
        glyph.Draw(dc, at.x, at.y);
        // Yielding between glyphs lets other threads run during a long page draw.
        std::this_thread::yield();
    }
}

// Returns the absolute glyph index under a view point, or -1. Bounds are inclusive, so with no
// spacing a shared edge pixel goes to the earlier cell.
int TracePage::CellIndexAt(int x, int y) const {
    const int pitch = Pitch();
    const int start = PageStart();
    const int end = std::min(GlyphCount(), start + CellsPerPage());
    for (int i = std::max(0, start); i < end; ++i) {
        const int n = i - start;
        const int cx = scrollX_ + x - charSpacing_ - (n % columns_) * (pitch + charSpacing_);
        const int cy = scrollY_ + y - lineSpacing_ - (n / columns_) * (pitch + lineSpacing_);
        if (cx >= 0 && cx <= pitch && cy >= 0 && cy <= pitch) return i;
    }
    return -1;
}

// Returns the 1-based glyph and 1-based stroke under the point, or a default Hit when none
// matches.
TracePage::Hit TracePage::HitTest(int x, int y) const {
    const int pitch = Pitch();
    const int start = PageStart();
    const int end = std::min(GlyphCount(), start + CellsPerPage());
    for (int i = std::max(0, start); i < end; ++i) {
        const int n = i - start;
        const int cx = scrollX_ + x - charSpacing_ - (n % columns_) * (pitch + charSpacing_);
        const int cy = scrollY_ + y - lineSpacing_ - (n / columns_) * (pitch + lineSpacing_);
        if (cx < 0 || cx > pitch || cy < 0 || cy > pitch) continue;
        TraceGlyph& glyph = *glyphs_[static_cast<size_t>(i)];
        glyph.SetDelay(delay_);
        glyph.SetSizeLevel(sizeLevel_);
        // The point is passed relative to the cell's top-left, as TraceGlyph::HitTest expects.
        const int stroke = glyph.HitTest(cx, cy);
        if (stroke > 0) return {i + 1, stroke};
    }
    return {};
}

// The viewport origin is moved to the cell so that the frame and outline draw at 0, 0, then
// restored. Returns the hovered character, or empty when the point is over no cell or over the
// same cell as before.
std::wstring TracePage::Hover(kvr::DeviceContext& dc, int x, int y) {
    const int g = CellIndexAt(x, y);
    const int hovered = hovered_;
    const POINT oldOrigin = dc.GetViewportOrg();
    std::wstring result;
    if (hovered >= 0 && hovered < GlyphCount() && g != hovered) {
        const POINT cell = CellPosition(hovered - PageStart());
        dc.SetViewportOrg(cell.x - scrollX_ - pageOffsetX_, cell.y - scrollY_ - pageOffsetY_);
        // Undo exactly the outline that was drawn, whatever the practice flag says by now.
        if (expectedOn_ == hovered) {
            glyphs_[static_cast<size_t>(hovered)]->HideExpectedStroke(dc, 0, 0);
            expectedOn_ = -1;
        }
        // The frame is drawn by inversion, so drawing it again erases it.
        UnmarkHoveredCell(dc);
    }
    if (g >= 0 && g != hovered) {
        const POINT cell = CellPosition(g - PageStart());
        dc.SetViewportOrg(cell.x - scrollX_ - pageOffsetX_, cell.y - scrollY_ - pageOffsetY_);
        // An outline is shown only in practice mode, never over the glyph being traced, and only
        // when no other outline is up.
        if (practice_ && g != traced_ && expectedOn_ < 0) {
            glyphs_[static_cast<size_t>(g)]->ShowExpectedStroke(dc, 0, 0);
            expectedOn_ = g;
        }
        MarkHoveredCell(dc);
        result = glyphs_[static_cast<size_t>(g)]->GetCharacter();
    }
    dc.SetViewportOrg(oldOrigin.x, oldOrigin.y);
    hovered_ = g;
    return result;
}

bool TracePage::RunRequest(TraceRequest request, const AnimationContext& context) {
    // Glyph and stroke numbers in requests are 1-based.
    if (request.glyph <= 0 || request.stroke <= 0) return false;
    // A request taken before a relayout or a page turn may name a glyph that no longer exists or
    // is not on the page shown.
    const int index = request.glyph - 1;
    if (index >= GlyphCount() || index < PageStart() || index >= PageStart() + CellsPerPage()) return false;
    // While traced_ names this glyph, Render lays the stroke canvas over its cell.
    traced_ = index;
    UpdateCellOffset();
    UpdateScreenOffset();
    TraceGlyph& glyph = *glyphs_[static_cast<size_t>(index)];
    glyph.SetDelay(delay_);
    glyph.SetSizeLevel(sizeLevel_);
    auto completeWhenClicked = [&] {
        // When a stop was asked for and click_ is set, CompleteCurrentStroke is called for the
        // traced glyph.
        if (stop_ && click_) CompleteTracedStroke(context.view);
    };
    if (!practice_) {
        glyph.AnimateStroke(request.stroke, context);
        completeWhenClicked();
    } else if (request.stroke == glyph.NextExpected() + 1) {
        // The outline the learner must trace next is toggled in the view with the drawing lock held,
        // so hover and tracing never invert it twice.
        auto onView = [&](auto step) {
            if (context.view == nullptr) return;
            {
                std::lock_guard<std::mutex> hold(g_drawLock);
                kvr::DeviceContext& dc = context.view->SurfaceContext();
                const POINT cell = CellPosition(index - PageStart());
                step(dc, cell.x - scrollX_ - pageOffsetX_, cell.y - scrollY_ - pageOffsetY_);
            }
            // The repaint is requested after the lock is released.
            context.view->RequestRepaint();
        };
        onView([&](kvr::DeviceContext& dc, int x, int y) {
            if (expectedOn_ != index) return;
            glyph.HideExpectedStroke(dc, x, y);
            expectedOn_ = -1;
        });
        glyph.AnimateStroke(request.stroke, context);
        completeWhenClicked();
        glyph.AdvanceExpected();
        onView([&](kvr::DeviceContext& dc, int x, int y) {
            // The next outline appears only if the pointer still rests on this glyph and no
            // outline is showing.
            if (hovered_ != index || expectedOn_ >= 0) return;
            glyph.ShowExpectedStroke(dc, x, y);
            expectedOn_ = index;
        });
    }
    // Cleared so later renders no longer overlay the stroke canvas on this cell.
    traced_ = -1;
    return true;
}

void TracePage::CompleteTracedStroke(ViewSurface* view) {
    const int traced = traced_;
    if (traced >= 0 && traced < GlyphCount())
        glyphs_[static_cast<size_t>(traced)]->CompleteCurrentStroke(view);
}

// Only glyphs on the shown page get the flag; glyphs on other pages keep their old one.
void TracePage::SetStopFlag(bool flag) {
    stop_ = flag;
    const int start = PageStart();
    const int end = std::min(GlyphCount(), start + CellsPerPage());
    for (int i = std::max(0, start); i < end; ++i) glyphs_[static_cast<size_t>(i)]->SetStopFlag(flag);
}

void TracePage::ClearTracing() {
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        // The wipe takes the drawing lock like other stroke-canvas drawing.
        strokeCanvas_->FillRect({0, 0, kGlyphBox, kGlyphBox}, kWhite);
    }
    click_ = false;
    const int start = PageStart();
    const int end = std::min(GlyphCount(), start + CellsPerPage());
    for (int i = std::max(0, start); i < end; ++i) glyphs_[static_cast<size_t>(i)]->ClearDone();
}

// Queues every stroke of the page in glyph order, then stroke order, both 1-based as RunRequest
// expects.
void TracePage::QueueAllStrokes(TraceRequestQueue& queue) {
    const int start = PageStart();
    const int end = std::min(GlyphCount(), start + CellsPerPage());
    for (int i = std::max(0, start); i < end; ++i) {
        for (int s = 1; s <= glyphs_[static_cast<size_t>(i)]->StrokeCount(); ++s) {
            queue.Push({i + 1, s});
            std::this_thread::yield();
        }
    }
}

void TracePage::MarkHoveredCell(kvr::DeviceContext& dc) {
    FrameCell(dc, 0x0000FF);
}

void TracePage::UnmarkHoveredCell(kvr::DeviceContext& dc) {
    FrameCell(dc, kGridColor);
}

// Under R2_NOT only the inversion counts, so a second frame restores what the first inverted.
void TracePage::FrameCell(kvr::DeviceContext& dc, kvr::COLORREF colour) {
    const int oldRop = dc.SetROP2(kvr::R2_NOT);
    const kvr::LogPen oldPen = dc.SelectPen(kvr::LogPen{kvr::PS_SOLID, 1, colour});
    const int pitch = Pitch();
    const POINT frame[] = {{0, 0}, {pitch, 0}, {pitch, pitch}, {0, pitch}, {0, 0}};
    dc.Polyline(frame);
    dc.SelectPen(oldPen);
    dc.SetROP2(oldRop);
}
