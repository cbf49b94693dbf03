// The bound book: its list and title parsers, a book of one item of each kind printed to PDF in list
// order with the book's page numbers, the same PDF whichever row finishes first, a failing item
// that ends the transaction instead of hanging it, and a part with nothing to print.
#include <chrono>
#include <map>
#include <mutex>
#include <regex>

#include "platform/gdi/recording_dc.h"
#include "sheets/book_item.h"
#include "tests/sheets/books/book_fixture.h"
#include "tests/sheets/print/sheet_test_support.h"
#include "tests/support/wait_until.h"

namespace books {
namespace {

std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

// The last line of a page's text that is not empty.
std::string LastLine(const std::string& text) {
    std::string last;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Squeezed(text.substr(start, end - start));
        if (!line.empty() && line != "\f") last = line;
        start = end + 1;
    }
    return last;
}

}  // namespace

TEST(BookListTest, LinesTitlesAndAnnotations) {
    struct ListCase {
        const wchar_t* text;
        std::vector<BookLine> lines;
    };
    const ListCase lists[] = {
        {L"课文/a\t1\t2\n 作业本/b \t 3 \t\n\n文本/c\t1\n",
         {{L"课文/a", 1, L"2"}, {L"作业本/b", 3, L""}, {L"文本/c", 1, L""}}},
        // Counts that are no number are 0; text after the last line feed is not read.
        {L"题卡/x\tmany\t5\n题卡/y\t2\t1", {{L"题卡/x", 0, L"5"}}},
        // Without a tab: no key, the number at the start is the count.
        {L"7 apples\n", {{L"", 7, L""}}},
        {L"\n  \n", {}},
    };
    for (const ListCase& c : lists) EXPECT_EQ(ParseBookList(c.text), c.lines) << kvr::WideToUtf8(c.text);

    struct TitleCase {
        const wchar_t* annotated;
        const wchar_t* title;
        std::vector<std::wstring> pinyin;
    };
    const TitleCase titles[] = {
        {L"春(chūn)晓(xiǎo)", L"春晓", {L"chūn", L"xiǎo"}},
        {L"小手", L"小手", {L"", L""}},
        // Annotations of any length; an unclosed one takes the rest.
        {L"爷(yeyeyeyeyeyeye)的", L"爷的", {L"yeyeyeyeyeyeye", L""}},
        {L"大小(xiǎo", L"大小", {L"", L"xiǎo"}},
    };
    for (const TitleCase& c : titles) {
        std::wstring title;
        std::vector<std::wstring> pinyin;
        SplitCharPinyin(c.annotated, title, pinyin);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(pinyin, c.pinyin);
    }
}

// Every kind in list order, each item's pages together, numbered 1..n by the book.
TEST_F(BookTest, BookOfEachKindPrintsInListOrderWithContinuousPageNumbers) {
    struct Item {
        const char* key;
        int count;
        const char* category;
        const char* marker;  // what each of the item's pages shows (a pattern)
    };
    const Item items[] = {
        {"课文/一年级上册/小手", 1, "课文", "小"},
        {"生字表/测试表", 1, "生字表", "测"},
        {"文本/写字姿势歌", 1, "文本", "写"},
        {"测试-宽", 2, "题卡", "宽(题|答)"},
        {"作业本/田字格练习本", 2, "作业本", ""},
        {"简笔画/小猫.jpg", 1, "简笔画", "小猫"},
        {"题卡/测试集", 1, "题卡集", "(宽|窄)(题|答)"},
        {"图片/夜空.jpg", 1, "jpg", "广告"},
        {"唐诗/一年级上册/咏鹅", 1, "唐诗", "鹅"},
        {"小学成语填空练习题/成语填空", 1, "成语填空", "成语填空"},
        {"益智—提高注意力/舒尔特表", 1, "舒尔特表", "舒尔特表"},
        {"幼儿算术题/十以内加减法", 1, "算术练习题", "十以内加减法"},
    };
    std::string list;
    for (const Item& item : items)
        list += std::string(item.key) + "\t" + std::to_string(item.count) + "\t5\n";
    Open(AddBook("各类", list), L"book");

    const fs::path pdf = home_.path() / "book.pdf";
    ASSERT_TRUE(PrintToPdf(pdf));
    const auto& index = dispatch_->book.PageIndex();
    const int pages = dispatch_->book.PageCount();
    ASSERT_EQ(PdfPages(pdf), pages);
    ASSERT_EQ(static_cast<int>(index.size()), pages);

    size_t line = 0;
    for (int page = 1; page <= pages; ++page) {
        const auto& entry = index[page - 1];
        SCOPED_TRACE("page " + std::to_string(page));
        ASSERT_GE(entry.line, line);  // list order, each item's pages together
        if (entry.line != line || page == 1) {
            EXPECT_EQ(entry.firstPage, page - 1);
        }
        line = entry.line;
        const Item& item = items[line];
        EXPECT_EQ(kvr::WideToUtf8(entry.category), item.category);
        const std::string text = PdfPageText(pdf, page);
        EXPECT_TRUE(std::regex_search(Squeezed(text), std::regex(item.marker))) << text;
        EXPECT_EQ(LastLine(text), "第" + std::to_string(page) + "页") << text;
        // The book's number is the page's only one: the items' own counters stay off.
        const std::string squeezed = Squeezed(text);
        const std::regex number("第\\d*页");
        EXPECT_EQ(std::distance(std::sregex_iterator(squeezed.begin(), squeezed.end(), number),
                                std::sregex_iterator()),
                  1)
            << text;
        if (std::string(item.category) == "简笔画") {
            EXPECT_FALSE(std::regex_search(text, std::regex("- \\d+ -"))) << text;
        }
    }
    EXPECT_EQ(line, std::size(items) - 1);
    // Two sets of a card with answers; the cover and two ruled pages; two cards of the set with answers.
    std::map<size_t, int> pagesOf;
    for (const auto& entry : index) ++pagesOf[entry.line];
    EXPECT_EQ(pagesOf[3], 4);
    EXPECT_EQ(pagesOf[4], 3);
    EXPECT_EQ(pagesOf[6], 4);
}

// The book's number sits centred at the foot of the printable area, below every item's own lines.
TEST_F(BookTest, BookPageNumberGeometryAt600And300Dpi) {
    Open(AddBook("一页", "文本/写字姿势歌\t1\t0\n测试-宽\t1\t0\n"), L"book");
    ASSERT_TRUE(dispatch_->Prepare());
    ASSERT_EQ(dispatch_->book.PageCount(), 3);
    struct Case {
        int dpi;
        int page;
        kvr::RECT number;
        int fontHeight;
    };
    const Case cases[] = {
        {600, 1, {0, 6814 - 130, 4760, 6814}, 100},
        {600, 3, {0, 6814 - 130, 4760, 6814}, 100},
        {300, 2, {0, 3407 - 65, 2380, 3407}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, page " + std::to_string(c.page));
        kvr::RecordingDC dc(PrinterPage(c.dpi));
        ASSERT_TRUE(dispatch_->DrawPage(c.page, dc));
        const auto numbers = TextsOf(dc, L"第 " + std::to_wstring(c.page) + L" 页");
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0]->text.clip, std::optional<kvr::RECT>(c.number));
        EXPECT_EQ(numbers[0]->text.font.height, c.fontHeight);
        EXPECT_EQ(dc.Calls().back().kind, kvr::DrawCall::Kind::Text);  // drawn last
    }
    kvr::RecordingDC beyond(PrinterPage(600));
    EXPECT_TRUE(dispatch_->DrawPage(4, beyond));
    EXPECT_TRUE(beyond.Calls().empty());
}

// Whichever of the two rows hands its item over first, the book prints the same.
TEST_F(BookTest, BookPrintsTheSameWhicheverRowFinishesFirst) {
    Open(AddBook("两行", "课文/一年级上册/小手\t1\t1\n测试-宽\t1\t0\n文本/写字姿势歌\t1\t0\n测试-高\t1\t0\n"),
         L"book");
    std::string texts[2];
    std::vector<size_t> finished[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "second row first" : "first row first");
        std::mutex lock;
        std::vector<size_t>& order = finished[run];
        // Run 0 holds line 0 until line 1 is in; run 1 holds line 1 until line 0 is in.
        const size_t held = run == 0 ? 0 : 1;
        dispatch_->book.onItemPrepared = [&](size_t line) {
            if (line == held) {
                EXPECT_TRUE(kvr::test::WaitUntil(
                    "line " + std::to_string(1 - held) + " handed to the book", std::chrono::seconds(5), [&] {
                        std::lock_guard<std::mutex> hold(lock);
                        return std::find(order.begin(), order.end(), 1 - held) != order.end();
                    }));
            }
            std::lock_guard<std::mutex> hold(lock);
            order.push_back(line);
        };
        const fs::path pdf = home_.path() / ("run" + std::to_string(run) + ".pdf");
        ASSERT_TRUE(PrintToPdf(pdf));
        dispatch_->book.onItemPrepared = nullptr;
        texts[run] = RunText("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
        ASSERT_EQ(order.size(), 4u);
        EXPECT_EQ(order[0], 1 - held);
    }
    EXPECT_NE(finished[0], finished[1]);
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0], texts[1]);
}

// An item that cannot be had fails the book: the window ends (no hang) and nothing prints; so does
// a book whose list cannot be fetched.
TEST_F(BookTest, AFailingItemFailsTheWholeBook) {
    for (const std::wstring& id :
         {AddBook("坏", "测试-宽\t1\t0\n没有/这个资源\t1\t0\n"), std::wstring(L"合订本/没有")}) {
        SCOPED_TRACE(kvr::WideToUtf8(id));
        Open(id, L"book");
        EXPECT_FALSE(dispatch_->Prepare());
        EXPECT_EQ(dispatch_->book.PageCount(), 0);
        EXPECT_TRUE(dispatch_->book.PageIndex().empty());
        g_cancelTransfer = 0;
    }
}

// A part with nothing to print is named before anything is charged: nothing prints and nothing is
// charged unless the user goes on without it, and then only the rest is.
TEST_F(BookTest, APartWithNothingToPrintIsNamedBeforeAnythingIsCharged) {
    Open(AddBook("空的一项", "文本/写字姿势歌\t1\t0\n益智—提高注意力/舒尔特表\t0\t5\n"), L"book");
    struct Case {
        const char* name;
        bool answered;
        int answer;
        bool prints;
    };
    const Case cases[] = {
        {"no", true, IDNO, false},
        {"closed without a choice", false, 0, false},
        {"yes", true, IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answered) script_->Push(c.answer);
        const size_t shownBefore = script_->Count();
        const int points = service_->Store().GetPoints("demo");
        Control().ClearCaptured();
        const fs::path pdf = home_.path() / (std::string(c.name) + ".pdf");

        EXPECT_EQ(PrintToPdf(pdf), c.prints);
        const auto shown = script_->History();
        ASSERT_EQ(shown.size(), shownBefore + 1);
        EXPECT_EQ(shown.back().type & MB_TYPEMASK, MB_YESNO);
        EXPECT_NE(shown.back().text.find(L"“益智—提高注意力/舒尔特表”"), std::wstring::npos)
            << kvr::WideToUtf8(shown.back().text);
        EXPECT_EQ(shown.back().text.find(L"写字姿势歌"), std::wstring::npos);
        EXPECT_EQ(fs::exists(pdf), c.prints);
        EXPECT_EQ(Control().Captured("writePrintLog").size(), c.prints ? 1u : 0u);
        EXPECT_EQ(service_->Store().GetPoints("demo"), points - (c.prints ? 1 : 0));
        if (c.prints) {
            EXPECT_EQ(PdfPages(pdf), 1);
            EXPECT_EQ(dispatch_->book.PageCount(), 1);
        } else {
            EXPECT_EQ(dispatch_->book.PageCount(), 0);
        }
    }
}

}  // namespace books
