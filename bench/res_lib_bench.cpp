// Loading a resource library of 10,000 entries and looking keys up in it, as the program does at
// start-up and for every cached answer. Run: build/bench/bench_res_lib
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "service/reslib/res_lib.h"

namespace {

constexpr int kTextEntries = 5000;
constexpr int kDiscEntries = 5000;

std::wstring g_root;

std::wstring ContentKey(int i) {
    return L"GetContent_\u8BFE\u6587" + std::to_wstring(i);
}
std::wstring CoordKey(int i) {
    return std::wstring(1, static_cast<wchar_t>(0x4E00 + i)) + L"#\u6977\u4F53";
}

void BuildLibrary() {
    KVRResLib lib(g_root);
    const std::wstring text(200, L'\u5B57');
    const std::wstring coords = L"(120,340)(130,352)(141,366)(150,380)(162,391)(170,402)\r";
    for (int i = 0; i < kTextEntries; ++i) lib.PutText(L"content", ContentKey(i), text);
    for (int i = 0; i < kDiscEntries; ++i) lib.PutText(L"mh", CoordKey(i), coords + coords + coords);
}

void BM_LoadLibrary(benchmark::State& state) {
    for (auto _ : state) {
        auto lib = std::make_unique<KVRResLib>(g_root);
        benchmark::DoNotOptimize(lib.get());
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = kTextEntries + kDiscEntries;
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

// Text resources answer from memory, disc resources read one text from the data file.
void BM_Lookup(benchmark::State& state, const wchar_t* resName, std::wstring (*makeKey)(int), int entries) {
    KVRResLib lib(g_root);
    std::wstring out;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.GetText(resName, makeKey(i), out));
        i = (i + 7919) % entries;
    }
}
BENCHMARK_CAPTURE(BM_Lookup, text, L"content", ContentKey, kTextEntries)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lookup, disc, L"mh", CoordKey, kDiscEntries)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "kvr-bench-reslib-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    ::setenv("KVR_HOME", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    CreateRegKey(g_regKeyPath);
    g_root = kvr::Utf8ToWide(folder) + L"/KVRResLib/";
    BuildLibrary();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
