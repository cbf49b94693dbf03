// Reading the card generator's library files (a question library of 10,000 templates and a
// catalogue of 2,000 cards, as the first card of a run does) and a card's template lookup.
// Run: build/bench/bench_cardgen
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "cardgen/library/library_files.h"
#include "platform/text/text_codec.h"

namespace {

constexpr int kTemplates = 10000;
constexpr int kCards = 2000;

std::wstring g_base;

std::string TemplateKey(int i) {
    return "两数相加" + std::to_string(i);
}

void WriteLibrary(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "lib");
    std::ofstream templates(folder / "lib/TikaLib.txt", std::ios::binary);
    templates << "\xEF\xBB\xBF";
    for (int i = 0; i < kTemplates; ++i) {
        templates << TemplateKey(i)
                  << ";0;0;100;0;0;2;100;1;3;0;0;0;0;0;0;算式;整数;加法运算;普通加法;直接填空;";
        templates << std::string(27, ';') << "\r\n";
    }
    std::ofstream cards(folder / "lib/TiKaInfor.txt", std::ios::binary);
    cards << "\xEF\xBB\xBF";
    for (int i = 0; i < kCards; ++i)
        cards << "$小学数学题-" << i << ";0;0;3;30;一年级;加法;50;0;加法;填空;2;" << TemplateKey(i) << ";"
              << TemplateKey(i + 1) << ";\r\n";
}

void BM_LoadTables(benchmark::State& state) {
    for (auto _ : state) {
        pelgrum::ClearLibraryTables();
        benchmark::DoNotOptimize(pelgrum::LoadTikaLib(g_base));
        benchmark::DoNotOptimize(pelgrum::LoadTiKaInfor(g_base));
    }
    state.counters["lines"] = kTemplates + kCards;
}
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond);

void BM_FindTemplates(benchmark::State& state) {
    pelgrum::ClearLibraryTables();
    pelgrum::LoadTikaLib(g_base);
    std::vector<pelgrum::QuestionTemplate> out;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelgrum::FindTemplates(kvr::Utf8ToWide(TemplateKey(i)), out));
        i = (i + 7919) % kTemplates;
    }
}
BENCHMARK(BM_FindTemplates)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "kvr-bench-cardgen-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    WriteLibrary(folder);
    g_base = kvr::Utf8ToWide(folder);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
