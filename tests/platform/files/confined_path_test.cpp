#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/confined_path.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

TEST(ConfineName, AcceptsPlainNamesOnlyAndKeepsTheResultInTheFolder) {
    const fs::path folder = "/base/lib";
    const std::pair<std::wstring, const char*> cases[] = {
        {L"a.txt", "/base/lib/a.txt"},
        {L"自定义生字表", "/base/lib/自定义生字表"},
        {L"..a", "/base/lib/..a"},
        {L"a..", "/base/lib/a.."},
        {L"...", "/base/lib/..."},
        {L"a b", "/base/lib/a b"},
        {L"\U0002A6A5.kvr", "/base/lib/\U0002A6A5.kvr"},
        {L"", nullptr},
        {L".", nullptr},
        {L"..", nullptr},
        {L"/etc/passwd", nullptr},
        {L"a/b", nullptr},
        {L"a\\b", nullptr},
        {L"..\\x", nullptr},
        {L"c:\\x", nullptr},
        {std::wstring(L"a\0b", 3), nullptr},
        {L"a\nb", nullptr},
        {L"a\tb", nullptr},
        {L"a\x7F", nullptr},
        {L"a\x85", nullptr},
        {std::wstring(1, static_cast<wchar_t>(0xD800)), nullptr},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), nullptr},
    };
    for (const auto& [name, expected] : cases) {
        fs::path out = "unchanged";
        const bool ok = ConfineName(folder, name, out);
        EXPECT_EQ(ok, expected != nullptr) << fs::path(name).string();
        EXPECT_EQ(out, expected ? fs::path(expected) : fs::path("unchanged"));
    }
}

TEST(ConfineName, RelativePathsCheckEveryPart) {
    const fs::path folder = "/base";
    const std::pair<std::wstring, const char*> cases[] = {
        {L"\\lib\\TikaLib.txt", "/base/lib/TikaLib.txt"},
        {L"/lib//pictureFile/head.wmf", "/base/lib/pictureFile/head.wmf"},
        {L"lib", "/base/lib"},
        {L"\\lib\\..\\outside.txt", nullptr},
        {L"/lib/../../etc/passwd", nullptr},
        {L"lib/./a", nullptr},
        {L"\\\\", nullptr},
        {L"", nullptr},
        {L"lib/a\rb", nullptr},
    };
    for (const auto& [relative, expected] : cases) {
        fs::path out = "unchanged";
        EXPECT_EQ(ConfineRelativePath(folder, relative, out), expected != nullptr)
            << fs::path(relative).string();
        EXPECT_EQ(out, expected ? fs::path(expected) : fs::path("unchanged"));
    }
}

TEST(HasPlainFolders, RefusesLinksAndFilesOnTheWayButNotAtTheEnd) {
    TempDir home;
    const fs::path folder = home / "program";
    fs::create_directories(folder / "lib" / "real");
    fs::create_directories(home / "outside" / "deeper");
    fs::create_directory_symlink(home / "outside", folder / "lib" / "link");
    std::ofstream(folder / "readme.txt") << "x";
    const std::pair<const char*, bool> cases[] = {
        {"readme.txt", true},         {"lib/real/a.txt", true},         {"lib/missing/more/a.txt", true},
        {"lib/link", true},  // the link itself is replaced or removed, never followed
        {"lib/link/keep.txt", false}, {"lib/link/deeper/a.txt", false}, {"readme.txt/inner", false},
    };
    for (const auto& [relative, plain] : cases)
        EXPECT_EQ(HasPlainFolders(folder, relative), plain) << relative;
}
