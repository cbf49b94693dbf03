/*
 * Draws mathematics and stroke cards onto a question page and an answer page at the same time.
 * DrawMathSheet and DrawStrokeSheet draw the title into region 0, then give each question a cell
 * to DrawQuestion, which draws the question side on the question page and the answer side on the
 * answer page. DrawElementRow either flows the elements along a rectangle whose left edge each
 * drawer moves right, or splits them with WrapElements into lines that share the cell's height.
 * DrawElement picks a text, sign, blank, fraction or stroke-outline drawer from each element's
 * kind.
 */
#include "cardgen/pages/math_sheet.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "cardgen/pages/card_layout.h"
#include "cardgen/runtime/cs_math.h"
#include "platform/gdi/recording_dc.h"

namespace pelgrum {

namespace {

// DrawText flags of the drawers.
constexpr unsigned kLeftCentred = kvr::DT_SINGLELINE | kvr::DT_VCENTER;                    // 0x24
constexpr unsigned kBottomCentred = kvr::DT_SINGLELINE | kvr::DT_BOTTOM | kvr::DT_CENTER;  // 0x29
constexpr unsigned kTopCentred = kvr::DT_SINGLELINE | kvr::DT_CENTER;                      // 0x21

constexpr kvr::COLORREF kBlack = 0;
constexpr kvr::COLORREF kLightStroke = kvr::RGB(160, 160, 160);
constexpr kvr::COLORREF kHighlightedStroke = kvr::RGB(80, 80, 80);

// The underline symbol is at most this many underscores wide and leaves kUnderlineRoom units of
// the flow free on the right.
constexpr int32_t kMaxUnderscores = 30;
constexpr int32_t kUnderlineRoom = 100;
// Vertical room between the numerator and denominator boxes, where the fraction bar goes.
constexpr int32_t kFractionBarGap = 7;
// A stroke outline moves the flow by this fixed amount, without the element gap.
constexpr int32_t kGlyphAdvance = 40;
constexpr int32_t kOutlineUnitsPerPixel = 20;

const wchar_t kAnswerSuffix[] = L"答案";

struct SignRow {
    const wchar_t* name;
    const wchar_t* sign;
};
constexpr SignRow kSigns[] = {
    {L"加号", L"+"}, {L"减号", L"-"},    {L"等号", L"="},    {L"乘号", L"×"},
    {L"除号", L"÷"}, {L"大于号", L"＞"}, {L"小于号", L"＜"}, {L"约等号", L"≈"},
};

// An unknown name gives an empty string, which the sign drawer then draws and flows past.
std::wstring SignOf(const std::wstring& name) {
    for (const SignRow& row : kSigns) {
        if (name == row.name) return row.sign;
    }
    return {};
}

kvr::RECT RectOf(const PictureRegion& r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// Truncates toward zero; e.g. size 75 with divisor 7.0 gives 10.
int32_t FontHeight(double size, double divisor) {
    return static_cast<int32_t>(size / divisor);
}

// The page's text at the flow position, then the position moved past it and the gap.
void DrawFlowText(PageMetafiles& pages, MetafilePage& page, const std::wstring& text, kvr::RECT& flow) {
    DrawTextInRect(text, page, flow, kLeftCentred);
    flow.left += pages.elementGap + TextWidth(page, text);
}

// Reads digits until the first other character, so "3,x" gives 3 and an empty or non-digit start
// gives 0; it stops once the value passes 100000000, so the next step still fits in int32_t.
int32_t LeadingNumber(const std::wstring& text) {
    int32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9' || value > 100000000) break;
        value = value * 10 + (c - L'0');
    }
    return value;
}

// Closing brackets, punctuation and signs stay with what comes before them; opening brackets with
// what follows.
constexpr std::wstring_view kNoLineStart = L")）]】」』》〉”’。，、,.;；:：!！?？%％×÷+-=＝＞＜≈";
constexpr std::wstring_view kNoLineEnd = L"(（[【「『《〈“‘";
// A bracket of blanks is room to write in: a piece of it carried to the next line keeps this much
// room before its closing bracket.
constexpr size_t kRoomKeptWithCloser = 22;

// A decimal point counts as part of a number, so "3.14" is never split.
bool InNumber(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'.';
}

// Whether a line may end before text[at]: never inside a number or a decimal, never before a
// closing mark or after an opening one; Chinese characters may part anywhere.
bool LineMayBreakBefore(const std::wstring& text, size_t at) {
    // Requires 1 <= at < text.size(); both callers only ask for positions strictly after a piece's
    // start and before its end.
    const wchar_t before = text[at - 1];
    const wchar_t after = text[at];
    if (kNoLineStart.find(after) != std::wstring_view::npos) return false;
    if (kNoLineEnd.find(before) != std::wstring_view::npos) return false;
    if (InNumber(before) && InNumber(after)) return false;
    // A break inside a run of blanks is allowed only if at least 22 blanks follow it; with blanks
    // at 1..30 and a closer at 31, a break before 9 leaves 22 and is allowed, one before 10 leaves
    // 21 and is not.
    if (before == L' ' && after == L' ') {
        const size_t blanks = text.find_first_not_of(L' ', at);
        return (blanks == std::wstring::npos ? text.size() : blanks) - at >= kRoomKeptWithCloser;
    }
    return true;
}

// Only these kinds may be split across lines; any other element moves to a new line whole.
bool IsTextKind(const std::wstring& kind) {
    return kind == L"数字" || kind == L"汉字" || kind == L"数字答案" || kind == L"汉字答案";
}

// Measures elements as the drawers place them: each is drawn on a scratch page in the page's font
// and its advance read from the flow.
class ElementMeasure {
  public:
    ElementMeasure(PageMetafiles& pages, const MetafilePage& page, const std::wstring& blankStyle)
        : pages_(pages), blankStyle_(blankStyle) {
        // Without a device context the scratch page stays empty and Advance returns 0, so every
        // element then fits.
        if (!page.dc) return;
        // The scratch recorder copies the page's facts and metrics so that widths match the real
        // page.
        auto recorder = std::make_unique<kvr::RecordingDC>(page.dc->Facts(), &page.dc->Metrics());
        recorder_ = recorder.get();
        scratch_.dc = std::move(recorder);
        if (page.font) {
            // A new font from the page font's LOGFONT measures with the same face and height
            // without sharing the page's font object.
            scratch_.font = kvr::Font::Create(page.font->GetLogFont());
            scratch_.dc->SelectFont(scratch_.font.get());
        }
    }
    // Includes the gap the drawer leaves after the element.
    int32_t Advance(const DisplayElement& element) {
        if (!scratch_.dc) return 0;
        // The flow starts at left 0 and is wide enough that no drawer runs out of room, so its
        // final left edge is the advance.
        kvr::RECT flow{0, 0, kWideFlow, kWideFlow};
        DrawElement(flow, element, pages_, scratch_, blankStyle_);
        // Cleared after each measurement so the recorded calls do not pile up.
        recorder_->Clear();
        return flow.left;
    }

  private:
    static constexpr int32_t kWideFlow = 1 << 20;
    // Both references are the caller's and must outlive the measure.
    PageMetafiles& pages_;
    const std::wstring& blankStyle_;
    MetafilePage scratch_;
    kvr::RecordingDC* recorder_ = nullptr;
};

}  // namespace

// The body height is card.real[0] / 7.6, unwrapped; LayoutFittingMathPage may lower or wrap it.
BodyText CardBodyText(const CardInfo& card) {
    return {FontHeight(card.real[0], 7.6), false};
}

void DrawMathSheet(PageMetafiles& pages, const PageLayout& layout, const std::wstring& baseDir,
                   const CardInfo& card, const std::vector<Question>& questions, const RegionList& regions,
                   bool drawHead, bool drawBottom, const BodyText& body) {
    if (drawHead) PlayHeadPicture(pages, layout, baseDir);
    if (drawBottom) PlayBottomPicture(pages, layout, baseDir);
    for (MetafilePage* page : {&pages.question, &pages.answer}) {
        // The title font comes from real[2] and goes on both pages before the title; the body font
        // then replaces it.
        SelectFaceFont(*page, kBodyFace, FontHeight(card.real[2], 7.6), true);
    }
    // An empty region list draws no title and no questions.
    if (!regions.empty()) DrawCardTitle(pages, card.text[2], RectOf(regions[0]));
    for (MetafilePage* page : {&pages.question, &pages.answer}) {
        SelectFaceFont(*page, kBodyFace, body.height, false);
    }
    // Questions beyond the cells are dropped; cells beyond the questions stay empty.
    for (size_t i = 0; i < questions.size() && i + 1 < regions.size(); ++i) {
        DrawQuestion(regions[i + 1], questions[i], pages, card.text[3], body.wrap);
    }
}

// Stroke cards draw no pictures, use real[0] / 7.0 for the body and never wrap rows.
void DrawStrokeSheet(PageMetafiles& pages, const CardInfo& card, const RegionList& regions, float scale,
                     const std::vector<Question>& questions) {
    DrawStrokeTitle(pages.question, regions, card, scale, PageKind::kQuestion);
    DrawStrokeTitle(pages.answer, regions, card, scale, PageKind::kAnswer);
    for (MetafilePage* page : {&pages.question, &pages.answer}) {
        SelectFaceFont(*page, kBodyFace, FontHeight(card.real[0], 7.0), false);
    }
    for (size_t i = 0; i < questions.size() && i + 1 < regions.size(); ++i) {
        DrawQuestion(regions[i + 1], questions[i], pages, card.text[3], false);
    }
}

void DrawCardTitle(PageMetafiles& pages, const std::wstring& title, const kvr::RECT& rect) {
    DrawTextInRect(title, pages.question, rect, kLeftCentred);
    // The answer page's title gets kAnswerSuffix appended; both use whatever font is selected.
    DrawTextInRect(title + kAnswerSuffix, pages.answer, rect, kLeftCentred);
}

void DrawStrokeTitle(MetafilePage& page, const RegionList& regions, const CardInfo& card, float scale,
                     PageKind kind) {
    // The title font is selected even when there is no title region; its height is truncated, e.g.
    // scale 0.5 gives 100.
    SelectFaceFont(page, kBodyFace, static_cast<int32_t>(scale * 200.0f), true);
    if (regions.empty()) return;
    std::wstring text = card.text[2];
    if (kind == PageKind::kAnswer) text += kAnswerSuffix;
    DrawTextInRect(text, page, RectOf(regions[0]), kLeftCentred);
}

void DrawQuestion(const PictureRegion& cell, const Question& question, PageMetafiles& pages,
                  const std::wstring& blankStyle, bool wrap) {
    // Both sides use the same cell rectangle, each on its own page.
    const kvr::RECT rect = RectOf(cell);
    DrawElementRow(rect, question.questionSide, pages, pages.question, blankStyle, wrap);
    DrawElementRow(rect, question.answerSide, pages, pages.answer, blankStyle, wrap);
}

void DrawElementRow(const kvr::RECT& cell, const ElementList& elements, PageMetafiles& pages,
                    MetafilePage& page, const std::wstring& blankStyle, bool wrap) {
    if (!wrap) {
        // Unwrapped, the flow starts as the whole cell and elements may run past its right edge.
        kvr::RECT flow = cell;
        for (const DisplayElement& element : elements) DrawElement(flow, element, pages, page, blankStyle);
        return;
    }
    const std::vector<ElementList> lines =
        WrapElements(cell.right - cell.left, elements, pages, page, blankStyle);
    const int32_t count = static_cast<int32_t>(lines.size());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t height = cell.bottom - cell.top;
        // Line i gets the band from height*i/count to height*(i+1)/count; a 100-high cell with 3
        // lines gets 0–33, 33–66 and 66–100, with no gaps. WrapElements starts with one line, so
        // count is never zero.
        kvr::RECT flow{cell.left, cell.top + height * i / count, cell.right,
                       cell.top + height * (i + 1) / count};
        for (const DisplayElement& element : lines[static_cast<size_t>(i)])
            DrawElement(flow, element, pages, page, blankStyle);
    }
}

std::vector<ElementList> WrapElements(int32_t width, const ElementList& elements, PageMetafiles& pages,
                                      const MetafilePage& page, const std::wstring& blankStyle) {
    ElementMeasure measure(pages, page, blankStyle);
    std::vector<ElementList> lines(1);
    int32_t used = 0;
    // Each advance includes the gap after the element, which does not count for the last one on a
    // line; width 100, used 60 and advance 45 with gap 5 fit exactly.
    auto fits = [&](int32_t advance) { return used + advance - pages.elementGap <= width; };
    auto newLine = [&] {
        // A line that is still empty is reused, so no empty line is made between elements.
        if (lines.back().empty()) return;
        lines.emplace_back();
        used = 0;
    };
    for (const DisplayElement& element : elements) {
        const int32_t advance = measure.Advance(element);
        if (fits(advance)) {
            lines.back().push_back(element);
            used += advance;
            continue;
        }
        // A whole element moves to the next line when it fits one; a longer text is broken.
        if (!IsTextKind(element.kind) || advance - pages.elementGap <= width) {
            newLine();
            lines.back().push_back(element);
            used += advance;
            continue;
        }
        const std::wstring& text = element.text;
        size_t start = 0;
        size_t lastBreak = 0;  // the last place after `start` where a line may end; 0 for none
        // The piece grows one character at a time from start, and each prefix is measured as its
        // own element.
        for (size_t end = 1; end <= text.size(); ++end) {
            // lastBreak is the latest allowed break strictly after start.
            if (end > start + 1 && LineMayBreakBefore(text, end - 1)) lastBreak = end - 1;
            if (fits(measure.Advance({text.substr(start, end - start), element.kind}))) continue;
            // The part before the break stays on this line and the rest carries on from the break.
            if (lastBreak > start) {
                lines.back().push_back({text.substr(start, lastBreak - start), element.kind});
                start = lastBreak;
            } else if (lines.back().empty()) {
                // One word wider than the line: cut where it leaves the line.
                const size_t cut = std::max(end - 1, start + 1);
                lines.back().push_back({text.substr(start, cut - start), element.kind});
                start = cut;
            }
            // Otherwise the whole piece moves after what the line already holds.
            newLine();
            lastBreak = 0;
            // The break points inside the carried part are found again for the new line.
            for (size_t i = start + 1; i < end; ++i)
                if (LineMayBreakBefore(text, i)) lastBreak = i;
        }
        // The rest of the text goes on the current line and its advance counts, so later elements
        // follow it.
        if (start < text.size()) {
            const DisplayElement piece{text.substr(start), element.kind};
            lines.back().push_back(piece);
            used += measure.Advance(piece);
        }
    }
    return lines;
}

void DrawElement(kvr::RECT& flow, const DisplayElement& element, PageMetafiles& pages, MetafilePage& page,
                 const std::wstring& blankStyle) {
    const std::wstring& kind = element.kind;
    // Answer kinds draw the same as their plain kinds plus an underline, except strokes, which
    // draw an outline; any other kind draws nothing and leaves the flow unchanged.
    if (kind == L"分数") {
        DrawFraction(flow, page, pages, element, false);
    } else if (kind == L"数字" || kind == L"汉字") {
        DrawTextElement(pages, page, element, false, flow);
    } else if (kind == L"符号") {
        DrawSymbol(page, pages, element, false, flow);
    } else if (kind == L"填空") {
        DrawBlank(pages, page, blankStyle, element, flow);
    } else if (kind == L"数字答案" || kind == L"汉字答案") {
        DrawTextElement(pages, page, element, true, flow);
    } else if (kind == L"符号答案") {
        DrawSymbol(page, pages, element, true, flow);
    } else if (kind == L"分数答案") {
        DrawFraction(flow, page, pages, element, true);
    } else if (kind == L"笔画答案") {
        DrawGlyphOutline(flow, page, element.text);
    }
}

void DrawTextElement(PageMetafiles& pages, MetafilePage& page, const DisplayElement& element, bool answer,
                     kvr::RECT& flow) {
    DrawTextInRect(element.text, page, flow, kLeftCentred);
    // The underline is drawn before the flow moves, so it starts at the text's left edge.
    if (answer) DrawAnswerUnderline(page, element.text, flow, UnderlineForm::kSingleLine);
    flow.left += pages.elementGap + TextWidth(page, element.text);
}

void DrawSymbol(MetafilePage& page, PageMetafiles& pages, const DisplayElement& element, bool answer,
                kvr::RECT& flow) {
    // Without a device context nothing is drawn and the flow does not move.
    if (!page.dc) return;
    if (element.text == L"下划线") {
        const int32_t underscore = TextWidth(page, L"_");
        // The underscores that fit in the flow width less kUnderlineRoom, at most 30: width 400
        // with underscores 10 wide gives 30, width 300 gives 20; a flow narrower than
        // kUnderlineRoom gives a negative count, which RepeatText turns into an empty string.
        const int32_t count =
            underscore > 0 ? std::min((flow.right - flow.left - kUnderlineRoom) / underscore, kMaxUnderscores)
                           : 0;
        const int32_t width = TextWidth(page, RepeatText(count, L"_"));
        DrawLine(page, kBlack, 1, flow.left, flow.bottom, flow.left + width, flow.bottom);
        flow.left += pages.elementGap + width;
        return;
    }
    const std::wstring sign = SignOf(element.text);
    if (answer) DrawAnswerUnderline(page, sign, flow, UnderlineForm::kSingleLine);
    DrawFlowText(pages, page, sign, flow);
}

void DrawBlank(PageMetafiles& pages, MetafilePage& page, const std::wstring& blankStyle,
               const DisplayElement& element, kvr::RECT& flow) {
    std::wstring mark;
    // The bracket mark is used only with blank style "填空"; an underline element gets underscores
    // under any style; other blanks get "□" or "○" by style, or an empty mark that still moves the
    // flow.
    if (element.text == L"括号" && blankStyle == L"填空") {
        mark = L"(   )";
    } else if (element.text == L"下划线") {
        mark = L"_____";
    } else if (blankStyle == L"填空") {
        mark = L"□";
    } else if (blankStyle == L"比较") {
        mark = L"○";
    }
    DrawFlowText(pages, page, mark, flow);
}

void DrawFraction(kvr::RECT& flow, MetafilePage& page, PageMetafiles& pages, const DisplayElement& element,
                  bool answer) {
    const std::vector<std::wstring> parts = SplitByComma(element.text);
    // The underline measures the whole comma text, so its width follows the widest part.
    if (answer) DrawAnswerUnderline(page, element.text, flow, UnderlineForm::kFraction);
    if (parts.size() == 1) {
        DrawTextElement(pages, page, element, false, flow);
    } else if (parts.size() == 2) {
        DrawFractionStack(page, pages, parts[0], parts[1], flow);
    } else if (parts.size() == 3) {
        DrawTextInRect(parts[0], page, flow, kLeftCentred);
        flow.left += TextWidth(page, parts[0]) + 2;
        DrawFractionStack(page, pages, parts[1], parts[2], flow);
    }
}

void DrawFractionStack(MetafilePage& page, PageMetafiles& pages, const std::wstring& numerator,
                       const std::wstring& denominator, kvr::RECT& flow) {
    const int32_t numeratorWidth = TextWidth(page, numerator);
    const int32_t denominatorWidth = TextWidth(page, denominator);
    const int32_t width = numeratorWidth > denominatorWidth ? numeratorWidth : denominatorWidth;
    // The room left after the gap is split in half: top 0 and bottom 47 give mid 20, so the
    // numerator box is 0–20, the denominator box 27–47 and the bar is at 23, two units past each
    // side.
    const int32_t mid = flow.top + (flow.bottom - flow.top - kFractionBarGap) / 2;
    DrawTextInRect(numerator, page, {flow.left, flow.top, flow.left + width, mid}, kBottomCentred);
    DrawTextInRect(denominator, page, {flow.left, mid + kFractionBarGap, flow.left + width, flow.bottom},
                   kTopCentred);
    DrawLine(page, kBlack, 1, flow.left - 2, mid + 3, flow.left + width + 2, mid + 3);
    flow.left += pages.elementGap + width;
}

void DrawAnswerUnderline(MetafilePage& page, const std::wstring& text, const kvr::RECT& flow,
                         UnderlineForm form) {
    const int32_t available = flow.bottom - flow.top;
    const int32_t h = TextHeight(page, text);
    int32_t d = 0;
    int32_t width = 0;
    if (form == UnderlineForm::kSingleLine) {
        d = (available - h) / 2 - 5;
        width = TextWidth(page, text);
    } else {
        d = (available - 2 * h) / 2 - 5;
        const std::vector<std::wstring> parts = SplitByComma(text);
        for (const std::wstring& part : parts) width = std::max(width, TextWidth(page, part));
        // Three parts hold a whole number and a fraction side by side, so the widest part is
        // counted twice.
        if (parts.size() == 3) width *= 2;
    }
    DrawLine(page, kBlack, 1, flow.left - 2, flow.bottom - d, flow.left + width + 2, flow.bottom - d);
}

void DrawGlyphOutline(kvr::RECT& flow, MetafilePage& page, const std::wstring& text) {
    // The text is an outline, then ";" and the index of the stroke to highlight; without ";"
    // nothing is drawn and the flow does not move.
    const size_t semicolon = text.find(L';');
    if (semicolon == std::wstring::npos) return;
    const int32_t highlighted = LeadingNumber(text.substr(semicolon + 1));
    const std::vector<std::wstring> strokes = SplitStrokes(text.substr(0, semicolon));
    const kvr::POINT origin{flow.left, flow.top};
    for (size_t i = 0; i < strokes.size(); ++i) {
        // Every other stroke is filled light grey; an index past the last stroke leaves them all
        // light.
        if (static_cast<int32_t>(i) == highlighted) continue;
        FillPolygon(page, ParseOutlinePoints(strokes[i], origin, kOutlineUnitsPerPixel), kLightStroke);
    }
    // The highlighted stroke last, so that it lies on top.
    if (highlighted >= 0 && static_cast<size_t>(highlighted) < strokes.size()) {
        FillPolygon(
            page,
            ParseOutlinePoints(strokes[static_cast<size_t>(highlighted)], origin, kOutlineUnitsPerPixel),
            kHighlightedStroke);
    }
    // A fixed advance, whatever the outline's real size.
    flow.left += kGlyphAdvance;
}

// Always gives at least one part: "" gives {""} and "a,,b" gives "a", "" and "b".
std::vector<std::wstring> SplitByComma(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(L',', start)) != std::wstring::npos; start = comma + 1) {
        parts.push_back(text.substr(start, comma - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Text before the first ":" is dropped; "1:(0,0)(2,2)2:(4,4)" gives "(0,0)(2,2)" and "(4,4)".
std::vector<std::wstring> SplitStrokes(const std::wstring& outline) {
    std::vector<std::wstring> strokes;
    size_t colon = outline.find(L':');
    while (colon != std::wstring::npos) {
        const size_t next = outline.find(L':', colon + 1);
        if (next == std::wstring::npos) {
            strokes.push_back(RemoveSpaces(outline.substr(colon + 1)));
            break;
        }
        // The one-character stroke number in front of the next ":" belongs to the next stroke.
        const size_t length = next >= colon + 2 ? next - colon - 2 : 0;
        strokes.push_back(RemoveSpaces(outline.substr(colon + 1, length)));
        colon = next;
    }
    return strokes;
}

std::vector<kvr::POINT> ParseOutlinePoints(const std::wstring& stroke, kvr::POINT origin, int32_t divisor) {
    std::vector<kvr::POINT> parsed;
    size_t open = stroke.find(L'(');
    while (open != std::wstring::npos) {
        const size_t comma = stroke.find(L',', open + 1);
        // A pair missing its comma or closing bracket ends the stroke at the points read so far.
        if (comma == std::wstring::npos) break;
        const size_t close = stroke.find(L')', comma + 1);
        if (close == std::wstring::npos) break;
        const double x = ParseLeadingDouble(stroke.substr(open + 1, comma - open - 1));
        const double y = ParseLeadingDouble(stroke.substr(comma + 1, close - comma - 1));
        // Points are divided by the divisor and moved to the origin, with y 5 units lower: divisor
        // 20, origin (100,50) and "(40,60)" give (102,58).
        const double px = std::trunc(x / divisor + origin.x);
        const double py = std::trunc(y / divisor + origin.y + 5);
        // Coordinates far off the page are no outline: the stroke ends there.
        if (!(std::fabs(px) < 1e7 && std::fabs(py) < 1e7)) break;
        parsed.push_back({static_cast<int32_t>(px), static_cast<int32_t>(py)});
        open = stroke.find(L'(', close + 1);
    }
    std::vector<kvr::POINT> polygon;
    // A midpoint is put between each pair of neighbouring points, so n points give 2n − 1: (0,0)
    // and (10,4) give (0,0), (5,2) and (10,4); none goes between the last point and the first.
    for (size_t i = 0; i < parsed.size(); ++i) {
        if (i > 0) {
            polygon.push_back({(parsed[i - 1].x + parsed[i].x) / 2, (parsed[i - 1].y + parsed[i].y) / 2});
        }
        polygon.push_back(parsed[i]);
    }
    return polygon;
}

std::wstring RemoveSpaces(const std::wstring& text) {
    std::wstring result = text;
    // Only ' ' is removed; tabs and other blanks stay.
    std::erase(result, L' ');
    return result;
}

std::wstring RepeatText(int32_t count, const std::wstring& text) {
    std::wstring result;
    // A count of zero or less gives an empty string.
    for (int32_t i = 0; i < count; ++i) result += text;
    return result;
}

}  // namespace pelgrum
