// Sudoku puzzles with exactly one solution: a solution grid shuffled from a valid pattern, and a
// puzzle that loses givens only while a small solver still finds that one solution alone.
#pragma once
#include <array>
#include <cstdint>

namespace pelgrum {

using SudokuGrid = std::array<std::array<int32_t, 9>, 9>;  // [row][column], 0 = empty

// A valid solution: a fixed pattern with its digits, rows within bands, bands, columns within
// stacks and stacks permuted by draws, and transposed on a draw.
SudokuGrid ShuffledSudokuSolution();
// The solution with up to `blanks` cells emptied, in a drawn order, skipping every cell whose
// removal would admit a second solution.
SudokuGrid MakeSudokuPuzzle(const SudokuGrid& solution, int32_t blanks);
// Solutions of a grid, counted up to `limit`.
int32_t CountSudokuSolutions(SudokuGrid grid, int32_t limit);
bool IsSudokuPlacementValid(const SudokuGrid& grid, int32_t row, int32_t column, int32_t value);

}  // namespace pelgrum
