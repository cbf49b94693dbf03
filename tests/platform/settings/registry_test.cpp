#include "platform/settings/registry.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

class RegistryTest : public ::testing::Test {
  protected:
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_.path().string()};
};

TEST_F(RegistryTest, FreshUserGetsEveryDefaultAndEditsSurvive) {
    InitRegistryDefaults();
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"kvrVersion", L"1 0 3"},
        {L"kvrResVersion", L"1 0 0"},
        {L"kvrUpdate_mh", L"no record"},
        {L"kvrUpdate_lk", L"no record"},
        {L"kvrUpdate_pic", L"no record"},
        {L"kvrUpdate_content", L"no record"},
        {L"kvrUpdate_catagery", L"no record"},
        {L"kvrUpdate_hzbh", L"no record"},
        {L"kvrInstallPath", L"default"},
    };
    for (const auto& [name, value] : expected) {
        std::wstring read;
        ASSERT_TRUE(ReadRegString(g_regKeyPath, name, read)) << name;
        EXPECT_EQ(read, value);
    }
    ASSERT_TRUE(WriteRegString(g_regKeyPath, L"2 0 0", L"kvrVersion"));
    InitRegistryDefaults();
    std::wstring read;
    ASSERT_TRUE(ReadRegString(g_regKeyPath, L"kvrVersion", read));
    EXPECT_EQ(read, L"2 0 0");
}

TEST_F(RegistryTest, LongValuesAreReadWhole) {
    ASSERT_TRUE(CreateRegKey(g_regKeyPath));
    std::wstring longList;
    for (int i = 0; i < 500; ++i) longList += L"字" + std::to_wstring(i) + L",";
    ASSERT_TRUE(WriteRegString(g_regKeyPath, longList, L"kvrUpdate_lk"));
    std::wstring read;
    ASSERT_TRUE(ReadRegString(g_regKeyPath, L"kvrUpdate_lk", read));
    EXPECT_EQ(read, longList);
    InitRegistryDefaults();
    ASSERT_TRUE(ReadRegString(g_regKeyPath, L"kvrUpdate_lk", read));
    EXPECT_EQ(read, longList);
}

TEST_F(RegistryTest, MissingKeysAndValues) {
    std::wstring read = L"keep";
    EXPECT_FALSE(ReadRegString(L"Software\\none\\", L"x", read));
    EXPECT_EQ(read, L"keep");
    // Writing needs an existing key, as the registry does.
    EXPECT_FALSE(WriteRegString(L"Software\\none\\", L"v", L"x"));
    ASSERT_TRUE(CreateRegKey(L"Software\\none\\"));
    EXPECT_FALSE(ReadRegString(L"Software\\none\\", L"x", read));
    EXPECT_TRUE(WriteRegString(L"Software\\none\\", L"v", L"x"));
    // Names from outside cannot open sub-keys.
    ASSERT_TRUE(WriteRegString(L"Software\\none\\", L"u", L"zdy_a/b\\c"));
    ASSERT_TRUE(ReadRegString(L"Software\\none\\", L"zdy_a/b\\c", read));
    EXPECT_EQ(read, L"u");
    EXPECT_FALSE(ReadRegString(L"Software\\none\\zdy_a\\", L"b", read));
}

TEST(RegistryLocation, WithoutTheUsersOwnFolderNothingIsReadOrWritten) {
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", "");
    std::wstring message;
    EXPECT_FALSE(CheckRegistryLocation(message));
    EXPECT_EQ(message, kNoRegistryLocationMessage);
    EXPECT_EQ(RegistryFilePath(), L"");
    EXPECT_FALSE(InitRegistryDefaults());
    EXPECT_FALSE(CreateRegKey(g_regKeyPath));
    std::wstring read = L"keep";
    EXPECT_FALSE(ReadRegString(g_regKeyPath, L"kvrVersion", read));
    EXPECT_EQ(read, L"keep");
    EXPECT_FALSE(WriteRegString(g_regKeyPath, L"x", L"kvrVersion"));
}

TEST(RegistryLocation, ASettingsFolderThatCannotBeWrittenIsRefused) {
    // Permissions do not stop the tests' user: a folder beneath a regular file cannot be made.
    TempDir dir;
    WriteFileBytes(dir.path() / "file", "x");
    for (const std::string variable : {"XDG_CONFIG_HOME", "HOME"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", variable == "HOME" ? "" : (dir.path() / "file" / "config").string());
        ScopedEnv home("HOME", (dir.path() / "file" / "home").string());
        std::wstring message;
        EXPECT_FALSE(CheckRegistryLocation(message)) << variable;
        EXPECT_NE(message.find(L"不能写入"), std::wstring::npos) << variable;
    }
}

TEST_F(RegistryTest, TheUsersOwnFolderIsAccepted) {
    std::wstring message;
    EXPECT_TRUE(CheckRegistryLocation(message));
    EXPECT_TRUE(message.empty());
    EXPECT_TRUE(InitRegistryDefaults());
}

}  // namespace
