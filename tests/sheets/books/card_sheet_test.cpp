// Exercise cards and card sets: the generator's cards printed to PDF and read back, the service's
// cards page by page with their numbers, the geometry at 600 and 300 dpi, and the refusals.
#include <algorithm>
#include <climits>
#include <cwctype>

#include "platform/gdi/emf_player.h"
#include "platform/gdi/recording_dc.h"
#include "sheets/tika_item.h"
#include "tests/sheets/books/book_fixture.h"
#include "tests/sheets/print/sheet_test_support.h"

namespace books {
namespace {

std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

std::vector<std::wstring> TextsOfCalls(const kvr::RecordingDC& dc) {
    std::vector<std::wstring> texts;
    for (const kvr::DrawCall& call : dc.Calls()) {
        if (call.kind != kvr::DrawCall::Kind::Text) continue;
        std::wstring text;
        for (wchar_t c : call.text.text) {
            if (!std::iswspace(c)) text += c;
        }
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

// The texts a metafile file draws.
std::vector<std::wstring> MetafileTexts(const std::wstring& path) {
    const auto picture = kvr::EnhMetaFile::FromFile(path);
    if (!picture) return {};
    kvr::RecordingDC dc(PrinterPage(600));
    kvr::PlayEnhMetaFile(dc, *picture, kvr::RECT{0, 0, 4760, 6814});
    return TextsOfCalls(dc);
}

// What page n of the dispatch's card draws: its texts and the bounding box of everything else.
struct DrawnPage {
    std::vector<std::wstring> texts;
    kvr::RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    bool empty = true;
};

DrawnPage Draw(PrintDispatch& dispatch, int page, kvr::RecordingDC& dc) {
    dispatch.DrawPage(page, dc);
    DrawnPage drawn;
    drawn.texts = TextsOfCalls(dc);
    for (const kvr::DrawCall& call : dc.Calls()) {
        drawn.empty = false;
        if (call.kind == kvr::DrawCall::Kind::Text || call.kind == kvr::DrawCall::Kind::SetClip) continue;
        kvr::RECT r = call.rect;
        if (call.kind == kvr::DrawCall::Kind::Polygons || call.kind == kvr::DrawCall::Kind::Polyline) {
            r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            for (const auto& polygon : call.points) {
                for (const kvr::POINT& p : polygon) {
                    r.left = std::min(r.left, p.x);
                    r.top = std::min(r.top, p.y);
                    r.right = std::max(r.right, p.x);
                    r.bottom = std::max(r.bottom, p.y);
                }
            }
        }
        drawn.box.left = std::min(drawn.box.left, r.left);
        drawn.box.top = std::min(drawn.box.top, r.top);
        drawn.box.right = std::max(drawn.box.right, r.right);
        drawn.box.bottom = std::max(drawn.box.bottom, r.bottom);
    }
    return drawn;
}

bool Has(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// The card generator's own question and answer pages: what its metafiles draw is what the PDF
// reads, each set's two pages numbered alike; the card's files never come from the service.
TEST_F(BookTest, GeneratedCardPrintsTheGeneratorsQuestionsAndAnswers) {
    Open(L"小学数学题-一年级-20以内进位加法", L"题卡");
    dispatch_->options.sets = 2;
    dispatch_->options.answers = 1;
    dispatch_->options.pageNumbers = 1;
    const int before = LastCardFileNumber();
    const fs::path pdf = home_.path() / "card.pdf";
    ASSERT_TRUE(PrintToPdf(pdf));
    ASSERT_EQ(LastCardFileNumber(), before + 2);
    ASSERT_EQ(PdfPages(pdf), 4);
    EXPECT_EQ(Control().CallCount("getTikaAndAnswerFns"), 0);
    EXPECT_EQ(dispatch_->tika.PageCount(), 0);  // released after the print

    const std::wstring folder = LocalCardMaker().Folder();
    for (int set = 1; set <= 2; ++set) {
        const std::wstring files[2] = {CardQuestionPath(folder, before + set),
                                       CardAnswerPath(folder, before + set)};
        for (int side = 0; side < 2; ++side) {
            const int page = 2 * set - 1 + side;
            SCOPED_TRACE("page " + std::to_string(page));
            const std::vector<std::wstring> drawn = MetafileTexts(files[side]);
            ASSERT_GT(drawn.size(), 3u);
            const std::string text = Squeezed(PdfPageText(pdf, page));
            for (const std::wstring& run : drawn)
                EXPECT_NE(text.find(kvr::WideToUtf8(run)), std::string::npos)
                    << kvr::WideToUtf8(run) << " in " << text;
            EXPECT_NE(text.find("第" + std::to_string(set) + "页"), std::string::npos) << text;
        }
        // The answer page holds what the question page asks and the answers besides.
        EXPECT_NE(MetafileTexts(files[0]), MetafileTexts(files[1]));
    }
}

// The shipped attention cards whose answer page only repeats the rules print their question pages
// alone, with answers asked for, and the job costs one point a page.
TEST_F(BookTest, AttentionCardsWithoutAnswersPrintQuestionPagesOnly) {
    for (const wchar_t* id : {L"提高注意力-读数字", L"提高注意力-读倒写的故事"}) {
        SCOPED_TRACE(kvr::WideToUtf8(id));
        Open(id, L"题卡");
        dispatch_->options.sets = 2;
        dispatch_->options.answers = 1;
        dispatch_->options.pageNumbers = 1;
        const int before = LastCardFileNumber();
        const int points = service_->Store().GetPoints("demo");
        const fs::path pdf = home_.path() / "attention.pdf";
        ASSERT_TRUE(PrintToPdf(pdf));
        ASSERT_EQ(LastCardFileNumber(), before + 2);
        EXPECT_EQ(Control().CallCount("getTikaAndAnswerFns"), 0);
        ASSERT_EQ(PdfPages(pdf), 2);
        EXPECT_EQ(service_->Store().GetPoints("demo"), points - 2);
        const std::wstring folder = LocalCardMaker().Folder();
        for (int set = 1; set <= 2; ++set) {
            const std::string text = Squeezed(PdfPageText(pdf, set));
            for (const std::wstring& run : MetafileTexts(CardQuestionPath(folder, before + set))) {
                // Poppler reads the blanks of the time line as other characters.
                if (run.find(L'_') != std::wstring::npos) continue;
                EXPECT_NE(text.find(kvr::WideToUtf8(run)), std::string::npos) << kvr::WideToUtf8(run);
            }
            EXPECT_NE(text.find("第" + std::to_string(set) + "页"), std::string::npos) << text;
            EXPECT_EQ(text.find("答案"), std::string::npos) << text;
        }
    }
}

// Pages, their pictures and their numbers for the service's cards and a card set.
TEST_F(BookTest, CardPagesFollowSetsAnswersAndTheCardSetsList) {
    struct Case {
        const wchar_t* id;
        const wchar_t* category;
        int sets;
        int answers;
        std::vector<int> numbers;
        std::vector<std::wstring> pictures;  // the text each page's metafile draws
    };
    const Case cases[] = {
        {L"测试-宽",
         L"题卡",
         3,
         1,
         {1, 1, 2, 2, 3, 3},
         {L"宽题", L"宽答", L"宽题", L"宽答", L"宽题", L"宽答"}},
        {L"测试-宽", L"题卡", 3, 0, {1, 2, 3}, {L"宽题", L"宽题", L"宽题"}},
        // A card set prints each of its cards in turn, numbered on through the set.
        {L"题卡/测试集",
         L"题卡集",
         2,
         1,
         {1, 1, 2, 2, 3, 3, 4, 4},
         {L"宽题", L"宽答", L"宽题", L"宽答", L"窄题", L"窄答", L"窄题", L"窄答"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(c.id) + " answers " + std::to_string(c.answers));
        Open(c.id, c.category);
        dispatch_->options.sets = c.sets;
        dispatch_->options.answers = c.answers;
        dispatch_->options.pageNumbers = 1;
        ASSERT_TRUE(dispatch_->Prepare());
        int count = 0;
        ASSERT_TRUE(dispatch_->GetPageCount(count));
        ASSERT_EQ(count, static_cast<int>(c.numbers.size()));
        for (int page = 1; page <= count; ++page) {
            EXPECT_EQ(dispatch_->tika.PageNumber(page), c.numbers[page - 1]) << page;
            kvr::RecordingDC dc(PrinterPage(600));
            const DrawnPage drawn = Draw(*dispatch_, page, dc);
            EXPECT_TRUE(Has(drawn.texts, c.pictures[page - 1])) << page;
            EXPECT_TRUE(Has(drawn.texts, L"第" + std::to_wstring(c.numbers[page - 1]) + L"页")) << page;
        }
        kvr::RecordingDC beyond(PrinterPage(600));
        EXPECT_TRUE(Draw(*dispatch_, count + 1, beyond).empty);
    }
    EXPECT_TRUE(script_->History().empty());
}

// The picture fills the printable area with its aspect kept, centred; the number sits in the strip
// 32 mm above the foot between the service's left margins, at any resolution.
TEST_F(BookTest, CardGeometryAt600And300Dpi) {
    struct Case {
        const wchar_t* id;
        int dpi;
        kvr::RECT picture;
        kvr::RECT number;
        int fontHeight;
    };
    const Case cases[] = {
        // 2:1, margins 5, 5 and 27 mm from the service.
        {L"测试-宽", 600, {0, 2217, 4760, 4597}, {18, 6159, 4742, 6814}, 100},
        {L"测试-宽", 300, {0, 1108, 2380, 2298}, {9, 3080, 2371, 3407}, 50},
        // 1:3, the default card margins 15, 15 and 27 mm.
        {L"测试-高", 600, {1244, 0, 3515, 6814}, {254, 6159, 4506, 6814}, 100},
        {L"测试-高", 300, {622, 0, 1758, 3407}, {127, 3080, 2253, 3407}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(c.id) + " at " + std::to_string(c.dpi));
        Open(c.id, L"题卡");
        dispatch_->options.sets = 1;
        dispatch_->options.answers = 0;
        dispatch_->options.pageNumbers = 1;
        ASSERT_TRUE(dispatch_->Prepare());
        kvr::RecordingDC dc(PrinterPage(c.dpi));
        const DrawnPage drawn = Draw(*dispatch_, 1, dc);
        EXPECT_NEAR(drawn.box.left, c.picture.left, 2);
        EXPECT_NEAR(drawn.box.top, c.picture.top, 2);
        EXPECT_NEAR(drawn.box.right, c.picture.right, 2);
        EXPECT_NEAR(drawn.box.bottom, c.picture.bottom, 2);
        const auto numbers = TextsOf(dc, L"第 1 页");
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0]->text.clip, std::optional<kvr::RECT>(c.number));
        EXPECT_EQ(numbers[0]->text.font.height, c.fontHeight);
        EXPECT_EQ(numbers[0]->text.font.faceName, L"仿宋");
    }
}

// A card file that is no metafile, an empty card set and an unknown category are refused with a
// message, never printed as blank pages.
TEST_F(BookTest, UnreadableCardsAreRefusedWithAMessage) {
    WriteFileBytes(content_ / "texts/题卡/空集.txt", "\n\n");
    struct Case {
        const wchar_t* id;
        const wchar_t* category;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"测试-坏", L"题卡", kUnreadableCardText},
        {L"题卡/空集", L"题卡集", kEmptyCardSetText},
        {L"测试-宽", L"文本", kUnknownCardText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(c.id));
        dispatch_->tika.sets = 1;
        const size_t shown = script_->Count();
        EXPECT_EQ(dispatch_->tika.Prepare(c.category, c.id), 0);
        EXPECT_EQ(dispatch_->tika.PageCount(), 0);
        ASSERT_EQ(script_->Count(), shown + 1);
        EXPECT_EQ(script_->History().back().text, c.message);
    }
}

}  // namespace books
