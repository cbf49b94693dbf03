/*
 * Chooses a layout and body font for a mathematics card by drawing every question side on a
 * recording device context and checking the recorded text boxes. LayoutFittingMathPage steps
 * through sizes, unwrapped then wrapped rows, and column counts, with one cached LayoutMathPage
 * result per column count. For each try it asks QuestionsFit, which draws through DrawElementRow
 * and hands the recorded calls to TextsFit.
 */
#include "cardgen/pages/math_fit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cardgen/pages/card_layout.h"
#include "platform/gdi/recording_dc.h"

namespace pelgrum {

namespace {

// Below this a parent would need a magnifying glass.
constexpr int32_t kSmallestBodyHeight = 9;

// The box is as wide as the sum of the run's per-character advances and as tall as its cell
// height; e.g. origin (10,20), dx {5,6,7} and cellHeight 12 give {10,20,28,32}.
kvr::RECT TextBox(const kvr::TextRun& run) {
    int32_t width = 0;
    for (int32_t advance : run.dx) width += advance;
    return {run.origin.x, run.origin.y, run.origin.x + width, run.origin.y + run.cellHeight};
}

// Every text inside the cell and clear of the others (a text broken for want of room lies on its
// own first line).
bool TextsFit(const kvr::RecordingDC& dc, const kvr::RECT& cell) {
    // Only text calls are checked, so lines and polygons from underlines, fraction bars and
    // outlines never fail a fit; each box is tested against every earlier one.
    std::vector<kvr::RECT> boxes;
    for (const kvr::DrawCall& call : dc.Calls()) {
        if (call.kind != kvr::DrawCall::Kind::Text) continue;
        const kvr::RECT box = TextBox(call.text);
        // Edges may touch the cell: a box equal to the cell passes, one unit past any side fails.
        if (box.left < cell.left || box.top < cell.top || box.right > cell.right || box.bottom > cell.bottom)
            return false;
        for (const kvr::RECT& other : boxes) {
            // Strict comparisons, so two boxes that only share an edge do not count as
            // overlapping.
            if (box.left < other.right && other.left < box.right && box.top < other.bottom &&
                other.top < box.bottom)
                return false;
        }
        boxes.push_back(box);
    }
    return true;
}

}  // namespace

bool QuestionsFit(const RegionList& regions, const std::vector<Question>& questions,
                  const std::wstring& blankStyle, const BodyText& body) {
    PageMetafiles pages;
    // Both sides are recorded against reference screen facts and the card font metrics, not a real
    // page, so the result does not depend on the output device.
    auto dc = std::make_unique<kvr::RecordingDC>(ReferenceScreenFacts(), &CardFontMetrics());
    // The raw pointer is kept before ownership moves into pages.question, so the recorder can
    // still be cleared and read.
    kvr::RecordingDC& recorder = *dc;
    pages.question.dc = std::move(dc);
    SelectFaceFont(pages.question, kBodyFace, body.height, false);
    // regions[0] is the title, so question i uses regions[i + 1]; questions without a cell are not
    // checked.
    for (size_t i = 0; i < questions.size() && i + 1 < regions.size(); ++i) {
        const PictureRegion& r = regions[i + 1];
        const kvr::RECT cell{r.x, r.y, r.x + r.width, r.y + r.height};
        // The answer side is also drawn on the question page, so both sides are measured in the
        // body font just selected.
        for (const ElementList* side : {&questions[i].questionSide, &questions[i].answerSide}) {
            // Cleared before each side so TextsFit sees only that side's texts.
            recorder.Clear();
            DrawElementRow(cell, *side, pages, pages.question, blankStyle, body.wrap);
            if (!TextsFit(recorder, cell)) return false;
        }
    }
    return true;
}

BodyText LayoutFittingMathPage(RegionList& regions, const CardInfo& card, PageLayout& layout,
                               int32_t pageWidth, int32_t pageHeight, const std::wstring& baseDir,
                               float scale, const std::vector<Question>& questions) {
    const BodyText asked = CardBodyText(card);
    // The layout depends on the column count alone, and laying out reads the picture files: each
    // column count is laid out once and reused for every size tried.
    struct Laid {
        RegionList regions;
        PageLayout layout;
    };
    // Indexed by column count, so the size is max(columns, 1) + 1 and slot 0 stays unused; a card
    // with no columns still has slot 1 for the fallback.
    std::vector<std::optional<Laid>> laidOut(static_cast<size_t>(std::max(card.columns, 1)) + 1);
    auto layOut = [&](int32_t columns) -> const Laid& {
        std::optional<Laid>& laid = laidOut[static_cast<size_t>(columns)];
        if (!laid) {
            CardInfo shown = card;
            shown.columns = columns;
            // Each laid-out copy starts from the caller's layout, which is only changed by choose
            // just before returning, so every column count starts from the same input.
            laid.emplace(Laid{{}, layout});
            LayoutMathPage(laid->regions, shown, laid->layout, pageWidth, pageHeight, baseDir, scale);
        }
        return *laid;
    };
    auto choose = [&](const Laid& laid) {
        regions = laid.regions;
        layout = laid.layout;
    };
    // The lower bound is min(asked, 9): asked 12 tries 12, 11, 10 and 9, while asked 7 tries only
    // 7.
    for (int32_t height = asked.height; height >= std::min(asked.height, kSmallestBodyHeight); --height) {
        for (bool wrap : {false, true}) {
            for (int32_t columns = card.columns; columns >= 1; --columns) {
                const Laid& laid = layOut(columns);
                const BodyText body{height, wrap};
                // card.text[3] is the blank style, the same value DrawMathSheet passes to the
                // drawers.
                if (QuestionsFit(laid.regions, questions, card.text[3], body)) {
                    choose(laid);
                    return body;
                }
            }
        }
    }
    // Nothing fitted: one column, wrapped, at the smallest height tried.
    choose(layOut(1));
    return {std::min(asked.height, kSmallestBodyHeight), true};
}

}  // namespace pelgrum
