// Installing the shipped stroke kinds and pinyin into the resource library.
#include "service/shipped_resources.h"

#include <gtest/gtest.h>

#include "service/local_cache.h"
#include "service/res_lib.h"
#include "tests/service/res_test_home.h"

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

TEST(ShippedResources, MissingFilesAndUnknownResourcesInstallNothing) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    EXPECT_FALSE(InstallShippedResources(lib, home.dir.path() / "none"));
    EXPECT_FALSE(InstallShippedResource(lib, L"nosuch", kFixtures / "hzbh.txt").read);
    EXPECT_FALSE(std::filesystem::exists(home.LibPath("hzbh.kvr")));
    EXPECT_EQ(ShippedResourceDir(), home.dir.path() / "data/reslib/");
}

}  // namespace
