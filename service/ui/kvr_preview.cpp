/*
 * Draws the download window's preview miniature with kvr device-context calls into an off-screen
 * MemoryDC; paintEvent only copies that surface. ShowItem records the item kind and passes it to
 * DrawMiniature, which switches on the kind. Background clears the surface, draws the sunken frame
 * and whitens the areas that kind uses. Renderers registered with SetPreviewDrawer in a per-kind
 * map take over the drawing for kinds 3, 4, 7 and 10 to 17; fixed drawing is used when none is
 * installed or it returns false. firstDraw_ is shared by all kinds, so only the first item of the
 * widget's life draws the kind's placeholder.
 */
#include "service/ui/kvr_preview.h"

#include <map>

#include <QPaintEvent>
#include <QPainter>

#include "platform/gdi/emf_player.h"
#include "service/reslib/res_lib.h"
#include "service/session/service_session.h"
#include "service/ui/progress_ctrl.h"

using kvr::RECT;

namespace {

// COLORREF layout: kCellColor is light red (255, 200, 200) and kCharColor is pure red.
constexpr kvr::COLORREF kCellColor = 0xC8C8FF;
constexpr kvr::COLORREF kCharColor = 0x0000FF;
constexpr kvr::COLORREF kRuleColor = 0xC8C8C8;
constexpr kvr::COLORREF kWhite = 0xFFFFFF;
constexpr wchar_t kDefaultPicture[] = L"预览_缺省图片.jpg";
// Indexed by kind - 10, covering exactly kinds 10 to 17.
constexpr const wchar_t* kBookPictures[] = {L"预览_笔记本.jpg", L"预览_数学作业本.jpg",  L"预览_作文本.jpg",
                                            L"预览_生字本.jpg", L"预览_拼音本.jpg",      L"预览_英文本.jpg",
                                            L"预览_五线谱.jpg", L"预览_田字格练习本.jpg"};
constexpr wchar_t kPromotionText[] =
    L"凯瓦隆资源库\n\n课文、唐诗、生字表\n\n成语填空、舒尔特表\n\n算术练习、题卡\n\n简笔画、图片\n\n"
    L"作业本、文本\n\n合订本\n\n一次下载，随时打印\n\n练字、识字、算术\n\n尽在凯瓦隆";

RECT Rect(int left, int top, int right, int bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

RECT Shrink(const RECT& r, int x, int y) {
    return Rect(r.left + x, r.top + y, r.right - x, r.bottom - y);
}

// A function-local static is built on first use, so registrations made during other static
// initialisation still find the map.
std::map<int, PreviewDrawer>& Drawers() {
    static std::map<int, PreviewDrawer> drawers;
    return drawers;
}

bool RunDrawer(int kind, kvr::DeviceContext& dc, const RECT& rect, const std::wstring& text,
               const unsigned char* data, int size) {
    // find is used rather than operator[] so that a lookup never inserts an empty entry; a missing
    // entry, an empty function and a drawer returning false all give false.
    auto found = Drawers().find(kind);
    return found != Drawers().end() && found->second && found->second(dc, rect, text, data, size);
}

void Pen(kvr::DeviceContext& dc, int style, kvr::COLORREF color) {
    kvr::LogPen pen;
    pen.style = style;
    pen.color = color;
    dc.SelectPen(pen);
}

void Line(kvr::DeviceContext& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// The text after the first ":" or "：", empty without one.
std::wstring NamePart(const std::wstring& text) {
    // Either the ASCII or the full-width colon counts; for example "图片:a.jpg" gives "a.jpg", and
    // text without a colon gives an empty name.
    const size_t colon = text.find_first_of(L":：");
    return colon == std::wstring::npos ? std::wstring() : text.substr(colon + 1);
}

void PlainFrame(kvr::DeviceContext& dc, const RECT& r) {
    Pen(dc, kvr::PS_SOLID, kRuleColor);
    kvr::LogBrush hollow;
    // A null brush makes Rectangle draw only the outline, leaving the area's white fill visible.
    hollow.style = kvr::BS_NULL;
    dc.SelectBrush(hollow);
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
}

}  // namespace

PreviewDrawer SetPreviewDrawer(int kind, PreviewDrawer drawer) {
    // operator[] creates an empty entry on first install, so the first call returns an empty
    // function; the returned value lets a caller restore the earlier drawer.
    PreviewDrawer previous = std::move(Drawers()[kind]);
    Drawers()[kind] = std::move(drawer);
    return previous;
}

ZtKVRPreview::ZtKVRPreview(const QRect& geometry, QWidget* parent, ZtResLib* library)
    : QWidget(parent), library_(library) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The dialog passes an inclusive QRect, so w = 235 and h = 162; main_ (61 to 172) is centred,
    // and left_ and right_ split the width for the two-area kinds.
    const int w = geometry.width(), h = geometry.height();
    client_ = Rect(0, 0, w, h);
    // frame_ stops one pixel short because its lines are drawn on the last pixel row and column.
    frame_ = Rect(0, 0, w - 1, h - 1);
    left_ = Rect(4, 3, 115, h - 3);
    main_ = Rect(61, 3, 172, h - 3);
    right_ = Rect(w - 117, 3, w - 5, h - 3);
    dc_ = std::make_unique<kvr::MemoryDC>(kvr::DeviceFacts::Screen(w, h), w, h);
    charFont_ = kvr::CreateGbFont(70, L"宋体", false);
    // The surface is filled before the first paint, which the opaque-paint attribute relies on,
    // since paintEvent draws nothing but this image.
    Background(0);
    update();
}

ZtKVRPreview::~ZtKVRPreview() = default;

const QImage& ZtKVRPreview::Surface() const {
    return *dc_->SourceImage();
}

void ZtKVRPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Surface());
}

void ZtKVRPreview::Background(int kind) {
    kvr::DeviceContext& dc = *dc_;
    dc.FillRect(client_, kFaceColor);
    Pen(dc, kvr::PS_SOLID, kShadowColor);
    Line(dc, frame_.right, frame_.top, frame_.left, frame_.top);
    // Shadow on the top and left with highlight on the bottom and right gives a sunken border.
    dc.LineTo(frame_.left, frame_.bottom);
    Pen(dc, kvr::PS_SOLID, kHighlightColor);
    dc.LineTo(frame_.right, frame_.bottom);
    dc.LineTo(frame_.right, frame_.top);
    // Kinds 4 and 10 to 17 whiten the left and right areas; 0 to 3, 5 and 7 to 9 whiten the main
    // area; any other kind leaves the main area grey.
    if (kind == 4 || (kind >= 10 && kind <= 17)) {
        dc.FillRect(left_, kWhite);
        dc.FillRect(right_, kWhite);
    } else if (kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 7 || kind == 8 ||
               kind == 9) {
        dc.FillRect(main_, kWhite);
    } else {
        dc.FillRect(main_, kFaceColor);
    }
}

// Draws a 米字格 cell: a solid border with dotted diagonals and dotted centre lines.
void ZtKVRPreview::DrawCell(const RECT& cell) {
    kvr::DeviceContext& dc = *dc_;
    Pen(dc, kvr::PS_SOLID, kCellColor);
    Line(dc, cell.left, cell.top, cell.right, cell.top);
    dc.LineTo(cell.right, cell.bottom);
    dc.LineTo(cell.left, cell.bottom);
    dc.LineTo(cell.left, cell.top);
    Pen(dc, kvr::PS_DOT, kCellColor);
    Line(dc, cell.left, cell.top, cell.right, cell.bottom);
    Line(dc, cell.right, cell.top, cell.left, cell.bottom);
    const int midY = (cell.top + cell.bottom) / 2, midX = (cell.left + cell.right) / 2;
    Line(dc, cell.left, midY, cell.right, midY);
    Line(dc, midX, cell.top, midX, cell.bottom);
}

bool ZtKVRPreview::DrawPicture(const std::wstring& name, const RECT& rect, int half) {
    QImage picture;
    if (LoadCachedImage(library_ ? *library_ : GlobalResLib(), name, picture) != 1 || picture.isNull())
        return false;
    auto bitmap = kvr::Bitmap::FromImage(picture);
    if (!bitmap) return false;
    const int w = bitmap->Width(), h = bitmap->Height();
    // half 0 takes the whole image, 1 the top half and 2 the bottom half; for a height of 100,
    // half 2 copies rows 50 to 99.
    const int sy = half == 2 ? h / 2 : 0;
    const int sh = half == 0 ? h : h / 2;
    return dc_->StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), *bitmap, 0, sy, w, sh,
                           kvr::SRCCOPY);
}

void ZtKVRPreview::ShowItem(const std::wstring& text, const unsigned char* data, int kind, int size) {
    // A kind-0 item never replaces a miniature once a non-zero kind has been shown.
    if (kind == 0 && kind_ != 0) return;
    kind_ = kind;
    DrawMiniature(text, data, kind, size);
    update();
}

void ZtKVRPreview::DrawMiniature(const std::wstring& text, const unsigned char* data, int kind, int size) {
    kvr::DeviceContext& dc = *dc_;
    // Kinds that show the default picture until their first item arrives.
    auto firstDefault = [&] {
        if (!firstDraw_) return;
        firstDraw_ = false;
        Background(kind);
        DrawPicture(kDefaultPicture, main_, 0);
    };
    switch (kind) {
        case 1: {
            firstDraw_ = false;
            Background(kind);
            const auto font = kvr::CreateGbFont(4, L"宋体", false);
            dc.SelectFont(font.get());
            dc.SetTextColor(0);
            dc.SetBkMode(kvr::TRANSPARENT);
            RECT r = Rect(main_.left + 10, main_.top + 20, main_.right - 10, main_.bottom - 10);
            dc.DrawText(kPromotionText, r, 0);
            // charFont_ is reselected before the temporary font goes out of scope, so the DC is
            // not left holding the destroyed font.
            dc.SelectFont(charFont_.get());
            break;
        }
        case 2: {
            wchar_t c = 0;
            // Scans backwards for the last CJK unified ideograph, so "生字:山水" shows 水.
            for (auto it = text.rbegin(); it != text.rend(); ++it) {
                if (*it >= 0x4E00 && *it <= 0x9FA5) {
                    c = *it;
                    break;
                }
            }
            const RECT cell = Rect(main_.left + 10, main_.top + 35, main_.right - 10, main_.bottom - 35);
            if (firstDraw_) {
                firstDraw_ = false;
                Background(kind);
                DrawCell(cell);
            }
            // Text without an ideograph leaves the previous glyph in place.
            if (c != 0) {
                Background(kind);
                DrawCell(cell);
                dc.SelectFont(charFont_.get());
                dc.SetBkMode(kvr::TRANSPARENT);
                dc.SetTextColor(kCharColor);
                dc.TextOut(cell.left + 10, cell.top + 10, std::wstring(1, c));
            }
            break;
        }
        case 3: {
            firstDefault();
            const std::wstring name = NamePart(text);
            if (!name.empty()) {
                Background(kind);
                const RECT area = Shrink(main_, 5, 10);
                // The drawer receives the file name; without one, the cached picture of that name
                // is drawn.
                if (!RunDrawer(3, dc, area, name, nullptr, 0)) DrawPicture(name, area, 0);
            }
            break;
        }
        case 4: {
            // On first draw, each area gets four 3-by-3 grids, one centred in each quadrant; a
            // 55-by-70 quadrant places its 45-by-57 grid at offset 5, 6.
            if (firstDraw_) {
                firstDraw_ = false;
                Background(kind);
                Pen(dc, kvr::PS_SOLID, kRuleColor);
                for (const RECT& area : {Shrink(left_, 0, 8), Shrink(right_, 0, 8)}) {
                    const int qw = area.Width() / 2, qh = area.Height() / 2;
                    for (int q = 0; q < 4; ++q) {
                        const int qx = area.left + (q % 2) * qw, qy = area.top + (q / 2) * qh;
                        const int x = qx + (qw - 45) / 2, y = qy + (qh - 57) / 2;
                        for (int i = 0; i < 4; ++i) Line(dc, x, y + 19 * i, x + 45, y + 19 * i);
                        for (int i = 0; i < 4; ++i) Line(dc, x + 15 * i, y, x + 15 * i, y + 57);
                    }
                }
            }
            const std::wstring name = NamePart(text);
            if (!name.empty()) {
                Background(kind);
                const RECT upper = Shrink(left_, 5, 10), lower = Shrink(right_, 5, 10);
                // Upper half into the left area with drawer size 1, lower half into the right area
                // with size 0.
                if (!RunDrawer(4, dc, upper, name, nullptr, 1)) DrawPicture(name, upper, 1);
                if (!RunDrawer(4, dc, lower, name, nullptr, 0)) DrawPicture(name, lower, 2);
            }
            break;
        }
        case 5: {
            firstDefault();
            // Head and tail files are skipped, and bytes that fail to parse as a metafile leave
            // the previous miniature in place.
            if (data != nullptr && size > 0 && text.find(L"头部文件") == std::wstring::npos &&
                text.find(L"尾部文件") == std::wstring::npos) {
                if (auto emf = kvr::EnhMetaFile::FromBytes({data, static_cast<size_t>(size)})) {
                    Background(kind);
                    kvr::PlayEnhMetaFile(dc, *emf, Shrink(main_, 5, 10));
                }
            }
            break;
        }
        case 7: {
            firstDefault();
            if (!text.empty()) {
                Background(kind);
                const RECT area = Shrink(main_, 5, 10);
                // Without a drawer, the text is word-wrapped in a 12-pixel font.
                if (!RunDrawer(7, dc, area, text, data, size)) {
                    const auto font = kvr::CreateGbFont(12, L"宋体", false);
                    dc.SelectFont(font.get());
                    dc.SetTextColor(0);
                    dc.SetBkMode(kvr::TRANSPARENT);
                    RECT r = area;
                    dc.DrawText(text, r, kvr::DT_WORDBREAK);
                    dc.SelectFont(charFont_.get());
                }
            }
            break;
        }
        default:
            // Kinds 10 to 17 draw only on the widget's first item: the book picture goes on the
            // left and the template on the right, with a narrower inset for kind 16 and a taller
            // one for kind 11. Kinds 6, 8 and 9 draw nothing.
            if (kind >= 10 && kind <= 17 && firstDraw_) {
                firstDraw_ = false;
                Background(kind);
                DrawPicture(kBookPictures[kind - 10], left_, 0);
                const int dx = kind == 16 ? 8 : 10, dy = kind == 11 ? 15 : 5;
                const RECT area = Shrink(right_, dx, dy);
                if (!RunDrawer(kind, dc, area, text, data, size)) PlainFrame(dc, area);
            }
            break;
    }
}
