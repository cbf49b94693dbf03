// The server side of the protocol for the stand-in service: reads one SOAP 1.2 request from an
// accepted connection, hands the request object of the operation found in the catalogue to the
// handler registered for it, and answers with the response envelope (HTTP 200) or a SOAP fault.
//
// Use:
//   kvr::soapc::SoapService service;
//   service.On<_ns1__GetPoint>([](soap* ctx, const _ns1__GetPoint& req, _ns1__GetPointResponse& resp) {
//       if (req.name == nullptr) return kvr::soapc::SenderFault(ctx, "name missing");
//       resp.GetPointResult = 42;
//       return SOAP_OK;
//   });
//   ... soap_accept(ctx) ...; service.Serve(ctx); soap_destroy(ctx); soap_end(ctx);
//
// Handlers run on the thread that calls Serve, with the request's strings owned by the context;
// whatever they put into the response must live in the context too (DupWide and the New*
// helpers below), since the response is written after the handler returns. A handler returns
// SOAP_OK to answer with the response, or the result of one of the fault helpers (any other
// nonzero code becomes a fault of the runtime's own wording). Operations without a handler are
// answered with a Receiver fault; elements that name no operation with a Sender fault. Make the
// contexts with SOAP_C_UTFSTRING so that fault texts given in UTF-8 reach the wire unchanged.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "protocol/message_classes.h"
#include "protocol/operation_table.h"

namespace kvr::soapc {

class SoapService {
  public:
    template <class Request>
    using Handler = std::function<int(soap* ctx, const Request& request,
                                      typename OperationOf<Request>::Response& response)>;

    // Registers (or replaces) the handler of the operation whose request class is Request.
    template <class Request>
    void On(Handler<Request> handler) {
        handlers_[OperationOf<Request>::index] = [handler = std::move(handler)](
                                                     soap* ctx, const void* request, void* response) {
            return handler(ctx, *static_cast<const Request*>(request),
                           *static_cast<typename OperationOf<Request>::Response*>(response));
        };
    }

    // Called with the operation's number once its request has been read, before the handler; a
    // nonzero result is answered like a handler's (tests script faults and captures with it).
    void SetRequestObserver(std::function<int(soap* ctx, int operation)> observer) {
        observer_ = std::move(observer);
    }

    // Serves one request on ctx, whose connection soap_accept has accepted. Returns SOAP_OK when
    // the response was written; otherwise the code of the fault that was answered, or the
    // runtime's error code when the request could not be read or the answer not sent.
    int Serve(soap* ctx) const;

  private:
    using ErasedHandler = std::function<int(soap*, const void*, void*)>;

    // Reads the request of the operation with request class Request, runs its handler and
    // writes the answer.
    template <class Request>
    int ServeOperation(soap* ctx) const;

    std::array<ErasedHandler, soapt::kOperationCount> handlers_;
    std::function<int(soap*, int)> observer_;
};

// Fault helpers for handlers: set the fault's code and reason text and return SOAP_FAULT.
int SenderFault(soap* ctx, const char* text);
int ReceiverFault(soap* ctx, const char* text);
// Any fault code given as a qualified name, such as "SOAP-ENV:MustUnderstand".
int FaultWithCode(soap* ctx, const char* code, const char* text);

// Values in context memory for responses.
wchar_t* DupWide(soap* ctx, std::wstring_view text);
ns1__ArrayOfString* NewArrayOfString(soap* ctx, const std::vector<std::wstring>& items);
ns1__ArrayOfInt* NewArrayOfInt(soap* ctx, const std::vector<int>& items);
xsd__base64Binary* NewBase64Binary(soap* ctx, std::string_view bytes);

}  // namespace kvr::soapc
