// The two pages of a card (question and answer), each recorded as an enhanced metafile against a
// reference screen, and the few drawing primitives every sheet drawer uses: fonts by face name,
// text fitted into a rectangle, lines, outlines, filled polygons and the head and bottom pictures.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardgen/pages/page_layout.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"

namespace pelgrum {

struct MetafilePage {
    float xFactor = 0.0f;  // hundredths of a millimetre per reference pixel
    float yFactor = 0.0f;
    std::unique_ptr<kvr::DeviceContext> dc;  // null when the page is not open
    std::unique_ptr<kvr::Font> font;
    std::wstring path;
    bool fileOpened = false;  // the save opened the file, whether or not it then wrote it whole
};

struct PageMetafiles {
    int32_t elementGap = 5;  // pixels the element drawers leave after each element
    MetafilePage question;
    MetafilePage answer;
};

// Records one page: the device context for a frame (hundredths of a millimetre) against the
// reference device. The default records an enhanced metafile; tests record display lists.
using PageRecorderFactory = std::function<std::unique_ptr<kvr::DeviceContext>(
    const kvr::RECT& frame, const kvr::DeviceFacts& reference)>;

// The screen the pages are recorded against: 320 mm over 1280 pixels and 240 mm over 960, so one
// page pixel is 0.25 mm and a 496 x 702 page has a 12400 x 17550 frame.
kvr::DeviceFacts ReferenceScreenFacts();

// The metrics the default recorder measures text with: the real fonts when the host runs a GUI
// application (the library never creates one), fixed metrics otherwise.
kvr::FontMetricsProvider& CardFontMetrics();

void MetafilePageInit(MetafilePage& page, const std::wstring& path, const kvr::DeviceFacts& screen);
std::unique_ptr<PageMetafiles> CreatePageMetafiles(const kvr::RECT& page, const std::wstring& questionPath,
                                                   const std::wstring& answerPath,
                                                   const PageRecorderFactory& recorder = {});
// Saves the answer page, then the question page; true when both files were written.
bool ClosePageMetafiles(PageMetafiles& pages);
// Releases the font, ends the recording and writes the file (enhanced-metafile pages only).
bool SaveMetafilePage(MetafilePage& page);

std::unique_ptr<kvr::Font> CreateFaceFont(const std::wstring& faceName, int32_t pixelHeight, bool bold);
void SelectFaceFont(MetafilePage& page, const std::wstring& faceName, int32_t pixelHeight, bool bold);

// Draws the text with the DrawText flags; a text too wide for the rectangle is broken by hand,
// character by character and at each "\n", every line lower by its measured height.
void DrawTextInRect(const std::wstring& text, MetafilePage& page, const kvr::RECT& rect, unsigned flags);
int32_t TextWidth(const MetafilePage& page, const std::wstring& text);
int32_t TextHeight(const MetafilePage& page, const std::wstring& text);
void DrawLine(MetafilePage& page, kvr::COLORREF color, int32_t penWidth, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2);
void DrawRectOutline(MetafilePage& page, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t penWidth);
void FillPolygon(MetafilePage& page, const std::vector<kvr::POINT>& points, kvr::COLORREF color);

// Play the library's head or bottom picture stretched into its region on both open pages.
void PlayHeadPicture(PageMetafiles& pages, const PageLayout& layout, const std::wstring& baseDir);
void PlayBottomPicture(PageMetafiles& pages, const PageLayout& layout, const std::wstring& baseDir);

}  // namespace pelgrum
