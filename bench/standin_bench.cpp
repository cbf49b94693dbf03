// Speed of the stand-in content service over loopback, one connection per call as the program makes
// them: a login (with the real password hashing), the glyph coordinates of six characters, and a 32 KB
// block of a picture.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "platform/text/text_codec.h"
#include "protocol/soap_client.h"
#include "standin/service/content_service.h"

namespace {

using kvr::standin::ContentService;

class BenchService {
  public:
    BenchService() {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() / ("kvr-standin-bench-" + std::to_string(random()));
        kvr::standin::ServiceConfig config;
        config.database = dir_ / "service.db";
        config.contentDir = std::filesystem::path(KVR_SOURCE_DIR) / "data" / "content";
        config.demoPassword = "bench2011";
        service_ = std::make_unique<ContentService>(config, kvr::standin::MakeSoapCodec());
        std::string error;
        if (!service_->Start(0, error)) std::abort();
        endpoint_ = service_->Address();
    }
    ~BenchService() {
        service_->Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const char* Endpoint() const { return endpoint_.c_str(); }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<ContentService> service_;
    std::string endpoint_;
};

BenchService& Service() {
    static BenchService service;
    return service;
}

// Runs one call per iteration on a fresh context, as the program's proxies do.
template <class Request, class Response, class Stub>
void CallEachIteration(benchmark::State& state, Request& request, Stub stub) {
    const char* endpoint = Service().Endpoint();
    for (auto _ : state) {
        soap* ctx = soap_new1(SOAP_IO_DEFAULT);
        Response response;
        if (stub(ctx, endpoint, &request, &response) != SOAP_OK) state.SkipWithError("call failed");
        soap_destroy(ctx);
        soap_end(ctx);
        soap_free(ctx);
    }
}

void Login(benchmark::State& state) {
    std::wstring name = L"demo", pw = L"bench2011";
    _ns1__CheckLogin request;
    request.name = name.data();
    request.pw = pw.data();
    CallEachIteration<_ns1__CheckLogin, _ns1__CheckLoginResponse>(state, request,
                                                                  soap_call___ns1__CheckLogin);
}
BENCHMARK(Login)->Unit(benchmark::kMillisecond);

void OutlinesOfSixCharacters(benchmark::State& state) {
    std::wstring chars = kvr::Utf8ToWide("春眠不觉晓处"), face = kvr::Utf8ToWide("楷体");
    _ns1__GetZXCoordsByType request;
    request.str = chars.data();
    request.type = face.data();
    CallEachIteration<_ns1__GetZXCoordsByType, _ns1__GetZXCoordsByTypeResponse>(
        state, request, soap_call___ns1__GetZXCoordsByType);
}
BENCHMARK(OutlinesOfSixCharacters)->Unit(benchmark::kMillisecond);

void PictureBlock(benchmark::State& state) {
    std::wstring name = L"home.jpg";
    _ns1__GetPartBinFile request;
    request.inputFilename = name.data();
    request.len = 32768;
    request.bType = 1;
    CallEachIteration<_ns1__GetPartBinFile, _ns1__GetPartBinFileResponse>(state, request,
                                                                          soap_call___ns1__GetPartBinFile);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 32768);
}
BENCHMARK(PictureBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
