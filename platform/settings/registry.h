// The program's registry: per-user settings keyed by the Windows key path the program has always
// used ("Software\qorv\qokvr\"), kept in an INI file under $XDG_CONFIG_HOME/qorv/. Values are
// read and written whole.
#pragma once

#include <string>

extern const std::wstring g_regKeyPath;

// The settings file of the current user.
std::wstring RegistryFilePath();

bool CreateRegKey(const std::wstring& keyPath);
// True and the whole value when the key and the value exist; `out` is untouched otherwise.
bool ReadRegString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& out);
// False when the key does not exist or the store cannot be written.
bool WriteRegString(const std::wstring& keyPath, const std::wstring& text, const std::wstring& valueName);
// Creates the program key and writes each default value that cannot be read.
void InitRegistryDefaults();
