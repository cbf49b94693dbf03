#include "cardgen/tools/card_pictures.h"

#include <cmath>
#include <string>

#include "cardgen/pages/page_metafiles.h"
#include "platform/gdi/emf_writer.h"

namespace pelgrum {

namespace {

// Fixed metrics keep the files the same on every machine; the faces are Chinese, one em a character.
kvr::FixedMetrics g_metrics;

constexpr kvr::COLORREF kFrameBlue = kvr::RGB(70, 130, 180);
constexpr kvr::COLORREF kPaleBlue = kvr::RGB(238, 246, 255);
constexpr kvr::COLORREF kLineBlue = kvr::RGB(150, 190, 225);
constexpr kvr::COLORREF kStarGold = kvr::RGB(255, 200, 60);
constexpr kvr::COLORREF kStarEdge = kvr::RGB(230, 150, 30);
constexpr kvr::COLORREF kInk = kvr::RGB(50, 80, 120);

// A picture of width x height pixels of the reference screen, its frame exactly that size.
kvr::EmfDC MakePicture(int32_t width, int32_t height) {
    const kvr::DeviceFacts screen = ReferenceScreenFacts();
    const int32_t perPixel = screen.horzSizeMm * 100 / screen.horzRes;
    return kvr::EmfDC({0, 0, width * perPixel, height * perPixel}, screen, &g_metrics);
}

void Star(kvr::DeviceContext& dc, int32_t cx, int32_t cy, int32_t radius) {
    std::vector<kvr::POINT> points;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? radius : radius * 0.4;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        points.push_back({cx + static_cast<int32_t>(std::lround(r * std::cos(angle))),
                          cy + static_cast<int32_t>(std::lround(r * std::sin(angle)))});
    }
    dc.SelectPen({kvr::PS_SOLID, 1, kStarEdge});
    dc.SelectBrush({kvr::BS_SOLID, kStarGold});
    dc.Polygon(points);
}

void CentredText(kvr::DeviceContext& dc, const std::wstring& text, kvr::RECT rect, int32_t height) {
    kvr::LogFont font;
    font.height = height;
    font.weight = kvr::FW_NORMAL;
    font.charSet = kvr::GB2312_CHARSET;
    font.faceName = L"楷体";
    dc.SelectFont(font);
    dc.SetTextColor(kInk);
    dc.SetBkMode(kvr::TRANSPARENT);
    dc.DrawText(text, rect, kvr::DT_SINGLELINE | kvr::DT_VCENTER | kvr::DT_CENTER);
}

}  // namespace

std::vector<uint8_t> DrawHeadPicture() {
    // 725 x 63 pixels: bounds 724 by 62, the ratio 31 : 362.
    kvr::EmfDC dc = MakePicture(725, 63);
    dc.SelectPen({kvr::PS_SOLID, 1, kFrameBlue});
    dc.SelectBrush({kvr::BS_SOLID, kPaleBlue});
    dc.Rectangle(0, 0, 725, 63);
    dc.SelectPen({kvr::PS_SOLID, 1, kLineBlue});
    dc.SelectBrush({kvr::BS_NULL, 0});
    dc.Rectangle(3, 3, 722, 60);
    Star(dc, 31, 31, 20);
    Star(dc, 693, 31, 20);
    CentredText(dc, L"姓名：________  班级：______  日期：______  得分：______", {60, 0, 665, 63}, 24);
    return dc.Finish();
}

std::vector<uint8_t> DrawBottomPicture() {
    // 647 x 49 pixels: bounds 646 by 48, the ratio 24 : 323.
    kvr::EmfDC dc = MakePicture(647, 49);
    dc.SelectPen({kvr::PS_NULL, 1, 0});
    dc.SelectBrush({kvr::BS_SOLID, kPaleBlue});
    dc.Rectangle(0, 0, 647, 49);
    dc.SelectPen({kvr::PS_SOLID, 1, kFrameBlue});
    dc.MoveTo(0, 6);
    dc.LineTo(646, 6);
    dc.SelectBrush({kvr::BS_SOLID, kLineBlue});
    for (int32_t x : {14, 36, 611, 633}) dc.Ellipse(x - 6, 21, x + 6, 33);
    CentredText(dc, L"认真审题  仔细计算  书写工整  检查验算", {50, 8, 597, 49}, 22);
    return dc.Finish();
}

}  // namespace pelgrum
