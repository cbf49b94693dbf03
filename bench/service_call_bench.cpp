// Calls per second of one content request through the program's whole call path (pool, proxy,
// attempt series, trace into the run log) and through a bare SOAP context with the same client
// stub, both against the stand-in service in-process on 127.0.0.1. Beside the wall time, each
// reports the calling thread's CPU time per call (the stand-in runs on threads of its own), and
// the program prints the median ratio of the two at the end: the client's own cost of the path.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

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

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Client CPU microseconds per call and the call count of every run of each path, for the
// closing ratios.
using Runs = std::vector<std::pair<int64_t, double>>;
Runs g_pathCpu;
Runs g_bareCpu;
Runs g_bareTimedCpu;

// Runs the calls, then reports the thread's CPU per call as a counter and keeps it.
template <class Call>
void TimeCalls(benchmark::State& state, Runs& runs, Call call) {
    const double start = ThreadCpuSeconds();
    for (auto _ : state) call();
    const double perCall =
        (ThreadCpuSeconds() - start) * 1e6 / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["client_cpu_us_per_call"] = perCall;
    state.SetItemsProcessed(state.iterations());
    runs.emplace_back(state.iterations(), perCall);
}

// The median over the measured runs, leaving out the short runs that size the measured ones.
double Median(const Runs& runs) {
    int64_t most = 0;
    for (const auto& run : runs) most = std::max(most, run.first);
    std::vector<double> values;
    for (const auto& run : runs)
        if (run.first * 2 >= most) values.push_back(run.second);
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
    TimeCalls(state, g_pathCpu, [&] {
        if (Remote_GetContent(kContentId, &proxy, out) != 1) state.SkipWithError("call failed");
        benchmark::DoNotOptimize(out);
    });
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
    // Argument 1: the proxy's time-outs, which make the engine wait in select() around connect,
    // send and receive; they are part of every service call of the program.
    const bool timed = state.range(0) != 0;
    if (timed) {
        context->recv_timeout = context->send_timeout = ServiceProxy::kTimeoutSeconds;
        context->connect_timeout = context->accept_timeout = ServiceProxy::kTimeoutSeconds;
    }
    std::wstring id = kContentId;
    std::wstring out;
    TimeCalls(state, timed ? g_bareTimedCpu : g_bareCpu, [&] {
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
    });
    soap_free(context);
}
BENCHMARK(BM_BareContextGetContent)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double path = Median(g_pathCpu);
    const double bare = Median(g_bareCpu);
    const double timed = Median(g_bareTimedCpu);
    if (path > 0 && bare > 0 && timed > 0)
        std::printf(
            "client CPU per call, median of runs: pool+proxy+trace %.1f us, bare context %.1f us (ratio "
            "%.2f), "
            "bare context with the same time-outs %.1f us (ratio %.2f)\n",
            path, bare, path / bare, timed, path / timed);
    Service().service->Stop();
    std::filesystem::remove_all(WorkFolder());
    return 0;
}
