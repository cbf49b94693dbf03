// Installing the shipped stroke kinds and pinyin into the resource library.
#include "service/session/shipped_resources.h"

#include <gtest/gtest.h>

#include "platform/text/text_codec.h"

#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"
#include "tests/service/reslib/res_test_home.h"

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

TEST(ShippedResources, MissingFilesAndUnknownResourcesInstallNothing) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    EXPECT_FALSE(InstallShippedResources(lib, home.dir.path() / "none"));
    EXPECT_FALSE(InstallShippedResource(lib, L"nosuch", kFixtures / "hzbh.txt").read);
    EXPECT_FALSE(std::filesystem::exists(home.LibPath("hzbh.kvr")));
    EXPECT_EQ(ShippedResourceDir(), home.dir.path() / "data/reslib/");
}

}  // namespace
