// The print option dialogs of the sheet categories with options: their controls, defaults, ranges
// and rules, as plain controllers; PrintOptionsView shows any of them as a Qt dialog, and the ask
// steps run them through a runner that tests replace.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One control of an options dialog.
struct OptionControl {
    enum Kind { kRadio, kEdit, kCheck, kCombo, kLabel, kGroup };
    Kind kind = kLabel;
    int id = 0;
    std::wstring text;                  // label, check box or radio text; an edit's caption
    std::wstring hint;                  // an edit's range text
    std::vector<std::wstring> choices;  // combo entries
    int group = 0;                      // radios of one group share it; the group's value is the index
    int minimum = 0;                    // edits: the accepted range
    int maximum = 0;
    bool enabled = true;
};

// Control ids of the "打印" and "取消" buttons.
inline constexpr int kPrintButtonId = 1;
inline constexpr int kCancelButtonId = 2;

// How a dialog ended.
enum class DialogEnd { kOk, kCancel, kOther };

class OptionsDialog {
  public:
    virtual ~OptionsDialog() = default;
    int DialogId() const { return dialogId_; }
    const std::wstring& Caption() const { return caption_; }
    const std::vector<OptionControl>& Controls() const { return controls_; }
    const OptionControl* Find(int id) const;
    bool IsEnabled(int id) const;

    // The value of a control: an edit's number, a check box 0/1, a combo's index, a radio group's
    // checked index (asked by any radio of the group).
    virtual int Value(int id) const = 0;
    virtual void SetValue(int id, int value) = 0;
    // "打印": true when the dialog may end with OK; otherwise the reason was shown and it stays open.
    virtual bool Confirm();

  protected:
    OptionsDialog(int dialogId, std::wstring caption) : dialogId_(dialogId), caption_(std::move(caption)) {}
    OptionControl& Control(int id);
    // Range check of every enabled edit; shows the range prompt for the first one outside.
    bool CheckRanges() const;

    int dialogId_;
    std::wstring caption_;
    std::vector<OptionControl> controls_;
};

// Each dialog names its own controls: the dialogs' resources give one number different controls
// (1019 is "打印答案" in one dialog and "打印封面" in another).

// "课文打印设置": the lesson layout (0 reading, 1 tracing, 2 pinyin only, 3 characters only).
class CKeWenDlg : public OptionsDialog {
  public:
    static constexpr int kReadingRadio = 1043;
    static constexpr int kTracingRadio = 1042;
    static constexpr int kPinyinOnlyRadio = 1044;
    static constexpr int kCharactersOnlyRadio = 1052;
    CKeWenDlg();
    int layout = 1;
    int Value(int id) const override;
    void SetValue(int id, int value) override;
};

// "成语填空打印设置": pages 1-20, page numbers.
class CPuzzleDlg : public OptionsDialog {
  public:
    static constexpr int kPagesEdit = 1043;
    static constexpr int kPageNumbersCheck = 1055;
    CPuzzleDlg();
    int pages = 2;
    int pageNumbers = 1;
    int Value(int id) const override;
    void SetValue(int id, int value) override;
};

// "舒尔特表打印设置": table size (list index, "3 * 3" to "10 * 10"), pages 1-100.
class CShuErTeDlg : public OptionsDialog {
  public:
    static constexpr int kSizeList = 1048;
    static constexpr int kPagesEdit = 1043;
    CShuErTeDlg();
    int sizeIndex = 2;
    int pages = 2;
    int Value(int id) const override;
    void SetValue(int id, int value) override;
};

// "题卡打印设置": sets 1-20, answers, page numbers; answers are disabled for arithmetic drills.
class CShuXueTiDlg : public OptionsDialog {
  public:
    static constexpr int kSetsEdit = 1054;
    static constexpr int kAnswersCheck = 1019;
    static constexpr int kPageNumbersCheck = 1055;
    explicit CShuXueTiDlg(const std::wstring& category);
    int sets = 2;
    int answers = 1;
    int pageNumbers = 1;
    int Value(int id) const override;
    void SetValue(int id, int value) override;
};

// "作业本打印设置": cover, page numbers, number format, pages 0-100; kind is the resource id.
class CZuoYeBenDlg : public OptionsDialog {
  public:
    static constexpr int kCoverCheck = 1019;
    static constexpr int kPageNumbersCheck = 1040;
    static constexpr int kFormatLabel = 1045;
    static constexpr int kBlankNumberRadio = 1042;
    static constexpr int kNumberRadio = 1044;
    static constexpr int kPagesEdit = 1043;
    explicit CZuoYeBenDlg(const std::wstring& kind);
    int cover = 1;
    int pageNumbers = 1;
    int pages = 25;
    int numberFormat = 0;
    int Value(int id) const override;
    void SetValue(int id, int value) override;
    bool Confirm() override;

  private:
    void UpdatePageNumberControls();
    bool composition_ = false;
};

// Runs a dialog modally; tests replace it with a script.
using OptionsDialogRunner = std::function<DialogEnd(OptionsDialog&)>;
// Shows the dialog with PrintOptionsView.
DialogEnd RunOptionsDialogModal(OptionsDialog& dialog);
