// The local copies of the service's information pages, shipped beside the program and installed into
// the resource library's "webPage/" folder, where the panes' addresses point.
#pragma once

#include <filesystem>

// Where the shipped pages live: the program folder's "data/webPage/".
std::filesystem::path ShippedWebPageDir();

struct WebPageInstallResult {
    bool read = false;  // the shipped folder could be listed
    int copied = 0;     // pages installed (new, or replacing an older copy)
    int failed = 0;     // pages that could not be installed
};

// Installs every ".htm" page of `from` that `to` lacks or holds in an older copy; each page replaces
// its old copy whole, and a newer copy stays. Failures go to the run log.
WebPageInstallResult InstallShippedWebPages(const std::filesystem::path& from,
                                            const std::filesystem::path& to);
