// Transaction figures against the stand-in service in-process on 127.0.0.1: a 4 MiB picture through
// the two-thread block transfer (a whole modal transaction, headless window) against a bare loop of
// the same part requests on one context, and the cost of a 200-step transaction whose steps do no
// network work.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>
#include <QApplication>

#include "platform/text/text_codec.h"
#include "platform/ui/msg_bridge.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/remote_content.h"
#include "service/reslib/res_lib.h"
#include "service/transfer/block_transfer.h"
#include "service/transfer/trans_manager.h"
#include "standin/service/content_service.h"

namespace {

constexpr int kPictureSize = 4 << 20;

std::filesystem::path WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("kvr-transfer-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "content" / "files");
        return path;
    }();
    return folder;
}

struct BenchService {
    BenchService() {
        std::string bytes(kPictureSize, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 & 0xFF);
        std::FILE* file = std::fopen((WorkFolder() / "content" / "files" / "big.jpg").c_str(), "wb");
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        if (std::FILE* small = std::fopen((WorkFolder() / "content" / "files" / "small.jpg").c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, 40000, small);
            std::fclose(small);
        }
        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = WorkFolder() / "service.db";
        config.demoPassword = "bench-only";
        config.contentDir = WorkFolder() / "content";
        service = std::make_unique<kvr::standin::ContentService>(config, kvr::standin::MakeSoapCodec());
        started = service->Start(0, error);
        g_endpointOverride = service->Address();
    }
    std::unique_ptr<kvr::standin::ContentService> service;
    bool started = false;
    std::string error;
};

BenchService& Service() {
    static BenchService instance;
    return instance;
}

void BM_BlockTransfer4MiB(benchmark::State& state) {
    if (!Service().started) return state.SkipWithError(Service().error.c_str());
    SoapPool pool;
    for (auto _ : state) {
        // A library of its own each time, so the picture is never a cache hit; only the transaction
        // is timed.
        const auto folder = WorkFolder() / "lib";
        std::filesystem::remove_all(folder);
        auto lib = std::make_unique<KVRResLib>(kvr::Utf8ToWide(folder.string()) + L"/");
        CWSTransManager manager;
        manager.pool = &pool;
        manager.library = lib.get();
        std::wstring name = L"big.jpg";
        std::unique_ptr<unsigned char[]> data;
        int size = 0;
        auto* step = new WSTO_GetBinFile_MB(L"PrintJpg", L"图片:big.jpg", &manager);
        step->fileName = &name;
        step->data = &data;
        step->size = &size;
        step->fileType = 1;
        manager.operations.push_back(step);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok || size != kPictureSize) state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kPictureSize));
}
BENCHMARK(BM_BlockTransfer4MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BarePartLoop4MiB(benchmark::State& state) {
    if (!Service().started) return state.SkipWithError(Service().error.c_str());
    SoapPool pool;
    ServiceProxy proxy(pool);
    proxy.interactive = false;
    for (auto _ : state) {
        for (int offset = 0; offset < kPictureSize; offset += WSTO_GetBinFile::kBlockSize) {
            unsigned char* bytes = nullptr;
            int count = 0, total = 0;
            if (Remote_GetPartBinFile(&proxy, L"big.jpg", offset, WSTO_GetBinFile::kBlockSize, bytes, count,
                                      total, 1) != 1)
                state.SkipWithError("call failed");
            delete[] bytes;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kPictureSize));
}
BENCHMARK(BM_BarePartLoop4MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OnePart(benchmark::State& state) {
    if (!Service().started) return state.SkipWithError(Service().error.c_str());
    SoapPool pool;
    ServiceProxy proxy(pool);
    proxy.interactive = false;
    for (auto _ : state) {
        unsigned char* bytes = nullptr;
        int count = 0, total = 0;
        Remote_GetPartBinFile(&proxy, state.range(1) ? L"big.jpg" : L"small.jpg", 0,
                              static_cast<int>(state.range(0)), bytes, count, total, 1);
        delete[] bytes;
    }
}
BENCHMARK(BM_OnePart)
    ->Args({100, 0})
    ->Args({32768, 0})
    ->Args({100, 1})
    ->Args({32768, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Steps that only report, as every step does, and do nothing else.
struct IdleStep : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    int Execute(const MsgTarget& notify) override {
        InitRelatedPG();
        ProgressInfo info;
        info.item.groupId = id;
        info.item.segId = 0;
        info.item.text = comment;
        SendNotifyMsg(KVR_DOWNLOAD_PROGRESS, notify, &info);
        info.item.ratio = 1.0;
        SendNotifyMsg(KVR_DOWNLOAD_PROGRESS, notify, &info);
        return 1;
    }
};

void BM_Transaction200IdleSteps(benchmark::State& state) {
    const bool twoRows = state.range(0) != 0;
    for (auto _ : state) {
        CWSTransManager manager;
        manager.twoRows = twoRows;
        // The rows' start gap is part of the overhead measured.
        for (int i = 0; i < 200; ++i)
            manager.operations.push_back(new IdleStep(L"GetCoordsByWS", L"天地人", &manager));
        if (!CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0))
            state.SkipWithError("transaction failed");
    }
}
BENCHMARK(BM_Transaction200IdleSteps)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    GuiThreadScope gui;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Service().service->Stop();
    g_endpointOverride.clear();
    std::filesystem::remove_all(WorkFolder());
    return 0;
}
