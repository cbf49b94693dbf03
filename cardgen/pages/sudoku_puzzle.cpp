#include "cardgen/pages/sudoku_puzzle.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

namespace {

// A drawn order of `n` values 0 .. n − 1.
std::vector<int32_t> DrawOrder(int32_t n) {
    std::vector<int32_t> order;
    for (int32_t i = 0; i < n; ++i) order.push_back(i);
    for (int32_t i = n - 1; i > 0; --i)
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(CSRandom::Next(0, i + 1))]);
    return order;
}

// A drawn order of the nine rows (or columns) that keeps each band of three together.
std::array<int32_t, 9> DrawLineOrder() {
    std::array<int32_t, 9> lines{};
    const std::vector<int32_t> bands = DrawOrder(3);
    for (int32_t b = 0; b < 3; ++b) {
        const std::vector<int32_t> within = DrawOrder(3);
        for (int32_t k = 0; k < 3; ++k)
            lines[static_cast<size_t>(b * 3 + k)] =
                bands[static_cast<size_t>(b)] * 3 + within[static_cast<size_t>(k)];
    }
    return lines;
}

bool Solve(SudokuGrid& grid, int32_t cell, int32_t limit, int32_t& found) {
    while (cell < 81 && grid[cell / 9][cell % 9] != 0) ++cell;
    if (cell == 81) return ++found >= limit;
    const int32_t row = cell / 9;
    const int32_t column = cell % 9;
    for (int32_t value = 1; value <= 9; ++value) {
        if (!IsSudokuPlacementValid(grid, row, column, value)) continue;
        grid[row][column] = value;
        const bool enough = Solve(grid, cell + 1, limit, found);
        grid[row][column] = 0;
        if (enough) return true;
    }
    return false;
}

}  // namespace

SudokuGrid ShuffledSudokuSolution() {
    const std::vector<int32_t> digits = DrawOrder(9);
    const std::array<int32_t, 9> rows = DrawLineOrder();
    const std::array<int32_t, 9> columns = DrawLineOrder();
    const bool transpose = CSRandom::Next(0, 2) == 1;
    SudokuGrid grid{};
    for (int32_t r = 0; r < 9; ++r) {
        for (int32_t c = 0; c < 9; ++c) {
            const int32_t pr = rows[static_cast<size_t>(r)];
            const int32_t pc = columns[static_cast<size_t>(c)];
            // The pattern: each row shifts by three, each band by one more.
            const int32_t pattern = (pr * 3 + pr / 3 + pc) % 9;
            (transpose ? grid[c][r] : grid[r][c]) = digits[static_cast<size_t>(pattern)] + 1;
        }
    }
    return grid;
}

SudokuGrid MakeSudokuPuzzle(const SudokuGrid& solution, int32_t blanks) {
    SudokuGrid puzzle = solution;
    int32_t emptied = 0;
    for (int32_t cell : DrawOrder(81)) {
        if (emptied >= blanks) break;
        int32_t& value = puzzle[cell / 9][cell % 9];
        const int32_t kept = value;
        value = 0;
        if (CountSudokuSolutions(puzzle, 2) == 1)
            ++emptied;
        else
            value = kept;
    }
    return puzzle;
}

int32_t CountSudokuSolutions(SudokuGrid grid, int32_t limit) {
    int32_t found = 0;
    Solve(grid, 0, limit, found);
    return found;
}

bool IsSudokuPlacementValid(const SudokuGrid& grid, int32_t row, int32_t column, int32_t value) {
    for (int32_t i = 0; i < 9; ++i) {
        if (i != row && grid[i][column] == value) return false;
        if (i != column && grid[row][i] == value) return false;
    }
    const int32_t top = row / 3 * 3;
    const int32_t left = column / 3 * 3;
    for (int32_t r = top; r < top + 3; ++r) {
        for (int32_t c = left; c < left + 3; ++c) {
            if ((r != row || c != column) && grid[r][c] == value) return false;
        }
    }
    return true;
}

}  // namespace pelgrum
