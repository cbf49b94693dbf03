// The program's own character data, shipped beside it: stroke kinds ("hzbh") and pinyin ("hzpy")
// per character, installed into the resource library from their text files.
#pragma once

#include <filesystem>
#include <string>

class ZtResLib;

// Where the shipped files live: the program folder's "data/reslib/" ("hzbh.txt", "hzpy.txt").
std::filesystem::path ShippedResourceDir();
// Where the build (or an installation) put them: "data/reslib/" beside the executable, which is
// not the program folder when KVR_HOME names another.
std::filesystem::path ShippedSourceDir();

// Copies every file of `from` that `to` lacks (a file an update put there is newer and stays);
// the number copied, -1 when `from` cannot be read.
int CopyMissingShippedFiles(const std::filesystem::path& from, const std::filesystem::path& to);

struct ShippedInstallResult {
    bool read = false;  // the file could be read
    int stored = 0;     // entries written (new or changed)
    int unchanged = 0;  // entries the library held already
    int skipped = 0;    // lines that were not "one character, TAB, value"
};

// Reads "character TAB value" lines (UTF-8, "#" starts a comment line) into the text resource.
ShippedInstallResult InstallShippedResource(ZtResLib& lib, const std::wstring& resName,
                                            const std::filesystem::path& file);
// Both resources from the folder, then saves the library when anything changed; true when both
// files were read. A file that cannot be read is reported (standard error and the run log).
bool InstallShippedResources(ZtResLib& lib, const std::filesystem::path& dir);
