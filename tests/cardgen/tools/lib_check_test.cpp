#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "cardgen/tools/lib_check.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/lib_fixture.h"

using namespace pelgrum;

namespace {

std::string Join(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& p : problems) text += p + "\n";
    return text;
}

const std::string kTemplateTail = std::string(14, ';');  // integers 0 to 13

// Distinct four-character idioms made of common characters, as many as asked.
std::vector<std::string> Idioms(size_t count) {
    std::vector<std::string> idioms;
    for (size_t i = 0; i < count; ++i) {
        std::wstring idiom = L"一二三";
        idiom += static_cast<wchar_t>(0x4E00 + i);
        idioms.push_back(kvr::WideToUtf8(idiom));
    }
    return idioms;
}

}  // namespace

TEST(LibraryCheck, ShippedFilesPass) {
    const char* source = std::getenv("KVR_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckLibraryFolder(kvr::Utf8ToWide(source) + L"/data", problems)) << Join(problems);
}

class LibraryCheckFaults : public LibFolder {
  protected:
    // A small library that passes; each case replaces one file.
    std::map<std::string, std::vector<std::string>> Good() const {
        std::string templ =
            "加法;0;" + kTemplateTail + "算式;整数;加法运算;进位加法;直接填空;" + std::string(27, ';');
        std::string stroke = "笔画;0;" + kTemplateTail + "汉字笔画;" + std::string(12, ';') +
                             std::string(16, ';') + "一年级;\\lib\\ShengZiBiao.txt;;";
        return {
            {"TiKaInfor.txt",
             {"$小学数学题-a;0;0;2;10;一;二;50;0;标题;填空;1;加法;",
              "$汉字笔画-b;0;0;1;2;一;二;50;0;标题;填空;1;笔画;",
              "$提高注意力-c;0;0;0;1;一;二;50;30;规则;单表字符串;1;读;"}},
            {"TikaLib.txt", {templ, stroke}},
            {"ConcentrationLib.txt", {"读;100;;0;读数字;0;0;;;"}},
            {"TiXingShuoMing.txt", {"规则", "第一条", "$"}},
            {"ShengZiBiao.txt", {"一年级", "天(tian)地(di)", "$"}},
            {"成语.txt", Idioms(2000)},
        };
    }

    std::vector<std::string> Check(const std::map<std::string, std::vector<std::string>>& files) {
        for (const auto& [name, lines] : files) {
            std::vector<std::string> ended = lines;
            ended.emplace_back();  // every line, the last included, ends with CR LF
            WriteLib(name, ended);
        }
        std::vector<std::string> problems;
        CheckLibraryFolder(BaseDir(), problems);
        return problems;
    }
};

TEST_F(LibraryCheckFaults, GoodLibraryPasses) {
    EXPECT_EQ(Join(Check(Good())), "");
}

TEST_F(LibraryCheckFaults, EachFaultIsNamed) {
    struct Case {
        std::string file;
        std::vector<std::string> lines;
        std::string problem;
    } cases[] = {
        {"TiKaInfor.txt",
         {"$小学数学题-a;0;0;2;10;一;二;50;0;标题;填空;1;加法"},
         "record not ended by \";\""},
        {"TiKaInfor.txt", {"$小学数学题-a;0;0;2;10;一;二;50;0;标题 ;填空;1;加法;"}, "blank around field 10"},
        {"TiKaInfor.txt", {"$小学数学题-a;0;0;2;10;一;二;50;0;标题;填空;2;加法;"}, "13 fields, expected 14"},
        {"TiKaInfor.txt",
         {"$小学数学题-a;0;0;2;10;一;二;50;0;标题;填空;1;加法;",
          "$小学数学题-a;0;0;2;10;一;二;50;0;标题;填空;1;加法;"},
         "card listed twice"},
        {"TiKaInfor.txt", {"$数学-a;0;0;2;10;一;二;50;0;标题;填空;1;加法;"}, "no category word"},
        {"TiKaInfor.txt",
         {"$小学数学题-a;0;0;0;10;一;二;50;0;标题;填空;1;加法;"},
         "columns 0 is outside 1..6"},
        {"TiKaInfor.txt",
         {"$小学数学题-a;0;0;2;0;一;二;50;0;标题;填空;1;加法;"},
         "question count 0 is outside 1..60"},
        {"TiKaInfor.txt",
         {"$提高注意力-c;3;100000;0;1;一;二;50;30;规则;单表字符串;1;读;"},
         "integer 1 100000 is outside 0..32"},
        {"ConcentrationLib.txt", {"读;10000000;;0;读数字;0;0;;;"}, "digit count 10000000 is outside 0..379"},
        {"ConcentrationLib.txt",
         {"读;100;;0;读数字;0;0;;;", "宫格;0;;1;视觉分辨/填数字;46341;46341;;;"},
         "ConcentrationLib.txt 宫格: rows 46341 is outside 0..12"},
        {"TikaLib.txt",
         {"加法;0;0;0;0;0;100000;0;0;0;0;0;0;0;0;0;算式;整数;加法运算;进位加法;直接填空;" +
          std::string(27, ';')},
         "numbers per question (integer 4) 100000 is outside 0..7"},
        {"TikaLib.txt",
         {"加法;0;1;10;0;0;2;100000;0;0;0;0;0;0;0;0;算式;整数;加法运算;进位加法;直接填空;" +
          std::string(22, ';') + "倍数;;;;"},
         "multiples up to 100000 (integer 5) of 1 (integer 0) are more than 60"},
        // Templates that can never make their question: a 倍数 range from 0, a 因数 range holding a
        // number with too many factors to list, ten numbers a question.
        {"TikaLib.txt",
         {"加法;0;0;10;0;0;2;60;0;0;0;0;0;0;0;0;算式;整数;加法运算;进位加法;直接填空;" +
          std::string(22, ';') + "倍数;;;;"},
         "smallest number (integer 0) 0 is below 1"},
        {"TikaLib.txt",
         {"加法;0;720000;720721;0;0;2;0;0;0;0;0;0;0;0;0;算式;整数;加法运算;进位加法;直接填空;" +
          std::string(22, ';') + "因数;;;;"},
         "largest number to factor (integer 1 - 1) 720720 is outside 1..7559"},
        {"TikaLib.txt",
         {"加法;0;0;0;0;0;10;0;0;0;0;0;0;0;0;0;算式;整数;加法运算;进位加法;直接填空;" + std::string(27, ';')},
         "numbers per question (integer 4) 10 is outside 0..7"},
        {"TiKaInfor.txt", {}, "TiKaInfor.txt: no cards"},
        {"TiKaInfor.txt",
         {"$小学数学题-a;0;0;2;10;一;二;50;0;标题;填空;1;减法;"},
         "template key not in the library"},
        {"TiKaInfor.txt",
         {"$小学数学题-a;0;0;2;10;一;二;50;0;标题;填空;1;笔画;"},
         "question type does not fit"},
        {"TiKaInfor.txt", {"$小学数学题-a;0;0;2;10;一;二;50;0;标题;挖空;1;加法;"}, "neither 填空 nor 比较"},
        {"TiKaInfor.txt",
         {"$小学数学题-a;0;0;2;10;一;二;0;0;标题;填空;1;加法;"},
         "no body text size (real 0)"},
        {"TiKaInfor.txt", {"$提高注意力-c;0;0;0;1;一;二;50;30;无此节;单表字符串;1;读;"}, "no rules section"},
        {"TiKaInfor.txt",
         {"$提高注意力-c;0;0;0;1;一;二;50;30;规则;单表字符串;1;写;"},
         "attention key not in the library"},
        {"TiKaInfor.txt", {"$提高注意力-c;0;0;0;1;一;二;50;30;规则;单表;1;读;"}, "unknown layout kind: 单表"},
        {"TiKaInfor.txt",
         {"$提高注意力-c;0;11;0;1;一;二;50;30;规则;比较数字;1;读;"},
         "no layout for the card's size"},
        {"ConcentrationLib.txt", {"读;100;;0;读数字 ;0;0;;;"}, "blank around field 5"},
        {"ConcentrationLib.txt", {"读;100;;0;读字;0;0;;;"}, "unknown exercise type"},
        {"ConcentrationLib.txt", {"读;100;;0;读数字;0;0;;;", "读;100;;0;读数字;0;0;;;"}, "key listed twice"},
        {"TikaLib.txt", {"加法;0;;算式;"}, "4 fields, expected 48"},
        {"ShengZiBiao.txt", {"一年级", "$"}, "no characters in section"},
        {"TiXingShuoMing.txt", {"规则", "第一条 ", "$"}, "blank at the start or end"},
        {"TiXingShuoMing.txt", {"规则", "第一条", "$", "规则", "第二条", "$"}, "section key listed twice"},
        {"TiXingShuoMing.txt",
         {"其他", "遵守规则", "$", "规则", "第一条", "$"},
         "section key found earlier, at line 2"},
        {"TiXingShuoMing.txt", {"规则", "规则一", "$"}, "line holds its section key"},
        {"TiXingShuoMing.txt", {"规则", "第一条"}, "last section not ended"},
        {"ShengZiBiao.txt", {"一年级", "天(tian)", "$", "$"}, "section without a key"},
        {"成语.txt", Idioms(1999), "fewer than 2000 idioms"},
        {"成语.txt", {"一心一意", "一心一意"}, "idiom listed twice"},
        {"成语.txt", {"一心一意", "三心二意了", "a心一意"}, "成语.txt:2: not four Chinese characters"},
    };
    for (const Case& c : cases) {
        auto files = Good();
        files[c.file] = c.lines;
        if (c.file != "TikaLib.txt") files["TikaLib.txt"] = Good()["TikaLib.txt"];
        std::string found = Join(Check(files));
        EXPECT_NE(found.find(c.problem), std::string::npos) << c.problem << "\nfound:\n" << found;
    }
}

TEST_F(LibraryCheckFaults, ByteFormFaults) {
    Check(Good());
    struct Case {
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"规则\r\n第一条\r\n$\r\n", "no UTF-8 byte-order mark"},
        {"\xEF\xBB\xBF规则\r\n第一条\n$\r\n", "lone CR or LF"},
        {"\xEF\xBB\xBF规则\r\n第一条\r\n$", "last line not ended by CR LF"},
        {"\xEF\xBB\xBF规则\r\n\r\n第一条\r\n$\r\n", "empty line"},
        {"\xEF\xBB\xBF规则\r\n\xFF\xFE\r\n$\r\n", "not UTF-8"},
    };
    for (const Case& c : cases) {
        WriteRaw("TiXingShuoMing.txt", c.bytes);
        std::vector<std::string> problems;
        CheckLibraryFolder(BaseDir(), problems);
        EXPECT_NE(Join(problems).find(c.problem), std::string::npos) << c.problem << "\n" << Join(problems);
    }
    std::filesystem::remove(Folder() / "lib/TikaLib.txt");
    std::vector<std::string> problems;
    CheckLibraryFolder(BaseDir(), problems);
    EXPECT_NE(Join(problems).find("TikaLib.txt: missing"), std::string::npos);
}
