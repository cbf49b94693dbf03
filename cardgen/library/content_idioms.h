// The idiom fill-in puzzle: four-character idioms from the library's idiom list laid across and
// down on a 20 x 16 board so that they cross at shared characters, returned as the question grid
// (X marks a cell to fill in) and the answer grid.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pelgrum {

struct PlacedIdiom {
    std::wstring text;
    int32_t row = 0;
    int32_t column = 0;
    int32_t direction = 0;  // 1 down (the row grows), 0 across (the column grows)
};

struct PuzzleBoard {
    static constexpr int32_t kRows = 20;
    static constexpr int32_t kColumns = 16;
    std::map<std::wstring, PlacedIdiom> idioms;  // by idiom text
};

struct BoardGrid {
    std::vector<wchar_t> cells;  // row-major, 0 = no cell
    int32_t width = 0;
    int32_t height = 0;
    int32_t minColumn = 0;
    int32_t minRow = 0;
    // The character at board coordinates, 0 outside the grid or on an empty cell.
    wchar_t At(int32_t row, int32_t column) const;
    wchar_t& Cell(int32_t row, int32_t column);
};

// The idiom index, built from the list at `path` on first use; loaded again while it holds no
// connectable idiom (the file may appear later). Safe to call from several threads.
void LoadIdioms(const std::wstring& path);
// Forgets the index (tests, and a host that changed the list).
void ResetIdioms();
const std::vector<std::wstring>& ConnectableIdioms();

// Empty, at once, when the list offers too few idioms that share a character, or when no board
// could be built within a small number of attempts; the list is then read again on the next call.
std::wstring GenerateIdiomText(const std::wstring& baseDir);
bool BuildPuzzleBoard(PuzzleBoard& board, int32_t maxAttempts);
bool PlaceIdiom(PuzzleBoard& board, const std::wstring& idiom, int32_t row, int32_t column,
                int32_t direction);
bool TryExtendBoard(PuzzleBoard& board);
BoardGrid RenderBoard(const PuzzleBoard& board);
bool CheckCellWindows(const BoardGrid& grid, int32_t row, int32_t column);
// Empty when the hiding ran out of draws.
std::wstring BuildPuzzleText(const PuzzleBoard& board);
void TrimTrailingCommas(std::wstring& text);

}  // namespace pelgrum
