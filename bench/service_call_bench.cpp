// Calls per second of one content request through the program's whole call path (pool, proxy,
// attempt series, trace into the run log) and through a bare SOAP context with the same client
// stub, both against the stand-in service in-process on 127.0.0.1.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/log/zt_log.h"
#include "platform/text/text_codec.h"
#include "protocol/soap_client.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/remote_content.h"
#include "standin/service/content_service.h"

namespace {

const wchar_t kContentId[] = L"课文/一年级上册/小手";

// The run log and the service's store go to a private temporary folder.
std::filesystem::path WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kvr-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

struct BenchService {
    BenchService() {
        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = WorkFolder() / "service.db";
        config.demoPassword = "bench-only";
        config.contentDir = std::filesystem::path(KVR_SOURCE_DIR) / "data" / "content";
        service = std::make_unique<kvr::standin::ContentService>(config, kvr::standin::MakeSoapCodec());
        started = service->Start(0, error);
        endpoint = service->Address();
    }
    std::unique_ptr<kvr::standin::ContentService> service;
    bool started = false;
    std::string error;
    std::string endpoint;
};

BenchService& Service() {
    static BenchService instance;
    return instance;
}

void BM_RemoteGetContent(benchmark::State& state) {
    BenchService& service = Service();
    if (!service.started) return state.SkipWithError(("stand-in did not start: " + service.error).c_str());
    g_log.Open(kvr::Utf8ToWide((WorkFolder() / "log").string()) + L"/", L"");
    g_endpointOverride = service.endpoint;
    SoapPool pool;
    ServiceProxy proxy(pool);
    proxy.interactive = false;
    std::wstring out;
    for (auto _ : state) {
        if (Remote_GetContent(kContentId, &proxy, out) != 1) state.SkipWithError("call failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    g_log.Close();
    g_endpointOverride.clear();
    std::filesystem::remove_all(WorkFolder() / "log");
}
BENCHMARK(BM_RemoteGetContent)->UseRealTime();

void BM_BareContextGetContent(benchmark::State& state) {
    BenchService& service = Service();
    if (!service.started) return state.SkipWithError(("stand-in did not start: " + service.error).c_str());
    const std::string endpoint = service.endpoint;
    soap* context = soap_new();
    std::wstring id = kContentId;
    std::wstring out;
    for (auto _ : state) {
        _ns1__getContent request;
        request.id = id.data();
        _ns1__getContentResponse response;
        if (soap_call___ns1__getContent(context, endpoint.c_str(), &request, &response) != SOAP_OK ||
            response.getContentResult == nullptr) {
            state.SkipWithError("call failed");
        } else {
            out = response.getContentResult;
        }
        benchmark::DoNotOptimize(out);
        soap_destroy(context);
        soap_end(context);
    }
    state.SetItemsProcessed(state.iterations());
    soap_free(context);
}
BENCHMARK(BM_BareContextGetContent)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Service().service->Stop();
    std::filesystem::remove_all(WorkFolder());
    return 0;
}
