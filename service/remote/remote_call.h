// The frame every Remote_ wrapper runs in: its trace, the connection check, the attempt series
// around the operation's client stub and reading the answer's result element. Used by the wrapper
// sources only.
#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>

#include "protocol/soap_client.h"
#include "service/calls/call_trace.h"
#include "service/calls/service_proxy.h"

namespace remote {

// One client stub per request class, so that templates can call the stub of their operation.
#define KVR_STUB_OVERLOAD(k, op, called, fields, result)                                               \
    KVR_STUB_IF_##called(inline int CallStub(soap* context, const char* endpoint, _ns1__##op* request, \
                                             _ns1__##op##Response* response) {                         \
        return soap_call___ns1__##op(context, endpoint, request, response);                            \
    })
KVR_OPERATION_CATALOGUE(KVR_STUB_OVERLOAD)
#undef KVR_STUB_OVERLOAD

// A logged input: "参数 %s : %s" or, for numbers, "参数 %s : %d".
struct Param {
    Param(const wchar_t* n, const std::wstring& t) : name(n), text(t) {}
    Param(const wchar_t* n, int v) : name(n), number(v), isNumber(true) {}
    const wchar_t* name;
    std::wstring text;
    int number = 0;
    bool isNumber = false;
};

// Request fields point at the caller's texts for the length of the call.
inline wchar_t* Field(const std::wstring& text) {
    return const_cast<wchar_t*>(text.c_str());
}

// The response's one result element.
template <class T, class Response>
T* ResultAs(Response& response) {
    T* found = nullptr;
    Response::VisitFields(response, [&](const char*, auto& field) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, T>) found = &field;
    });
    return found;
}

class RemoteCall {
  public:
    RemoteCall(ServiceProxy* proxy, const wchar_t* tag, std::initializer_list<Param> params)
        : trace(tag), proxy_(proxy) {
        for (const Param& p : params) {
            if (p.isNumber) {
                trace.AddIntParam(p.name, p.number);
            } else {
                trace.AddParam(p.name, p.text);
            }
        }
    }
    // The answer was copied by now; free what it left in the context.
    ~RemoteCall() {
        if (proxy_ != nullptr) proxy_->FreeAnswer();
    }
    RemoteCall(const RemoteCall&) = delete;
    RemoteCall& operator=(const RemoteCall&) = delete;

    // 1, or the negative code to return at once.
    int CheckContext() { return proxy_ != nullptr ? proxy_->CheckContext() : kCallNoContext; }

    // The attempt series; true when an attempt succeeded and the response holds the answer.
    template <class Request>
    bool Run(Request& request, typename kvr::soapc::OperationOf<Request>::Response& response,
             Resend resend = Resend::Always) {
        if (proxy_ == nullptr) return false;
        end_ = CallSeries::Run(
            *proxy_, trace,
            [&](soap* context, const char* endpoint) {
                return CallStub(context, endpoint, &request, &response);
            },
            resend);
        return end_ == SeriesEnd::Answered;
    }

    // What a wrapper returns when Run failed: kCallOutcomeUnknown after a lost answer, else 0.
    int FailureResult() const { return end_ == SeriesEnd::AnswerLost ? kCallOutcomeUnknown : kCallFailed; }

    CallTrace trace;

  private:
    ServiceProxy* proxy_;
    SeriesEnd end_ = SeriesEnd::Failed;
};

}  // namespace remote

namespace remote {

// How a text answer is counted in DownloadedBytes.
enum class TextCount { PerChar, Fixed10 };

// The common wrapper form: one text answer into out (untouched on failure), traced as the result.
// An answer without its result element fails.
template <class Request>
int CallForText(ServiceProxy* proxy, const wchar_t* tag, std::initializer_list<Param> params,
                Request& request, std::wstring& out, TextCount count = TextCount::PerChar,
                Resend resend = Resend::Always);

// The form of operations that answer with a number: that number on success, 0 on failure, traced
// as the result and counted as 10.
template <class Request>
int CallForNumber(ServiceProxy* proxy, const wchar_t* tag, std::initializer_list<Param> params,
                  Request& request, Resend resend = Resend::Always);

}  // namespace remote
