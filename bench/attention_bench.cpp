// Time of the attention exports: GenerateTika for a sudoku card (both pages written as enhanced
// metafiles) and LibGetContent for an idiom fill-in puzzle, from a copy of the shipped library.
#include <benchmark/benchmark.h>

#include "bench/bench_library.h"
#include "cardgen/pelgrum.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/font.h"

namespace {

BenchLibrary& SharedLibrary() {
    static BenchLibrary library;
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
