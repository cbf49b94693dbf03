/*
 * Tests the readers of the library files under <folder>/lib: the card catalogue TiKaInfor.txt, the
 * question templates TikaLib.txt, the attention items ConcentrationLib.txt, and section files read
 * by key. Each test writes its files through LibFolder, whose SetUp and TearDown clear the shared
 * tables such as g_cardInfoMap, so no records reach the next test. Records are semicolon-separated
 * fields in UTF-8 with a byte-order mark and CR LF line ends. The tests pin down which line wins a
 * duplicate key, how number columns parse, when a file is read again and how paths from library
 * lines are resolved.
 */
#include <gtest/gtest.h>

#include "cardgen/library/library_files.h"
#include "tests/cardgen/lib_fixture.h"

using namespace pelgrum;
using Lines = std::vector<std::wstring>;

using CatalogueFile = LibFolder;

TEST_F(CatalogueFile, ReadsEveryColumnAndTheFirstLineOfANameWins) {
    WriteLib("TiKaInfor.txt", {
                                  "$小学数学题A;1;2;3;20;备注;分类;55.5;30;口算练习;填空;2;k1;k2;extra;",
                                  "$小学数学题A;9;9;9;9;x;y;1;1;z;w;1;other;",
                                  "$zero;0;0;1;1;;;0;0;;;0;only;",
                                  "$open;0;0;1;1;;;0;0;;;1;last",
                              });
    // The second line for $小学数学题A is ignored, so three names remain from four lines.
    ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
    ASSERT_EQ(g_cardInfoMap.size(), 3u);
    const CardInfo& card = g_cardInfoMap.at(L"$小学数学题A");
    EXPECT_EQ(card.integer[0], 1);
    EXPECT_EQ(card.integer[1], 2);
    EXPECT_EQ(card.columns, 3);
    EXPECT_EQ(card.questionCount, 20);
    EXPECT_EQ(card.text[0], L"备注");
    EXPECT_EQ(card.text[1], L"分类");
    EXPECT_FLOAT_EQ(card.real[0], 55.5f);
    EXPECT_FLOAT_EQ(card.real[1], 30.0f);
    // real[2] is 100 although the line has no column for it.
    EXPECT_FLOAT_EQ(card.real[2], 100.0f);
    EXPECT_EQ(card.text[2], L"口算练习");
    EXPECT_EQ(card.text[3], L"填空");
    // A key count of 2 reads k1 and k2; the extra field is ignored.
    EXPECT_EQ(card.keyCount, 2);
    EXPECT_EQ(card.templateKeys, (Lines{L"k1", L"k2"}));
    // A key count of 0 still reads one key; an unterminated last key reads as empty.
    EXPECT_EQ(g_cardInfoMap.at(L"$zero").templateKeys, (Lines{L"only"}));
    EXPECT_EQ(g_cardInfoMap.at(L"$open").templateKeys, (Lines{L""}));
}

TEST_F(CatalogueFile, KeysBeyondTheLineAreNotInvented) {
    // Counts of 5 and 2147483647 read only the keys the line holds, with no empty padding.
    WriteLib("TiKaInfor.txt", {"$c;0;0;1;1;;;0;0;;;5;a;b;", "$huge;0;0;1;1;;;0;0;;;2147483647;a;"});
    ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
    EXPECT_EQ(g_cardInfoMap.at(L"$c").templateKeys, (Lines{L"a", L"b"}));
    EXPECT_EQ(g_cardInfoMap.at(L"$huge").templateKeys, (Lines{L"a"}));
}

TEST_F(CatalogueFile, NumberColumnsReadTheirLeadingNumber) {
    // Each number column reads its leading number. "12ab" gives 12, " -3" gives −3, and "abc" and
    // "zz" give 0. 99999999999 is held at 2147483647, and "1.5e1x" gives 15.
    WriteLib("TiKaInfor.txt", {"$n;12ab; -3;abc;99999999999;;;1.5e1x;zz;;;1;k;"});
    ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
    const CardInfo& card = g_cardInfoMap.at(L"$n");
    EXPECT_EQ(card.integer[0], 12);
    EXPECT_EQ(card.integer[1], -3);
    EXPECT_EQ(card.columns, 0);
    EXPECT_EQ(card.questionCount, 2147483647);
    EXPECT_FLOAT_EQ(card.real[0], 15.0f);
    EXPECT_FLOAT_EQ(card.real[1], 0.0f);
}

TEST_F(CatalogueFile, MissingOrEmptyFileIsReadAgainLater) {
    // A missing file gives false. An empty file gives true with an empty table, so a later call
    // reads the file again.
    EXPECT_FALSE(LoadTiKaInfor(BaseDir()));
    WriteLib("TiKaInfor.txt", {});
    EXPECT_TRUE(LoadTiKaInfor(BaseDir()));
    EXPECT_TRUE(g_cardInfoMap.empty());
    WriteLib("TiKaInfor.txt", {"$a;0;0;1;1;;;0;0;;;1;k;"});
    EXPECT_TRUE(LoadTiKaInfor(BaseDir()));
    EXPECT_EQ(g_cardInfoMap.size(), 1u);
    // A filled table is never read again.
    WriteLib("TiKaInfor.txt", {"$b;0;0;1;1;;;0;0;;;1;k;"});
    EXPECT_TRUE(LoadTiKaInfor(BaseDir()));
    EXPECT_EQ(g_cardInfoMap.count(L"$b"), 0u);
}

// A table holds the records of the folder last named: another folder is read instead, and one whose
// file cannot be read leaves the table empty.
TEST_F(CatalogueFile, AnotherFolderIsReadInsteadOfTheFirst) {
    // A second folder is prepared but not read until it is named.
    WriteLib("TiKaInfor.txt", {"$a;0;0;1;1;;;0;0;;;1;k;"});
    ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
    const std::filesystem::path other = dir_.path() / "另一个";
    std::filesystem::create_directories(other / "lib");
    WriteFileBytes(other / "lib" / "TiKaInfor.txt", "\xEF\xBB\xBF$b;0;0;1;1;;;0;0;;;1;k;");
    // A failed read of another folder empties the table.
    EXPECT_FALSE(LoadTiKaInfor(PathToWide(dir_.path() / "不存在")));
    EXPECT_TRUE(g_cardInfoMap.empty());
    ASSERT_TRUE(LoadTiKaInfor(PathToWide(other)));
    EXPECT_EQ(g_cardInfoMap.size(), 1u);
    EXPECT_EQ(g_cardInfoMap.count(L"$b"), 1u);
    // Naming the first folder again reads it anew.
    ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
    EXPECT_EQ(g_cardInfoMap.size(), 1u);
    EXPECT_EQ(g_cardInfoMap.count(L"$a"), 1u);
}

TEST_F(CatalogueFile, LineEndsAndByteOrderMark) {
    // Only CR LF ends a line: a lone LF or CR stays inside the line (and so inside the last field).
    WriteRaw("TiKaInfor.txt", "\xEF\xBB\xBF$a;0;0;1;1;;;0;0;;;1;k\nx;\r\n\r\n$b;0;0;1;1;;;0;0;;;1;k\ry;");
    ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
    EXPECT_EQ(g_cardInfoMap.at(L"$a").templateKeys, (Lines{L"k\nx"}));
    EXPECT_EQ(g_cardInfoMap.at(L"$b").templateKeys, (Lines{L"k\ry"}));
    // A file without the mark keeps its first characters.
    ClearLibraryTables();
    // Without the mark, "$c" keeps its first characters, so three leading bytes are stripped only
    // when they form the mark.
    WriteLib("TiKaInfor.txt", {"$c;0;0;1;1;;;0;0;;;1;k;"}, false);
    ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
    EXPECT_EQ(g_cardInfoMap.count(L"$c"), 1u);
}

using QuestionLibraryFile = LibFolder;

TEST_F(QuestionLibraryFile, ColumnsMapToFieldsAndLinesOfAKeyComeNewestFirst) {
    // Column order differs from index order: integer[14] comes first, then integers 0 to 13 (0,
    // 10, …, 130), texts 0 to 12, texts 14 to 31, and text 13 last.
    std::string line = "K;14;";
    for (int i = 0; i <= 13; ++i) line += std::to_string(i * 10) + ";";
    for (int i = 0; i <= 12; ++i) line += "t" + std::to_string(i) + ";";
    for (int i = 14; i <= 31; ++i) line += "t" + std::to_string(i) + ";";
    line += "t13;";
    // "Other;" has only its key, and "no fields" has no ";" at all.
    WriteLib("TikaLib.txt", {line, "K;0;;;;;;;;;;;;;;;B;", "Other;", "K;0;;;;;;;;;;;;;;;C;", "no fields"});
    ASSERT_TRUE(LoadTikaLib(BaseDir()));
    std::vector<QuestionTemplate> templates;
    ASSERT_TRUE(FindTemplates(L"K", templates));
    ASSERT_EQ(templates.size(), 3u);
    // C is the last line for K in the file, so it comes first.
    EXPECT_EQ(templates[0].text[0], L"C");
    EXPECT_EQ(templates[1].text[0], L"B");
    const QuestionTemplate& a = templates[2];
    EXPECT_EQ(a.integer[14], 14);
    for (int i = 0; i <= 13; ++i) EXPECT_EQ(a.integer[i], i * 10);
    for (int i = 0; i <= 31; ++i) EXPECT_EQ(a.text[i], L"t" + std::to_wstring(i));

    // A line with only its key: every field 0 or empty, the template defaults do not apply.
    ASSERT_TRUE(FindTemplates(L"Other", templates));
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].integer[4], 0);
    EXPECT_EQ(templates[0].text[4], L"");
    EXPECT_EQ(templates[0].text[31], L"");
    // A line without any ";" is stored under the empty key.
    EXPECT_TRUE(FindTemplates(L"", templates));
    EXPECT_FALSE(FindTemplates(L"missing", templates));
    EXPECT_TRUE(templates.empty());
}

TEST(QuestionTemplateDefaults, AreThoseOfATemplateNoLineFills) {
    // The defaults come from the constructor. text[31] joins the base folder with backslashes,
    // even after a forward-slash base.
    QuestionTemplate t(L"/opt/kvr");
    EXPECT_EQ(t.integer[4], 2);
    EXPECT_EQ(t.integer[7], 3);
    EXPECT_EQ(t.integer[0], 0);
    EXPECT_EQ(t.text[4], L"直接填空");
    EXPECT_EQ(t.text[19], L"从大到小");
    EXPECT_EQ(t.text[20], L"真分数");
    EXPECT_EQ(t.text[21], L"无括号");
    EXPECT_EQ(t.text[31], L"/opt/kvr\\lib\\ShengZiBiao.txt");
    EXPECT_EQ(t.text[0], L"");
}

using AttentionLibraryFile = LibFolder;

TEST_F(AttentionLibraryFile, ColumnsAndFirstLineWins) {
    // Columns are key, integer 0, text 0, integer 1, text 1, integers 2 and 3, then texts 2 and 3.
    WriteLib("ConcentrationLib.txt", {"A;1;节;2;填数字;3;4;加法;\\lib\\x.txt;", "A;9;x;9;y;9;9;z;w;"});
    ASSERT_TRUE(LoadConcentrationLib(BaseDir()));
    AttentionItem item;
    item.text[0] = L"untouched";
    // A miss leaves the item as it was.
    EXPECT_FALSE(FindAttentionItem(L"B", item));
    EXPECT_EQ(item.text[0], L"untouched");
    ASSERT_TRUE(FindAttentionItem(L"A", item));
    EXPECT_EQ(item.integer, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(item.text[0], L"节");
    EXPECT_EQ(item.text[1], L"填数字");
    EXPECT_EQ(item.text[2], L"加法");
    EXPECT_EQ(item.text[3], L"\\lib\\x.txt");
}

using SectionFile = LibFolder;

TEST_F(SectionFile, KeyedSectionRunsToTheNextDollarLine) {
    // The section starts after the key line and runs until a line starting with "$". Empty lines
    // are skipped and a leading "*" is dropped. A line containing the key, such as "again K", is
    // not stored.
    WriteLib("rules.txt", {"before", "K", "a", "", "*b", "again K", "$next", "e", "K"});
    Lines lines{L"old"};
    // The output is cleared before the file is read, so "old" is gone.
    ASSERT_TRUE(ReadKeyedSection(BaseDir(), L"\\lib\\rules.txt", L"K", lines));
    EXPECT_EQ(lines, (Lines{L"a", L"b"}));
    // Every line holds the empty key, so nothing is ever stored.
    ASSERT_TRUE(ReadKeyedSection(BaseDir(), L"/lib/rules.txt", L"", lines));
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(ReadKeyedSection(BaseDir(), L"\\lib\\rules.txt", L"absent", lines));
    EXPECT_TRUE(lines.empty());
    lines = {L"old"};
    // A missing file gives false and still clears the output.
    EXPECT_FALSE(ReadKeyedSection(BaseDir(), L"\\lib\\missing.txt", L"K", lines));
    EXPECT_TRUE(lines.empty());
}

TEST_F(SectionFile, PathsFromLibraryLinesStayInsideTheProgramFolder) {
    WriteLib("rules.txt", {"K", "a"});
    WriteRaw("../outside.txt", "\xEF\xBB\xBFK\r\nsecret");
    Lines lines;
    // Paths that climb out of the program folder are refused, even when the target file exists.
    EXPECT_FALSE(ReadKeyedSection(BaseDir(), L"\\lib\\..\\outside.txt", L"K", lines));
    EXPECT_FALSE(ReadKeyedSection(BaseDir(), L"/lib/../../etc/passwd", L"root", lines));
    EXPECT_TRUE(lines.empty());
    // Backslashes become "/" and the path joins the base with a single separator.
    EXPECT_EQ(LibraryFilePath(L"/base", L"\\lib\\a.txt"), L"/base/lib/a.txt");
    // A folder is not a section file.
    EXPECT_FALSE(ReadKeyedSection(BaseDir(), L"\\lib", L"K", lines));
}

TEST_F(SectionFile, CharTableSplitsReadingsFromText) {
    // The heading line 一年级 is the key; a leading "*" is dropped and "$" ends the table.
    WriteLib("ShengZiBiao.txt", {"一年级", "天(tian)地(di)", "*人(ren)", "$", "不读"});
    Lines readings{L"old"};
    Lines texts{L"old"};
    ASSERT_TRUE(ReadCharTable(BaseDir(), L"\\lib\\ShengZiBiao.txt", L"一年级", readings, texts));
    EXPECT_EQ(texts, (Lines{L"天地", L"人"}));
    // Each reading is followed by one space, and texts keep only the characters outside the
    // parentheses.
    EXPECT_EQ(readings, (Lines{L"tian di ", L"ren "}));
    EXPECT_FALSE(ReadCharTable(BaseDir(), L"\\lib\\none.txt", L"一年级", readings, texts));
    EXPECT_TRUE(readings.empty() && texts.empty());
}

// Results are appended, so the "<" and ">" prefixes stay. "开(kai", which has no closing
// parenthesis, gives no reading and the text "开kai".
TEST(SplitReadings, Cases) {
    struct Case {
        std::wstring line;
        std::wstring readings;
        std::wstring text;
    } cases[] = {
        {L"天(tian)地(di)", L"tian di ", L"天地"},
        {L"没有括号", L"", L"没有括号"},
        {L"开(kai", L"", L"开kai"},
        {L"(a)(b)", L"a b ", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring readings = L"<";
        std::wstring text = L">";
        SplitReadings(c.line, readings, text);
        EXPECT_EQ(readings, L"<" + c.readings);
        EXPECT_EQ(text, L">" + c.text);
    }
}
