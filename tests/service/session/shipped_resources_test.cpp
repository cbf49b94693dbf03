// Installing the shipped stroke kinds and pinyin into the resource library.
#include "service/session/shipped_resources.h"

#include <gtest/gtest.h>

#include "platform/text/diagnostics.h"
#include "platform/text/text_codec.h"

#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"
#include "tests/service/reslib/res_test_home.h"
#include "tests/support/temp_dir.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(KVR_SERVICE_FIXTURES) / "shipped";

TEST(ShippedResources, AreInstalledOnceAndSurviveAReload) {
    ResTestHome home;
    {
        KVRResLib lib(home.LibDir());
        EXPECT_TRUE(InstallShippedResources(lib, kFixtures));
        std::wstring text;
        EXPECT_TRUE(lib.GetText(kResHzbh, L"天", text));
        EXPECT_EQ(text, L"h h p d");
        EXPECT_FALSE(lib.GetText(kResHzbh, L"地", text)) << "an empty value is no entry";
        EXPECT_FALSE(lib.GetText(kResHzbh, L"x", text));
        GetPinyinAnnotated(lib, text, L"天了人");
        EXPECT_EQ(text, L"天(tiān)了(le)人()");

        const ShippedInstallResult again = InstallShippedResource(lib, kResHzbh, kFixtures / "hzbh.txt");
        EXPECT_TRUE(again.read);
        EXPECT_EQ(again.stored, 0);
        EXPECT_EQ(again.unchanged, 2);
        EXPECT_EQ(again.skipped, 2);
    }
    KVRResLib reloaded(home.LibDir());
    std::wstring text;
    EXPECT_TRUE(reloaded.GetText(kResHzpy, L"了", text));
    EXPECT_EQ(text, L"le");
}

TEST(ShippedResources, TheProgramsOwnFilesInstallWhole) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    const std::filesystem::path dir = std::filesystem::path(KVR_SOURCE_DIR) / "data/reslib";
    for (const wchar_t* name : {kResHzbh, kResHzpy}) {
        const ShippedInstallResult result =
            InstallShippedResource(lib, name, dir / (kvr::WideToUtf8(name) + ".txt"));
        EXPECT_TRUE(result.read);
        EXPECT_GE(result.stored, 3500);
        EXPECT_EQ(result.skipped, 0);
    }
    std::wstring text;
    EXPECT_TRUE(lib.GetText(kResHzpy, L"中", text));
    EXPECT_EQ(text, L"zhōng");
    EXPECT_TRUE(lib.GetText(kResHzbh, L"赢", text));
    EXPECT_EQ(text.size(), 17u * 2 - 1) << "seventeen stroke letters separated by spaces";
}

std::vector<std::string> g_reported;
void Collect(std::string_view line) {
    g_reported.emplace_back(line);
}

TEST(ShippedResources, FilesBesideTheProgramReachTheProgramFolderAndAMissingOneIsSaid) {
    ResTestHome home;
    TempDir beside;
    WriteFileBytes(beside.path() / "hzpy.txt", "天\ttiān\n");
    WriteFileBytes(beside.path() / "hzbh.txt", "天\th h p d\n");
    const std::filesystem::path target = home.dir.path() / "data/reslib/";
    std::filesystem::create_directories(target);
    WriteFileBytes(target / "hzbh.txt", "天\th\n");
    EXPECT_EQ(CopyMissingShippedFiles(beside.path(), target), 1);
    EXPECT_EQ(ReadFileBytes(target / "hzpy.txt"), "天\ttiān\n");
    EXPECT_EQ(ReadFileBytes(target / "hzbh.txt"), "天\th\n") << "a file there already stays";
    EXPECT_EQ(CopyMissingShippedFiles(beside.path() / "none", target), -1);

    g_reported.clear();
    kvr::SetDiagnosticSink(Collect);
    KVRResLib lib(home.LibDir());
    EXPECT_FALSE(InstallShippedResources(lib, home.dir.path() / "none"));
    kvr::SetDiagnosticSink(nullptr);
    ASSERT_EQ(g_reported.size(), 2u);
    EXPECT_NE(g_reported[0].find("hzbh.txt"), std::string::npos);
    EXPECT_NE(g_reported[1].find("hzpy.txt"), std::string::npos);
}

TEST(ShippedResources, MissingFilesAndUnknownResourcesInstallNothing) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    EXPECT_FALSE(InstallShippedResources(lib, home.dir.path() / "none"));
    EXPECT_FALSE(InstallShippedResource(lib, L"nosuch", kFixtures / "hzbh.txt").read);
    EXPECT_FALSE(std::filesystem::exists(home.LibPath("hzbh.kvr")));
    EXPECT_EQ(ShippedResourceDir(), home.dir.path() / "data/reslib/");
}

}  // namespace
