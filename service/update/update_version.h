// Program and resource versions: texts of numbers separated by blanks ("1 0 3"), compared number by
// number so that 1 0 10 is newer than 1 0 9.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The numbers of a version text; false for an empty text or any part that is not a decimal number
// below 2^32 (blanks, tabs and "." separate parts).
bool ParseVersion(const std::wstring& text, std::vector<std::uint32_t>& parts);

// <0, 0 or >0 as a is older than, equal to or newer than b; missing trailing parts count as 0.
int CompareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// 1 when `offered` is newer than `installed`, else 0 (also when either text is no version).
// `mandatory` is set exactly when the offer is newer and its leading number is larger.
int CompareSoftwareVersion(const std::wstring& installed, const std::wstring& offered, bool& mandatory);

// True when `offered` is a newer version than `installed` (both must parse).
bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered);
