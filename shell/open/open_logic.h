// The Open dialog's rules: browse the service's resource tree (folders first, then the folder's
// resources), go up and down, and hand over the chosen resource with its plain title and pinyin.
#pragma once

#include <string>
#include <vector>

class OpenSource {
  public:
    virtual ~OpenSource() = default;
    // Sub-folder names ("\n" separated) and resource lines (id "#\t#" title "#\t#" type, "\n"
    // separated); 1 when had.
    virtual int Folders(const std::wstring& path, std::wstring& out) = 0;
    virtual int Resources(const std::wstring& path, std::wstring& out) = 0;
};

class OpenLogic {
  public:
    enum class Outcome { Stay, Ok, Cancel };
    struct Row {
        std::wstring text;
        int icon = 6;  // 6 folder, else IconForType
    };

    explicit OpenLogic(OpenSource& source) : source_(source) {}

    // Lists the start folder; Cancel when a listing failed.
    Outcome Init();
    // OK or a double click on the row (-1: none selected).
    Outcome Open(int row);
    Outcome Up();
    bool UpEnabled() const;

    static int IconForType(const std::wstring& type);
    // A "课文" or "唐诗" title carries each character's pinyin in parentheses after it.
    static void SplitPinyinTitle(const std::wstring& title, const std::wstring& type, std::wstring& plain,
                                 std::vector<std::wstring>& pinyin);

    std::wstring path;  // set by the caller before Init, read afterwards
    int fontIndex = 0;  // 0 "仿宋", 1 "楷体"
    std::vector<Row> rows;
    int folderRows = 0;

    std::wstring resultId, resultTitle, resultType;
    std::vector<std::wstring> resultPinyin;

  private:
    void ListFolders(const std::wstring& at);
    void ListResources(const std::wstring& at);
    void Descend(const std::wstring& name);
    Outcome AfterListing() const;

    OpenSource& source_;
    bool foldersListed_ = false;
    bool listingFailed_ = false;
    std::vector<std::wstring> ids_, types_;
    std::vector<std::vector<std::wstring>> pinyin_;
};

inline constexpr wchar_t kNothingSelectedText[] = L"您还未选择要打开的资源！";
