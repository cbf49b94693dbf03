/*
 * Copies the shipped information pages into the installed folder one page at a time. A page is
 * installed when its installed copy is missing or older; it is written under a temporary name and
 * renamed into place. Every failure is counted and logged, and the run goes on to the next page.
 */
#include "service/session/shipped_web_pages.h"

#include "platform/files/app_dir.h"
#include "platform/log/zt_log.h"
#include "platform/text/text_codec.h"

namespace {

bool NeedsInstall(const std::filesystem::directory_entry& page, const std::filesystem::path& target) {
    std::error_code error;
    const auto installedTime = std::filesystem::last_write_time(target, error);
    // An installed copy whose time cannot be read, as when it does not exist, is always replaced.
    if (error) return true;
    const auto shippedTime = page.last_write_time(error);
    // When the shipped page's own time cannot be read, the installed copy is kept.
    return !error && shippedTime > installedTime;
}

// Copied beside its final name first, so a page is never seen half written.
bool InstallPage(const std::filesystem::path& page, const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp += ".part";
    std::error_code error;
    if (!std::filesystem::copy_file(page, temp, std::filesystem::copy_options::overwrite_existing, error)) {
        // The partial file is removed so no stray ".part" remains.
        std::filesystem::remove(temp, error);
        return false;
    }
    // The rename replaces the old page in one step.
    std::filesystem::rename(temp, target, error);
    if (!error) return true;
    std::filesystem::remove(temp, error);
    return false;
}

void Log(const std::wstring& text, const std::filesystem::path& path) {
    g_log.WriteLine(text + kvr::Utf8ToWide(path.string()));
}

}  // namespace

std::filesystem::path ShippedWebPageDir() {
    return AppSubDir(L"data/webPage/");
}

WebPageInstallResult InstallShippedWebPages(const std::filesystem::path& from,
                                            const std::filesystem::path& to) {
    WebPageInstallResult result;
    std::error_code error;
    std::filesystem::directory_iterator pages(from, error);
    if (error) {
        Log(L"The shipped information pages are missing: ", from);
        return result;
    }
    result.read = true;
    // A failure here is not checked; the copies below then fail and are counted.
    std::filesystem::create_directories(to, error);
    for (; pages != std::filesystem::directory_iterator(); pages.increment(error)) {
        const std::filesystem::directory_entry& page = *pages;
        // Only regular files with exactly the extension ".htm" are considered; ".html" files are
        // not.
        if (!page.is_regular_file(error) || page.path().extension() != ".htm") continue;
        const std::filesystem::path target = to / page.path().filename();
        if (!NeedsInstall(page, target)) continue;
        if (InstallPage(page.path(), target)) {
            ++result.copied;
        } else {
            ++result.failed;
            Log(L"An information page cannot be installed: ", target);
        }
    }
    return result;
}
