// Time of GenerateTika for the cards the program asks for most: 20-question mathematics cards of
// additions and of mixed operations, and a 4-character stroke card, both pages written as metafiles.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "cardgen/pelgrum.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/font.h"

namespace {

namespace fs = std::filesystem;

bool LookupStrokes(const std::wstring*, std::wstring* reply) {
    *reply = L"横 竖 撇 捺;";
    return true;
}

bool LookupOutline(const std::wstring*, std::wstring* reply) {
    reply->clear();
    return false;
}

// A program folder holding a copy of the shipped library files.
class Library {
  public:
    Library() {
        folder_ = fs::temp_directory_path() / ("kvr-bench-" + std::to_string(::getpid()));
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

void GenerateCard(benchmark::State& state, const wchar_t* card) {
    static Library library;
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
