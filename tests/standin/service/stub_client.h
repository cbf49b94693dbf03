// Calls the stand-in service through the program's client stubs: one fresh gSOAP context per call, the
// program's 3 s time-outs, the answer checked while the context still owns it.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "platform/text/text_codec.h"
#include "protocol/soap_client.h"

namespace kvr::standin {

#define KVR_STANDIN_STUB_IF_1(x) x
#define KVR_STANDIN_STUB_IF_0(x)
#define KVR_STANDIN_CALL_STUB(k, op, called, fields, result)                                               \
    KVR_STANDIN_STUB_IF_##called(inline int CallStub(soap* ctx, const char* endpoint, _ns1__##op* request, \
                                                     _ns1__##op##Response* response) {                     \
        return soap_call___ns1__##op(ctx, endpoint, request, response);                                    \
    })
KVR_OPERATION_CATALOGUE(KVR_STANDIN_CALL_STUB)
#undef KVR_STANDIN_CALL_STUB

class StubClient {
  public:
    explicit StubClient(std::string endpoint, int timeoutSeconds = 3)
        : endpoint_(std::move(endpoint)), timeout_(timeoutSeconds) {}

    // A wide copy of a UTF-8 text that lives as long as the client, for request fields.
    wchar_t* W(const std::string& text) { return texts_.emplace_back(Utf8ToWide(text)).data(); }

    // Sends the request; check(status, response) runs before the context is cleaned up.
    template <class Request, class Check>
    void Call(Request request, Check check) {
        soap* ctx = soap_new1(SOAP_IO_DEFAULT);
        ctx->connect_timeout = timeout_;
        ctx->recv_timeout = timeout_;
        ctx->send_timeout = timeout_;
        typename kvr::soapc::OperationOf<Request>::Response response;
        const int status = CallStub(ctx, endpoint_.c_str(), &request, &response);
        check(status, response);
        soap_destroy(ctx);
        soap_end(ctx);
        soap_free(ctx);
    }

  private:
    std::string endpoint_;
    int timeout_;
    std::deque<std::wstring> texts_;
};

// One request field's value, for Req.
struct FieldValue {
    FieldValue(wchar_t* value) : text(value) {}
    FieldValue(int value) : number(value) {}
    FieldValue(long long value) : number(value) {}
    wchar_t* text = nullptr;
    long long number = 0;
};

// A request with its fields set in element order.
template <class Request>
Request Req(std::initializer_list<FieldValue> values) {
    Request request;
    auto next = values.begin();
    Request::VisitFields(request, [&](const char*, auto& field) {
        if (next == values.end()) return;
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, wchar_t*>) field = next->text;
        if constexpr (std::is_integral_v<Field>) field = static_cast<Field>(next->number);
        ++next;
    });
    return request;
}

// The UTF-8 text of a result string, "(null)" when absent.
inline std::string U(const wchar_t* text) {
    return text ? WideToUtf8(text) : std::string("(null)");
}

}  // namespace kvr::standin
