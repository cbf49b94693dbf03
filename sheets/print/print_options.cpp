/*
 * Builds the controls of each options dialog as plain data and keeps the dialog's values in its
 * own fields, reached by control id through Value and SetValue. The constructors fix the layout,
 * the ranges and which controls start disabled. SetValue keeps each dialog's rules, such as
 * ignoring a disabled control or mapping a radio to its group index. Confirm runs when the print
 * button is pressed and checks the edits against their ranges; the exercise-book dialog first
 * refuses a job with nothing to print.
 */
#include "sheets/print/print_options.h"

#include "platform/ui/prompt_provider.h"
#include "sheets/sheet_categories.h"

namespace {

OptionControl Radio(int id, int group, const wchar_t* text) {
    OptionControl c;
    c.kind = OptionControl::kRadio;
    c.id = id;
    c.group = group;
    c.text = text;
    return c;
}

OptionControl Edit(int id, const wchar_t* text, const wchar_t* hint, int minimum, int maximum) {
    OptionControl c;
    c.kind = OptionControl::kEdit;
    c.id = id;
    c.text = text;
    c.hint = hint;
    c.minimum = minimum;
    c.maximum = maximum;
    return c;
}

OptionControl Check(int id, const wchar_t* text) {
    OptionControl c;
    c.kind = OptionControl::kCheck;
    c.id = id;
    c.text = text;
    return c;
}

OptionControl Label(int id, const wchar_t* text, OptionControl::Kind kind = OptionControl::kLabel) {
    OptionControl c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    return c;
}

// Radio groups answer for any of their buttons: the index of the checked one.
int RadioIndex(const std::vector<OptionControl>& controls, int id) {
    // The last radio with this id names the group, and the index is the count of that group's
    // radios before the first one with the id. In the lesson dialog the pinyin-only radio is third
    // in group 1, so it gives 2; an id that belongs to no radio gives -1.
    const OptionControl* radio = nullptr;
    for (const auto& c : controls) {
        if (c.id == id && c.kind == OptionControl::kRadio) radio = &c;
    }
    if (radio == nullptr) return -1;
    int index = 0;
    for (const auto& c : controls) {
        if (c.kind != OptionControl::kRadio || c.group != radio->group) continue;
        if (c.id == id) return index;
        ++index;
    }
    return -1;
}

constexpr int kLessonGroup = 1;
constexpr int kNumberFormatGroup = 2;

}  // namespace

const OptionControl* OptionsDialog::Find(int id) const {
    for (const auto& c : controls_) {
        // The first control with the id wins.
        if (c.id == id) return &c;
    }
    return nullptr;
}

bool OptionsDialog::IsEnabled(int id) const {
    const OptionControl* c = Find(id);
    return c != nullptr && c->enabled;
}

OptionControl& OptionsDialog::Control(int id) {
    for (auto& c : controls_) {
        if (c.id == id) return c;
    }
    return controls_.front();
}

bool OptionsDialog::CheckRanges() const {
    for (const auto& c : controls_) {
        // Disabled edits and all controls other than edits are skipped, so a disabled field is
        // never range-checked.
        if (c.kind != OptionControl::kEdit || !c.enabled) continue;
        const int v = Value(c.id);
        // For example, 25 pages in the idiom dialog fails its 1 to 20 range and that range is
        // shown; the check stops at the first failing edit.
        if (v < c.minimum || v > c.maximum) {
            KvrMessageBox(L"请输入一个介于 " + std::to_wstring(c.minimum) + L" 和 " +
                              std::to_wstring(c.maximum) + L" 之间的整数。",
                          L"", MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

bool OptionsDialog::Confirm() {
    return CheckRanges();
}

CKeWenDlg::CKeWenDlg() : OptionsDialog(394, L"课文打印设置") {
    controls_ = {Label(0, L"请选择课文打印的类型", OptionControl::kGroup),
                 Radio(kReadingRadio, kLessonGroup, L"打印拼音与汉字（阅读版式）"),
                 Radio(kTracingRadio, kLessonGroup, L"打印拼音与汉字（描红版式）"),
                 Radio(kPinyinOnlyRadio, kLessonGroup, L"仅打印拼音（汉字填空版式）"),
                 Radio(kCharactersOnlyRadio, kLessonGroup, L"仅打印汉字（拼音填空版式）")};
}

int CKeWenDlg::Value(int id) const {
    // Every radio of the group answers with the same layout index; the view compares it with each
    // radio's position to decide which one to check.
    return RadioIndex(controls_, id) >= 0 ? layout : 0;
}

void CKeWenDlg::SetValue(int id, int value) {
    // Setting a radio to 1 checks it.
    const int index = RadioIndex(controls_, id);
    // Setting a radio to 0 changes nothing; only checking a radio moves the layout.
    if (index >= 0 && value != 0) layout = index;
}

CPuzzleDlg::CPuzzleDlg() : OptionsDialog(396, L"成语填空打印设置") {
    controls_ = {Edit(kPagesEdit, L"页数：", L"(1-20)", 1, 20), Check(kPageNumbersCheck, L"打印页码")};
}

int CPuzzleDlg::Value(int id) const {
    return id == kPagesEdit ? pages : id == kPageNumbersCheck ? pageNumbers : 0;
}

void CPuzzleDlg::SetValue(int id, int value) {
    if (id == kPagesEdit) pages = value;
    if (id == kPageNumbersCheck) pageNumbers = value != 0;
}

CShuErTeDlg::CShuErTeDlg() : OptionsDialog(392, L"舒尔特表打印设置") {
    OptionControl list;
    list.kind = OptionControl::kCombo;
    list.id = kSizeList;
    list.text = L"难度设置：";
    // Eight entries, "3 * 3" to "10 * 10", so list index i means a table of side i + 3.
    for (int n = 3; n <= 10; ++n) list.choices.push_back(std::to_wstring(n) + L" * " + std::to_wstring(n));
    controls_ = {list, Edit(kPagesEdit, L"页数设置：", L"(1-100)", 1, 100)};
}

int CShuErTeDlg::Value(int id) const {
    return id == kSizeList ? sizeIndex : id == kPagesEdit ? pages : 0;
}

void CShuErTeDlg::SetValue(int id, int value) {
    // An index outside 0..7 is ignored and the old size is kept.
    if (id == kSizeList && value >= 0 && value < 8) sizeIndex = value;
    if (id == kPagesEdit) pages = value;
}

CShuXueTiDlg::CShuXueTiDlg(const std::wstring& category) : OptionsDialog(395, L"题卡打印设置") {
    controls_ = {Edit(kSetsEdit, L"套数：", L"（1-20，每套的题型相同，内容不同）", 1, 20),
                 Check(kAnswersCheck, L"打印答案"), Check(kPageNumbersCheck, L"打印页码")};
    // Arithmetic drills have no answer pages.
    if (category == kCategoryDrill) Control(kAnswersCheck).enabled = false;
}

int CShuXueTiDlg::Value(int id) const {
    return id == kSetsEdit ? sets : id == kAnswersCheck ? answers : id == kPageNumbersCheck ? pageNumbers : 0;
}

void CShuXueTiDlg::SetValue(int id, int value) {
    if (id == kSetsEdit) sets = value;
    // While the answers box is disabled, setting it has no effect.
    if (id == kAnswersCheck && IsEnabled(kAnswersCheck)) answers = value != 0;
    if (id == kPageNumbersCheck) pageNumbers = value != 0;
}

CZuoYeBenDlg::CZuoYeBenDlg(const std::wstring& kind) : OptionsDialog(390, L"作业本打印设置") {
    controls_ = {Check(kCoverCheck, L"打印封面"),
                 Check(kPageNumbersCheck, L"打印页码"),
                 Label(kFormatLabel, L"格式："),
                 Radio(kBlankNumberRadio, kNumberFormatGroup, L"第    页"),
                 Radio(kNumberRadio, kNumberFormatGroup, L"第 X 页"),
                 Edit(kPagesEdit, L"作业本页数：", L"( 0 - 100 )", 0, 100)};
    // The composition book's pages carry their own page-number line.
    composition_ = kind == L"作业本/作文本";
    // For that kind, the page-number box and the number-format group start disabled, and SetValue
    // then ignores them.
    if (composition_) {
        for (int id : {kFormatLabel, kPageNumbersCheck, kBlankNumberRadio, kNumberRadio})
            Control(id).enabled = false;
    }
}

int CZuoYeBenDlg::Value(int id) const {
    switch (id) {
        case kCoverCheck:
            return cover;
        case kPageNumbersCheck:
            return pageNumbers;
        case kBlankNumberRadio:
        case kNumberRadio:
            // Both radios report the format: 0 for the blank "第    页" form, 1 for "第 X 页".
            return numberFormat;
        case kPagesEdit:
            return pages;
        default:
            return 0;
    }
}

void CZuoYeBenDlg::SetValue(int id, int value) {
    switch (id) {
        case kCoverCheck:
            cover = value != 0;
            break;
        case kPageNumbersCheck:
            if (!IsEnabled(kPageNumbersCheck)) break;
            pageNumbers = value != 0;
            // Turning page numbers off disables the format label and radios; turning them on
            // enables them again.
            UpdatePageNumberControls();
            break;
        case kBlankNumberRadio:
        case kNumberRadio:
            if (IsEnabled(id) && value != 0) numberFormat = id == kBlankNumberRadio ? 0 : 1;
            break;
        case kPagesEdit:
            pages = value;
            break;
        default:
            break;
    }
}

void CZuoYeBenDlg::UpdatePageNumberControls() {
    for (int id : {kFormatLabel, kBlankNumberRadio, kNumberRadio}) Control(id).enabled = pageNumbers != 0;
}

bool CZuoYeBenDlg::Confirm() {
    // No cover and no pages would print nothing, so this is refused before the range check; with
    // the cover on, 0 pages passes.
    if (cover == 0 && pages == 0) {
        KvrMessageBox(L"您没有选择打印封面且输入的页数为0，请选择打印内容！", L"", MB_OK);
        return false;
    }
    return CheckRanges();
}
