#include "protocol/soap_server.h"

#include <cstring>

#include "protocol/soap_envelope.h"
#include "protocol/soap_pointer.h"

namespace kvr::soapc {

namespace {

// Writes the response envelope, counting its length first so that the answer carries a
// Content-Length.
template <class Response>
int WriteResponse(soap* ctx, const Response& response, const char* tag) {
    ctx->encodingStyle = nullptr;
    ctx->header = nullptr;
    soap_serializeheader(ctx);
    response.soap_serialize(ctx);
    if (soap_begin_count(ctx)) return ctx->error;
    if (ctx->mode & SOAP_IO_LENGTH) {
        if (soap_envelope_begin_out(ctx) || soap_putheader(ctx) || soap_body_begin_out(ctx) ||
            response.soap_put(ctx, tag, "") || soap_body_end_out(ctx) || soap_envelope_end_out(ctx))
            return ctx->error;
    }
    if (soap_end_count(ctx) || soap_response(ctx, SOAP_OK) || soap_envelope_begin_out(ctx) ||
        soap_putheader(ctx) || soap_body_begin_out(ctx) || response.soap_put(ctx, tag, "") ||
        soap_body_end_out(ctx) || soap_envelope_end_out(ctx) || soap_end_send(ctx))
        return ctx->error;
    return SOAP_OK;
}

// Answers with the fault the context holds (or one made from its error code).
int AnswerFault(soap* ctx) {
    ctx->header = nullptr;
    return soap_send_fault(ctx);
}

}  // namespace

template <class Request>
int SoapService::ServeOperation(soap* ctx) const {
    using Response = typename OperationOf<Request>::Response;
    constexpr int k = OperationOf<Request>::index;
    Request request;
    request.soap_default(ctx);
    Response response;
    response.soap_default(ctx);
    if (request.soap_get(ctx, kOperations[k].requestTag.c_str(), nullptr) == nullptr ||
        soap_body_end_in(ctx) || soap_envelope_end_in(ctx) || soap_end_recv(ctx))
        return AnswerFault(ctx);
    int status = observer_ ? observer_(ctx, k) : SOAP_OK;
    if (status == SOAP_OK) {
        status = handlers_[k] ? handlers_[k](ctx, &request, &response)
                              : ReceiverFault(ctx, "the service does not offer this operation");
    }
    if (status != SOAP_OK) {
        ctx->error = status;
        return AnswerFault(ctx);
    }
    return WriteResponse(ctx, response, kOperations[k].responseTag.c_str());
}

int SoapService::Serve(soap* ctx) const {
    ctx->encodingStyle = nullptr;
    if (soap_begin_serve(ctx)) return ctx->error;
    if (soap_peek_element(ctx)) return AnswerFault(ctx);
    int found = -1;
    for (int k = 0; k < soapt::kOperationCount && found < 0; ++k)
        if (!soap_match_tag(ctx, ctx->tag, kOperations[k].requestTag.c_str())) found = k;
    switch (found) {
#define KVR_SERVE_CASES(k, op, called, fields, result) \
    case k:                                            \
        return ServeOperation<_ns1__##op>(ctx);
        KVR_OPERATION_CATALOGUE(KVR_SERVE_CASES)
#undef KVR_SERVE_CASES
        default:
            SenderFault(ctx, "the body names no operation of the service");
            return AnswerFault(ctx);
    }
}

int FaultWithCode(soap* ctx, const char* code, const char* text) {
    const char** codeCell = soap_faultcode(ctx);
    const char** textCell = soap_faultstring(ctx);
    if (codeCell != nullptr) *codeCell = soap_strdup(ctx, code);
    if (textCell != nullptr) *textCell = soap_strdup(ctx, text);
    return ctx->error = SOAP_FAULT;
}

int SenderFault(soap* ctx, const char* text) {
    return soap_sender_fault(ctx, text, nullptr);
}

int ReceiverFault(soap* ctx, const char* text) {
    return soap_receiver_fault(ctx, text, nullptr);
}

wchar_t* DupWide(soap* ctx, std::wstring_view text) {
    auto* out = static_cast<wchar_t*>(soap_malloc(ctx, (text.size() + 1) * sizeof(wchar_t)));
    if (out == nullptr) return nullptr;
    std::wmemcpy(out, text.data(), text.size());
    out[text.size()] = L'\0';
    return out;
}

ns1__ArrayOfString* NewArrayOfString(soap* ctx, const std::vector<std::wstring>& items) {
    ns1__ArrayOfString* array = soap_instantiate_ns1__ArrayOfString(ctx, -1, nullptr, nullptr, nullptr);
    if (array == nullptr) return nullptr;
    array->soap_default(ctx);
    if (items.empty()) return array;
    array->string =
        soap_instantiate_std__wstring(ctx, static_cast<int>(items.size()), nullptr, nullptr, nullptr);
    if (array->string == nullptr) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) array->string[i] = items[i];
    array->__sizestring = static_cast<int>(items.size());
    return array;
}

ns1__ArrayOfInt* NewArrayOfInt(soap* ctx, const std::vector<int>& items) {
    ns1__ArrayOfInt* array = soap_instantiate_ns1__ArrayOfInt(ctx, -1, nullptr, nullptr, nullptr);
    if (array == nullptr) return nullptr;
    array->soap_default(ctx);
    if (items.empty()) return array;
    array->int_ = static_cast<int*>(soap_malloc(ctx, items.size() * sizeof(int)));
    if (array->int_ == nullptr) return nullptr;
    std::memcpy(array->int_, items.data(), items.size() * sizeof(int));
    array->__sizeint = static_cast<int>(items.size());
    return array;
}

xsd__base64Binary* NewBase64Binary(soap* ctx, std::string_view bytes) {
    xsd__base64Binary* block = soap_instantiate_xsd__base64Binary(ctx, -1, nullptr, nullptr, nullptr);
    if (block == nullptr) return nullptr;
    block->soap_default(ctx);
    block->__ptr = static_cast<unsigned char*>(soap_malloc(ctx, bytes.size() + 1));
    if (block->__ptr == nullptr) return nullptr;
    std::memcpy(block->__ptr, bytes.data(), bytes.size());
    block->__size = static_cast<int>(bytes.size());
    return block;
}

}  // namespace kvr::soapc
