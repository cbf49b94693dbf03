// Definitions of the common wrapper forms of remote_call.h.
#pragma once

#include "service/remote/downloaded_bytes.h"
#include "service/remote/remote_call.h"

namespace remote {

// The byte count charged for a number answer, and for text answers counted with
// TextCount::Fixed10.
inline constexpr uint64_t kNumberAnswerBytes = 10;

template <class Request>
int CallForText(ServiceProxy* proxy, const wchar_t* tag, std::initializer_list<Param> params,
                Request& request, std::wstring& out, TextCount count, Resend resend) {
    RemoteCall call(proxy, tag, params);
    if (const int r = call.CheckContext(); r < 0) return r;
    call.trace.resultText = &out;
    typename kvr::soapc::OperationOf<Request>::Response response;
    // A failed series returns FailureResult, so -14 can only come back when resend is UntilSent.
    if (!call.Run(request, response, resend)) return call.FailureResult();
    wchar_t** answer = ResultAs<wchar_t*>(response);
    // out is written only after this check, so on any failure it keeps the caller's value.
    if (answer == nullptr || *answer == nullptr) return kCallFailed;
    out = *answer;
    if (count == TextCount::PerChar) {
        AddDownloadedText(out);
    } else {
        AddDownloadedBytes(kNumberAnswerBytes);
    }
    return kCallSucceeded;
}

template <class Request>
int CallForNumber(ServiceProxy* proxy, const wchar_t* tag, std::initializer_list<Param> params,
                  Request& request, Resend resend) {
    // Declared before call so that it outlives the RemoteCall and its trace, which holds a pointer
    // to it.
    int number = 0;
    RemoteCall call(proxy, tag, params);
    if (const int r = call.CheckContext(); r < 0) return r;
    call.trace.resultInt = &number;
    typename kvr::soapc::OperationOf<Request>::Response response;
    if (!call.Run(request, response, resend)) return call.FailureResult();
    number = *ResultAs<int>(response);
    AddDownloadedBytes(kNumberAnswerBytes);
    return number;
}

}  // namespace remote
