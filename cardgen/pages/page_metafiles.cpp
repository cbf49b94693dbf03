#include "cardgen/pages/page_metafiles.h"

#include <mutex>

#include "cardgen/library/library_files.h"
#include "cardgen/pages/card_layout.h"
#include "platform/gdi/emf_player.h"
#include "platform/gdi/emf_writer.h"

namespace pelgrum {

namespace {

constexpr int32_t kBoldWeight = 600;
constexpr int32_t kPlainWeight = 200;

std::mutex g_headPictureLock;
std::mutex g_bottomPictureLock;

std::unique_ptr<kvr::DeviceContext> RecordMetafile(const kvr::RECT& frame,
                                                   const kvr::DeviceFacts& reference) {
    return std::make_unique<kvr::EmfDC>(frame, reference, &CardFontMetrics());
}

void PlayPicture(PageMetafiles& pages, const PictureRegion& region, const std::wstring& path,
                 std::mutex& lock) {
    const kvr::RECT target{region.x, region.y, region.x + region.width, region.y + region.height};
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<kvr::EnhMetaFile> picture;
    for (MetafilePage* page : {&pages.question, &pages.answer}) {
        if (!page->dc) continue;
        if (!picture) picture = kvr::EnhMetaFile::FromFile(path);
        if (!picture) return;
        kvr::PlayEnhMetaFile(*page->dc, *picture, target);
    }
}

}  // namespace

kvr::DeviceFacts ReferenceScreenFacts() {
    kvr::DeviceFacts facts = kvr::DeviceFacts::Screen(1280, 960);
    facts.horzSizeMm = 320;
    facts.vertSizeMm = 240;
    return facts;
}

kvr::FontMetricsProvider& CardFontMetrics() {
    // The host's GUI application measures the real fonts; without one the metrics are fixed.
    return kvr::DefaultFontMetrics();
}

void MetafilePageInit(MetafilePage& page, const std::wstring& path, const kvr::DeviceFacts& screen) {
    page.dc.reset();
    page.font.reset();
    page.path = path;
    page.fileOpened = false;
    page.xFactor = static_cast<float>(screen.Get(kvr::HORZSIZE) * 100.0 / screen.Get(kvr::HORZRES));
    page.yFactor = static_cast<float>(screen.Get(kvr::VERTSIZE) * 100.0 / screen.Get(kvr::VERTRES));
}

std::unique_ptr<PageMetafiles> CreatePageMetafiles(const kvr::RECT& page, const std::wstring& questionPath,
                                                   const std::wstring& answerPath,
                                                   const PageRecorderFactory& recorder) {
    const kvr::DeviceFacts screen = ReferenceScreenFacts();
    auto pages = std::make_unique<PageMetafiles>();
    MetafilePageInit(pages->question, questionPath, screen);
    MetafilePageInit(pages->answer, answerPath, screen);
    for (MetafilePage* p : {&pages->question, &pages->answer}) {
        // Both pages take the question page's size.
        const kvr::RECT frame{
            static_cast<int32_t>(page.left * p->xFactor), static_cast<int32_t>(page.top * p->yFactor),
            static_cast<int32_t>(page.right * p->xFactor), static_cast<int32_t>(page.bottom * p->yFactor)};
        p->dc = recorder ? recorder(frame, screen) : RecordMetafile(frame, screen);
    }
    return pages;
}

bool SaveMetafilePage(MetafilePage& page) {
    page.font.reset();
    bool written = false;
    if (auto* emf = dynamic_cast<kvr::EmfDC*>(page.dc.get()))
        written = emf->SaveTo(page.path, &page.fileOpened);
    page.dc.reset();
    page.path.clear();
    return written;
}

bool ClosePageMetafiles(PageMetafiles& pages) {
    const bool answer = SaveMetafilePage(pages.answer);
    const bool question = SaveMetafilePage(pages.question);
    return answer && question;
}

std::unique_ptr<kvr::Font> CreateFaceFont(const std::wstring& faceName, int32_t pixelHeight, bool bold) {
    kvr::LogFont lf;
    lf.height = pixelHeight;
    lf.weight = bold ? kBoldWeight : kPlainWeight;
    lf.charSet = kvr::GB2312_CHARSET;
    lf.faceName = faceName;
    return kvr::Font::Create(lf);
}

void SelectFaceFont(MetafilePage& page, const std::wstring& faceName, int32_t pixelHeight, bool bold) {
    page.font = CreateFaceFont(faceName, pixelHeight, bold);
    // A refused font leaves the page's previous font selected.
    if (page.dc) page.dc->SelectFont(page.font.get());
}

int32_t TextWidth(const MetafilePage& page, const std::wstring& text) {
    return page.dc ? page.dc->GetTextExtent(text).cx : 0;
}

int32_t TextHeight(const MetafilePage& page, const std::wstring& text) {
    return page.dc ? page.dc->GetTextExtent(text).cy : 0;
}

void DrawTextInRect(const std::wstring& text, MetafilePage& page, const kvr::RECT& rect, unsigned flags) {
    if (!page.dc) return;
    kvr::RECT r = rect;
    const int32_t available = r.right - r.left;
    if (TextWidth(page, text) <= available) {
        page.dc->DrawText(text, r, flags);
        return;
    }
    std::wstring line;
    auto flush = [&] {
        kvr::RECT target = r;
        page.dc->DrawText(line, target, flags);
        r.top += TextHeight(page, line);
    };
    for (wchar_t ch : text) {
        const std::wstring one(1, ch);
        if (ch == L'\n' || TextWidth(page, line) + TextWidth(page, one) > available) {
            flush();
            line = ch == L'\n' ? std::wstring() : one;
        } else {
            line += ch;
        }
    }
    if (!line.empty()) flush();
}

void DrawLine(MetafilePage& page, kvr::COLORREF color, int32_t penWidth, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2) {
    if (!page.dc) return;
    kvr::LogPen previous = page.dc->SelectPen(kvr::LogPen{kvr::PS_SOLID, penWidth, color});
    page.dc->MoveTo(x1, y1);
    page.dc->LineTo(x2, y2);
    page.dc->SelectPen(previous);
}

void DrawRectOutline(MetafilePage& page, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t penWidth) {
    if (!page.dc) return;
    kvr::LogPen previous = page.dc->SelectPen(kvr::LogPen{kvr::PS_SOLID, penWidth, 0});
    const kvr::POINT path[] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}, {x, y}};
    page.dc->Polyline(path);
    page.dc->SelectPen(previous);
}

void FillPolygon(MetafilePage& page, const std::vector<kvr::POINT>& points, kvr::COLORREF color) {
    if (!page.dc || points.empty()) return;
    kvr::Region region = kvr::Region::FromPolygon(points, kvr::ALTERNATE);
    page.dc->FillRgn(region, color);
}

void PlayHeadPicture(PageMetafiles& pages, const PageLayout& layout, const std::wstring& baseDir) {
    PlayPicture(pages, layout.head, LibraryFilePath(baseDir, kHeadPictureFile), g_headPictureLock);
}

void PlayBottomPicture(PageMetafiles& pages, const PageLayout& layout, const std::wstring& baseDir) {
    PlayPicture(pages, layout.bottom, LibraryFilePath(baseDir, kBottomPictureFile), g_bottomPictureLock);
}

}  // namespace pelgrum
