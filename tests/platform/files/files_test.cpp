#include <gtest/gtest.h>

#include "platform/files/app_dir.h"
#include "platform/files/dir_lister.h"
#include "platform/files/shell_file_ops.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

TEST(AppDir, ProgramFolderComesFromKvrHome) {
    TempDir dir;
    ScopedEnv home("KVR_HOME", dir.path().string());
    std::wstring out;
    ASSERT_TRUE(GetAppDir(out));
    EXPECT_EQ(out, dir.wide());
    EXPECT_EQ(GetResLibDir(), dir.wide() + L"KVRResLib/");
}

TEST(AppDir, AProgramFolderThatCannotBeWrittenIsRefused) {
    TempDir dir;
    WriteFileBytes(dir.path() / "file", "x");
    {
        ScopedEnv home("KVR_HOME", (dir.path() / "new" / "program").string());
        std::wstring message;
        EXPECT_TRUE(CheckAppDirWritable(message)) << "a missing folder is made";
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new" / "program"));
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "new" / "program")) << "no probe left";
    }
    for (const std::filesystem::path& folder : {dir.path() / "file", dir.path() / "file" / "program"}) {
        ScopedEnv home("KVR_HOME", folder.string());
        std::wstring message;
        EXPECT_FALSE(CheckAppDirWritable(message)) << folder;
        EXPECT_NE(message.find(L"不能写入"), std::wstring::npos);
    }
}

TEST(ShellFileOps, CreateDirectoriesStopsAtTheLastSeparator) {
    TempDir dir;
    EXPECT_TRUE(CreateDirectories(dir.wide() + L"a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b"));
    EXPECT_FALSE(fs::exists(dir / "a/b/c"));
    EXPECT_TRUE(CreateDirectories(dir.wide() + L"a/b/c/"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(CreateDirectories(dir.wide() + L"file/sub/"));
}

TEST(ShellFileOps, DeleteAndRename) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectories(dir.wide() + L"tree/sub/"));
    WriteFileBytes(dir / "tree/sub/f", "x");
    EXPECT_TRUE(ShellDeletePath(dir.wide() + L"tree"));
    EXPECT_FALSE(fs::exists(dir / "tree"));
    EXPECT_FALSE(ShellDeletePath(dir.wide() + L"tree"));

    WriteFileBytes(dir / "a", "A");
    WriteFileBytes(dir / "b", "B");
    EXPECT_FALSE(ShellRenamePath(dir.wide() + L"a", dir.wide() + L"b"));
    EXPECT_EQ(ReadFileBytes(dir / "b"), "B");
    EXPECT_TRUE(ShellRenamePath(dir.wide() + L"a", dir.wide() + L"c"));
    EXPECT_EQ(ReadFileBytes(dir / "c"), "A");
}

TEST(DirLister, MatchesAsWindowsWildcards) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*.*", L"自定义生字表", true}, {L"*.*", L"a.b.c", true},
        {L"*", L"noext", true},          {L"*.txt", L"A.TXT", true},
        {L"*.TXT", L"a.txt", true},      {L"*.txt", L"a.txt.bak", false},
        {L"*.txt", L"atxt", false},      {L"local_*.txt", L"LOCAL_表.Txt", true},
        {L"a?c", L"abc", true},          {L"a?c", L"ac", false},
        {L"a?.txt", L"a.txt", true},     {L"ab?", L"ab", true},
        {L"*.", L"noext", true},         {L"*.", L"a.b", false},
        {L"abc.*", L"abc", true},        {L"abc.*", L"abcd", false},
        {L"ΑΒΓ*", L"αβγδ", true},        {L"ДОМ", L"дом", true},
        {L"É*", L"été", true},           {L"[a]", L"a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
            << fs::path(c.pattern).string() << " " << fs::path(c.name).string();
    // Many stars over a long name that almost matches: answered without backtracking through
    // every split of the name.
    EXPECT_FALSE(MatchesWildcard(L"*a*a*a*a*a*a*a*a*a*a*a*a*b", std::wstring(250, L'a')));
    EXPECT_TRUE(MatchesWildcard(L"*a*a*a*a*a*a*a*a*a*a*a*a*", std::wstring(250, L'a')));
}

TEST(DirLister, ListsEveryNameOfStarDotStarSorted) {
    TempDir dir;
    for (const char* name : {"b.txt", "C.TXT", "a.txt", "readme"}) WriteFileBytes(dir / name, "");
    fs::create_directories(dir / "自定义生字表");
    fs::create_directories(dir / "Sub");
    CDirLister all(dir.wide(), L"*.*");
    EXPECT_EQ(all.files, (std::vector<std::wstring>{dir.wide() + L"a.txt", dir.wide() + L"b.txt",
                                                    dir.wide() + L"C.TXT", dir.wide() + L"readme"}));
    EXPECT_EQ(all.subDirs, (std::vector<std::wstring>{dir.wide() + L"Sub", dir.wide() + L"自定义生字表"}));
    CDirLister texts(dir.wide(), L"*.txt");
    EXPECT_EQ(texts.files, (std::vector<std::wstring>{dir.wide() + L"a.txt", dir.wide() + L"b.txt",
                                                      dir.wide() + L"C.TXT"}));
}

TEST(DirLister, ListsMatchingVisibleEntries) {
    TempDir dir;
    WriteFileBytes(dir / "one.txt", "12345");
    WriteFileBytes(dir / "two.log", "");
    WriteFileBytes(dir / ".hidden.txt", "");
    fs::create_directories(dir / "sub.txt/deep");
    fs::create_directories(dir / ".hiddendir");
    WriteFileBytes(dir / "sub.txt/inner.txt", "");
    WriteFileBytes(dir / ".hiddendir/secret.txt", "");

    CDirLister lister(dir.wide(), L"*.txt");
    EXPECT_EQ(lister.files, std::vector<std::wstring>{dir.wide() + L"one.txt"});
    EXPECT_EQ(lister.subDirs, std::vector<std::wstring>{dir.wide() + L"sub.txt"});
    ASSERT_EQ(lister.fileTable.count(L"one.txt"), 1u);
    EXPECT_EQ(lister.fileTable[L"one.txt"].size, 5u);

    CDirLister deep;
    deep.recursive = 1;
    deep.List(dir.wide(), L"*.txt");
    EXPECT_EQ(deep.files,
              (std::vector<std::wstring>{dir.wide() + L"one.txt", dir.wide() + L"sub.txt/inner.txt"}));
    EXPECT_EQ(deep.fileTable.count(L"sub.txt/inner.txt"), 1u);

    CDirLister none(dir.wide() + L"missing", L"*");
    std::wstring first;
    EXPECT_FALSE(none.GetFirstFile(first));
    EXPECT_FALSE(none.GetFirstSubDir(first));
}
