// The program's registry: per-user settings keyed by the Windows key path the program has always
// used ("Software\qorv\qokvr\"), kept in an INI file under $XDG_CONFIG_HOME/qorv/. Values are
// read and written whole.
#pragma once

#include <string>

extern const std::wstring g_regKeyPath;

// Shown when the user has no settings folder of their own.
extern const std::wstring kNoRegistryLocationMessage;

// The settings file of the current user; empty when neither XDG_CONFIG_HOME nor HOME is set, and
// then every read and write below fails.
std::wstring RegistryFilePath();
// Start-up asks first: false and a message (kNoRegistryLocationMessage when there is no settings
// file to use) when the settings folder cannot be made or written; the program does not start.
bool CheckRegistryLocation(std::wstring& message);

bool CreateRegKey(const std::wstring& keyPath);
// True and the whole value when the key and the value exist; `out` is untouched otherwise.
bool ReadRegString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& out);
// False when the key does not exist or the store cannot be written.
bool WriteRegString(const std::wstring& keyPath, const std::wstring& text, const std::wstring& valueName);
// Creates the program key and writes each default value that cannot be read; false when the
// store cannot be written.
bool InitRegistryDefaults();
