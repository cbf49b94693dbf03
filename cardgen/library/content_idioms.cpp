#include "cardgen/library/content_idioms.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <unordered_set>

#include "cardgen/library/library_files.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"
#include "platform/files/app_dir.h"
#include "platform/files/mapped_text_file.h"

namespace pelgrum {

namespace {

constexpr size_t kIdiomLength = 4;
constexpr int32_t kExtensionsPerBoard = 1000;
constexpr size_t kMinIdioms = 16;
constexpr wchar_t kHidden = L'X';
// A full list fills a board within a few attempts; a list of fewer connectable idioms than this
// rarely fills one at all, so it fails at once instead of searching for seconds.
constexpr size_t kMinConnectableIdioms = 500;
constexpr int32_t kBoardAttempts = 100;

struct IdiomIndex {
    std::map<wchar_t, std::vector<std::wstring>> byCharacter;  // characters of two idioms or more
    std::vector<std::wstring> connectable;
    std::unordered_set<std::wstring> connectableSet;
};

std::mutex g_idiomMutex;
IdiomIndex g_idioms;

bool IsIdeograph(wchar_t c) {
    return c >= L'\u4E00' && c <= L'\u9FFF';
}

// One idiom a line; a byte-order mark, blanks and lines that are not four ideographs are dropped.
std::vector<std::wstring> ReadIdiomList(const std::wstring& path) {
    std::vector<std::wstring> idioms;
    std::error_code error;
    if (!std::filesystem::is_regular_file(WidePath(path), error)) return idioms;
    MappedTextFile file;
    if (!file.Open(MappedTextFile::kRead, path, MappedTextFile::kDetect)) return idioms;
    std::wstring line;
    while (file.ReadLine(line)) {
        line.erase(std::remove(line.begin(), line.end(), L'\uFEFF'), line.end());
        while (!line.empty() && iswspace(static_cast<wint_t>(line.back()))) line.pop_back();
        while (!line.empty() && iswspace(static_cast<wint_t>(line.front()))) line.erase(0, 1);
        if (line.size() == kIdiomLength && std::all_of(line.begin(), line.end(), IsIdeograph))
            idioms.push_back(line);
    }
    file.Close();
    return idioms;
}

IdiomIndex BuildIndex(const std::vector<std::wstring>& idioms) {
    std::map<wchar_t, std::vector<std::wstring>> all;
    for (const std::wstring& idiom : idioms) {
        for (wchar_t c : idiom) {
            std::vector<std::wstring>& list = all[c];
            if (std::find(list.begin(), list.end(), idiom) == list.end()) list.push_back(idiom);
        }
    }
    IdiomIndex index;
    for (auto& [c, list] : all) {
        if (list.size() < 2) continue;
        for (const std::wstring& idiom : list)
            if (index.connectableSet.insert(idiom).second) index.connectable.push_back(idiom);
        index.byCharacter.emplace(c, std::move(list));
    }
    return index;
}

// The board's cells of an idiom, in reading order.
template <typename Visit>
void ForEachCell(const PlacedIdiom& idiom, Visit visit) {
    for (size_t i = 0; i < idiom.text.size(); ++i) {
        const int32_t offset = static_cast<int32_t>(i);
        if (idiom.direction == 1)
            visit(idiom.row + offset, idiom.column, idiom.text[i]);
        else
            visit(idiom.row, idiom.column + offset, idiom.text[i]);
    }
}

bool CheckIdiomWindows(const PlacedIdiom& idiom, const BoardGrid& grid) {
    bool ok = true;
    ForEachCell(
        idiom, [&](int32_t row, int32_t column, wchar_t) { ok = ok && CheckCellWindows(grid, row, column); });
    return ok;
}

std::wstring GridText(const BoardGrid& grid) {
    std::wstring text;
    for (int32_t r = 0; r < grid.height; ++r) {
        for (int32_t c = 0; c < grid.width; ++c) {
            const wchar_t ch = grid.At(grid.minRow + r, grid.minColumn + c);
            text += ch ? ch : L' ';
        }
        text += L',';
    }
    TrimTrailingCommas(text);
    return text;
}

void LoadIdiomsLocked(const std::wstring& path) {
    if (g_idioms.connectable.empty()) g_idioms = BuildIndex(ReadIdiomList(path));
}

}  // namespace

wchar_t BoardGrid::At(int32_t row, int32_t column) const {
    const int32_t r = row - minRow;
    const int32_t c = column - minColumn;
    if (r < 0 || r >= height || c < 0 || c >= width) return 0;
    return cells[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
}

wchar_t& BoardGrid::Cell(int32_t row, int32_t column) {
    return cells[static_cast<size_t>(row - minRow) * static_cast<size_t>(width) +
                 static_cast<size_t>(column - minColumn)];
}

void LoadIdioms(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_idiomMutex);
    LoadIdiomsLocked(path);
}

void ResetIdioms() {
    std::lock_guard<std::mutex> lock(g_idiomMutex);
    g_idioms = IdiomIndex();
}

const std::vector<std::wstring>& ConnectableIdioms() {
    return g_idioms.connectable;
}

BoardGrid RenderBoard(const PuzzleBoard& board) {
    BoardGrid grid;
    if (board.idioms.empty()) return grid;
    int32_t minRow = INT32_MAX, minColumn = INT32_MAX, maxRow = INT32_MIN, maxColumn = INT32_MIN;
    for (const auto& [text, idiom] : board.idioms) {
        ForEachCell(idiom, [&](int32_t row, int32_t column, wchar_t) {
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
        });
    }
    grid.minRow = minRow;
    grid.minColumn = minColumn;
    grid.height = maxRow - minRow + 1;
    grid.width = maxColumn - minColumn + 1;
    grid.cells.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), 0);
    for (const auto& [text, idiom] : board.idioms)
        ForEachCell(idiom, [&](int32_t row, int32_t column, wchar_t c) { grid.Cell(row, column) = c; });
    return grid;
}

bool CheckCellWindows(const BoardGrid& grid, int32_t row, int32_t column) {
    for (const auto& [dRow, dColumn] : {std::pair{0, 1}, std::pair{1, 0}}) {
        for (int32_t back = 3; back >= 0; --back) {
            std::wstring word;
            for (int32_t i = 0; i < 4; ++i) {
                const wchar_t c = grid.At(row + (i - back) * dRow, column + (i - back) * dColumn);
                if (!c) break;
                word += c;
            }
            if (word.size() == kIdiomLength && !g_idioms.connectableSet.count(word)) return false;
        }
    }
    return true;
}

bool PlaceIdiom(PuzzleBoard& board, const std::wstring& idiom, int32_t row, int32_t column,
                int32_t direction) {
    if (board.idioms.count(idiom)) return false;
    const PlacedIdiom placed{idiom, row, column, direction};
    if (board.idioms.empty()) {
        board.idioms.emplace(idiom, placed);
        return true;
    }
    const BoardGrid before = RenderBoard(board);
    bool clash = false;
    ForEachCell(placed, [&](int32_t r, int32_t c, wchar_t ch) {
        const wchar_t there = before.At(r, c);
        clash = clash || (there && there != ch);
    });
    if (clash) return false;
    board.idioms.emplace(idiom, placed);
    const BoardGrid after = RenderBoard(board);
    if (after.height > PuzzleBoard::kRows || after.width > PuzzleBoard::kColumns ||
        !CheckIdiomWindows(placed, after)) {
        board.idioms.erase(idiom);
        return false;
    }
    return true;
}

bool TryExtendBoard(PuzzleBoard& board) {
    if (board.idioms.empty()) return false;
    auto w = board.idioms.begin();
    std::advance(w, CSRandom::Next(0, static_cast<int32_t>(board.idioms.size())));
    const PlacedIdiom crossed = w->second;
    const int32_t p = CSRandom::Next(0, static_cast<int32_t>(crossed.text.size()));
    const wchar_t c = crossed.text[static_cast<size_t>(p)];
    auto found = g_idioms.byCharacter.find(c);
    if (found == g_idioms.byCharacter.end()) return false;
    const std::vector<std::wstring>& candidates = found->second;
    const std::wstring& v =
        candidates[static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(candidates.size())))];
    if (v == crossed.text) return false;
    const int32_t a = static_cast<int32_t>(v.find(c));
    if (crossed.direction == 1) return PlaceIdiom(board, v, crossed.row + p, crossed.column - a, 0);
    return PlaceIdiom(board, v, crossed.row - a, crossed.column + p, 1);
}

bool BuildPuzzleBoard(PuzzleBoard& board, int32_t maxAttempts) {
    const std::vector<std::wstring>& seeds = g_idioms.connectable;
    if (seeds.empty()) return false;
    for (int32_t attempt = 0; attempt < maxAttempts; ++attempt) {
        board.idioms.clear();
        const std::wstring& seed =
            seeds[static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(seeds.size())))];
        PlaceIdiom(board, seed, 0, 0, CSRandom::Next(0, 2));
        for (int32_t i = 0; i < kExtensionsPerBoard; ++i) TryExtendBoard(board);
        const BoardGrid grid = RenderBoard(board);
        if (board.idioms.size() >= kMinIdioms && grid.height == PuzzleBoard::kRows &&
            grid.width == PuzzleBoard::kColumns)
            return true;
    }
    board.idioms.clear();
    return false;
}

std::wstring BuildPuzzleText(const PuzzleBoard& board) {
    const BoardGrid answer = RenderBoard(board);
    BoardGrid question = answer;
    std::fill(question.cells.begin(), question.cells.end(), 0);
    // A cell two idioms share is always one to fill in.
    for (const auto& [text, idiom] : board.idioms) {
        ForEachCell(idiom, [&](int32_t r, int32_t c, wchar_t ch) {
            wchar_t& cell = question.Cell(r, c);
            cell = cell ? kHidden : ch;
        });
    }
    const std::wstring answerText = GridText(answer);
    for (const auto& [text, idiom] : board.idioms) {
        std::vector<std::pair<int32_t, int32_t>> cells;
        int32_t visible = 0;
        ForEachCell(idiom, [&](int32_t r, int32_t c, wchar_t ch) {
            cells.emplace_back(r, c);
            visible += question.Cell(r, c) == ch;
        });
        int32_t toHide = visible - 2;
        for (int32_t attempts = 0; toHide > 0; ++attempts) {
            if (attempts >= kMaxRedrawAttempts) return {};
            const size_t i = static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(idiom.text.size())));
            wchar_t& cell = question.Cell(cells[i].first, cells[i].second);
            if (cell != idiom.text[i]) continue;
            cell = kHidden;
            --toHide;
        }
    }
    return GridText(question) + L"\n" + answerText;
}

void TrimTrailingCommas(std::wstring& text) {
    while (!text.empty() && text.back() == L',') text.pop_back();
}

std::wstring GenerateIdiomText(const std::wstring& baseDir) {
    // The index is read throughout the build; a reload by another caller waits for it.
    std::lock_guard<std::mutex> lock(g_idiomMutex);
    LoadIdiomsLocked(LibraryFilePath(baseDir, kIdiomFile));
    PuzzleBoard board;
    std::wstring text;
    if (g_idioms.connectable.size() >= kMinConnectableIdioms && BuildPuzzleBoard(board, kBoardAttempts))
        text = BuildPuzzleText(board);
    // The list is read again on the next call: it may have been replaced by a better one.
    if (text.empty()) g_idioms = IdiomIndex();
    return text;
}

}  // namespace pelgrum
