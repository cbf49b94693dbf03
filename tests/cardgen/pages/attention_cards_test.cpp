// Every card of the shipped catalogue through GenerateTika, and the attention cards' answer pages
// checked against their question pages as drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "cardgen/card_driver.h"
#include "cardgen/library/library_files.h"
#include "cardgen/pages/attention_layout.h"
#include "cardgen/pages/card_renderer.h"
#include "cardgen/pages/page_card_renderer.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/shipped_cards.h"

namespace pelgrum {
namespace {

namespace fs = std::filesystem;

// The question page's footer starts with this text, and the tests count drawn texts that begin
// with it.
const wchar_t kFooterStart[] = L"所用时间";

// The stroke lookup registered for these tests ignores the character and always succeeds with the
// same fixed reply.
bool LookupStrokes(const std::wstring*, std::wstring* reply) {
    *reply = L"横 竖;";
    return true;
}

// The outline lookup always fails and leaves an empty reply.
bool LookupOutline(const std::wstring*, std::wstring* reply) {
    reply->clear();
    return false;
}

// Holds one drawn text and where it landed, so it survives after its recording page is destroyed.
struct Text {
    std::wstring text;
    kvr::POINT origin;
};

// Draws through the library's renderer onto recorded pages and keeps what it was given.
class CapturingRenderer : public CardRenderer {
  public:
    // Math and stroke cards are not captured, so this returns false and leaves pages and questions
    // untouched.
    bool RenderMathCard(GenerationContext&, const CardInfo&, const std::vector<Question>&) override {
        return false;
    }
    bool RenderStrokeCard(GenerationContext&, const CardInfo&, const std::vector<Question>&) override {
        return false;
    }
    // Keeps the questions, computes the attention page's layout regions, and then draws through a
    // PageCardRenderer whose page factory makes recording Pages.
    bool RenderAttentionCard(GenerationContext& context, const CardInfo& card,
                             const std::vector<std::wstring>& rulesLines,
                             const std::vector<AttentionQuestion>& given) override {
        questions = given;
        PageLayout layout;
        // regions is filled here so that the tests can find where the exercise block starts,
        // through regions.at(3).
        LayoutAttentionPage(regions, layout, static_cast<int32_t>(rulesLines.size()), card, context.scale);
        pages.clear();
        // The factory ignores the page rectangle. Each Page holds a reference to pages, so this
        // renderer must outlive every page it creates.
        PageCardRenderer inner([this](const kvr::RECT&, const kvr::DeviceFacts& facts) {
            return std::make_unique<Page>(facts, pages);
        });
        return inner.RenderAttentionCard(context, card, rulesLines, given);
    }

    class Page : public kvr::RecordingDC {
      public:
        Page(const kvr::DeviceFacts& facts, std::vector<std::vector<Text>>& store)
            : RecordingDC(facts, &CardFontMetrics()), store_(store) {}
        // Texts are gathered when the page is destroyed, so a page reaches pages only once the
        // inner renderer releases it, and pages follows release order.
        ~Page() override {
            std::vector<Text> texts;
            for (const kvr::DrawCall& call : Calls())
                if (call.kind == kvr::DrawCall::Kind::Text)
                    texts.push_back({call.text.text, call.text.origin});
            store_.push_back(std::move(texts));
        }

      private:
        std::vector<std::vector<Text>>& store_;
    };

    std::vector<AttentionQuestion> questions;
    RegionList regions;
    std::vector<std::vector<Text>> pages;  // the answer page first: it is saved first
    // at() throws when too few pages were recorded; Capture checks for two pages before these are
    // used.
    const std::vector<Text>& AnswerPage() const { return pages.at(0); }
    const std::vector<Text>& QuestionPage() const { return pages.at(1); }
};

class CatalogueCards : public ShippedCards {
  protected:
    // Loads the catalogue and the attention library from base_, lists every card name and
    // registers the lookups; a fatal failure in the base setup stops all of this.
    void SetUp() override {
        ShippedCards::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadTiKaInfor(PathToWide(base_)));
        ASSERT_TRUE(LoadConcentrationLib(PathToWide(base_)));
        // The names follow g_cardInfoMap's iteration order, which fixes the order in which the
        // tests visit cards.
        for (const auto& [name, card] : g_cardInfoMap) cards_.push_back(name);
        SetBihuaFunc(LookupStrokes, LookupOutline);
    }
    void TearDown() override {
        // Clearing the lookups keeps them from carrying over into later tests.
        SetBihuaFunc(nullptr, nullptr);
        ShippedCards::TearDown();
    }

    bool Generate(const std::wstring& card) { return GenerateCard(card, Question(), Answer()); }
    // The card drawn onto recorded pages (which write no files, so GenerateTika reports false).
    bool Capture(const std::wstring& card, CapturingRenderer& renderer) {
        // The renderer is installed only while this scope object lives. Generate's result is
        // ignored, and success is judged by two captured pages and a non-empty questions list.
        ScopedCardRenderer use(renderer);
        Generate(card);
        return renderer.pages.size() == 2 && !renderer.questions.empty();
    }
    // Every generation writes to these same two paths, so each round overwrites the last.
    fs::path Question() const { return dir_.path() / "q.emf"; }
    fs::path Answer() const { return dir_.path() / "a.emf"; }

    std::vector<std::wstring> AttentionCards() const {
        std::vector<std::wstring> names;
        for (const std::wstring& name : cards_)
            if (CardCategoryOf(name) == CardCategory::kAttention) names.push_back(name);
        return names;
    }
    // The exercise type is the second text of the attention item named by the card's first
    // template key. A failed lookup is only an expectation failure, so the caller carries on.
    static std::wstring ExerciseType(const std::wstring& card) {
        AttentionItem item;
        EXPECT_TRUE(FindAttentionItem(g_cardInfoMap.at(card).templateKeys.at(0), item));
        return item.text[1];
    }

    std::vector<std::wstring> cards_;
};

// Each non-stroke card is generated three times, and both files must exceed 200 bytes each time;
// at least one attention card must exist.
TEST_F(CatalogueCards, EveryCardWritesBothPages) {
    ASSERT_FALSE(AttentionCards().empty());
    for (const std::wstring& card : cards_) {
        // Stroke cards need the host's stroke data; the card files test registers it.
        if (CardCategoryOf(card) == CardCategory::kStrokes) continue;
        SCOPED_TRACE(kvr::WideToUtf8(card));
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(Generate(card));
            EXPECT_GT(fs::file_size(Question()), 200u);
            EXPECT_GT(fs::file_size(Answer()), 200u);
        }
    }
}

// Every exercise type of the attention library is on a card, and every layout kind draws its
// exercise below the rules on the question page, with the footer there only.
TEST_F(CatalogueCards, AttentionCardsDrawTheirExercises) {
    // types gathers the exercise type of every library item and onCards gathers those reached
    // through a card; the two sets must be equal.
    std::set<std::wstring> types;
    for (const auto& [key, item] : g_attentionLib) types.insert(item.text[1]);
    std::set<std::wstring> onCards;
    for (const std::wstring& card : AttentionCards()) {
        SCOPED_TRACE(kvr::WideToUtf8(card));
        onCards.insert(ExerciseType(card));
        CapturingRenderer renderer;
        ASSERT_TRUE(Capture(card, renderer));
        // rfind with position 0 tests only for a prefix, so this counts texts that start with the
        // footer.
        auto footers = [](const std::vector<Text>& page) {
            return std::count_if(page.begin(), page.end(),
                                 [](const Text& t) { return t.text.rfind(kFooterStart, 0) == 0; });
        };
        EXPECT_EQ(footers(renderer.QuestionPage()), 1);
        EXPECT_EQ(footers(renderer.AnswerPage()), 0);
        // The exercise starts at the top of region 3, and at least five texts must lie at or below
        // it on the question page.
        const int32_t exerciseTop = renderer.regions.at(3).y;
        const auto below = std::count_if(renderer.QuestionPage().begin(), renderer.QuestionPage().end(),
                                         [&](const Text& t) { return t.origin.y >= exerciseTop; });
        EXPECT_GE(below, 5);
    }
    EXPECT_EQ(onCards, types);
}

// The drawn cell (row, column) of a grid block, from where its text landed.
std::map<std::pair<int, int>, std::wstring> Cells(const std::vector<Text>& page, const PictureRegion& r,
                                                  int32_t top) {
    // Each text goes to the cell given by integer division of its offset from (r.x, top) by the
    // cell width and height. With r.x 100, r.width 40, top 200 and r.height 50, the origin (190,
    // 310) lands in row 2, column 2. Texts above or left of the block, or beyond nine rows or
    // columns, are dropped, and texts in one cell are concatenated.
    std::map<std::pair<int, int>, std::wstring> cells;
    for (const Text& t : page) {
        if (t.origin.y < top || t.origin.x < r.x) continue;
        const int row = (t.origin.y - top) / r.height;
        const int column = (t.origin.x - r.x) / r.width;
        if (row < 9 && column < 9) cells[{row, column}] += t.text;
    }
    return cells;
}

TEST_F(CatalogueCards, SudokuAnswerPageSolvesTheQuestionPage) {
    for (const std::wstring& card : AttentionCards()) {
        if (ExerciseType(card) != L"数独") continue;
        SCOPED_TRACE(kvr::WideToUtf8(card));
        for (int round = 0; round < 5; ++round) {
            CapturingRenderer renderer;
            ASSERT_TRUE(Capture(card, renderer));
            const PictureRegion& r = renderer.regions.at(3);
            // The grid starts one spacing below the region top, and given holds only the cells
            // that had text on the question page.
            const auto given = Cells(renderer.QuestionPage(), r, r.y + r.spacing);
            const auto solved = Cells(renderer.AnswerPage(), r, r.y + r.spacing);
            ASSERT_EQ(solved.size(), 81u);
            // There are 27 units: rows at 0–8, columns at 9–17 and boxes at 18–26, with box 18 +
            // row/3*3 + column/3, so cell (4, 7) falls in box 23.
            std::set<std::wstring> units[27];
            for (const auto& [cell, value] : solved) {
                const auto [row, column] = cell;
                ASSERT_TRUE(value.size() == 1 && value[0] >= L'1' && value[0] <= L'9');
                units[row].insert(value);
                units[9 + column].insert(value);
                units[18 + row / 3 * 3 + column / 3].insert(value);
                // Drawn where its block puts it: block i is row i.
                const TextBlock& block = renderer.questions.at(0).answer.at(static_cast<size_t>(row));
                EXPECT_EQ(block.at(static_cast<size_t>(column)), value);
            }
            // With 81 single digits from 1 to 9, nine distinct values per unit means each digit
            // appears once.
            for (const auto& unit : units) EXPECT_EQ(unit.size(), 9u);
            for (const auto& [cell, value] : given) EXPECT_EQ(solved.at(cell), value);
            AttentionItem item;
            FindAttentionItem(g_cardInfoMap.at(card).templateKeys.at(0), item);
            // The question page must show 81 minus the item's first integer cells.
            EXPECT_EQ(given.size(), static_cast<size_t>(81 - item.integer[0]));
        }
    }
}

// For four exercise types, checks each captured question block against its answer block.
TEST_F(CatalogueCards, AnswerBlocksAgreeWithTheQuestionBlocks) {
    for (const std::wstring& card : AttentionCards()) {
        const std::wstring type = ExerciseType(card);
        SCOPED_TRACE(kvr::WideToUtf8(card));
        CapturingRenderer renderer;
        ASSERT_TRUE(Capture(card, renderer));
        for (const AttentionQuestion& q : renderer.questions) {
            if (type == L"视觉分辨/数字串数目") {
                int pairs = 0;
                for (const std::wstring& row : q.question.at(0)) {
                    // The pair "65" is counted without overlap: after a match, i skips past the
                    // '5', so "6565" gives 2.
                    for (size_t i = 0; i + 1 < row.size(); ++i)
                        if (row[i] == L'6' && row[i + 1] == L'5') ++pairs, ++i;
                }
                EXPECT_EQ(q.answer.at(0).at(0), L"\"65\" = " + std::to_wstring(pairs));
            } else if (type == L"视觉分辨/填数字") {
                std::multiset<int> numbers;
                for (const std::wstring& n : q.question.at(0)) numbers.insert(std::stoi(n));
                for (const std::wstring& n : q.answer.at(0)) numbers.insert(std::stoi(n));
                std::multiset<int> expected;
                // The shown numbers plus the answers must be exactly 1 to the combined size of
                // both question blocks, each once.
                const int cells = static_cast<int>(q.question.at(0).size() + q.question.at(1).size());
                for (int n = 1; n <= cells; ++n) expected.insert(n);
                EXPECT_EQ(numbers, expected);
            } else if (type == L"读倒写的故事") {
                // Every ideograph of the story has its syllable, line by line.
                const TextBlock& readings = q.question.at(0);
                const TextBlock& story = q.question.at(1);
                ASSERT_EQ(readings.size(), story.size());
                for (size_t l = 0; l < story.size(); ++l) {
                    // Counts the characters of each story line that fall in the range
                    // 0x4E00–0x9FA5; the reading line must hold one space per such character.
                    const auto ideographs = std::count_if(story[l].begin(), story[l].end(), [](wchar_t c) {
                        return c >= 0x4E00 && c <= 0x9FA5;
                    });
                    EXPECT_EQ(std::count(readings[l].begin(), readings[l].end(), L' '), ideographs) << l;
                }
            } else if (type == L"视觉分辨/找相同序列") {
                for (size_t b = 0; b < q.question.size(); ++b) {
                    const TextBlock& lines = q.question[b];
                    EXPECT_EQ(std::count(lines.begin() + 1, lines.end(), lines.at(0)), 1);
                }
            }
        }
    }
}

// LibreOffice, where it is installed, turns the attention pages into pictures with ink on them.
TEST_F(CatalogueCards, LibreOfficeShowsTheAttentionPages) {
    // command -v exits non-zero when libreoffice is not on the path, and the test is then skipped.
    if (std::system("command -v libreoffice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    std::string files;
    int index = 0;
    for (const std::wstring& card : AttentionCards()) {
        ASSERT_TRUE(Generate(card)) << kvr::WideToUtf8(card);
        // Each card's files are copied under numbered names because Generate overwrites q.emf and
        // a.emf every time.
        const std::string name = "card" + std::to_string(index++);
        fs::copy_file(Question(), dir_.path() / (name + "_q.emf"));
        fs::copy_file(Answer(), dir_.path() / (name + "_a.emf"));
        files += " " + name + "_q.emf " + name + "_a.emf";
    }
    // A profile folder inside the temporary directory keeps the conversion away from the user's
    // own profile. Each PNG is written next to its EMF under the same stem.
    const std::string command =
        "cd '" + dir_.path().string() + "' && libreoffice -env:UserInstallation=file://" +
        (dir_.path() / "profile").string() + " --headless --convert-to png" + files + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // When KVR_KEEP_PAGES names a folder, each converted page is copied there, overwriting any
    // older copy.
    const char* keep = std::getenv("KVR_KEEP_PAGES");
    for (int i = 0; i < index; ++i) {
        for (const char* page : {"_q.png", "_a.png"}) {
            const fs::path path = dir_.path() / ("card" + std::to_string(i) + page);
            QImage png(QString::fromStdString(path.string()));
            ASSERT_FALSE(png.isNull()) << path;
            // Counts the pixels whose grey level is below 128; more than 300 such pixels shows
            // that something was drawn.
            int dark = 0;
            for (int y = 0; y < png.height(); ++y)
                for (int x = 0; x < png.width(); ++x) dark += qGray(png.pixel(x, y)) < 128;
            EXPECT_GT(dark, 300) << path;
            if (keep)
                fs::copy_file(path, fs::path(keep) / path.filename(), fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace
}  // namespace pelgrum
