// Installs the records of a verified pack into the program folder, all or nothing: every record is
// first written to "~temp", then each file or folder it replaces or deletes is moved aside into
// "~temp" before the new one is moved in; the first failure moves everything back.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "service/update/update_pack.h"

enum class InstallOutcome { Failed, Installed, Replacing };

struct InstallRequest {
    std::filesystem::path programFolder;
    std::wstring programName;  // the running executable's file name
    // Extraction progress: bytes written to "~temp" so far of the total.
    std::function<void(size_t written, size_t total)> progress;
    // Starts the self-replacing copy on programFolder/"~temp"/programName; false undoes the update.
    std::function<bool(const std::filesystem::path& newProgram)> startSelfReplace;
};

// Refuses the whole pack, before anything is written, when any record name is refused or leads
// through a link or a file on its way inside the program folder.
InstallOutcome InstallPack(const InstallRequest& request, const std::vector<PackRecord>& records,
                           std::string& error);
