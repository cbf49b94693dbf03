// Time of the attention exports: GenerateTika for a sudoku card (both pages written as enhanced
// metafiles) and LibGetContent for an idiom fill-in puzzle, from a copy of the shipped library.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cardgen/pelgrum.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/font.h"

namespace {

namespace fs = std::filesystem;

class Library {
  public:
    Library() {
        folder_ = fs::temp_directory_path() / ("kvr-attention-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const char* source = std::getenv("KVR_SOURCE_DIR");
        fs::copy(fs::path(source ? source : KVR_SOURCE_DIR) / "data" / "lib", folder_ / "lib",
                 fs::copy_options::recursive);
    }
    ~Library() { fs::remove_all(folder_); }
    std::wstring Base() const { return PathToWide(folder_); }
    std::wstring File(const char* name) const { return PathToWide(folder_ / name); }

  private:
    fs::path folder_;
};

Library& SharedLibrary() {
    static Library library;
    return library;
}

void BM_SudokuCard(benchmark::State& state) {
    kvr::EnsureGuiApplication();
    const std::wstring base = SharedLibrary().Base();
    const std::wstring name = L"$提高注意力-数独";
    const std::wstring question = SharedLibrary().File("q.wmf");
    const std::wstring answer = SharedLibrary().File("a.wmf");
    for (auto _ : state) {
        bool made = GenerateTika(&base, &name, &question, 496, 702, &answer, 496, 702, false, false, false);
        if (!made) state.SkipWithError("the card was not made");
        benchmark::DoNotOptimize(made);
    }
}

void BM_IdiomPuzzle(benchmark::State& state) {
    const std::wstring base = SharedLibrary().Base();
    const std::wstring id = L"小学成语填空练习题/成语填空";
    std::wstring text;
    for (auto _ : state) {
        LibGetContent(&base, &id, &text);
        if (text.empty()) state.SkipWithError("no puzzle");
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_SudokuCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdiomPuzzle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
