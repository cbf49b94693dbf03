/*
 * Draws both pages of an attention card into their metafiles. DrawAttentionSheet writes the rules
 * header on the question and answer pages, looks up the card's layout kind (text 3) in
 * kLayoutKinds and hands that kind's drawer a Sheet bundling the card, its regions and the scale.
 * Drawers take their cell geometry from region 3, and from region 4 where the kind has two blocks;
 * the table's exerciseBlocks count is what makes those indices exist. Some kinds draw only the
 * question page; others run one drawer twice through a template adapter, over the first question
 * or over all questions' blocks joined, and each question page ends with the time footer.
 */
#include "cardgen/pages/attention_sheet.h"

#include <algorithm>

namespace pelgrum {

namespace {

constexpr unsigned kCentred = kvr::DT_SINGLELINE | kvr::DT_VCENTER | kvr::DT_CENTER;       // 0x25
constexpr unsigned kLeftCentred = kvr::DT_SINGLELINE | kvr::DT_VCENTER;                    // 0x24
constexpr unsigned kBottomCentred = kvr::DT_SINGLELINE | kvr::DT_BOTTOM | kvr::DT_CENTER;  // 0x29

constexpr kvr::COLORREF kBlack = 0;
constexpr kvr::COLORREF kGrey = kvr::RGB(100, 100, 100);

const wchar_t kExerciseFace[] = L"楷体";
const wchar_t kSudokuFace[] = L"仿宋";
const wchar_t kFooterFace[] = L"宋体";
const wchar_t kFooterText[] = L"所用时间：______分______秒           错误：______次";
const wchar_t kAnswerSuffix[] = L"答案";
const wchar_t kPlainRulesHeading[] = L"游戏规则";
constexpr wchar_t kSeparator = L'—';

enum class PageKind { kQuestion, kAnswer };

// What every drawer works with: the card, its blocks and the scale of the page.
struct Sheet {
    // References only: a Sheet must not outlive the card and region list it is built from;
    // DrawAttentionSheet builds it as a temporary for one drawer call.
    const CardInfo& card;
    const RegionList& regions;
    float scale;
    int32_t i0() const { return card.integer[0]; }
    int32_t i1() const { return card.integer[1]; }
    // Unchecked index; drawers reach r3 and r4 only after DrawAttentionSheet has tested the region
    // count against the kind's exerciseBlocks.
    const PictureRegion& r3() const { return regions[3]; }
    const PictureRegion& r4() const { return regions[4]; }
};

int32_t Unscale(double units, float scale) {
    return static_cast<int32_t>(units / scale);
}

// The font height follows the card's real 0: at 30 and scale 2.0 it is trunc(30 * 1.4 / 2.0) = 21.
void SelectExerciseFont(MetafilePage& page, const Sheet& sheet) {
    SelectFaceFont(page, kExerciseFace, static_cast<int32_t>(sheet.card.real[0] * 1.4f / sheet.scale), false);
}

// Empty text skips the text call; BoxedCell still draws the outline of an empty cell.
void Cell(MetafilePage& page, int32_t x, int32_t y, int32_t w, int32_t h, const std::wstring& text) {
    if (!text.empty()) DrawTextInRect(text, page, {x, y, x + w, y + h}, kCentred);
}

void BoxedCell(MetafilePage& page, int32_t x, int32_t y, int32_t w, int32_t h, const std::wstring& text) {
    DrawRectOutline(page, x, y, w, h, 1);
    Cell(page, x, y, w, h, text);
}

std::wstring CharAt(const std::wstring& text, size_t i) {
    return i < text.size() ? std::wstring(1, text[i]) : std::wstring();
}

// Returns a static empty string past the end, so the reference stays valid after the call.
const std::wstring& LineAt(const TextBlock& block, size_t i) {
    static const std::wstring none;
    return i < block.size() ? block[i] : none;
}

// Only characters in U+4E00..U+9FA5 take a pinyin syllable; digits, letters and punctuation leave
// the pinyin line untouched.
bool IsIdeograph(wchar_t c) {
    return c >= L'\u4E00' && c <= L'\u9FA5';
}

// The syllable of the next ideograph of a pinyin line, taken from the front on the first line and
// from the back on the reversed lines after it.
std::wstring TakeSyllable(std::wstring& pinyin, bool firstLine) {
    // First line: "ni hao " gives "ni" and then "hao", each call erasing through the space; a
    // remainder with no space yields nothing and is kept.
    if (firstLine) {
        const size_t space = pinyin.find(L' ');
        if (space == std::wstring::npos) return {};
        std::wstring syllable = pinyin.substr(0, space);
        pinyin.erase(0, space + 1);
        return syllable;
    }
    // Later lines: "ni hao" gives "hao" and leaves "ni"; once no space is left, the whole
    // remainder is returned without being erased.
    if (!pinyin.empty() && pinyin.back() == L' ') pinyin.pop_back();
    const size_t space = pinyin.rfind(L' ');
    if (space == std::wstring::npos) return pinyin;
    std::wstring syllable = pinyin.substr(space);
    syllable.erase(std::remove(syllable.begin(), syllable.end(), L' '), syllable.end());
    pinyin.erase(space);
    return syllable;
}

void DrawPinyinSheet(const std::vector<TextBlock>& blocks, PageMetafiles& pages, const Sheet& sheet) {
    // Needs the pinyin lines (block 0) and the character lines (block 1), plus region 3 for the
    // pinyin row and region 4 for the character row.
    if (blocks.size() < 2 || sheet.regions.size() < 5) return;
    MetafilePage& page = pages.question;
    const PictureRegion& pinyinCell = sheet.r3();
    const PictureRegion& charCell = sheet.r4();
    const int32_t step = charCell.width;
    // Each wrapped row is a pinyin row over a character row, so both y positions advance by their
    // summed height.
    const int32_t pairHeight = pinyinCell.height + charCell.height;
    // A font taller than its row would reach into the next one.
    const int32_t charFont =
        std::min(static_cast<int32_t>(sheet.card.real[0] * 1.4f / sheet.scale), charCell.height);
    const int32_t pinyinFont =
        std::min(static_cast<int32_t>(sheet.card.real[1] * 1.4f / sheet.scale), pinyinCell.height);
    int32_t yChar = charCell.y + charCell.spacing;
    int32_t yPinyin = pinyinCell.y + pinyinCell.spacing;
    for (size_t n = 0; n < blocks[1].size(); ++n) {
        const std::wstring& line = blocks[1][n];
        std::wstring pinyin = LineAt(blocks[0], n);
        int32_t x = charCell.x;
        if (n == 0) {
            // The first line (the title) is centred between the block's left edge and the right margin.
            const int32_t room = static_cast<int32_t>(4960.0f / sheet.scale - static_cast<float>(charCell.x) -
                                                      736.0f / sheet.scale);
            // At scale 2.0 with the block at x 240: room = 2480 - 240 - 368 = 1872, and a
            // 6-character title at step 125 starts at 240 + (1872 - 750) / 2 = 801.
            x = charCell.x + (room - static_cast<int32_t>(line.size()) * step) / 2;
        }
        int32_t column = 0;
        for (wchar_t ch : line) {
            // Wraps after integer 1 characters, back to the block's left edge.
            if (column == sheet.i1()) {
                yChar += pairHeight;
                yPinyin += pairHeight;
                x = charCell.x;
                column = 0;
            }
            // x moves before the draw, so a row's first cell lies one step right of the row's
            // starting x.
            x += step;
            // The two fonts alternate per character, so each draw selects its own.
            SelectFaceFont(page, kExerciseFace, charFont, false);
            Cell(page, x, yChar, step, charCell.height, std::wstring(1, ch));
            if (IsIdeograph(ch)) {
                SelectFaceFont(page, kExerciseFace, pinyinFont, false);
                Cell(page, x, yPinyin, pinyinCell.width, pinyinCell.height, TakeSyllable(pinyin, n == 0));
            }
            ++column;
        }
        // A source line always ends its row, even when it filled fewer than integer 1 columns.
        yChar += pairHeight;
        yPinyin += pairHeight;
    }
    DrawTimeFooter(page, sheet.scale);
}

void DrawSingleTable(const std::vector<TextBlock>& blocks, PageMetafiles& pages, const Sheet& sheet) {
    if (blocks.empty()) return;
    MetafilePage& page = pages.question;
    SelectExerciseFont(page, sheet);
    const PictureRegion& r = sheet.r3();
    // One cell per line, stacked; each line is centred whole in one full-width cell, not split
    // into characters.
    int32_t y = r.y + r.spacing;
    for (const std::wstring& line : blocks[0]) {
        Cell(page, r.x, y, r.width, r.height, line);
        y += r.height;
    }
    DrawTimeFooter(page, sheet.scale);
}

// One table of the double-table sheet from `top`; returns the y below it and draws its outline.
int32_t DrawCharacterTable(MetafilePage& page, const Sheet& sheet, const TextBlock& table, int32_t top,
                           bool outline) {
    const PictureRegion& r = sheet.r3();
    int32_t y = top;
    int32_t endX = r.x;
    for (const std::wstring& line : table) {
        int32_t x = r.x;
        for (wchar_t ch : line) {
            Cell(page, x, y, r.width, r.height, std::wstring(1, ch));
            x += r.width;
        }
        y += r.height;
        // The rule under each row runs from the row's end back to the block's left edge.
        DrawLine(page, kBlack, 1, x, y, r.x, y);
        // The outline takes its width from the last row, so rows of differing lengths are framed
        // to the last one.
        endX = x;
    }
    if (outline) DrawRectOutline(page, r.x, top, endX - r.x, y - top, 1);
    return y;
}

void DrawDoubleTable(const Sheet& sheet, MetafilePage& page, const std::vector<TextBlock>& blocks,
                     PageKind kind) {
    if (blocks.empty()) return;
    SelectExerciseFont(page, sheet);
    const PictureRegion& r = sheet.r3();
    const TextBlock none;
    // A second table exists only with exactly two blocks; otherwise an empty table draws nothing
    // and returns its top.
    const TextBlock& second = blocks.size() == 2 ? blocks[1] : none;
    const int32_t below = DrawCharacterTable(page, sheet, blocks[0], r.y + r.spacing, true);
    // The answer page frames only the first table, and an empty second table is never framed.
    DrawCharacterTable(page, sheet, second, below + r.spacing,
                       kind == PageKind::kQuestion && !second.empty());
    if (kind == PageKind::kQuestion) DrawTimeFooter(page, sheet.scale);
}

void DrawArithmeticRows(const Sheet& sheet, MetafilePage& page, const std::vector<TextBlock>& blocks,
                        PageKind kind, bool pairs) {
    SelectExerciseFont(page, sheet);
    const PictureRegion& r = sheet.r3();
    // With pairs each cell row holds an upper and a lower boxed cell, so a row spans two cell
    // heights plus the spacing.
    const int32_t rowsPerCell = pairs ? 2 : 1;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const int32_t index = static_cast<int32_t>(b);
        const std::wstring& upper = LineAt(blocks[b], 0);
        const std::wstring& lower = LineAt(blocks[b], 1);
        int32_t x0 = r.x;
        int32_t y0 = r.y + 2 * r.spacing;
        // One column stacks the exercises, each i0 rows tall; otherwise they sit side by side, i1
        // cells plus twice the spacing apart.
        if (sheet.card.columns == 1) {
            y0 += pairs ? index * (r.spacing + r.height) * sheet.i0() * 2
                        : index * (r.height + 2 * r.spacing) * sheet.i0();
        } else {
            x0 += index * (sheet.i1() * r.width + 2 * r.spacing);
        }
        // position runs across rows: with i0 = 2 and i1 = 5, line characters 0..4 fill the first
        // row and 5..9 the second.
        size_t position = 0;
        for (int32_t row = 0; row < sheet.i0(); ++row) {
            const int32_t y = y0 + row * (rowsPerCell * r.height + r.spacing);
            for (int32_t column = 0; column < sheet.i1(); ++column, ++position) {
                const int32_t x = x0 + column * r.width;
                // Past the end of the line every cell repeats its last character.
                const std::wstring top =
                    upper.empty() ? std::wstring() : CharAt(upper, std::min(position, upper.size() - 1));
                BoxedCell(page, x, y, r.width, r.height, top);
                if (pairs) BoxedCell(page, x, y + r.height, r.width, r.height, CharAt(lower, position));
            }
        }
    }
    if (kind == PageKind::kQuestion) DrawTimeFooter(page, sheet.scale);
}

// A grid of `perRow` boxed cells a row, one line a cell; only rows the lines fill are drawn.
// Returns the y below the grid.
int32_t DrawCellGrid(MetafilePage& page, const TextBlock& cells, int32_t perRow, int32_t x0, int32_t y0,
                     int32_t w, int32_t h) {
    if (perRow < 1) return y0;
    // Integer division: 14 cells at 4 a row give 3 rows, and the last 2 cells are left out.
    const int32_t rows = static_cast<int32_t>(cells.size()) / perRow;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < perRow; ++column) {
            BoxedCell(page, x0 + column * w, y0 + row * h, w, h,
                      cells[static_cast<size_t>(row * perRow + column)]);
        }
    }
    return y0 + rows * h;
}

void DrawNumberGrids(const Sheet& sheet, MetafilePage& page, const std::vector<TextBlock>& blocks,
                     PageKind kind) {
    SelectExerciseFont(page, sheet);
    const PictureRegion& r = sheet.r3();
    // Four blocks mean two exercises, each a grid with a second grid stacked under it; any other
    // count draws one grid per block.
    const bool stacked = blocks.size() == 4;
    const size_t grids = stacked ? 2 : blocks.size();
    for (size_t g = 0; g < grids; ++g) {
        const int32_t index = static_cast<int32_t>(g);
        int32_t x0 = r.x;
        int32_t y0 = r.y + r.spacing;
        // One column stacks the grids i0 rows plus three spacings apart; otherwise they sit side
        // by side.
        if (sheet.card.columns == 1)
            y0 += index * (sheet.i0() * r.height + 3 * r.spacing);
        else
            x0 += index * (sheet.i1() * r.width + 2 * r.spacing);
        const TextBlock& first = blocks[stacked ? 2 * g : g];
        const int32_t below = DrawCellGrid(page, first, sheet.i1(), x0, y0, r.width, r.height);
        if (stacked)
            DrawCellGrid(page, blocks[2 * g + 1], sheet.i1(), x0, below + r.spacing, r.width, r.height);
    }
    if (kind == PageKind::kQuestion) DrawTimeFooter(page, sheet.scale);
}

void DrawFigureGrid(const std::vector<TextBlock>& blocks, PageMetafiles& pages, const Sheet& sheet) {
    if (blocks.size() < 2) return;
    MetafilePage& page = pages.question;
    SelectExerciseFont(page, sheet);
    const PictureRegion& r = sheet.r3();
    const int32_t below = DrawCellGrid(page, blocks[0], sheet.i1(), r.x, r.y + r.spacing, r.width, r.height);
    // The legend always takes two rows: 8 legend cells make 4 columns.
    const int32_t legendColumns = static_cast<int32_t>(blocks[1].size()) / 2;
    DrawCellGrid(page, blocks[1], legendColumns, r.x, below + r.spacing, r.width, r.height);
    DrawTimeFooter(page, sheet.scale);
}

void DrawFigureAnswers(const std::vector<TextBlock>& blocks, PageMetafiles& pages, const Sheet& sheet) {
    if (blocks.empty()) return;
    MetafilePage& page = pages.answer;
    const PictureRegion& r = sheet.r4();
    // Fonts here are fixed design sizes, not the card's real 0; cells holding either of the two
    // header labels get the smaller one.
    const int32_t headFont = Unscale(168, sheet.scale);
    const int32_t cellFont = Unscale(224, sheet.scale);
    // A two-column table in region 4, one row per pair of lines; an odd last line is left out.
    const int32_t rows = static_cast<int32_t>(blocks[0].size()) / 2;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < 2; ++column) {
            const std::wstring& text = blocks[0][static_cast<size_t>(row * 2 + column)];
            const bool head = text == L"图形" || text == L"答案";
            SelectFaceFont(page, kExerciseFace, head ? headFont : cellFont, false);
            BoxedCell(page, r.x + column * r.width, r.y + row * r.height, r.width, r.height, text);
        }
    }
}

void DrawCompareDigits(const Sheet& sheet, MetafilePage& page, const std::vector<TextBlock>& blocks,
                       PageKind kind) {
    SelectExerciseFont(page, sheet);
    const PictureRegion& r = sheet.r3();
    int32_t y = r.y;
    for (size_t first = 0; first < blocks.size(); first += 2) {
        int32_t x = r.x;
        bool marked = false;
        for (size_t b = first; b < std::min(first + 2, blocks.size()); ++b) {
            const std::wstring& text = LineAt(blocks[b], 0);
            const bool hasMarks = blocks[b].size() == 2;
            const std::wstring& marks = LineAt(blocks[b], 1);
            for (size_t i = 0; i < text.size(); ++i) {
                const std::wstring one(1, text[i]);
                if (text[i] == kSeparator) {
                    // The dash is wider than a digit's cell; drawn as text it would break onto a
                    // second line and show as an underline. A rule across the row's middle reads
                    // as the separator.
                    const int32_t middle = y + r.height / 2;
                    DrawLine(page, kBlack, 1, x + r.width / 6, middle, x + r.width - r.width / 6, middle);
                } else {
                    Cell(page, x, y, r.width, r.height, one);
                }
                if (hasMarks && i < marks.size() && marks[i] == L'1') {
                    // The underline is placed 3 units below the drawn character's measured height,
                    // counted from the cell top.
                    const int32_t underline = y + TextHeight(page, one) + 3;
                    DrawLine(page, kBlack, 1, x, underline, x + r.width, underline);
                }
                x += r.width;
            }
            // One cell width plus the spacing separates the two blocks of a row.
            x += r.spacing + r.width;
            marked = hasMarks;
        }
        // marked holds the flag of the row's last block, so that block alone decides the extra 3
        // units.
        y += r.height + (marked ? 3 : 0);
    }
    if (kind == PageKind::kQuestion) DrawTimeFooter(page, sheet.scale);
}

void DrawSameSequences(const Sheet& sheet, MetafilePage& page, const std::vector<TextBlock>& blocks,
                       PageKind kind) {
    SelectExerciseFont(page, sheet);
    const PictureRegion& r = sheet.r3();
    // Groups of i1 blocks sit side by side; an i1 below 1 counts as 1, and blocks after the last
    // full group are not drawn.
    const size_t perGroup = static_cast<size_t>(std::max(sheet.i1(), 1));
    int32_t groupTop = r.y;
    int32_t groupStep = 0;
    for (size_t first = 0; first + perGroup <= blocks.size(); first += perGroup) {
        const TextBlock& lead = blocks[first];
        // Every column of a group takes the width of the lead block's last line.
        const int32_t blockWidth = lead.empty() ? 0 : static_cast<int32_t>(lead.back().size()) * r.width;
        for (size_t column = 0; column < perGroup; ++column) {
            const TextBlock& block = blocks[first + column];
            const int32_t left = r.x + static_cast<int32_t>(column) * blockWidth;
            int32_t y = groupTop;
            for (const std::wstring& line : block) {
                int32_t x = left;
                for (wchar_t ch : line) {
                    Cell(page, x, y, r.width, r.height, std::wstring(1, ch));
                    x += r.width;
                }
                y += r.height;
                // Row rules start at the region's left edge, so in later columns they run back
                // across the earlier ones.
                DrawLine(page, kBlack, 1, r.x, y, x, y);
            }
            if (!block.empty()) {
                const int32_t firstBottom = groupTop + r.height;
                // Vertical rules at the block's left edge, after its first column and at its right
                // edge, from under the first row down.
                for (int32_t x : {left, left + r.width, left + blockWidth})
                    DrawLine(page, kBlack, 1, x, firstBottom, x, y);
            }
            // The step between groups is set by the first block of the first group and reused for
            // every later group.
            if (first == 0 && column == 0) groupStep = y + r.spacing - r.y;
        }
        groupTop += groupStep;
    }
    if (kind == PageKind::kQuestion) DrawTimeFooter(page, sheet.scale);
}

// Block i is the i-th row of the grid and its line j the j-th column.
void DrawSudoku(const Sheet& sheet, MetafilePage& page, const std::vector<TextBlock>& blocks, PageKind kind) {
    SelectFaceFont(page, kSudokuFace, static_cast<int32_t>(sheet.card.real[0] * 1.4f / sheet.scale), true);
    const PictureRegion& r = sheet.r3();
    const int32_t top = r.y + r.spacing;
    // The frame is always 9 by 9 cells, whatever the block count.
    DrawRectOutline(page, r.x, top, 9 * r.width, 9 * r.height, 2);
    auto rule = [&](int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        // Every third index marks a box edge with a black rule 2 wide; the others are grey and 1
        // wide.
        const bool box = index % 3 == 0;
        DrawLine(page, box ? kBlack : kGrey, box ? 2 : 1, x1, y1, x2, y2);
    };
    const int32_t n = static_cast<int32_t>(blocks.size());
    for (int32_t i = 0; i < n; ++i) {
        rule(i, r.x, top + i * r.height, r.x + 9 * r.width, top + i * r.height);
        for (int32_t j = 0; j < n; ++j) {
            // Vertical rules are drawn only in the first row's pass; each rule lies on a cell's
            // top or left edge, so the bottom and right come from the frame.
            if (i == 0) rule(j, r.x + j * r.width, top, r.x + j * r.width, top + 9 * r.height);
            const std::wstring& value = LineAt(blocks[static_cast<size_t>(i)], static_cast<size_t>(j));
            Cell(page, r.x + j * r.width, top + i * r.height, r.width, r.height, value == L"0" ? L"" : value);
        }
    }
    if (kind == PageKind::kQuestion) DrawTimeFooter(page, sheet.scale);
}

// Joins the chosen blocks of every question in question order, so the drawer sees one flat list.
std::vector<TextBlock> AllBlocks(const std::vector<AttentionQuestion>& questions, PageKind kind) {
    std::vector<TextBlock> all;
    for (const AttentionQuestion& q : questions) {
        const std::vector<TextBlock>& blocks = kind == PageKind::kQuestion ? q.question : q.answer;
        all.insert(all.end(), blocks.begin(), blocks.end());
    }
    return all;
}

using Questions = std::vector<AttentionQuestion>;
using SheetDrawer = void (*)(const Sheet&, PageMetafiles&, const Questions&);

// A drawer run on both pages over the blocks of every question, in question order.
template <void (*Draw)(const Sheet&, MetafilePage&, const std::vector<TextBlock>&, PageKind)>
void BothPagesAllBlocks(const Sheet& sheet, PageMetafiles& pages, const Questions& questions) {
    Draw(sheet, pages.question, AllBlocks(questions, PageKind::kQuestion), PageKind::kQuestion);
    Draw(sheet, pages.answer, AllBlocks(questions, PageKind::kAnswer), PageKind::kAnswer);
}

// A drawer run on both pages over the first question's blocks.
template <void (*Draw)(const Sheet&, MetafilePage&, const std::vector<TextBlock>&, PageKind)>
void BothPagesFirstQuestion(const Sheet& sheet, PageMetafiles& pages, const Questions& questions) {
    // questions.front() needs at least one question, which DrawAttentionSheet checks before any
    // drawer runs.
    Draw(sheet, pages.question, questions.front().question, PageKind::kQuestion);
    Draw(sheet, pages.answer, questions.front().answer, PageKind::kAnswer);
}

void SingleRows(const Sheet& s, MetafilePage& p, const std::vector<TextBlock>& b, PageKind k) {
    DrawArithmeticRows(s, p, b, k, false);
}

void PairedRows(const Sheet& s, MetafilePage& p, const std::vector<TextBlock>& b, PageKind k) {
    DrawArithmeticRows(s, p, b, k, true);
}

// Each name matches a preset kind in the layout table, and exerciseBlocks equals that kind's
// number of preset groups: 2 for the two kinds with a group 1.
struct LayoutKind {
    const wchar_t* name;
    size_t exerciseBlocks;  // regions from index 3 on that the drawing needs
    SheetDrawer draw;
};

// Kinds that draw only the question page use captureless lambdas, which convert to SheetDrawer;
// the rest use the adapters.
const LayoutKind kLayoutKinds[] = {
    {L"拼音和汉字", 2,
     [](const Sheet& s, PageMetafiles& p, const Questions& q) { DrawPinyinSheet(q.front().question, p, s); }},
    {L"单表字符串", 1,
     [](const Sheet& s, PageMetafiles& p, const Questions& q) { DrawSingleTable(q.front().question, p, s); }},
    {L"双表字符串", 1, BothPagesFirstQuestion<DrawDoubleTable>},
    {L"单行加减法", 1, BothPagesAllBlocks<SingleRows>},
    {L"双行加减法", 1, BothPagesAllBlocks<PairedRows>},
    {L"宫格填数字", 1, BothPagesAllBlocks<DrawNumberGrids>},
    {L"宫格数图形", 2,
     [](const Sheet& s, PageMetafiles& p, const Questions& q) {
         DrawFigureGrid(q.front().question, p, s);
         DrawFigureAnswers(q.front().answer, p, s);
     }},
    {L"比较数字", 1, BothPagesAllBlocks<DrawCompareDigits>},
    {L"找相同序列", 1, BothPagesFirstQuestion<DrawSameSequences>},
    {L"数独", 1, BothPagesFirstQuestion<DrawSudoku>},
};

// Linear search by exact name; nullptr for an unknown kind.
const LayoutKind* FindLayoutKind(const std::wstring& kind) {
    for (const LayoutKind& row : kLayoutKinds)
        if (kind == row.name) return &row;
    return nullptr;
}

}  // namespace

bool IsAttentionLayoutKind(const std::wstring& kind) {
    return FindLayoutKind(kind) != nullptr;
}

size_t AttentionExerciseBlocks(const std::wstring& kind) {
    const LayoutKind* row = FindLayoutKind(kind);
    return row ? row->exerciseBlocks : 0;
}

void DrawRulesPage(bool answerPage, MetafilePage& page, const RegionList& regions,
                   const std::vector<std::wstring>& rulesLines) {
    auto rect = [&regions](size_t i) {
        const PictureRegion& r = regions[i];
        return kvr::RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    };
    // Title and heading are bold at fixed sizes 16 and 14 and the rules text is at 12, none of
    // them scaled with the page.
    SelectFaceFont(page, kExerciseFace, 16, true);
    // Each part is drawn only when both its region and its line exist.
    if (regions.size() > 0 && rulesLines.size() > 0) DrawTextInRect(rulesLines[0], page, rect(0), kCentred);
    SelectFaceFont(page, kExerciseFace, 14, true);
    if (regions.size() > 1 && rulesLines.size() > 1) {
        std::wstring heading = rulesLines[1];
        // The answer page appends the answer suffix to the heading unless the heading is exactly
        // the plain rules heading.
        if (answerPage && heading != kPlainRulesHeading) heading += kAnswerSuffix;
        DrawTextInRect(heading, page, rect(1), kLeftCentred);
    }
    SelectFaceFont(page, kExerciseFace, 12, false);
    if (regions.size() > 2 && rulesLines.size() > 2) {
        std::wstring text;
        // Lines from index 2 on are joined, each ending in a newline, and drawn with no format
        // flags so each line break starts a new line.
        for (size_t i = 2; i < rulesLines.size(); ++i) text += rulesLines[i] + L"\n";
        DrawTextInRect(text, page, rect(2), 0);
    }
}

void DrawTimeFooter(MetafilePage& page, float scale) {
    SelectFaceFont(page, kFooterFace, 14, false);
    // The footer has a fixed place in design units, 5700 from the top and 3840 wide, whatever the
    // regions.
    const int32_t left = Unscale(600, scale);
    const int32_t top = Unscale(5700, scale);
    DrawTextInRect(kFooterText, page, {left, top, left + Unscale(3840, scale), top + Unscale(432, scale)},
                   kBottomCentred);
}

void DrawAttentionSheet(const std::vector<std::wstring>& rulesLines, PageMetafiles& pages,
                        const CardInfo& card, const std::vector<AttentionQuestion>& questions,
                        const RegionList& regions, float scale) {
    // The rules header is drawn on both pages even when the kind is unknown or there are no
    // questions.
    DrawRulesPage(false, pages.question, regions, rulesLines);
    DrawRulesPage(true, pages.answer, regions, rulesLines);
    const LayoutKind* kind = FindLayoutKind(card.text[3]);
    // Guards regions 3 and 4 for the drawers: a kind with 2 exercise blocks needs at least 5
    // regions.
    if (!kind || questions.empty() || regions.size() < 3 + kind->exerciseBlocks) return;
    kind->draw(Sheet{card, regions, scale}, pages, questions);
}

int32_t LastIndexOf(const std::wstring& text, const std::wstring& search) {
    int32_t last = -1;
    // Searching from at + 1 counts overlapping matches: "aaa" with "aa" gives 1, "abab" with "ab"
    // gives 2.
    for (size_t at = text.find(search); at != std::wstring::npos; at = text.find(search, at + 1))
        last = static_cast<int32_t>(at);
    return last;
}

}  // namespace pelgrum
