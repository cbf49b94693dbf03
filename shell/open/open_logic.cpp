/*
 * Walks the service's resource tree for the Open dialog, keeping the current folder in path and
 * its listing in rows. Sub-folder rows come first, counted by folderRows, then resource rows whose
 * id, type and pinyin sit in private vectors indexed from folderRows. Init, Descend and Up each
 * list folders, then resources, for one path, and Open maps a row back to a folder to enter or a
 * resource to return. A failed listing or a quitting program turns the outcome into Cancel.
 */
#include "shell/open/open_logic.h"

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "sheets/sheet_categories.h"
#include "shell/app/text_pieces.h"

namespace {

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// Three characters long, hence the +3 offsets when parsing resource lines.
const std::wstring kField = L"#\t#";

}  // namespace

int OpenLogic::IconForType(const std::wstring& type) {
    // Type codes for resource rows; never 6, which marks folder rows.
    if (type == kCategoryLesson) return 4;
    if (type == kCategoryDrill) return 2;
    if (type == kCategoryCharTable) return 3;
    if (type == kCategoryPoem) return 5;
    return 1;
}

void OpenLogic::SplitPinyinTitle(const std::wstring& title, const std::wstring& type, std::wstring& plain,
                                 std::vector<std::wstring>& pinyin) {
    plain.clear();
    pinyin.clear();
    if (type != kCategoryLesson && type != kCategoryPoem) {
        plain = title;
        // One empty entry, so a title without pinyin still yields a pinyin list.
        pinyin.emplace_back();
        return;
    }
    constexpr size_t kLongestPinyin = 7;
    // Each step adds one plain character and one syllable, so pinyin.size() equals plain.size().
    // For example, "春(chun)天" gives "春天" and {"chun", ""}.
    for (size_t i = 0; i < title.size(); ++i) {
        plain += title[i];
        std::wstring syllable;
        if (i + 1 < title.size() && title[i + 1] == L'(') {
            const size_t close = title.find(L')', i + 2);
            // An unclosed "(" keeps the rest of the title as it is.
            if (close != std::wstring::npos) {
                // Syllables are cut to seven characters, and "()" gives an empty one.
                syllable = title.substr(i + 2, close - i - 2).substr(0, kLongestPinyin);
                i = close;
            }
        }
        pinyin.push_back(syllable);
    }
}

void OpenLogic::ListFolders(const std::wstring& at) {
    std::wstring text;
    // On failure, rows and path keep their earlier state.
    if (source_.Folders(at, text) != 1) {
        listingFailed_ = true;
        return;
    }
    // With no sub-folders, path and rows are left for ListResources to set.
    if (text.empty()) {
        foldersListed_ = false;
        return;
    }
    path = at;
    rows.clear();
    foldersListed_ = true;
    for (const std::wstring& piece : SplitPiecesKeepingEmpty(text)) rows.push_back({piece, 6});
}

void OpenLogic::ListResources(const std::wstring& at) {
    std::wstring text;
    if (source_.Resources(at, text) != 1) {
        listingFailed_ = true;
        return;
    }
    // Here rows holds only this folder's sub-folders, because every caller clears rows before
    // ListFolders.
    folderRows = static_cast<int>(rows.size());
    // Without a folder listing, path moves here and the rows start empty.
    if (!foldersListed_) {
        path = at;
        rows.clear();
        folderRows = 0;
    }
    ids_.clear();
    types_.clear();
    pinyin_.clear();
    if (text.empty()) return;
    // The line "7#\t#T#\t#Y" gives id "7", title "T" and type "Y". A line without the separator
    // becomes an id with an empty title and type.
    for (const std::wstring& line : SplitPiecesKeepingEmpty(text)) {
        const size_t first = line.find(kField);
        const size_t second = first == std::wstring::npos ? std::wstring::npos : line.find(kField, first + 3);
        const std::wstring id = line.substr(0, first);
        const std::wstring title =
            first == std::wstring::npos
                ? std::wstring()
                : line.substr(first + 3,
                              second == std::wstring::npos ? std::wstring::npos : second - first - 3);
        const std::wstring type = second == std::wstring::npos ? std::wstring() : line.substr(second + 3);
        std::wstring plain;
        std::vector<std::wstring> pinyin;
        SplitPinyinTitle(title, type, plain, pinyin);
        // Pushed in step with rows, so ids_[k] belongs to rows[folderRows + k].
        ids_.push_back(id);
        types_.push_back(type);
        pinyin_.push_back(std::move(pinyin));
        rows.push_back({plain, IconForType(type)});
    }
}

OpenLogic::Outcome OpenLogic::AfterListing() const {
    // Checked after every listing, so a quit requested while the service was answering also ends
    // the dialog.
    return listingFailed_ || g_appQuitting ? Outcome::Cancel : Outcome::Stay;
}

OpenLogic::Outcome OpenLogic::Init() {
    rows.clear();
    ListFolders(path);
    // A failed folder listing stops before resources are requested.
    if (listingFailed_) return Outcome::Cancel;
    ListResources(path);
    return AfterListing();
}

bool OpenLogic::UpEnabled() const {
    return !Trimmed(path).empty();
}

void OpenLogic::Descend(const std::wstring& name) {
    rows.clear();
    foldersListed_ = false;
    // At the top (empty path), the child's name is the whole path.
    const std::wstring at = path.empty() ? name : path + L"/" + name;
    ListFolders(at);
    ListResources(at);
}

OpenLogic::Outcome OpenLogic::Open(int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        KvrMessageBox(kNothingSelectedText);
        return Outcome::Stay;
    }
    // Folder rows come first, so every index below folderRows is a sub-folder.
    if (row < folderRows) {
        // A copy: descending replaces the rows.
        const std::wstring name = rows[row].text;
        Descend(name);
        return AfterListing();
    }
    const size_t i = static_cast<size_t>(row - folderRows);
    // A row with no matching resource entry answers Stay.
    if (i >= ids_.size()) return Outcome::Stay;
    resultId = ids_[i];
    resultType = types_[i];
    resultTitle = rows[row].text;
    resultPinyin = pinyin_[i];
    // The result fields are filled even when a quitting program turns the answer into Cancel.
    return AfterListing() == Outcome::Cancel ? Outcome::Cancel : Outcome::Ok;
}

OpenLogic::Outcome OpenLogic::Up() {
    const size_t slash = path.rfind(L'/');
    // The parent is everything before the last "/": "a/b" goes to "a", and "a" goes to the top (an
    // empty path).
    const std::wstring at = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    rows.clear();
    foldersListed_ = false;
    ListFolders(at);
    ListResources(at);
    return AfterListing();
}
