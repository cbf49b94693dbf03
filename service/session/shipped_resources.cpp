/*
 * Puts the shipped character data in place. Files are copied from beside the executable into the
 * program folder without replacing ones already there. Each "character TAB value" file is then
 * read into its text resource in the library, which is saved only when an entry changed. Per-line
 * outcomes are counted in ShippedInstallResult so a caller can tell read, stored, unchanged and
 * skipped lines apart.
 */
#include "service/session/shipped_resources.h"

#include <fstream>

#include "platform/files/app_dir.h"
#include "platform/text/diagnostics.h"
#include "platform/text/text_codec.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"

namespace {

// Bounds on what a shipped file may hold: far above the real files, low enough to stop a broken one.
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
constexpr size_t kMaxValueLength = 256;

}  // namespace

std::filesystem::path ShippedResourceDir() {
    return AppSubDir(L"data/reslib/");
}

std::filesystem::path ShippedSourceDir() {
    const std::filesystem::path dir = ExecutableDir();
    // An unknown executable folder yields an empty path rather than a relative "data/reslib/".
    return dir.empty() ? dir : dir / "data/reslib/";
}

int CopyMissingShippedFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    // Only an unlistable source gives -1; a target folder that cannot be made shows up as failed
    // copies, each one reported.
    if (ec) return -1;
    int copied = 0;
    std::error_code made;
    fs::create_directories(to, made);
    // A failed step of the listing ends the loop and returns the count so far.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        const fs::path target = to / it->path().filename();
        // symlink_status makes any entry already at the target, even a broken link, count as
        // present, so it is never overwritten.
        if (!it->is_regular_file(fileError) || fs::exists(fs::symlink_status(target, fileError))) continue;
        if (fs::copy_file(it->path(), target, fileError)) {
            ++copied;
        } else {
            kvr::ReportDiagnostic("A shipped file cannot be copied to " + target.string() + ": " +
                                  fileError.message());
        }
    }
    return copied;
}

ShippedInstallResult InstallShippedResource(ZtResLib& lib, const std::wstring& resName,
                                            const std::filesystem::path& file) {
    ShippedInstallResult result;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // An oversized file or a resource the library lacks fails before reading, with read still
    // false.
    if (error || size > kMaxFileBytes || lib.FindResource(resName) == nullptr) return result;
    std::ifstream in(file, std::ios::binary);
    if (!in) return result;
    result.read = true;

    std::string line;
    std::wstring stored;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::wstring text = kvr::Utf8ToWide(line);
        const size_t tab = text.find(L'\t');
        // The key must be exactly one wide character and the value 1 to kMaxValueLength
        // characters. Example: "a\tb" stores key "a" with value "b"; "a\t" and "ab\tc" are
        // skipped.
        if (tab != 1 || text.size() == 2 || text.size() - 2 > kMaxValueLength) {
            ++result.skipped;
            continue;
        }
        const std::wstring key = text.substr(0, 1);
        const std::wstring value = text.substr(2);
        // Comparing first means an unchanged entry is never rewritten, so running the install
        // again stores nothing and causes no save.
        if (lib.GetText(resName, key, stored) && stored == value) {
            ++result.unchanged;
        } else if (lib.PutText(resName, key, value)) {
            ++result.stored;
        } else {
            ++result.skipped;
        }
    }
    return result;
}

bool InstallShippedResources(ZtResLib& lib, const std::filesystem::path& dir) {
    const ShippedInstallResult strokes = InstallShippedResource(lib, kResHzbh, dir / "hzbh.txt");
    const ShippedInstallResult pinyin = InstallShippedResource(lib, kResHzpy, dir / "hzpy.txt");
    // Without them tables are saved without pinyin and cards without stroke names: say so.
    for (const auto& [result, name] : {std::pair{strokes, "hzbh.txt"}, std::pair{pinyin, "hzpy.txt"}})
        if (!result.read)
            kvr::ReportDiagnostic("A shipped file is missing or unreadable: " + (dir / name).string());
    // One save covers both resources, and it happens only when something was stored.
    if (strokes.stored > 0 || pinyin.stored > 0) lib.SaveAll();
    return strokes.read && pinyin.read;
}
