// Fuzz target: arbitrary bytes as the answer to every operation the program calls, and as a
// request to the stand-in's service.
#include <cstdint>
#include <string>

#include "protocol/soap_client.h"
#include "protocol/soap_server.h"
#include "scripted_transport.h"

namespace {

// One context serves every call, cleaned up after each as the program's proxies do.
struct FuzzContext {
    soap* ctx = soap_new1(SOAP_C_UTFSTRING);
    kvr::test::ScriptedTransport transport{ctx};
    ~FuzzContext() { soap_free(ctx); }
};

template <class Request>
void CallWith(FuzzContext& fuzz, const std::string& answer,
              int (*stub)(soap*, const char*, Request*,
                          typename kvr::soapc::OperationOf<Request>::Response*)) {
    fuzz.transport.SetAnswer(answer);
    fuzz.transport.Clear();
    Request request;
    request.soap_default(fuzz.ctx);
    typename kvr::soapc::OperationOf<Request>::Response response;
    stub(fuzz.ctx, nullptr, &request, &response);
    soap_destroy(fuzz.ctx);
    soap_end(fuzz.ctx);
}

// The same bytes as a request: read by the service, which answers every operation it finds.
void ServeRequest(const std::string& bytes, bool withHeader) {
    static const kvr::soapc::SoapService service = [] {
        kvr::soapc::SoapService s;
        s.SetRequestObserver([](soap* ctx, int) { return kvr::soapc::ReceiverFault(ctx, "fuzz"); });
        return s;
    }();
    static FuzzContext fuzz;
    fuzz.transport.SetAnswer(withHeader
                                 ? "POST /kelvaronWS/service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Content-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                                       std::to_string(bytes.size()) + "\r\n\r\n" + bytes
                                 : bytes);
    fuzz.transport.Clear();
    fuzz.transport.ActAsAcceptedConnection(fuzz.ctx);
    service.Serve(fuzz.ctx);
    soap_destroy(fuzz.ctx);
    soap_end(fuzz.ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ServeRequest(size > 0 ? bytes.substr(1) : bytes, size > 0 && data[0] % 2 == 0);
    // An even first byte puts a valid HTTP header in front, so the bytes reach the XML readers.
    if (size > 0 && data[0] % 2 == 0) {
        bytes = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                std::to_string(size - 1) + "\r\n\r\n" + bytes.substr(1);
    }
    static FuzzContext fuzz;
#define KVR_FUZZ_CALL(k, op, called, fields, result) \
    KVR_STUB_IF_##called(CallWith<_ns1__##op>(fuzz, bytes, soap_call___ns1__##op);)
    KVR_OPERATION_CATALOGUE(KVR_FUZZ_CALL)
#undef KVR_FUZZ_CALL
    return 0;
}
