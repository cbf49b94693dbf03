// The New dialog's rules ("新建", its page "新建生字表"): check the typed title and characters,
// save the table on the service and in the table store, and hand its id, title and font over.
#pragma once

#include <string>
#include <vector>

#include "shell/tables/zdy_store.h"

class NewTableLogic {
  public:
    enum class Outcome { Stay, Ok, Cancel };
    // The user's limits, in UTF-16 units.
    static constexpr size_t kTitleLimit = 15;
    static constexpr size_t kContentLimit = 100;

    // OK: the page's data as typed; Ok once the table was saved on the service, on disk or both.
    Outcome Confirm(const std::wstring& pageTitle, const std::wstring& pageContent, int pageFont);
    // Which edit takes the focus after a refused OK: 0 title, 1 content.
    int focusEdit = 0;

    // The text with every "'" and "#" removed.
    static std::wstring FilterContent(const std::wstring& text);

    // Read by the caller after OK.
    std::wstring content;
    std::wstring folder = kCategoryCustomTable;
    std::wstring id;
    std::wstring title;
    std::wstring type = kCategoryCustomTable;
    std::vector<std::wstring> pinyin;
    int fontIndex = 0;  // 0 "仿宋", 1 "楷体"
};

inline constexpr wchar_t kTooLongText[] = L"请输入不多于 %1 个的字符。";
inline constexpr wchar_t kEmptyTableText[] = L"生字表的标题和内容不能为空！";
inline constexpr wchar_t kIllegalCharsText[] = L"生字表的标题和内容中含有非法字符“ # ”或“ ' ”！";
inline constexpr wchar_t kDuplicateTitleText[] = L"生字表的标题重复，保存失败！";
inline constexpr wchar_t kSaveFailedText[] = L"生字表保存失败，请重试！";
inline constexpr wchar_t kLocalCopyNotWrittenText[] = L"生字表已保存到服务器，但无法写入本机文件。";
