// Speed of the message codec: reading a string-array answer and writing a request envelope.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "protocol/message_classes.h"
#include "protocol/operation_table.h"
#include "protocol/soap_server.h"

namespace {

std::string TipAnswer(int items) {
    std::string body =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns1=\"" +
        std::string(kvr::soapc::kTargetNamespace) +
        "\"><SOAP-ENV:Body><ns1:GetTipResponse><ns1:GetTipResult>";
    for (int i = 0; i < items; ++i)
        body += "<ns1:string>提示第" + std::to_string(i) + "条 tip text</ns1:string>";
    return body + "</ns1:GetTipResult></ns1:GetTipResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

void ReadStringArrayAnswer(benchmark::State& state) {
    const std::string answer = TipAnswer(static_cast<int>(state.range(0)));
    soap* ctx = soap_new1(SOAP_C_UTFSTRING);
    for (auto _ : state) {
        std::istringstream in(answer);
        ctx->is = &in;
        _ns1__GetTipResponse response;
        response.soap_default(ctx);
        if (soap_begin_recv(ctx) || soap_envelope_begin_in(ctx) || soap_recv_header(ctx) ||
            soap_body_begin_in(ctx) || response.soap_get(ctx, "ns1:GetTipResponse", nullptr) == nullptr)
            state.SkipWithError("answer not read");
        benchmark::DoNotOptimize(response.GetTipResult);
        soap_destroy(ctx);
        soap_end(ctx);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(answer.size()));
    soap_free(ctx);
}
BENCHMARK(ReadStringArrayAnswer)->Arg(10)->Arg(1000);

void WritePrintLogRequest(benchmark::State& state) {
    soap* ctx = soap_new1(SOAP_C_UTFSTRING);
    for (auto _ : state) {
        std::ostringstream out;
        ctx->os = &out;
        _ns1__writePrintLog request;
        request.soap_default(ctx);
        request.id = kvr::soapc::DupWide(ctx, L"12345");
        request.printer = kvr::soapc::DupWide(ctx, L"打印机####驱动####USB001");
        request.username = kvr::soapc::DupWide(ctx, L"小明");
        soap_begin_send(ctx);
        soap_envelope_begin_out(ctx);
        soap_body_begin_out(ctx);
        request.soap_out(ctx, "ns1:writePrintLog", -1, "");
        soap_body_end_out(ctx);
        soap_envelope_end_out(ctx);
        soap_end_send(ctx);
        benchmark::DoNotOptimize(out.str());
        soap_destroy(ctx);
        soap_end(ctx);
    }
    soap_free(ctx);
}
BENCHMARK(WritePrintLogRequest);

}  // namespace

BENCHMARK_MAIN();
