// Calls per second of one content request through the program's whole call path (pool, proxy,
// attempt series, trace into the run log) and through a bare SOAP context with the same client
// stub, both against a service on 127.0.0.1.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/log/zt_log.h"
#include "platform/text/text_codec.h"
#include "protocol/soap_client.h"
#include "service/remote_content.h"
#include "service/service_globals.h"
#include "service/service_proxy.h"
#include "service/soap_pool.h"
#include "tests/protocol/loopback_peer.h"

namespace {

const std::wstring kContent = L"床前明月光，疑是地上霜。举头望明月，低头思故乡。";

struct BenchService {
    BenchService() {
        service.On<_ns1__getContent>([](soap* ctx, const _ns1__getContent&, _ns1__getContentResponse& resp) {
            resp.getContentResult = kvr::soapc::DupWide(ctx, kContent);
            return SOAP_OK;
        });
    }
    kvr::soapc::SoapService service;
    kvr::test::LoopbackPeer peer{service};
};

BenchService& Service() {
    static BenchService instance;
    return instance;
}

// The run log goes to a private temporary folder.
std::filesystem::path LogFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kvr-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void BM_RemoteGetContent(benchmark::State& state) {
    BenchService& service = Service();
    g_log.Open(kvr::Utf8ToWide(LogFolder().string()) + L"/", L"");
    g_endpointOverride = service.peer.Endpoint();
    SoapPool pool;
    ServiceProxy proxy(pool);
    proxy.interactive = false;
    std::wstring out;
    for (auto _ : state) {
        if (Remote_GetContent(L"课文/静夜思", &proxy, out) != 1) state.SkipWithError("call failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    g_log.Close();
    g_endpointOverride.clear();
    std::filesystem::remove_all(LogFolder());
}
BENCHMARK(BM_RemoteGetContent)->UseRealTime();

void BM_BareContextGetContent(benchmark::State& state) {
    BenchService& service = Service();
    const std::string endpoint = service.peer.Endpoint();
    soap* context = soap_new();
    std::wstring id = L"课文/静夜思";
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

BENCHMARK_MAIN();
