// The key=(value) description texts of progress records, resource update descriptions and
// update version texts: comma-separated pairs whose value is plain, quoted or a parenthesised
// group that is parsed again for nested descriptions.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using DescMap = std::map<std::wstring, std::wstring>;

// Null when a quote or bracket is left open or a quoted value or group is followed by more than
// blanks before the next ",". Parsing stops quietly at a missing "=" or an empty key.
std::unique_ptr<DescMap> ParseDescText(std::wstring_view text);

bool DescGetString(const DescMap& map, const std::wstring& key, std::wstring& out);
bool DescGetInt(const DescMap& map, const std::wstring& key, int& out);
bool DescGetDouble(const DescMap& map, const std::wstring& key, double& out);
bool DescGetStringList(const DescMap& map, const std::wstring& key, std::vector<std::wstring>& out);
bool DescGetIntList(const DescMap& map, const std::wstring& key, std::vector<int>& out);
bool DescGetDoubleList(const DescMap& map, const std::wstring& key, std::vector<double>& out);

// Items between commas outside parentheses; quotes do not protect commas here.
void DescSplitList(std::wstring_view text, std::vector<std::wstring>& out);

// Whole-text decimal conversions with "." as the fraction mark whatever the user's locale; an
// empty text gives 0. Integers beyond the 32-bit range saturate; reals beyond double's range fail.
bool DescParseInt(const std::wstring& text, int& out);
bool DescParseDouble(const std::wstring& text, double& out);
