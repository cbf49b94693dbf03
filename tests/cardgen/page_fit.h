// Text of recorded card pages against the page: no text may leave the rectangle it was drawn into,
// leave the page, or lie on another text.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/shipped_cards.h"

namespace pelgrum {

// The box runs from the origin across the summed per-character advances in dx and down one
// cellHeight, so an empty dx gives a zero-width box; e.g. dx {10, 12} at origin (5, 7) with
// cellHeight 20 gives {5, 7, 27, 27}.
inline kvr::RECT TextBox(const kvr::TextRun& run) {
    int32_t width = 0;
    for (int32_t advance : run.dx) width += advance;
    return {run.origin.x, run.origin.y, run.origin.x + width, run.origin.y + run.cellHeight};
}

// Shared edges count as inside, so a box equal to its outer rectangle passes.
inline bool Inside(const kvr::RECT& inner, const kvr::RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The strict comparisons make right and bottom exclusive, so {0,0,10,10} and {10,0,20,10}, which
// only share an edge, do not overlap.
inline bool Overlap(const kvr::RECT& a, const kvr::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Builds the failure message from the run's UTF-8 text, its computed box and, when one is set, its
// clip rectangle.
inline std::string Show(const kvr::TextRun& run) {
    const kvr::RECT box = TextBox(run);
    std::ostringstream out;
    out << "\"" << kvr::WideToUtf8(run.text) << "\" at {" << box.left << ", " << box.top << ", " << box.right
        << ", " << box.bottom << "}";
    if (run.clip)
        out << " in {" << run.clip->left << ", " << run.clip->top << ", " << run.clip->right << ", "
            << run.clip->bottom << "}";
    return out.str();
}

// The first fault of one page, or empty.
inline std::string PageFault(const std::vector<kvr::DrawCall>& calls,
                             const kvr::RECT& page = {0, 0, kPageWidth, kPageHeight}) {
    // Runs are checked in drawing order, and each is compared only with earlier runs, so an
    // overlapping pair is reported once with the later run named first; the pointers stay valid
    // because calls is not changed.
    std::vector<const kvr::TextRun*> texts;
    for (const kvr::DrawCall& call : calls) {
        if (call.kind != kvr::DrawCall::Kind::Text) continue;
        const kvr::TextRun& run = call.text;
        const kvr::RECT box = TextBox(run);
        // The page check comes before the clip check, so a run that leaves both is reported as off
        // the page.
        if (!Inside(box, page)) return "off the page: " + Show(run);
        if (run.clip && !Inside(box, *run.clip)) return "out of its cell: " + Show(run);
        for (const kvr::TextRun* other : texts) {
            if (Overlap(box, TextBox(*other))) return "on another text: " + Show(run) + " / " + Show(*other);
        }
        texts.push_back(&run);
    }
    return {};
}

// The first line or box of one page that leaves the page, or empty.
inline std::string ShapeOffPage(const std::vector<kvr::DrawCall>& calls,
                                const kvr::RECT& page = {0, 0, kPageWidth, kPageHeight}) {
    // Unlike Inside, a point on the page's right or bottom edge counts as off, because those edges
    // are exclusive pixel coordinates.
    auto off = [&page](const kvr::POINT& p) {
        return p.x < page.left || p.y < page.top || p.x >= page.right || p.y >= page.bottom;
    };
    for (const kvr::DrawCall& call : calls) {
        // Polylines and polygons are checked point by point; text and every other kind are ignored
        // here.
        if (call.kind == kvr::DrawCall::Kind::Polyline || call.kind == kvr::DrawCall::Kind::Polygons) {
            for (const auto& line : call.points)
                for (const kvr::POINT& p : line)
                    if (off(p)) return "off the page: " + kvr::Describe(call);
        } else if (call.kind == kvr::DrawCall::Kind::Rectangle && !Inside(call.rect, page)) {
            return "off the page: " + kvr::Describe(call);
        }
    }
    return {};
}

// The first fault of a card's two recorded pages (answer page first), or empty.
inline std::string CardFault(const std::vector<std::vector<kvr::DrawCall>>& pages,
                             const kvr::RECT& page = {0, 0, kPageWidth, kPageHeight}) {
    // Any count other than exactly two recorded pages, zero included, means the drawing did not
    // complete.
    if (pages.size() != 2u) return "the card was not drawn";
    for (size_t p = 0; p < 2; ++p) {
        const std::string fault = PageFault(pages[p], page);
        // Index 0 is labelled as the answer page and index 1 as the question page.
        if (!fault.empty()) return (p == 0 ? "answer page, " : "question page, ") + fault;
    }
    return {};
}

}  // namespace pelgrum
