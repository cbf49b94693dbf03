// The one way a name from outside (a service key, a library line, a table title) becomes a path:
// it is confined to the folder it belongs in.
#pragma once

#include <filesystem>
#include <string>

// True and `out` = folder/name when `name` is a single plain file name: not empty, not "." or "..",
// no '/' or '\', no control character, no value outside Unicode scalar values, and the result lies
// inside `folder`. False and `out` unchanged otherwise.
bool ConfineName(const std::filesystem::path& folder, const std::wstring& name, std::filesystem::path& out);

// As ConfineName for a relative path whose parts are separated by '/' or '\' (empty parts, as in a
// leading "\lib\", are skipped): every part must pass ConfineName. False when there is no part.
bool ConfineRelativePath(const std::filesystem::path& folder, const std::wstring& relative,
                         std::filesystem::path& out);

// True when no part of `relative` below `folder` that exists is a link or anything but a folder,
// except its last part, which may be anything (it is replaced or removed, never followed). A path
// built from such a name cannot leave `folder` through a link; parts that do not exist yet are
// made as plain folders.
bool HasPlainFolders(const std::filesystem::path& folder, const std::filesystem::path& relative);
