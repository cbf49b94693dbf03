// The program's title, the first part of every main-window title.
#pragma once

#include <string>

inline const std::wstring g_appTitle = L"凯瓦隆2011正式版";
