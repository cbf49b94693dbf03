/*
 * Applies the server's update description to the library. The list under "updateDescription" is
 * read first. Each item then loses its first and last character, and the rest is parsed as a
 * description of its own. Its type decides whether oldKey is deleted, marked out of date or
 * renamed to newKey. Items apply in order, and the first failing one ends the run with false.
 * Earlier items stay applied but are not saved by this call.
 */
#include "service/reslib/res_update.h"

#include "platform/text/desc_text.h"
#include "service/reslib/res_lib.h"

int UpdateTypeCode(const std::wstring& type) {
    // Any other type gives kUpdateNone, which the switch ignores; the item must still name a
    // resource.
    if (type == L"del") return kUpdateDelete;
    if (type == L"labelOutOfDate") return kUpdateLabelOutOfDate;
    if (type == L"modify") return kUpdateModify;
    return kUpdateNone;
}

bool ReadUpdateDescriptionList(const std::wstring& description, std::vector<std::wstring>& items) {
    items.clear();
    // An empty description counts as an empty list, so ApplyUpdateDescription still saves.
    if (description.empty()) return true;
    auto map = ParseDescText(description);
    if (!map) return false;
    DescGetStringList(*map, L"updateDescription", items);
    return true;
}

bool ParseUpdateItem(const std::wstring& item, int& type, std::wstring& resName, std::wstring& oldKey,
                     std::wstring& newKey) {
    // Reset first, so a text that fails to parse leaves empty outputs and kUpdateNone.
    type = kUpdateNone;
    resName.clear();
    oldKey.clear();
    newKey.clear();
    auto map = ParseDescText(item);
    if (!map) return false;
    std::wstring typeText;
    DescGetString(*map, L"updateType", typeText);
    type = UpdateTypeCode(typeText);
    DescGetString(*map, L"resName", resName);
    DescGetString(*map, L"oldKey", oldKey);
    DescGetString(*map, L"newKey", newKey);
    return true;
}

bool ZtResLib::ApplyUpdateDescription(const std::wstring& description) {
    std::vector<std::wstring> items;
    if (!ReadUpdateDescriptionList(description, items)) return false;
    for (const std::wstring& item : items) {
        // A malformed item fails the description like an unknown resource: later items wait for
        // the next start, when the same description is offered again.
        if (item.size() < 2) return false;
        int type = kUpdateNone;
        std::wstring resName;
        std::wstring oldKey;
        std::wstring newKey;
        // Only the characters between the first and last are parsed: an item of size 5 passes its
        // middle 3.
        if (!ParseUpdateItem(item.substr(1, item.size() - 2), type, resName, oldKey, newKey)) return false;
        ZtResource* res = FindResource(resName);
        if (res == nullptr) return false;
        switch (type) {
            case kUpdateDelete:
                // The mark is cleared only when the delete succeeded, so a key that could not be
                // deleted keeps its mark.
                if (res->Delete(oldKey)) res->ClearOutOfDate(oldKey);
                break;
            case kUpdateLabelOutOfDate:
                res->MarkOutOfDate(oldKey);
                break;
            case kUpdateModify:
                // Its result is not checked, so a rename that fails does not fail the description.
                res->Rename(oldKey, newKey);
                break;
            default:
                break;
        }
    }
    SaveAll();
    return true;
}
