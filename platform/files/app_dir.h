// The program folder: everything the program keeps "beside the program" lives under it. It is
// $KVR_HOME when set (tests always set it), otherwise the folder of the executable.
#pragma once

#include <filesystem>
#include <string>

// The folder of the running executable; empty when it cannot be found.
std::filesystem::path ExecutableDir();
// The program folder with a trailing "/"; false and `out` unchanged when it cannot be found.
bool GetAppDir(std::wstring& out);
// Start-up asks first: false and a message for the user when the program folder cannot be found
// or written (the program keeps its resources, log and the users' tables there).
bool CheckAppDirWritable(std::wstring& message);
// A folder under the program folder, `relative` ending in "/"; empty when the program folder cannot
// be found.
std::filesystem::path AppSubDir(const std::wstring& relative);
// The resource library folder: the program folder followed by "KVRResLib/".
std::wstring GetResLibDir();
// A wide path text as a file-system path (UTF-8 on this platform).
std::filesystem::path WidePath(const std::wstring& path);
std::wstring PathToWide(const std::filesystem::path& path);
