/*
 * Tests the attention exercise generators directly, seeding the shared CSRandom before each draw
 * and checking the question and answer blocks they fill. The random generators run over many seeds
 * spread by SeedFrom, and each case's input is an AttentionItem built by Item. The generators
 * backed by library files read small files that the LibFolder fixture writes under BaseDir. Most
 * tests also try edge inputs (zero, too many, too small, unknown keys or missing files) and expect
 * a false return or empty output.
 */
#include "cardgen/pages/attention_generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cardgen/pages/sudoku_puzzle.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/lib_fixture.h"

namespace pelgrum {
namespace {

// Sets the number of seeds in the random loops; the variety check on sudoku solutions scales with
// it.
constexpr int kSeeds = 200;

// Neighbouring seeds give nearly the same first draws; spreading them covers the draws.
void SeedFrom(int seed) {
    // The product wraps modulo 2^32 as a uint32_t, so consecutive seeds map to generator seeds far
    // apart.
    CSRandom::Seed(static_cast<uint32_t>(seed) * 2654435761u);
}

// The texts default to four empty strings, for generators that read only the integers.
AttentionItem Item(std::array<int32_t, 4> integers, std::array<std::wstring, 4> texts = {}) {
    AttentionItem item;
    item.integer = integers;
    item.text = texts;
    return item;
}

bool IsDigits(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// An independent check of a finished grid: every row, column and box holds 1..9 once.
bool IsSolvedSudoku(const std::vector<TextBlock>& rows) {
    // Cells are compared as strings, so an entry such as "01" or an empty cell fails the unit
    // test.
    if (rows.size() != 9) return false;
    auto unit = [&](auto cell) {
        std::set<std::wstring> seen;
        for (int k = 0; k < 9; ++k) seen.insert(cell(k));
        return seen == std::set<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
    };
    for (int i = 0; i < 9; ++i) {
        if (rows[i].size() != 9) return false;
        // Pass i checks row i, column i and box i. Box i starts at row i/3*3 and column i%3*3, and
        // k walks it row by row, so box 5 covers rows 3–5 and columns 6–8.
        if (!unit([&](int k) { return rows[i][k]; }) || !unit([&](int k) { return rows[k][i]; }) ||
            !unit([&](int k) { return rows[i / 3 * 3 + k / 3][i % 3 * 3 + k % 3]; }))
            return false;
    }
    return true;
}

// A child's correct grid must be the answer page's grid: every puzzle has that one solution.
TEST(AttentionSudoku, EveryPuzzleHasExactlyTheAnswerAsItsOnlySolution) {
    // A blank is written as "0" in the question, and every other cell must equal the answer.
    std::set<std::vector<TextBlock>> solutions;
    for (int seed = 0; seed < kSeeds; ++seed) {
        SeedFrom(seed);
        AttentionQuestion out;
        ASSERT_TRUE(GenerateSudoku(out, 40));
        ASSERT_TRUE(IsSolvedSudoku(out.answer)) << seed;
        ASSERT_EQ(out.question.size(), 9u);
        SudokuGrid puzzle{};
        int blanks = 0;
        for (int r = 0; r < 9; ++r) {
            ASSERT_EQ(out.question[r].size(), 9u);
            for (int c = 0; c < 9; ++c) {
                const std::wstring& given = out.question[r][c];
                if (given == L"0")
                    ++blanks;
                else
                    ASSERT_EQ(given, out.answer[r][c]) << seed;
                // The digit grid built here, with zero for blank, lets the solver count solutions;
                // a limit of 2 is enough to tell one solution from several.
                puzzle[r][c] = given[0] - L'0';
            }
        }
        EXPECT_EQ(blanks, 40);
        EXPECT_EQ(CountSudokuSolutions(puzzle, 2), 1) << seed;
        // Passing the check below needs more than 90% distinct grids, which is over 180 of the 200
        // seeds.
        solutions.insert(out.answer);
    }
    // The solutions are shuffled, not a handful of fixed grids.
    EXPECT_GT(solutions.size(), static_cast<size_t>(kSeeds) * 9 / 10);
}

TEST(AttentionSudoku, BlankCountsAreBoundedAndUniquenessComesFirst) {
    SeedFrom(7);
    AttentionQuestion none;
    // With zero blanks, the puzzle is identical to the answer.
    ASSERT_TRUE(GenerateSudoku(none, 0));
    EXPECT_EQ(none.question, none.answer);
    // Asking for every cell empties only as many as keep the solution unique.
    AttentionQuestion all;
    // The test expects 81 requested blanks to yield between 41 and 64 blanks, with the puzzle
    // still having one solution.
    ASSERT_TRUE(GenerateSudoku(all, 81));
    SudokuGrid puzzle{};
    int blanks = 0;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            puzzle[r][c] = all.question[r][c][0] - L'0';
            blanks += puzzle[r][c] == 0;
        }
    EXPECT_GT(blanks, 40);
    EXPECT_LT(blanks, 81 - 16);
    EXPECT_EQ(CountSudokuSolutions(puzzle, 2), 1);
    // The solver tells a grid with two solutions apart.
    SudokuGrid empty{};
    // The empty grid has many solutions, and the cap stops the count at 2.
    EXPECT_EQ(CountSudokuSolutions(empty, 2), 2);
    AttentionQuestion tooMany;
    // Blank counts outside 0–81 are refused.
    EXPECT_FALSE(GenerateSudoku(tooMany, 82));
    EXPECT_FALSE(GenerateSudoku(tooMany, -1));
}

TEST(AttentionReadDigits, FullLinesOfFourGroupsOnly) {
    // Full lines hold four groups of five, which is 20 digits: 100 gives 5 lines, 30 and 25 give 1
    // line with the rest dropped, and 19 and 0 give none.
    const struct {
        int32_t count;
        size_t lines;
    } cases[] = {{100, 5}, {30, 1}, {25, 1}, {19, 0}, {0, 0}};
    for (const auto& c : cases) {
        AttentionQuestion out;
        ASSERT_TRUE(GenerateReadDigits(c.count, out));
        ASSERT_EQ(out.question.size(), 1u);
        EXPECT_TRUE(out.answer.empty());
        ASSERT_EQ(out.question[0].size(), c.lines) << c.count;
        for (const std::wstring& line : out.question[0]) {
            ASSERT_EQ(line.size(), 40u);
            for (size_t g = 0; g < 4; ++g) {
                // Each 40-character line is four slots of 10, each holding five non-zero digits
                // followed by five spaces.
                const std::wstring digits = line.substr(g * 10, 5);
                EXPECT_TRUE(IsDigits(digits) && digits.find(L'0') == std::wstring::npos);
                EXPECT_EQ(line.substr(g * 10 + 5, 5), L"     ");
            }
        }
    }
}

TEST(AttentionFillDigits, BlanksAreTheAnswersAndEmptyRowsAreRefused) {
    for (int seed = 0; seed < kSeeds; ++seed) {
        SeedFrom(seed);
        // blanks cycles through 1–10 across the seeds; the item asks for three rows of 23 digits.
        const int32_t blanks = 1 + seed % 10;
        AttentionQuestion out;
        ASSERT_TRUE(GenerateFillDigits(Item({0, blanks, 3, 23}), out));
        ASSERT_EQ(out.question.size(), 2u);
        ASSERT_EQ(out.answer.size(), 1u);
        for (size_t r = 0; r < 3; ++r) {
            const std::wstring& full = out.question[0][r];
            const std::wstring& holes = out.question[1][r];
            ASSERT_EQ(full.size(), 23u);
            ASSERT_EQ(holes.size(), 23u);
            std::wstring hidden;
            for (size_t i = 0; i < full.size(); ++i) {
                // A space in the holed copy marks a blank, and every other position must match the
                // full row.
                if (holes[i] == L' ')
                    hidden += full[i];
                else
                    EXPECT_EQ(holes[i], full[i]);
            }
            // Every blank is one answer, in order; a position met twice answers with the space.
            std::wstring answer = out.answer[0][r];
            // Once spaces are stripped, the answer must equal the hidden digits in order, while
            // its unstripped length must still equal the requested blank count.
            answer.erase(std::remove(answer.begin(), answer.end(), L' '), answer.end());
            EXPECT_EQ(answer, hidden) << seed;
            EXPECT_EQ(out.answer[0][r].size(), static_cast<size_t>(blanks));
        }
    }
    // n = 8: positions p, p + 3, ..., p + 21 with p from [0, 2).
    CSRandom::Seed(7);
    // With p at most 1, the last hole p + 21 stays inside the 23 digits; p = 1 blanks positions 1,
    // 4, …, 22.
    AttentionQuestion eight;
    ASSERT_TRUE(GenerateFillDigits(Item({0, 8, 1, 23}), eight));
    const std::wstring& holes = eight.question[1][0];
    const size_t p = holes.find(L' ');
    ASSERT_LT(p, 2u);
    for (size_t i = 0; i < 23; ++i) EXPECT_EQ(holes[i] == L' ', i >= p && (i - p) % 3 == 0) << i;
    AttentionQuestion none;
    // With zero blanks, both question blocks are equal and each answer row is empty.
    ASSERT_TRUE(GenerateFillDigits(Item({0, 0, 2, 10}), none));
    EXPECT_EQ(none.question[0], none.question[1]);
    EXPECT_EQ(none.answer[0], TextBlock(2, L""));
    // A row of no digits used to blank the cell before the first.
    AttentionQuestion empty;
    // Blanks requested in a row length of 0 make the generator return false.
    EXPECT_FALSE(GenerateFillDigits(Item({0, 3, 2, 0}), empty));
}

TEST(AttentionNumberGrid, DrawnAndMissingNumbersAreEachNumberOnce) {
    for (int seed = 0; seed < 50; ++seed) {
        SeedFrom(seed);
        AttentionQuestion out;
        // Here the numbers 1–30 (5 × 6) split into 18 shown in the first block and 12 missing,
        // with 12 blank cells in the second block and the missing numbers listed in ascending
        // order in the answer.
        ASSERT_TRUE(GenerateNumberGridFill(Item({0, 2, 5, 6}), out));
        ASSERT_EQ(out.question.size(), 2u);
        EXPECT_EQ(out.question[0].size(), 18u);
        EXPECT_EQ(out.question[1], TextBlock(12, L" "));
        std::multiset<int> numbers;
        for (const TextBlock* block : {&out.question[0], &out.answer.at(0)})
            for (const std::wstring& n : *block) numbers.insert(std::stoi(n));
        std::multiset<int> expected;
        for (int n = 1; n <= 30; ++n) expected.insert(n);
        EXPECT_EQ(numbers, expected);
        EXPECT_TRUE(std::is_sorted(out.answer[0].begin(), out.answer[0].end(),
                                   [](const auto& a, const auto& b) { return std::stoi(a) < std::stoi(b); }));
    }
    AttentionQuestion small;
    // With the second integer at 1, both orders of the sizes 3 and 6 are refused.
    EXPECT_FALSE(GenerateNumberGridFill(Item({0, 1, 3, 6}), small));
    EXPECT_FALSE(GenerateNumberGridFill(Item({0, 1, 6, 3}), small));
}

TEST(AttentionDigitChain, LinesFollowTheRuleForSixtyStepsAndCloseTheCycle) {
    // Any rule other than the addition one, the empty rule included, is checked against
    // subtraction modulo 10.
    for (const std::wstring rule : {L"加法", L"减法", L""}) {
        for (int seed = 0; seed < 60; ++seed) {
            SeedFrom(seed);
            AttentionQuestion out;
            ASSERT_TRUE(GenerateDigitChain(Item({0, 0, 2, 0}, {L"", L"", rule, L""}), out));
            ASSERT_EQ(out.answer.at(0).size(), 2u);
            for (size_t l = 0; l < 2; ++l) {
                // Each answer line is 62 digits followed by a space. From the third digit on, each
                // digit is the sum or difference modulo 10 of the two before it; under addition, 7
                // then 8 gives 5.
                const std::wstring line = out.answer[0][l].substr(0, 62);
                ASSERT_EQ(out.answer[0][l], line + L" ");
                ASSERT_TRUE(IsDigits(line));
                for (size_t i = 2; i < line.size(); ++i) {
                    const int a = line[i - 2] - L'0', b = line[i - 1] - L'0';
                    const int expected = rule == L"加法" ? (a + b) % 10 : (a - b + 10) % 10;
                    ASSERT_EQ(line[i] - L'0', expected) << kvr::WideToUtf8(line);
                }
                // The last two digits repeat the first two, so after 60 steps the chain closes.
                EXPECT_EQ(line.substr(60), line.substr(0, 2));
                EXPECT_EQ(out.question.at(0)[l], line.substr(0, 3) + L" ");
            }
            // The first line is the second one a step later.
            EXPECT_EQ(out.answer[0][0].substr(0, 61), out.answer[0][1].substr(1, 61));
        }
    }
    AttentionQuestion one;
    ASSERT_TRUE(GenerateDigitChain(Item({0, 0, 1, 0}), one));
    EXPECT_EQ(one.answer[0].size(), 1u);
}

class AttentionFiles : public LibFolder {};

TEST_F(AttentionFiles, FigureCountsAreTheFiguresOfTheGrid) {
    // The library file holds one key line, three figures and the closing "$".
    WriteLib("素材.txt", {"【图形】", "○", "△", "□", "$"});
    const AttentionItem item = Item({0, 0, 5, 6}, {L"【图形】", L"", L"", L"\\lib\\素材.txt"});
    for (int seed = 0; seed < 50; ++seed) {
        SeedFrom(seed);
        AttentionQuestion out;
        ASSERT_TRUE(GenerateFigureCount(item, BaseDir(), out));
        ASSERT_EQ(out.question.size(), 2u);
        // The second block lists the three figures, padded with spaces to six entries.
        EXPECT_EQ(out.question[1], (TextBlock{L"○", L"△", L"□", L" ", L" ", L" "}));
        const TextBlock& answer = out.answer.at(0);
        // The answer is a header pair followed by one (figure, count) pair per figure, and each
        // count must equal that figure's occurrences among the 30 grid cells.
        ASSERT_EQ(answer.size(), 8u);
        EXPECT_EQ(answer[0], L"图形");
        EXPECT_EQ(answer[1], L"答案");
        ASSERT_EQ(out.question[0].size(), 30u);
        for (size_t f = 0; f < 3; ++f) {
            const auto count = std::count(out.question[0].begin(), out.question[0].end(), answer[2 + 2 * f]);
            EXPECT_EQ(std::to_wstring(count), answer[3 + 2 * f]);
        }
    }
    AttentionQuestion out;
    // An unknown key or a missing library file both make the generator fail and leave the question
    // empty.
    EXPECT_FALSE(
        GenerateFigureCount(Item({0, 0, 5, 6}, {L"【没有】", L"", L"", L"\\lib\\素材.txt"}), BaseDir(), out));
    EXPECT_FALSE(
        GenerateFigureCount(Item({0, 0, 5, 6}, {L"【图形】", L"", L"", L"\\lib\\缺.txt"}), BaseDir(), out));
    EXPECT_TRUE(out.question.empty());
}

TEST(AttentionDigitPairs, TheCountIsThePairsWithinRows) {
    for (int seed = 0; seed < kSeeds; ++seed) {
        SeedFrom(seed);
        AttentionQuestion out;
        // The item asks for six rows of eight digits with the first integer set to 10.
        ASSERT_TRUE(GenerateDigitPairCount(Item({10, 0, 6, 8}), out));
        const TextBlock& rows = out.question.at(0);
        ASSERT_EQ(rows.size(), 6u);
        int pairs = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), 8u);
            for (size_t i = 0; i + 1 < rows[r].size(); ++i) {
                if (rows[r][i] == L'6' && rows[r][i + 1] == L'5') {
                    ++pairs;
                    ++i;
                }
            }
            // A '6' ending one row followed by a '5' starting the next would not be counted, so
            // such a split must not occur.
            if (r > 0) {
                EXPECT_FALSE(rows[r - 1].back() == L'6' && rows[r][0] == L'5') << seed;
            }
        }
        EXPECT_EQ(out.answer.at(0), TextBlock{L"\"65\" = " + std::to_wstring(pairs)});
    }
    // One cell holds no pair: planting used to write past the text.
    AttentionQuestion one;
    EXPECT_FALSE(GenerateDigitPairCount(Item({1, 0, 1, 1}), one));
    EXPECT_TRUE(GenerateDigitPairCount(Item({0, 0, 1, 1}), one));
    // CountOccurrences counts without overlap: "6565565" gives 3, and "aaaa" gives 2 rather than
    // 3.
    EXPECT_EQ(CountOccurrences(L"65", L"6565565"), 3);
    EXPECT_EQ(CountOccurrences(L"aa", L"aaaa"), 2);
}

TEST(AttentionDifferentDigits, MaskMarksEveryDifferenceAndIsNeverEmpty) {
    for (int seed = 0; seed < kSeeds; ++seed) {
        SeedFrom(seed);
        // n cycles through 2–10; the line holds n digits, a dash, and then n more digits.
        const int32_t n = 2 + seed % 9;
        AttentionQuestion out;
        ASSERT_TRUE(GenerateFindDifferentDigits(Item({n, 0, 0, 0}), out));
        const std::wstring pair = out.question.at(0).at(0);
        ASSERT_EQ(out.answer.at(0).at(0), pair);
        const std::wstring left = pair.substr(0, static_cast<size_t>(n));
        const std::wstring right = pair.substr(static_cast<size_t>(n) + 1);
        ASSERT_EQ(pair[static_cast<size_t>(n)], L'—');
        ASSERT_EQ(right.size(), left.size());
        // The second answer line is zeros over the left half and the dash, then a 1 wherever the
        // two halves differ.
        const std::wstring marks = out.answer[0].at(1);
        ASSERT_EQ(marks.size(), pair.size());
        EXPECT_EQ(marks.substr(0, static_cast<size_t>(n) + 1),
                  std::wstring(static_cast<size_t>(n) + 1, L'0'));
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_EQ(marks[static_cast<size_t>(n) + 1 + i], left[i] == right[i] ? L'0' : L'1');
        // At least one digit must differ, so the marks are never all zeros.
        EXPECT_NE(left, right) << seed;
    }
    AttentionQuestion out;
    // n = 1 is refused.
    EXPECT_FALSE(GenerateFindDifferentDigits(Item({1, 0, 0, 0}), out));
}

TEST_F(AttentionFiles, OneLineOfEachBlockMatchesTheTarget) {
    // Three keys are written: one whose first line is the numeric width 9, one whose width line is
    // not a number, and one with a single letter and a single character.
    WriteLib("序列.txt", {"【序列】", "9", "AB12345", "C☆○△□", "$", "【宽度】", "x", "AB1", "$", "【一种】",
                          "3", "A1", "$"});
    for (int seed = 0; seed < 100; ++seed) {
        SeedFrom(seed);
        AttentionQuestion out;
        ASSERT_TRUE(GenerateFindSameSequence(Item({5, 0, 0, 0}, {L"【序列】", L"", L"", L"\\lib\\序列.txt"}),
                                             BaseDir(), out));
        ASSERT_EQ(out.question.size(), 2u);
        ASSERT_EQ(out.answer.size(), 2u);
        for (size_t b = 0; b < 2; ++b) {
            const TextBlock& q = out.question[b];
            const TextBlock& a = out.answer[b];
            ASSERT_EQ(q.size(), 6u);
            EXPECT_EQ(q[0].size(), 10u);
            // Each block has a target padded to 10 characters followed by five distinct
            // candidates.
            EXPECT_EQ(std::set<std::wstring>(q.begin() + 1, q.end()).size(), 5u);
            size_t matches = 0;
            for (size_t i = 1; i < q.size(); ++i) {
                if (q[i] != q[0]) {
                    EXPECT_EQ(a[i], q[i]);
                    continue;
                }
                ++matches;
                // The matching candidate is marked in the answer by replacing the target's first
                // character with a check mark.
                EXPECT_EQ(a[i], L"√" + q[0].substr(1));
            }
            EXPECT_EQ(matches, 1u);
        }
    }
    // A width that is no number pads nothing.
    AttentionQuestion plain;
    ASSERT_TRUE(GenerateFindSameSequence(Item({2, 0, 0, 0}, {L"【宽度】", L"", L"", L"\\lib\\序列.txt"}),
                                         BaseDir(), plain));
    // With a non-numeric width, the target keeps its three characters.
    EXPECT_EQ(plain.question.at(0).at(0).size(), 3u);
    // One letter and one character admit a single line: the variants cannot be told apart, and
    // the exercise fails instead of drawing for ever.
    AttentionQuestion stuck;
    EXPECT_FALSE(GenerateFindSameSequence(Item({3, 0, 0, 0}, {L"【一种】", L"", L"", L"\\lib\\序列.txt"}),
                                          BaseDir(), stuck));
}

TEST_F(AttentionFiles, ReversedStoryLinesAndTheirReadings) {
    WriteLib("故事.txt", {"【故事】", "小(xiao)猫(mao)",
                          "\xE3\x80\x80"
                          "钓(diao)鱼(yu)了(le)。",
                          "$"});
    AttentionQuestion out;
    ASSERT_TRUE(GenerateReversedStory(L"【故事】", L"\\lib\\故事.txt", BaseDir(), out));
    ASSERT_EQ(out.question.size(), 2u);
    // Readings are taken from the parentheses, each followed by a space. The first story line
    // stays as written, while the second keeps its first character and reverses the rest.
    EXPECT_EQ(out.question[0], (TextBlock{L"xiao mao ", L"diao yu le "}));
    EXPECT_EQ(out.question[1], (TextBlock{L"小猫", L"\u3000。了鱼钓"}));
    AttentionQuestion missing;
    EXPECT_FALSE(GenerateReversedStory(L"【故事】", L"\\lib\\没有.txt", BaseDir(), missing));
    AttentionQuestion unknownKey;
    // An unknown key still succeeds with two empty blocks; only a missing file fails.
    ASSERT_TRUE(GenerateReversedStory(L"【别的】", L"\\lib\\故事.txt", BaseDir(), unknownKey));
    EXPECT_EQ(unknownKey.question, (std::vector<TextBlock>{{}, {}}));
}

TEST(AttentionScramble, KeepsTheCharacters) {
    for (int seed = 0; seed < 50; ++seed) {
        SeedFrom(seed);
        // Scrambling only permutes the input, so sorting the result must give the input back.
        std::wstring scrambled = ScrambleSequence(L"1234567");
        std::sort(scrambled.begin(), scrambled.end());
        EXPECT_EQ(scrambled, L"1234567");
    }
    // Empty and one-character inputs come back unchanged.
    EXPECT_EQ(ScrambleSequence(L""), L"");
    EXPECT_EQ(ScrambleSequence(L"x"), L"x");
}

}  // namespace
}  // namespace pelgrum
