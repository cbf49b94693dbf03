/*
 * Tests the idiom fill-in puzzle. The idiom list is read from lib/成语.txt under a temporary program
 * folder, and GetLibContent for the idiom id returns a question grid and an answer grid joined by
 * one newline. Each grid is 20 comma-separated rows of 16 characters. IdiomPuzzle clears the
 * library tables and the loaded idiom list around every test, so no list carries over from one
 * test to the next. Rows and Runs cut a grid into rows and find the placed idioms, so the tests
 * can check shape, crossings and hidden cells; other tests drive LoadIdioms, PlaceIdiom,
 * BuildPuzzleBoard and RenderBoard directly.
 */
#include "cardgen/library/content_idioms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "cardgen/library/content_texts.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/lib_fixture.h"

namespace pelgrum {
namespace {

namespace fs = std::filesystem;

const wchar_t kIdiomId[] = L"小学成语填空练习题/成语填空";

class IdiomPuzzle : public LibFolder {
  protected:
    // The base tables are cleared first and the idiom list after; TearDown undoes the same steps
    // in reverse order.
    void SetUp() override {
        LibFolder::SetUp();
        ResetIdioms();
    }
    void TearDown() override {
        ResetIdioms();
        LibFolder::TearDown();
    }
    // KVR_TEST_SOURCE_DIR must be set. The shipped list is copied into the test folder and also
    // loaded into idioms_, so that answer words can be checked against it.
    void UseShippedList() {
        const char* source = std::getenv("KVR_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        fs::create_directories(Folder() / "lib");
        fs::copy_file(fs::path(source) / "data" / "lib" / "成语.txt", Folder() / "lib" / "成语.txt",
                      fs::copy_options::overwrite_existing);
        std::ifstream in(Folder() / "lib" / "成语.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::wstring idiom = kvr::Utf8ToWide(line);
            // std::getline splits only at LF, so the byte-order mark at the start and the CR of
            // each CR LF ending are still in the text and must be erased.
            std::erase(idiom, L'\uFEFF');
            std::erase(idiom, L'\r');
            idioms_.insert(idiom);
        }
    }
    std::set<std::wstring> idioms_;
};

// Splits at every comma and always keeps the piece after the last one, so "ab,cd" gives {"ab",
// "cd"} and an empty grid gives one empty row.
std::vector<std::wstring> Rows(const std::wstring& grid) {
    std::vector<std::wstring> rows;
    size_t start = 0;
    for (size_t end; (end = grid.find(L',', start)) != std::wstring::npos; start = end + 1)
        rows.push_back(grid.substr(start, end - start));
    rows.push_back(grid.substr(start));
    return rows;
}

// Cells in reading order, as (row, column) pairs.
struct IdiomRun {
    std::vector<std::pair<size_t, size_t>> cells;
};

// The maximal runs of four filled cells or more, across and down: the idioms. Shorter runs are
// idioms lying side by side.
std::vector<IdiomRun> Runs(const std::vector<std::wstring>& rows) {
    std::vector<IdiomRun> runs;
    // rows[0] is always present, because Rows returns at least one row.
    const size_t h = rows.size(), w = rows[0].size();
    // Positions outside the grid count as empty, so a run that reaches the border is closed like
    // any other.
    auto filled = [&](size_t r, size_t c) { return r < h && c < w && rows[r][c] != L' '; };
    // down 0 walks each row left to right and down 1 walks each column top to bottom; a fixes the
    // line and b moves along it.
    for (int down = 0; down < 2; ++down) {
        for (size_t a = 0; a < (down ? w : h); ++a) {
            IdiomRun run;
            // b runs one step past the edge, so on a width of 16 the step b = 16 flushes a run
            // that ends in the last column.
            for (size_t b = 0; b <= (down ? h : w); ++b) {
                const size_t r = down ? b : a, c = down ? a : b;
                if (filled(r, c)) {
                    run.cells.emplace_back(r, c);
                    continue;
                }
                // Runs shorter than four are dropped, such as the one cell a down idiom leaves
                // where it crosses a row.
                if (run.cells.size() >= 4) runs.push_back(run);
                run.cells.clear();
            }
        }
    }
    return runs;
}

TEST_F(IdiomPuzzle, ShapeCrossingsAndHidingOverManySeeds) {
    UseShippedList();
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        // Unsigned multiplication by an odd constant wraps modulo 2^32, so seeds 0 to 39 give 40
        // distinct, widely spread seeds.
        CSRandom::Seed(seed * 2654435761u);
        const std::wstring text = GetLibContent(kIdiomId, BaseDir());
        const size_t split = text.find(L'\n');
        ASSERT_NE(split, std::wstring::npos);
        const std::vector<std::wstring> question = Rows(text.substr(0, split));
        const std::vector<std::wstring> answer = Rows(text.substr(split + 1));
        ASSERT_EQ(question.size(), 20u);
        ASSERT_EQ(answer.size(), 20u);
        for (size_t r = 0; r < 20; ++r) {
            ASSERT_EQ(question[r].size(), 16u);
            ASSERT_EQ(answer[r].size(), 16u);
            // X appears only in the question, where it hides a filled answer cell.
            EXPECT_EQ(answer[r].find(L'X'), std::wstring::npos);
            for (size_t c = 0; c < 16; ++c) {
                if (question[r][c] == L' ')
                    EXPECT_EQ(answer[r][c], L' ');
                else if (question[r][c] != L'X')
                    EXPECT_EQ(question[r][c], answer[r][c]);
                else
                    EXPECT_NE(answer[r][c], L' ');
            }
        }
        // Every run is one idiom of the list (no two touch end to end); shared cells are blank; each
        // idiom shows two of its other cells (all of them when it has two or fewer).
        const std::vector<IdiomRun> runs = Runs(answer);
        // cover counts how many runs hold each cell; a count above 1 marks a crossing.
        EXPECT_GE(runs.size(), 16u);
        std::map<std::pair<size_t, size_t>, int> cover;
        for (const IdiomRun& run : runs)
            for (const auto& cell : run.cells) ++cover[cell];
        for (const IdiomRun& run : runs) {
            // A run of exactly four also proves that no two idioms touch end to end, because two
            // joined idioms would form one longer run.
            ASSERT_EQ(run.cells.size(), 4u);
            std::wstring word;
            int own = 0, shown = 0;
            for (const auto& [r, c] : run.cells) {
                word += answer[r][c];
                if (cover[{r, c}] > 1) {
                    EXPECT_EQ(question[r][c], L'X');
                } else {
                    ++own;
                    shown += question[r][c] != L'X';
                }
            }
            EXPECT_TRUE(idioms_.count(word)) << kvr::WideToUtf8(word);
            // An idiom crossed once has 3 own cells and shows 2. One crossed twice has 2 own cells
            // and shows both. One crossed three times shows its single own cell.
            EXPECT_EQ(shown, std::min(own, 2)) << kvr::WideToUtf8(word);
        }
    }
}

// The trailing blank is trimmed, and the lines "心" and "ABCD" are dropped. 十全十美 and 四面八方 share no
// character with any other idiom, so only the pair sharing 心 and 意 can connect.
TEST_F(IdiomPuzzle, ListIsReadTrimmedAndCopiesDoNotConnect) {
    // A byte-order mark, trailing blanks and lines that are no four-character idiom.
    WriteLib("成语.txt", {"一心一意 ", "三心二意", "一心一意", "心", "ABCD", "十全十美", "四面八方"});
    LoadIdioms(BaseDir() + L"/lib/成语.txt");
    EXPECT_EQ(ConnectableIdioms(), (std::vector<std::wstring>{L"一心一意", L"三心二意"}));
    // The first list is cleared, so the second load stands alone. In that list the copies of one
    // idiom do not connect to each other.
    ResetIdioms();
    WriteLib("成语.txt", {"一心一意", "一心一意", "十全十美"});
    LoadIdioms(BaseDir() + L"/lib/成语.txt");
    EXPECT_TRUE(ConnectableIdioms().empty());
}

// With no file, and then with a one-idiom list, the puzzle is empty. The shipped list is then
// removed and copied anew before the call that must succeed.
TEST_F(IdiomPuzzle, NoListGivesNoPuzzleUntilTheListArrives) {
    EXPECT_EQ(GetLibContent(kIdiomId, BaseDir()), L"");
    WriteLib("成语.txt", {"十全十美"});
    EXPECT_EQ(GetLibContent(kIdiomId, BaseDir()), L"");
    UseShippedList();
    fs::remove(Folder() / "lib" / "成语.txt");
    UseShippedList();
    // Each grid is 20 rows of 16 characters plus 19 commas, which is 20 × 17 − 1 = 339 characters.
    // Two grids and the newline between them make 679.
    EXPECT_EQ(GetLibContent(kIdiomId, BaseDir()).size(), 2u * (20u * 17u - 1u) + 1u);
}

// Counts the draws the puzzle takes, drawing from its own generator.
class CountingSource : public RandomSource {
  public:
    // A linear congruential step whose raw output is bits 16 to 30 of the state, so it lies in 0
    // to 32767. Each step is counted.
    int32_t NextRaw() override {
        ++draws;
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 32767u);
    }
    int32_t Next(int32_t min, int32_t max) override {
        // Scales the raw value into [min, max). For example, raw 16384 with min 0 and max 10 gives
        // 5.
        return static_cast<int32_t>(NextRaw() / 32768.0 * (static_cast<double>(max) - min) + min);
    }
    uint32_t state = 1;
    int64_t draws = 0;
};

// A list too small to fill a board answers at once, and a better list put in its place is used by
// the next call.
TEST_F(IdiomPuzzle, ASmallListFailsAtOnceAndTheNextCallReadsTheListAgain) {
    WriteLib("成语.txt", {"一心一意", "三心二意", "意气风发", "心心相印", "一言为定", "言而有信", "三言两语",
                          "风和日丽", "日新月异", "一日千里", "千言万语", "万紫千红"});
    CountingSource counting;
    // The counting source serves only this thread. Zero draws afterwards shows that the small list
    // was refused before any random attempt.
    RandomSource* previous = SetThreadRandomSource(&counting);
    EXPECT_EQ(GetLibContent(kIdiomId, BaseDir()), L"");
    SetThreadRandomSource(previous);
    EXPECT_EQ(counting.draws, 0);
    // The next call sees the shipped list and succeeds, so the earlier failure was not kept.
    UseShippedList();
    EXPECT_EQ(GetLibContent(kIdiomId, BaseDir()).size(), 2u * (20u * 17u - 1u) + 1u);
}

TEST_F(IdiomPuzzle, ASmallListFailsWithinTheAttempts) {
    WriteLib("成语.txt", {"一心一意", "三心二意", "意气风发"});
    LoadIdioms(BaseDir() + L"/lib/成语.txt");
    PuzzleBoard board;
    // Three idioms cannot fill a board within 50 attempts, and the failed build leaves
    // board.idioms empty.
    EXPECT_FALSE(BuildPuzzleBoard(board, 50));
    EXPECT_TRUE(board.idioms.empty());
}

TEST_F(IdiomPuzzle, PlacementAlignsAtTheFirstSharedCharacterAndRefusesClashes) {
    WriteLib("成语.txt", {"一心一意", "三心二意", "心心相印", "意气风发"});
    LoadIdioms(BaseDir() + L"/lib/成语.txt");
    PuzzleBoard board;
    ASSERT_TRUE(PlaceIdiom(board, L"一心一意", 0, 0, 0));
    // The same idiom is refused even at a free position.
    EXPECT_FALSE(PlaceIdiom(board, L"一心一意", 5, 5, 1));  // already on the board
    // Down through 心 at (0, 1): 心心相印 aligned at its first 心.
    ASSERT_TRUE(PlaceIdiom(board, L"心心相印", 0, 1, 1));
    // Would put a different character on a cell that is already filled.
    EXPECT_FALSE(PlaceIdiom(board, L"三心二意", 0, 0, 1));  // 三 on 一
    const BoardGrid grid = RenderBoard(board);
    // One four-character idiom across and one down make a 4 by 4 bounding box.
    EXPECT_EQ(grid.width, 4);
    EXPECT_EQ(grid.height, 4);
    EXPECT_EQ(grid.At(3, 1), L'印');
    // Every trailing comma is removed, not only the last one.
    std::wstring commas = L"a,,,";
    TrimTrailingCommas(commas);
    EXPECT_EQ(commas, L"a");
}

// Two concurrent calls must each produce a puzzle.
TEST_F(IdiomPuzzle, TwoCallersAtOnce) {
    UseShippedList();
    std::wstring results[2];
    std::thread a([&] { results[0] = GetLibContent(kIdiomId, BaseDir()); });
    std::thread b([&] { results[1] = GetLibContent(kIdiomId, BaseDir()); });
    a.join();
    b.join();
    EXPECT_FALSE(results[0].empty());
    EXPECT_FALSE(results[1].empty());
}

}  // namespace
}  // namespace pelgrum
