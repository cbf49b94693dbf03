// Folder creation, deletion and renaming as the program's callers expect of the shell: silent,
// no questions, a plain success flag.
#pragma once

#include <string>

// Creates every folder along the path up to each "/"; the last component only when the path ends
// with "/". Folders that exist already, or that may not be inspected, count as success.
bool CreateDirectories(const std::wstring& path);
// Deletes a file or a whole folder tree; false when nothing was there or it could not be deleted.
bool ShellDeletePath(const std::wstring& path);
// Renames or moves a file or folder; refuses to replace an existing target so nothing is lost.
bool ShellRenamePath(const std::wstring& from, const std::wstring& to);
