// The Delete dialog's rules ("删除", its page "删除生字表"): list the user's tables, confirm and
// delete the checked ones locally and then on the service, and tell whether the open one went.
#pragma once

#include <string>
#include <vector>

class DeleteTableLogic {
  public:
    enum class Outcome { Stay, Ok, Cancel };
    struct Row {
        std::wstring id;
        std::wstring title;  // without annotations
        bool checked = false;
    };

    // The title of the resource open in the view, given before the dialog opens.
    void SetOpenTitle(const std::wstring& title) { openTitle_ = title; }
    // Fills the rows from the table store, else from the service (stored on the way); Cancel when
    // the program is quitting.
    Outcome Init();
    // The dialog's OK ("删除").
    Outcome Confirm();
    // -1 when nothing was deleted for lack of a choice or consent, else the table files deleted.
    int DeleteChecked();

    // The title without annotations in parentheses.
    static std::wstring CleanName(const std::wstring& title);

    std::vector<Row> rows;
    bool openTableDeleted = false;

  private:
    void FillList(const std::wstring& type);

    std::wstring openTitle_;
    bool openTableChecked_ = false;
};

inline constexpr wchar_t kNothingCheckedText[] = L"请选择要删除的生字表";
inline constexpr wchar_t kConfirmDeleteText[] = L"您确定要删除生字表 “%s” 吗?";
inline constexpr wchar_t kDeleteFailedText[] = L"删除失败，请重试!";
