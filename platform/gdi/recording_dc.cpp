#include "platform/gdi/recording_dc.h"

#include <QImage>
#include <sstream>

#include "platform/text/text_codec.h"

namespace kvr {

namespace {

void PutRect(std::ostringstream& os, const RECT& r) {
    os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

void PutPoints(std::ostringstream& os, const std::vector<POINT>& pts) {
    for (const POINT& p : pts) os << " (" << p.x << ',' << p.y << ')';
}

void PutPen(std::ostringstream& os, const LogPen& pen) {
    os << " pen{" << pen.style << ',' << pen.width << ",#" << std::hex << pen.color << std::dec << '}';
}

void PutBrush(std::ostringstream& os, const LogBrush& brush) {
    os << " brush{" << brush.style << ",#" << std::hex << brush.color << std::dec << '}';
}

}  // namespace

std::string Describe(const DrawCall& call) {
    std::ostringstream os;
    switch (call.kind) {
        case DrawCall::Kind::Polyline:
            os << "Polyline";
            PutPoints(os, call.points.front());
            PutPen(os, call.pen);
            break;
        case DrawCall::Kind::Polygons:
            os << "Polygons";
            for (const auto& poly : call.points) {
                os << " [";
                PutPoints(os, poly);
                os << " ]";
            }
            PutPen(os, call.pen);
            PutBrush(os, call.brush);
            os << " fill " << call.fillMode;
            break;
        case DrawCall::Kind::Rectangle:
        case DrawCall::Kind::Ellipse:
            os << (call.kind == DrawCall::Kind::Rectangle ? "Rectangle " : "Ellipse ");
            PutRect(os, call.rect);
            PutPen(os, call.pen);
            PutBrush(os, call.brush);
            break;
        case DrawCall::Kind::FillRect:
            os << "FillRect ";
            PutRect(os, call.rect);
            os << " #" << std::hex << call.color << std::dec;
            break;
        case DrawCall::Kind::Text:
            os << "Text (" << call.text.origin.x << ',' << call.text.origin.y << ") \""
               << WideToUtf8(call.text.text) << "\" font " << WideToUtf8(call.text.font.faceName) << ' '
               << call.text.font.height << " #" << std::hex << call.text.color << std::dec;
            if (call.text.clip) {
                os << " clip ";
                PutRect(os, *call.text.clip);
            }
            break;
        case DrawCall::Kind::StretchImage:
            os << "StretchImage ";
            PutRect(os, call.rect);
            os << " from ";
            PutRect(os, call.source);
            os << " rop " << std::hex << call.rop << std::dec;
            break;
        case DrawCall::Kind::SetClip:
            os << "SetClip ";
            if (call.clipOn) {
                PutRect(os, call.rect);
            } else {
                os << "none";
            }
            break;
    }
    if (call.rop2 != R2_COPYPEN) os << " rop2 " << call.rop2;
    return os.str();
}

void RecordingDC::DoPolyline(const std::vector<POINT>& points, const LogPen& pen, int rop2) {
    DrawCall call;
    call.kind = DrawCall::Kind::Polyline;
    call.points = {points};
    call.pen = pen;
    call.rop2 = rop2;
    calls_.push_back(std::move(call));
}

void RecordingDC::DoPolygons(const std::vector<std::vector<POINT>>& polygons, const LogPen& pen,
                             const LogBrush& brush, int fillMode, int rop2) {
    DrawCall call;
    call.kind = DrawCall::Kind::Polygons;
    call.points = polygons;
    call.pen = pen;
    call.brush = brush;
    call.fillMode = fillMode;
    call.rop2 = rop2;
    calls_.push_back(std::move(call));
}

void RecordingDC::RecordBoxShape(DrawCall::Kind kind, const RECT& rect, const LogPen& pen,
                                 const LogBrush& brush, int rop2) {
    DrawCall call;
    call.kind = kind;
    call.rect = rect;
    call.pen = pen;
    call.brush = brush;
    call.rop2 = rop2;
    calls_.push_back(std::move(call));
}

void RecordingDC::DoRectangle(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) {
    RecordBoxShape(DrawCall::Kind::Rectangle, rect, pen, brush, rop2);
}

void RecordingDC::DoEllipse(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) {
    RecordBoxShape(DrawCall::Kind::Ellipse, rect, pen, brush, rop2);
}

void RecordingDC::DoFillRect(const RECT& rect, COLORREF color) {
    DrawCall call;
    call.kind = DrawCall::Kind::FillRect;
    call.rect = rect;
    call.color = color;
    calls_.push_back(std::move(call));
}

void RecordingDC::DoText(const TextRun& run) {
    DrawCall call;
    call.kind = DrawCall::Kind::Text;
    call.text = run;
    calls_.push_back(std::move(call));
}

void RecordingDC::DoStretchImage(const RECT& dest, const QImage& image, const RECT& source, uint32_t rop) {
    DrawCall call;
    call.kind = DrawCall::Kind::StretchImage;
    call.rect = dest;
    call.source = source;
    call.rop = rop;
    call.imageSize = {image.width(), image.height()};
    calls_.push_back(std::move(call));
}

void RecordingDC::DoSetClip(const Region* region) {
    DrawCall call;
    call.kind = DrawCall::Kind::SetClip;
    call.clipOn = region != nullptr;
    if (region != nullptr) {
        call.rect = region->Box();
        call.points = region->Polygons();
    }
    calls_.push_back(std::move(call));
}

}  // namespace kvr
