// The program folder: everything the program keeps "beside the program" lives under it. It is
// $KVR_HOME when set (tests always set it), otherwise the folder of the executable.
#pragma once

#include <filesystem>
#include <string>

// The program folder with a trailing "/"; false and `out` unchanged when it cannot be found.
bool GetAppDir(std::wstring& out);
// The resource library folder: the program folder followed by "KVRResLib/".
std::wstring GetResLibDir();
// A wide path text as a file-system path (UTF-8 on this platform).
std::filesystem::path WidePath(const std::wstring& path);
std::wstring PathToWide(const std::filesystem::path& path);
