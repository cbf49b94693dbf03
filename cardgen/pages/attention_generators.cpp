/*
 * Builds the question and answer text blocks of each attention exercise from random digit and
 * choice draws. Every public generator reads its sizes from the item's integer fields and its
 * files or rule from its text fields. It then appends its blocks to `out` in a fixed order;
 * GenerateSudoku alone replaces them instead. Every redraw loop stops at kMaxRedrawAttempts and
 * returns false, and the size checks fail early in the same way.
 */
#include "cardgen/pages/attention_generators.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "cardgen/library/library_files.h"
#include "cardgen/pages/sudoku_puzzle.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

constexpr wchar_t kIdeographicSpace = L'\u3000';
const wchar_t kSeparator[] = L"—";
const wchar_t kCheckMark[] = L"√";
const wchar_t kPlantedPair[] = L"65";
const wchar_t kAddition[] = L"加法";
// More cells than any page shows; the library limits keep records far below it.
constexpr int64_t kMaxGridCells = 4096;

// A digit from min to 9. The upper bound 10 is excluded, as the index draws in this file rely on,
// so DrawDigit(1) gives '1' to '9'.
wchar_t DrawDigit(int32_t min) {
    return static_cast<wchar_t>(L'0' + CSRandom::Next(min, 10));
}

std::wstring DrawDigits(int32_t count, int32_t min) {
    std::wstring digits;
    for (int32_t i = 0; i < count; ++i) digits += DrawDigit(min);
    return digits;
}

std::wstring Decimal(int32_t value) {
    return CSConverter::IntToString(value);
}

void RemoveFirstIdeographicSpace(std::wstring& text) {
    const size_t at = text.find(kIdeographicSpace);
    if (at != std::wstring::npos) text.erase(at, 1);
}

std::wstring PadRight(std::wstring text, int32_t width) {
    if (width > 0 && text.size() < static_cast<size_t>(width)) text.resize(static_cast<size_t>(width), L' ');
    return text;
}

// The map is not symmetric (3 gives 8, 8 gives 9), and other digits come back unchanged, so a
// change can still leave both sides equal.
wchar_t LookAlike(wchar_t digit) {
    switch (digit) {
        case L'3':
            return L'8';
        case L'5':
            return L'6';
        case L'6':
            return L'5';
        case L'8':
            return L'9';
        case L'9':
            return L'8';
        default:
            return digit;
    }
}

// The 60-digit cycle of a two-digit seed under one rule, or empty when the seed cycles sooner.
std::wstring DigitCycle(int32_t a, int32_t b, bool addition) {
    // The step (a, b) to (b, a±b mod 10) can be undone, so the seed pair returns within 100 steps
    // and the loop ends. Example: seed 1,1 by addition gives 2,3,5,8,... and first shows "11"
    // again as its 59th and 60th digits, so the result is "11" plus those 60 digits, starting and
    // ending with the seed.
    const std::wstring seed{static_cast<wchar_t>(L'0' + a), static_cast<wchar_t>(L'0' + b)};
    std::wstring chain;
    for (;;) {
        // C++ % keeps a negative sign, so 10 is added before the second %: 3 - 7 gives -4, then 6.
        const int32_t next = addition ? (a + b) % 10 : ((a - b) % 10 + 10) % 10;
        chain += static_cast<wchar_t>(L'0' + next);
        a = b;
        b = next;
        if (chain.find(seed) == std::wstring::npos) continue;
        return chain.size() >= 60 && chain.size() <= 70 ? seed + chain : std::wstring();
    }
}

std::vector<TextBlock> GridToBlocks(const SudokuGrid& grid) {
    std::vector<TextBlock> blocks;
    for (const auto& row : grid) {
        TextBlock block;
        for (int32_t value : row) block.push_back(Decimal(value));
        blocks.push_back(std::move(block));
    }
    return blocks;
}

}  // namespace

int32_t CountOccurrences(const std::wstring& pattern, const std::wstring& text) {
    // Searching resumes past each match, so "55" counts once in "555". The empty-pattern return is
    // needed because an empty pattern would be found again at the same place forever.
    if (pattern.empty()) return 0;
    int32_t count = 0;
    for (size_t at = text.find(pattern); at != std::wstring::npos;
         at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

std::wstring ScrambleSequence(const std::wstring& text) {
    std::wstring result = text;
    if (result.empty()) return result;
    for (int round = 0; round < 3; ++round) {
        const int32_t length = static_cast<int32_t>(result.size());
        const size_t p = static_cast<size_t>(CSRandom::Next(0, length));
        const wchar_t moved = result[p];
        result.erase(p, 1);
        const size_t q = static_cast<size_t>(CSRandom::Next(0, length - 1));
        result.insert(q, 1, moved);
    }
    return result;
}

bool GenerateReadDigits(int32_t digitCount, AttentionQuestion& out) {
    TextBlock block;
    std::wstring line;
    int32_t inGroup = 0;
    int32_t groups = 0;
    // Digits 1 to 9 in groups of five, each group followed by five spaces, with four groups to a
    // line: 40 digits give two lines.
    for (int32_t i = 0; i < digitCount; ++i) {
        line += DrawDigit(1);
        if (++inGroup < 5) continue;
        line += L"     ";
        inGroup = 0;
        if (++groups < 4) continue;
        block.push_back(std::move(line));
        line.clear();
        groups = 0;
    }
    out.question.push_back(std::move(block));
    return true;
}

bool GenerateReversedStory(const std::wstring& sectionKey, const std::wstring& tablePath,
                           const std::wstring& baseDir, AttentionQuestion& out) {
    std::vector<std::wstring> readings;
    std::vector<std::wstring> texts;
    if (!ReadCharTable(baseDir, tablePath, sectionKey, readings, texts)) return false;
    TextBlock story;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::wstring line = texts[i];
        if (i > 0) {
            RemoveFirstIdeographicSpace(line);
            std::reverse(line.begin(), line.end());
            RemoveFirstIdeographicSpace(line);
            line.insert(line.begin(), kIdeographicSpace);
        }
        story.push_back(std::move(line));
    }
    out.question.push_back(std::move(readings));
    out.question.push_back(std::move(story));
    return true;
}

bool GenerateFillDigits(const AttentionItem& item, AttentionQuestion& out) {
    const int32_t rows = item.integer[2];
    const int32_t length = item.integer[3];
    const int32_t blanks = item.integer[1];
    // A row without digits has no cell to blank.
    if (length < 1) return false;
    TextBlock full, blanked, answers;
    for (int32_t r = 0; r < rows; ++r) {
        const std::wstring row = DrawDigits(length, 1);
        std::wstring holes = row;
        std::wstring answer;
        int32_t p = 0;
        int32_t previousStep = 0;
        // With more than 8 blanks, the first lies in 0..3 and each next one 2 to 4 cells on, never
        // the same gap twice running. Otherwise the first lies in 0..9-blanks and the gap is
        // 10-blanks, but it is 3 or 4 for 7 blanks and 3 for 8. E.g. 4 blanks starting at 2 take
        // cells 2, 8, 14 and 20.
        for (int32_t k = 0; k < blanks; ++k) {
            if (blanks > 8) {
                if (k == 0) {
                    p = CSRandom::Next(0, 4);
                } else {
                    int32_t step = CSRandom::Next(2, 5);
                    for (int32_t attempts = 0; step == previousStep; ++attempts) {
                        if (attempts >= kMaxRedrawAttempts) return false;
                        step = CSRandom::Next(2, 5);
                    }
                    p += step;
                    previousStep = step;
                }
            } else if (k == 0) {
                p = CSRandom::Next(0, 10 - blanks);
            } else if (blanks == 7) {
                p += CSRandom::Next(3, 5);
            } else if (blanks == 8) {
                p += 3;
            } else {
                p += 10 - blanks;
            }
            p = std::min(p, length - 1);
            answer += holes[static_cast<size_t>(p)];
            holes[static_cast<size_t>(p)] = L' ';
        }
        full.push_back(row);
        blanked.push_back(std::move(holes));
        answers.push_back(std::move(answer));
    }
    out.question.push_back(std::move(full));
    out.question.push_back(std::move(blanked));
    out.answer.push_back(std::move(answers));
    return true;
}

bool GenerateNumberGridFill(const AttentionItem& item, AttentionQuestion& out) {
    const int32_t rows = item.integer[2];
    const int32_t columns = item.integer[3];
    const int32_t blankRows = item.integer[1];
    // The numbers 1 to rows×columns form a pool, and each cell of the top rows - blankRows rows
    // takes a drawn number out of it. The rest of the pool, still ascending since erase keeps
    // order, is the answer: a 4×4 grid with 1 blank row shows 12 of 1..16, and the other 4 are the
    // answer.
    if (rows < 4 || columns < 4) return false;
    const int64_t cells = int64_t{rows} * columns;
    // Every row drawn needs its numbers in the pool.
    if (cells > kMaxGridCells) return false;
    TextBlock pool;
    for (int32_t n = 1; n <= cells; ++n) pool.push_back(Decimal(n));
    TextBlock drawn, blanks;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            if (r < rows - blankRows) {
                const size_t index =
                    static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(pool.size())));
                drawn.push_back(pool[index]);
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
            } else {
                blanks.push_back(L" ");
            }
        }
    }
    out.question.push_back(std::move(drawn));
    out.question.push_back(std::move(blanks));
    out.answer.push_back(std::move(pool));
    return true;
}

bool GenerateDigitChain(const AttentionItem& item, AttentionQuestion& out) {
    // Text 2 equal to the addition word picks addition, and any other text picks subtraction;
    // seeds 1 to 9 are redrawn until DigitCycle returns a full cycle.
    const bool addition = item.text[2] == kAddition;
    std::wstring line;
    for (int32_t attempts = 0; line.empty(); ++attempts) {
        if (attempts >= kMaxRedrawAttempts) return false;
        const int32_t a = CSRandom::Next(1, 10);
        const int32_t b = CSRandom::Next(1, 10);
        line = DigitCycle(a, b, addition);
    }
    std::vector<std::wstring> lines;
    // Integer 2 equal to 2 adds a chain ahead of the main one. Dropping the first digit and
    // appending the third turns "ab c ... ab" into "b c ... a b c": the same cycle seeded one step
    // later and again closed by its seed.
    if (item.integer[2] == 2) lines.push_back(line.substr(1) + line[2]);
    lines.push_back(line);
    TextBlock question, answer;
    for (const std::wstring& l : lines) {
        // The question shows the seed and its first digit; the answer shows the whole chain.
        question.push_back(l.substr(0, 3) + L" ");
        answer.push_back(l + L" ");
    }
    out.question.push_back(std::move(question));
    out.answer.push_back(std::move(answer));
    return true;
}

bool GenerateFigureCount(const AttentionItem& item, const std::wstring& baseDir, AttentionQuestion& out) {
    std::vector<std::wstring> figures;
    if (!ReadKeyedSection(baseDir, item.text[3], item.text[0], figures) || figures.empty()) return false;
    const int32_t n = static_cast<int32_t>(figures.size());
    std::vector<int32_t> counts(figures.size(), 0);
    TextBlock grid;
    for (int32_t r = 0; r < item.integer[2]; ++r) {
        for (int32_t c = 0; c < item.integer[3]; ++c) {
            const size_t index = static_cast<size_t>(CSRandom::Next(0, n));
            grid.push_back(figures[index]);
            ++counts[index];
        }
    }
    TextBlock legend = figures;
    legend.insert(legend.end(), figures.size(), L" ");
    TextBlock answer{L"图形", L"答案"};
    for (size_t i = 0; i < figures.size(); ++i) {
        answer.push_back(figures[i]);
        answer.push_back(Decimal(counts[i]));
    }
    out.question.push_back(std::move(grid));
    out.question.push_back(std::move(legend));
    out.answer.push_back(std::move(answer));
    return true;
}

bool GenerateDigitPairCount(const AttentionItem& item, AttentionQuestion& out) {
    const int32_t rows = item.integer[2];
    const int32_t columns = item.integer[3];
    const int32_t planted = item.integer[0];
    if (rows < 0 || columns < 0 || int64_t{rows} * columns > kMaxGridCells) return false;
    std::wstring text = DrawDigits(rows * columns, 0);
    // A pair needs two cells.
    if (planted > 0 && text.size() < 2) return false;
    // Plants start at 0 to size - 2, so both replaced characters stay in the text. Plants can
    // overlap and random digits can form pairs, so the total is counted afterwards, not taken from
    // `planted`.
    for (int32_t i = 0; i < planted; ++i) {
        const size_t p = static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(text.size()) - 1));
        text.replace(p, 2, kPlantedPair);
    }
    wchar_t previousLast = L'0';
    int32_t total = 0;
    TextBlock block;
    for (int32_t r = 0; r < rows; ++r) {
        std::wstring row =
            text.substr(static_cast<size_t>(columns) * static_cast<size_t>(r), static_cast<size_t>(columns));
        // A pair split over two rows is not counted, so it must not be there.
        if (previousLast == L'6' && !row.empty() && row[0] == L'5') {
            wchar_t digit = DrawDigit(0);
            for (int32_t attempts = 0; digit == L'5'; ++attempts) {
                if (attempts >= kMaxRedrawAttempts) return false;
                digit = DrawDigit(0);
            }
            row[0] = digit;
        }
        if (!row.empty()) previousLast = row.back();
        total += CountOccurrences(kPlantedPair, row);
        block.push_back(std::move(row));
    }
    out.question.push_back(std::move(block));
    out.answer.push_back(TextBlock{L"\"65\" = " + Decimal(total)});
    return true;
}

bool GenerateFindDifferentDigits(const AttentionItem& item, AttentionQuestion& out) {
    const int32_t n = item.integer[0];
    if (n < 2) return false;
    // m is 2 for n up to 3, 3 for n up to 6, else 4; the number of changes is drawn from 1 to m -
    // 1.
    const int32_t m = n <= 3 ? 2 : (n <= 6 ? 3 : 4);
    // A pair without a difference leaves the child nothing to find: it is drawn again.
    for (int32_t attempts = 0; attempts < kMaxRedrawAttempts; ++attempts) {
        const int32_t changes = CSRandom::Next(1, m);
        const std::wstring left = DrawDigits(n, 0);
        std::wstring right = left;
        for (int32_t k = 0; k < changes; ++k) {
            size_t p = static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(right.size())));
            // Each change takes a digit out, then either puts it back at a new drawn place or puts
            // a new drawn digit at the old one, and may swap it for a look-alike. One out and one
            // in keeps both sides n long for the position mask.
            wchar_t c = right[p];
            right.erase(p, 1);
            if (CSRandom::Next(0, 2) == 0)
                p = static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(right.size())));
            else
                c = DrawDigit(0);
            if (CSRandom::Next(0, 2) == 0) c = LookAlike(c);
            right.insert(p, 1, c);
        }
        std::wstring mask;
        for (size_t i = 0; i < left.size(); ++i) mask += left[i] == right[i] ? L'0' : L'1';
        if (mask.find(L'1') == std::wstring::npos) continue;
        const std::wstring pair = left + kSeparator + right;
        out.question.push_back(TextBlock{pair});
        // The n + 1 zeros cover the left digits and the one-character separator, so the ones line
        // up with the right side: "1234—1284" gives "00000" then "0010".
        out.answer.push_back(TextBlock{pair, std::wstring(static_cast<size_t>(n) + 1, L'0') + mask});
        return true;
    }
    return false;
}

bool GenerateFindSameSequence(const AttentionItem& item, const std::wstring& baseDir,
                              AttentionQuestion& out) {
    std::vector<std::wstring> section;
    if (!ReadKeyedSection(baseDir, item.text[3], item.text[0], section) || section.empty()) return false;
    const int32_t width = ParseLeadingInt(section[0]);
    const int32_t lines = item.integer[0];
    std::wstring letters;
    std::vector<TextBlock> questions, answers;
    for (size_t s = 1; s < section.size(); ++s) {
        const std::wstring& line = section[s];
        size_t start = 0;
        while (start < line.size() && line[start] >= L'A' && line[start] <= L'Z') ++start;
        letters += line.substr(0, start);
        const std::wstring sequence = line.substr(start);
        // Without a letter no line can be drawn.
        if (letters.empty()) return false;
        auto drawLetter = [&letters] {
            return letters[static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(letters.size())))];
        };
        const std::wstring target = PadRight(drawLetter() + sequence, width);
        TextBlock question{L" " + target};
        TextBlock answer{L" " + target};
        for (int32_t v = 1; v < lines; ++v) {
            std::wstring variant;
            int32_t attempts = 0;
            // Variants are redrawn while equal to a line already in the question, the target
            // included, so every line differs.
            do {
                if (++attempts > kMaxRedrawAttempts) return false;
                variant = L" " + PadRight(drawLetter() + ScrambleSequence(sequence), width);
            } while (std::find(question.begin(), question.end(), variant) != question.end());
            question.push_back(variant);
            answer.push_back(variant);
        }
        // The target goes in again at a drawn place from 1, below the model line; the answer marks
        // that copy with the check mark.
        const int32_t j = CSRandom::Next(1, static_cast<int32_t>(question.size()));
        question.insert(question.begin() + j, L" " + target);
        answer.insert(answer.begin() + j, kCheckMark + target);
        questions.push_back(std::move(question));
        answers.push_back(std::move(answer));
    }
    out.question.insert(out.question.end(), questions.begin(), questions.end());
    out.answer.insert(out.answer.end(), answers.begin(), answers.end());
    return true;
}

bool GenerateSudoku(AttentionQuestion& out, int32_t cellsToEmpty) {
    // Unlike the other generators, this replaces `out`'s blocks, one block per grid row.
    if (cellsToEmpty < 0 || cellsToEmpty > 81) return false;
    const SudokuGrid solution = ShuffledSudokuSolution();
    out.question = GridToBlocks(MakeSudokuPuzzle(solution, cellsToEmpty));
    out.answer = GridToBlocks(solution);
    return true;
}

}  // namespace pelgrum
