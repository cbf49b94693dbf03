// Time of GenerateTika for the cards the program asks for most: 20-question mathematics cards of
// additions and of mixed operations, and a 4-character stroke card, both pages written as metafiles.
#include <benchmark/benchmark.h>

#include "bench/bench_library.h"
#include "cardgen/pelgrum.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/font.h"

namespace {

bool LookupStrokes(const std::wstring*, std::wstring* reply) {
    *reply = L"横 竖 撇 捺;";
    return true;
}

// Four strokes for every character, labelled with the character as the program's host does: a stroke
// card asks only of characters whose outline the host supplied.
bool LookupOutline(const std::wstring* request, std::wstring* reply) {
    *reply = L"#" + *request +
             L"#0:(100,200) (150,200) (150,800) (100,800)1:(150,200) (800,200) (800,260) (150,260)"
             L"2:(150,740) (800,740) (800,800) (150,800)3:(400,200) (450,200) (450,800) (400,800)";
    return true;
}

void GenerateCard(benchmark::State& state, const wchar_t* card) {
    static BenchLibrary library;
    // As in the program: a GUI application measures the real fonts.
    kvr::EnsureGuiApplication();
    SetBihuaFunc(LookupStrokes, LookupOutline);
    const std::wstring base = library.Base();
    const std::wstring name = card;
    const std::wstring question = library.File("q.wmf");
    const std::wstring answer = library.File("a.wmf");
    for (auto _ : state) {
        bool made = GenerateTika(&base, &name, &question, 496, 702, &answer, 496, 702, true, true, true);
        if (!made) state.SkipWithError("the card was not made");
        benchmark::DoNotOptimize(made);
    }
}

void BM_AdditionCard20(benchmark::State& state) {
    GenerateCard(state, L"$小学数学题-二年级-加法综合练习");
}
void BM_MixedOperationCard20(benchmark::State& state) {
    GenerateCard(state, L"$小学数学题-三年级-四则混合运算");
}
void BM_StrokeCard(benchmark::State& state) {
    GenerateCard(state, L"$汉字笔画-一年级上册");
}

BENCHMARK(BM_AdditionCard20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedOperationCard20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeCard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
