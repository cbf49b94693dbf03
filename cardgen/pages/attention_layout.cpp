/*
 * Builds the region list of an attention card page: three header blocks stacked at fixed design
 * positions, then exercise blocks picked from a preset table by the card's layout kind (text 3)
 * and its integers 0 and 1. Every measure is given in design units and divided by the page scale
 * through Unscaled. The header blocks also fill the layout's head, middle and bottom slots, and
 * the exercise blocks start 10 units below the rules block.
 */
#include "cardgen/pages/attention_layout.h"

#include <algorithm>
#include <string>

namespace pelgrum {

namespace {

// Marks a preset size as unchecked; for the integer 1 range, only i1Min is tested against it.
constexpr int32_t kAny = -1;

// One exercise block of a layout kind. Rows of the same group are alternatives (the first whose
// sizes fit wins); every group of the kind adds its block. Sizes are integer 0 and integer 1 of
// the card; kAny leaves one unexamined.
struct BlockPreset {
    const wchar_t* kind;
    int group;
    int32_t i0;
    int32_t i1Min, i1Max;
    int32_t yOffset, x, width, height, spacing;  // design units
};

constexpr BlockPreset kPresets[] = {
    {L"拼音和汉字", 0, kAny, kAny, kAny, 0, 480, 250, 96, 72},
    {L"拼音和汉字", 1, kAny, kAny, kAny, 96, 480, 250, 144, 72},
    {L"单表字符串", 0, kAny, kAny, kAny, 0, 480, 4080, 226, 96},
    {L"双表字符串", 0, kAny, kAny, kAny, 0, 600, 154, 240, 144},
    {L"单行加减法", 0, kAny, kAny, kAny, 0, 720, 178, 240, 96},
    {L"双行加减法", 0, kAny, kAny, kAny, 0, 720, 178, 240, 96},
    {L"宫格填数字", 0, kAny, 4, 4, 0, 1680, 490, 360, 144},
    {L"宫格填数字", 0, 5, 5, 5, 0, 1440, 490, 360, 144},
    {L"宫格填数字", 0, 5, 6, 6, 0, 960, 480, 360, 144},
    {L"宫格填数字", 0, 8, 5, 5, 0, 960, 610, 240, 96},
    {L"宫格填数字", 0, 9, 6, 6, 0, 840, 600, 216, 96},
    {L"宫格数图形", 0, 5, 6, 6, 0, 840, 552, 432, 144},
    {L"宫格数图形", 0, 6, 9, 9, 0, 840, 360, 336, 96},
    {L"宫格数图形", 0, 10, 15, 15, 0, 840, 240, 264, 96},
    {L"宫格数图形", 0, 12, 18, 18, 0, 600, 240, 264, 96},
    {L"宫格数图形", 1, kAny, kAny, kAny, 0, 1080, 600, 360, 144},
    {L"比较数字", 0, kAny, 2, 4, 0, 720, 178, 312, 360},
    {L"比较数字", 0, kAny, 5, 7, 0, 600, 125, 288, 216},
    {L"比较数字", 0, kAny, 8, 10, 0, 720, 82, 240, 216},
    {L"找相同序列", 0, kAny, 2, 2, 0, 600, 179, 192, 120},
    {L"找相同序列", 0, kAny, 3, 3, 0, 600, 149, 240, 120},
    {L"找相同序列", 0, kAny, 4, 4, 0, 600, 109, 240, 120},
    {L"数独", 0, kAny, kAny, kAny, 0, 840, 322, 312, 144},
};
constexpr int kMaxGroups = 2;

// True when i0 matches exactly and integer 1 lies in [i1Min, i1Max] inclusive; a number-grid card
// with integers 5 and 6 skips the rows (any, 4..4) and (5, 5..5) and fits (5, 6..6).
bool Fits(const BlockPreset& preset, const CardInfo& card) {
    if (preset.i0 != kAny && card.integer[0] != preset.i0) return false;
    if (preset.i1Min != kAny && (card.integer[1] < preset.i1Min || card.integer[1] > preset.i1Max))
        return false;
    return true;
}

}  // namespace

// Example: scale 2.0 turns 480 design units into 240; the cast truncates toward zero, so 5 at
// scale 2.0 gives 2.
int32_t Unscaled(int32_t designUnits, float scale) {
    return static_cast<int32_t>(static_cast<float>(designUnits) / scale);
}

void LayoutAttentionHeader(RegionList& regions, PageLayout& layout, float scale, int32_t rulesLines) {
    const PictureRegion title{Unscaled(600, scale), Unscaled(480, scale), Unscaled(3840, scale),
                              Unscaled(312, scale), 0};
    const PictureRegion heading{Unscaled(600, scale), title.y + title.height, Unscaled(3840, scale),
                                Unscaled(240, scale), Unscaled(48, scale)};
    // The quotient is formed first and multiplied before truncation. A card without rules text
    // gets an empty block, not one reaching back over the title.
    const PictureRegion rules{
        Unscaled(600, scale), heading.y + heading.height, Unscaled(3840, scale),
        static_cast<int32_t>(static_cast<float>(std::max(rulesLines - 2, 0)) * (240.0f / scale)),
        Unscaled(72, scale)};
    regions.push_back(title);
    regions.push_back(heading);
    regions.push_back(rules);
    layout.head = title;
    layout.middle = heading;
    layout.bottom = rules;
}

void LayoutAttentionPage(RegionList& regions, PageLayout& layout, int32_t rulesLines, const CardInfo& card,
                         float scale) {
    regions.clear();
    LayoutAttentionHeader(regions, layout, scale, rulesLines);
    const PictureRegion& rules = regions.back();
    // startY is read before any exercise block is pushed, while rules still refers to the last
    // header block; the 10 is added after scaling.
    const int32_t startY = rules.y + rules.height + 10;
    // Blocks are pushed as each group's first fitting row is met, so a kind's group 1 block lands
    // at index 4 only when a group 0 row also fit.
    bool placed[kMaxGroups] = {};
    for (const BlockPreset& preset : kPresets) {
        if (card.text[3] != preset.kind || placed[preset.group] || !Fits(preset, card)) continue;
        placed[preset.group] = true;
        // yOffset moves a block below startY; the pinyin kind's second block sits 96 design units
        // lower, the height of its first.
        regions.push_back(PictureRegion{Unscaled(preset.x, scale), startY + Unscaled(preset.yOffset, scale),
                                        Unscaled(preset.width, scale), Unscaled(preset.height, scale),
                                        Unscaled(preset.spacing, scale)});
    }
}

}  // namespace pelgrum
