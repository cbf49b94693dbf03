// Installing the shipped information pages into the resource library's "webPage/" folder.
#include "service/session/shipped_web_pages.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ShippedWebPages, InstallMissingAndOlderPagesAndKeepNewerOnes) {
    TempDir home;
    const fs::path shipped = home.path() / "data" / "webPage";
    const fs::path installed = home.path() / "KVRResLib" / "webPage";
    fs::create_directories(shipped);
    fs::create_directories(installed);
    const auto now = fs::file_time_type::clock::now();
    struct Case {
        const char* name;
        const char* shipped;
        const char* installedBefore;  // nullptr: not installed yet
        std::chrono::hours installedAge;
        const char* installedAfter;  // nullptr: not installed
    };
    const Case cases[] = {
        {"help.htm", "<p>帮助</p>", nullptr, {}, "<p>帮助</p>"},
        {"zi_5929.htm", "<p>天 新</p>", "<p>天 旧</p>", std::chrono::hours(48), "<p>天 新</p>"},
        {"default.htm", "<p>程序带来的</p>", "<p>以后带来的</p>", std::chrono::hours(-48),
         "<p>以后带来的</p>"},
        {"notes.txt", "not a page", nullptr, {}, nullptr},
    };
    for (const Case& c : cases) {
        WriteFileBytes(shipped / c.name, c.shipped);
        fs::last_write_time(shipped / c.name, now - std::chrono::hours(24));
        if (c.installedBefore == nullptr) continue;
        WriteFileBytes(installed / c.name, c.installedBefore);
        fs::last_write_time(installed / c.name, now - std::chrono::hours(24) - c.installedAge);
    }

    const WebPageInstallResult result = InstallShippedWebPages(shipped, installed);
    EXPECT_TRUE(result.read);
    EXPECT_EQ(result.copied, 2) << "a missing and an older copy";
    EXPECT_EQ(result.failed, 0);
    for (const Case& c : cases) {
        if (c.installedAfter == nullptr) {
            EXPECT_FALSE(fs::exists(installed / c.name)) << c.name;
        } else {
            EXPECT_EQ(ReadFileBytes(installed / c.name), c.installedAfter) << c.name;
        }
    }
    EXPECT_EQ(InstallShippedWebPages(shipped, installed).copied, 0) << "a second start copies nothing";
    for (const auto& entry : fs::directory_iterator(installed))
        EXPECT_NE(entry.path().extension(), ".part") << "no half-copied page is left";
}

TEST(ShippedWebPages, AMissingFolderOrAnUnwritableTargetIsReported) {
    TempDir home;
    EXPECT_FALSE(InstallShippedWebPages(home.path() / "none", home.path() / "webPage").read);

    fs::create_directories(home.path() / "pages");
    WriteFileBytes(home.path() / "pages" / "help.htm", "<p>帮助</p>");
    WriteFileBytes(home.path() / "webPage", "a file where the folder belongs");
    const WebPageInstallResult result =
        InstallShippedWebPages(home.path() / "pages", home.path() / "webPage");
    EXPECT_TRUE(result.read);
    EXPECT_EQ(result.copied, 0);
    EXPECT_EQ(result.failed, 1);
}

}  // namespace
