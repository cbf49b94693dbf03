// Replacing files that hold user data so that a crash or a failed write leaves the old file or the
// new one, never a short one.
#pragma once

#include <filesystem>
#include <string_view>

// Writes `bytes` to a fresh temporary file beside `path`, syncs it, renames it over `path` and
// syncs the folder. False, with `path` untouched and no temporary file left, when any step fails.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Flushes a file or a folder to the disk; false when it cannot be opened or synced.
bool SyncPath(const std::filesystem::path& path);

// Makes the folder when it is missing and writes and removes a small probe file in it: true when
// files can be written there now.
bool MakeWritableFolder(const std::filesystem::path& folder);
