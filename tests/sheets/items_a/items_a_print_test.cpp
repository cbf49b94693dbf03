// The idiom fill-in, Schulte table and arithmetic drill sheets printed to PDF through the real
// pipeline against the stand-in service, with the card library making the idioms and drills, and
// read back with poppler.
#include <cstdio>
#include <map>
#include <regex>

#include "platform/gdi/qpainter_dc.h"
#include "platform/ui/msg_bridge.h"
#include "service/session/local_cache.h"
#include "tests/sheets/print/print_fixture.h"
#include "tests/support/run_text.h"

namespace {

namespace fs = std::filesystem;

using kvr::test::RunText;

std::wstring Wide(const std::string& utf8) {
    return QString::fromStdString(utf8).toStdWString();
}

class SheetPrintTest : public PrintJobTest {
  protected:
    void SetUp() override {
        PrintJobTest::SetUp();
        scope_ = std::make_unique<GuiThreadScope>();
        // The card library reads its idiom list from the program folder.
        fs::create_directories(home_.path() / "lib");
        fs::copy_file(fs::path(KVR_SOURCE_DIR) / "data" / "lib" / "成语.txt",
                      home_.path() / "lib" / "成语.txt");
        auto onTestService = [this](ContentTransfer transfer) {
            transfer.where.pool = &pool_;
            transfer.where.library = lib_.get();
            return TransactionTextsFetcher(transfer);
        };
        dispatch_->puzzle = PuzzleItem(onTestService(PuzzleItem::Transfer()));
        dispatch_->shuXueTi = ShuXueTiItem(onTestService(ShuXueTiItem::Transfer()));
        dispatch_->shuErTe = ShuErTeItem([this](const std::wstring& id, std::wstring& text) {
            std::vector<std::wstring> annotations;
            return session_->GetContent(id, true, text, annotations);
        });
    }
    void TearDown() override {
        scope_.reset();
        PrintJobTest::TearDown();
    }

    // Opens a resource as the Open dialog leaves a sheet category: id, folder, title, category.
    void OpenSheet(const std::wstring& id) {
        std::wstring title;
        std::wstring type;
        ASSERT_EQ(session_->GetTitleType(id, title, type), 1);
        subject_ = {};
        subject_.category = type;
        subject_.resourceId = id;
        subject_.folder = id.substr(0, id.rfind(L'/'));
        subject_.title = title;
    }

    std::string PageText(int page, const char* mode = "-layout") {
        return RunText("pdftotext " + std::string(mode) + " -enc UTF-8 -f " + std::to_string(page) + " -l " +
                       std::to_string(page) + " '" + pdf_.string() + "' -");
    }

    // Keeps a picture of the page beside the test program for a look at the sheet.
    void SavePage(int page, const std::string& name) {
        const fs::path folder = fs::current_path() / "print_output";
        fs::create_directories(folder);
        RunText("pdftoppm -r 50 -png -f " + std::to_string(page) + " -l " + std::to_string(page) +
                " -singlefile '" + pdf_.string() + "' '" + (folder / name).string() + "'");
    }

    std::unique_ptr<GuiThreadScope> scope_;
};

// How often each character of a text occurs, blanks and markers left out.
std::map<wchar_t, int> CharCounts(const std::wstring& text) {
    std::map<wchar_t, int> counts;
    for (wchar_t c : text) {
        if (c > 0x2E80 && c != L'，') ++counts[c];
    }
    return counts;
}

bool Holds(const std::map<wchar_t, int>& page, const std::map<wchar_t, int>& expected) {
    for (const auto& [c, n] : expected) {
        const auto found = page.find(c);
        if (found == page.end() || found->second < n) return false;
    }
    return true;
}

TEST_F(SheetPrintTest, IdiomPagesAreFollowedByTheirAnswerPages) {
    OpenSheet(L"小学成语填空练习题/成语填空");
    ASSERT_EQ(subject_.category, L"成语填空");
    ASSERT_TRUE(controller_->Print(*printer_));
    const PuzzleItem& item = dispatch_->puzzle;
    // The dialog's two pages, each generated anew, each followed by its answers.
    ASSERT_EQ(item.Texts().size(), 2u);
    EXPECT_NE(item.Texts()[0], item.Texts()[1]);
    ASSERT_TRUE(item.HasAnswerPages());
    EXPECT_EQ(maxPage_, 4);
    EXPECT_EQ(Calls("getContent"), 0);  // made by the card library, not fetched

    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const std::wstring text = Wide(PageText(page));
        const std::wstring& puzzle = item.Texts()[(page - 1) / 2];
        const std::wstring question = puzzle.substr(0, puzzle.find(L'\n'));
        const std::wstring& answer = item.Answers()[(page - 1) / 2];
        auto visible = CharCounts(page % 2 == 1 ? question : answer);
        visible.erase(L'X');
        EXPECT_TRUE(Holds(CharCounts(text), visible)) << QString::fromStdWString(text).toStdString();
        EXPECT_NE(text.find(L"第 " + std::to_wstring(page) + L" 页"), std::wstring::npos);
        EXPECT_EQ(text.find(L"答案见"), std::wstring::npos);
    }
    SavePage(1, "idiom-page1");
    SavePage(2, "idiom-page2");
    // The question hides characters that only its answer page shows.
    const std::wstring& first = item.Texts()[0];
    EXPECT_NE(first.substr(0, first.find(L'\n')).find(L'X'), std::wstring::npos);
}

// Each number word of a page, by the table whose boxes hold its centre.
std::map<int, std::vector<int>> NumbersByTable(const std::string& bbox, const ShuErTeItem& item,
                                               const kvr::DeviceFacts& facts) {
    std::map<int, std::vector<int>> tables;
    // <word xMin=".." yMin=".." xMax=".." yMax="..">number</word>
    const std::string number = "\"([\\d.]+)\"";
    const std::regex word("<word xMin=" + number + " yMin=" + number + " xMax=" + number + " yMax=" + number +
                          ">(\\d+)</word>");
    const double toDevice = facts.logPixelsX / 72.0;
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
        const double x = (std::stod((*it)[1]) + std::stod((*it)[3])) / 2 * toDevice - facts.physicalOffsetX;
        const double y = (std::stod((*it)[2]) + std::stod((*it)[4])) / 2 * toDevice - facts.physicalOffsetY;
        for (int t = 0; t < item.TablesAcross() * item.TablesDown(); ++t) {
            const kvr::POINT origin = item.TableOrigin(t);
            if (x >= origin.x && x < origin.x + item.TableSide() && y >= origin.y &&
                y < origin.y + item.TableSide()) {
                tables[t].push_back(std::stoi((*it)[5]));
            }
        }
    }
    return tables;
}

TEST_F(SheetPrintTest, EveryFiveByFiveSchulteTableHoldsOneToTwentyFiveOnce) {
    OpenSheet(L"益智—提高注意力/舒尔特表");
    ASSERT_EQ(subject_.category, L"舒尔特表");
    ASSERT_TRUE(controller_->Print(*printer_));  // the dialog's preset: size index 2, two pages
    const ShuErTeItem& item = dispatch_->shuErTe;
    ASSERT_EQ(item.TableSize(), 5);
    EXPECT_EQ(maxPage_, 2);
    EXPECT_EQ(Calls("getContent"), 1);  // the content is only confirmed, once per preparation

    std::vector<int> all(25);
    for (int i = 0; i < 25; ++i) all[i] = i + 1;
    const kvr::DeviceFacts facts = kvr::PrinterFacts(*printer_);
    std::vector<int> firstTable[2];
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const auto tables = NumbersByTable(PageText(page, "-bbox"), item, facts);
        ASSERT_EQ(tables.size(), 9u);
        for (auto [t, numbers] : tables) {
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(numbers, all) << "table " << t;
        }
        firstTable[page - 1] = tables.at(0);
        EXPECT_NE(PageText(page).find("时间：＿＿"), std::string::npos);
    }
    EXPECT_NE(firstTable[0], firstTable[1]);
    SavePage(1, "schulte-page1");
}

// One drill line: "a op b = c" with exactly one operand a blank "(   )"; true when a natural
// number fills the blank (within `limit` for the operands and result).
bool DrillLineIsRight(const std::smatch& m, int limit) {
    const std::string a = m[1], op = m[2], b = m[3], c = m[4];
    auto blank = [](const std::string& s) { return s[0] == '('; };
    if (blank(a) + blank(b) + blank(c) != 1) return false;
    long long x = blank(a) ? -1 : std::stoll(a), y = blank(b) ? -1 : std::stoll(b),
              z = blank(c) ? -1 : std::stoll(c);
    if (op == "+") {
        if (x < 0) x = z - y;
        if (y < 0) y = z - x;
        if (z < 0) z = x + y;
        if (x + y != z) return false;
    } else if (op == "-") {
        if (x < 0) x = y + z;
        if (y < 0) y = x - z;
        if (z < 0) z = x - y;
        if (x - y != z) return false;
    } else {
        if (z < 0) z = x * y;
        if (x < 0) x = y != 0 && z % y == 0 ? z / y : -1;
        if (y < 0) y = x != 0 && z % x == 0 ? z / x : -1;
        if (x < 0 || y < 0 || x * y != z) return false;
    }
    return x >= 0 && y >= 0 && z >= 0 && x <= limit && y <= limit && z <= limit;
}

TEST_F(SheetPrintTest, DrillSetsDifferAndEveryLineIsArithmeticallyRight) {
    const std::wstring id = L"幼儿算术题/十以内加减法";
    OpenSheet(id);
    ASSERT_EQ(subject_.category, L"算术练习题");
    ASSERT_TRUE(controller_->Print(*printer_));  // the dialog's preset: two sets
    EXPECT_EQ(maxPage_, 2);
    // Made by the card library every time: not asked of the service, not kept in the cache.
    EXPECT_EQ(Calls("getContent"), 0);
    std::wstring cached;
    EXPECT_FALSE(lib_->GetText(kResContent, ContentKey(id), cached));

    const std::regex line(R"((\d+|\(\s*\))\s*(\+|-|×)\s*(\d+|\(\s*\))\s*=\s*(\d+|\(\s*\)))");
    std::vector<std::string> pages;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const std::string text = PageText(page);
        std::string lines;
        int count = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
             ++it) {
            ++count;
            EXPECT_TRUE(DrillLineIsRight(*it, 10)) << it->str();
            lines += it->str() + "\n";
        }
        EXPECT_EQ(count, 30) << text;
        EXPECT_NE(text.find("时间:"), std::string::npos);
        EXPECT_NE(text.find("第 " + std::to_string(page) + " 页"), std::string::npos);
        pages.push_back(lines);
    }
    EXPECT_NE(pages[0], pages[1]);
    SavePage(1, "drill-page1");
}

}  // namespace
