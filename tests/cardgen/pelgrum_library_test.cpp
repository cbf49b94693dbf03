// Drives libPelgrum.so the way the program does: linked by name, strings as std::wstring pointers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "cardgen/pelgrum.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
    return output;
}

}  // namespace

TEST(PelgrumLibrary, ShowsOnlyItsThreeExports) {
    std::istringstream lines(RunCommand("nm -D --defined-only '" PELGRUM_LIBRARY_PATH "'"));
    std::set<std::string> names;
    std::string address, type, name;
    while (lines >> address >> type >> name) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"GenerateTika", "LibGetContent", "SetBihuaFunc"}));
}

TEST(PelgrumLibrary, TheProgramLinksItByName) {
    std::string needed = RunCommand("readelf -d /proc/" + std::to_string(::getpid()) + "/exe");
    EXPECT_NE(needed.find("[libPelgrum.so]"), std::string::npos);
}

TEST(PelgrumLibrary, AnswersTheProgramsCalls) {
    TempDir dir;
    fs::create_directories(dir / "lib");
    WriteFileBytes(dir / "lib/TiKaInfor.txt", "\xEF\xBB\xBF$小学数学题-x;0;0;2;4;;;50;0;x;填空;1;k;\r\n");
    WriteFileBytes(dir / "lib/TikaLib.txt", "\xEF\xBB\xBFk;0;;;;;;;;;;;;;;;找规律填空;整数;\r\n");
    const std::wstring base = dir.path().wstring();
    const std::wstring question = (dir / "q.wmf").wstring();
    const std::wstring answer = (dir / "a.wmf").wstring();
    for (const std::wstring card : {L"$未知", L"$小学数学题-x"}) {
        EXPECT_FALSE(GenerateTika(&base, &card, &question, 496, 702, &answer, 496, 702, true, true, true));
        EXPECT_FALSE(fs::exists(question) || fs::exists(answer));
    }
    EXPECT_FALSE(GenerateTika(&base, nullptr, &question, 496, 702, &answer, 496, 702, true, true, true));

    BihuaFunc strokes = [](const std::wstring*, std::wstring*) { return true; };
    EXPECT_EQ(SetBihuaFunc(strokes, nullptr), strokes);
    EXPECT_EQ(SetBihuaFunc(nullptr, strokes), nullptr);

    std::wstring text = L"old";
    const std::wstring id = L"不认识的内容";
    LibGetContent(&base, &id, &text);
    EXPECT_EQ(text, L"");
    LibGetContent(&base, &id, nullptr);
}
