#include "protocol/soap_client.h"

#include <string>

#include "protocol/operation_table.h"
#include "protocol/operation_wrappers.h"
#include "protocol/soap_envelope.h"

namespace kvr::soapc {
namespace {

// The one call sequence of every stub; the request is written through the operation's wrapper.
template <class Request, class Wrapper>
int Call(soap* ctx, const char* endpoint, Request* request, typename OperationOf<Request>::Response* response,
         int (*writeWrapper)(soap*, const Wrapper*)) {
    constexpr int k = OperationOf<Request>::index;
    const Wrapper wrapper{request};
    ctx->encodingStyle = nullptr;
    soap_begin(ctx);
    soap_set_version(ctx, 2);
    if (!soap_reference(ctx, request, soapt::RequestType(k))) request->soap_serialize(ctx);
    if (soap_begin_count(ctx)) return ctx->error;
    if (ctx->mode & SOAP_IO_LENGTH) {
        if (soap_envelope_begin_out(ctx) || soap_putheader(ctx) || soap_body_begin_out(ctx) ||
            writeWrapper(ctx, &wrapper) || soap_body_end_out(ctx) || soap_envelope_end_out(ctx))
            return ctx->error;
    }
    if (soap_end_count(ctx)) return ctx->error;
    const std::string action = SoapAction(k);
    if (soap_connect(ctx, endpoint != nullptr ? endpoint : kDefaultEndpoint, action.c_str()) ||
        soap_envelope_begin_out(ctx) || soap_putheader(ctx) || soap_body_begin_out(ctx) ||
        writeWrapper(ctx, &wrapper) || soap_body_end_out(ctx) || soap_envelope_end_out(ctx) ||
        soap_end_send(ctx))
        return soap_closesock(ctx);
    if (response == nullptr) return soap_closesock(ctx);
    response->soap_default(ctx);
    if (soap_begin_recv(ctx) || EnvelopeBeginIn(ctx) || soap_recv_header(ctx) || soap_body_begin_in(ctx)) {
        // The runtime reports a success answer that ends before its first element as the HTTP
        // status. Only one whose input ran out before the length it announced was closed early;
        // a whole one (an error page, an empty body) keeps its status.
        if (ctx->error >= 200 && ctx->error < 300 && ctx->length > 0 && ctx->buflen == 0)
            ctx->error = SOAP_EOF;
        return soap_closesock(ctx);
    }
    response->soap_get(ctx, kOperations[k].responseTag.c_str(), nullptr);
    if (ctx->error) {
        if (ctx->error == SOAP_TAG_MISMATCH && ctx->level == 2) ReceiveFault(ctx);
        return soap_closesock(ctx);
    }
    if (soap_body_end_in(ctx) || soap_envelope_end_in(ctx) || soap_end_recv(ctx)) return soap_closesock(ctx);
    return soap_closesock(ctx);
}

}  // namespace
}  // namespace kvr::soapc

#define KVR_DEFINE_STUB(k, op, called, fields, result)                                                    \
    KVR_STUB_IF_##called(int soap_call___ns1__##op(struct soap* soap, const char* endpoint,               \
                                                   _ns1__##op* request, _ns1__##op##Response* response) { \
        return kvr::soapc::Call(soap, endpoint, request, response, soap_out___ns3__##op);                 \
    })

KVR_OPERATION_CATALOGUE(KVR_DEFINE_STUB)
#undef KVR_DEFINE_STUB
