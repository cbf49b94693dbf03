// The resource update descriptions of the update server: a key=(value) text whose
// "updateDescription" lists items (updateType=..., resName=..., oldKey=..., newKey=...) that
// delete, mark out of date or move entries of the resource library.
#pragma once

#include <string>
#include <vector>

enum UpdateType { kUpdateNone = 0, kUpdateDelete = 1, kUpdateLabelOutOfDate = 2, kUpdateModify = 3 };

// "del", "labelOutOfDate", "modify" (exact case); anything else kUpdateNone.
int UpdateTypeCode(const std::wstring& type);

// The items of "updateDescription", brackets included; empty for an empty description or one
// without that key. False when the text does not parse.
bool ReadUpdateDescriptionList(const std::wstring& description, std::vector<std::wstring>& items);

// One item without its brackets; missing keys give empty texts. False when it does not parse.
bool ParseUpdateItem(const std::wstring& item, int& type, std::wstring& resName, std::wstring& oldKey,
                     std::wstring& newKey);
