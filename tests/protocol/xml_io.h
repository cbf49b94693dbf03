// Writes protocol objects to XML text and reads them back from text, without a network, for the
// protocol tests.
#pragma once

#include <sstream>
#include <string>

#include "protocol/operation_table.h"
#include "protocol/soap_compat.h"

namespace kvr::test {

// A fresh context with the service's namespace table, cleaned up and freed at the end.
class Context {
  public:
    // Narrow texts (fault reasons) are kept as UTF-8.
    Context() : ctx_(soap_new1(SOAP_C_UTFSTRING)) {}
    ~Context() {
        soap_destroy(ctx_);
        soap_end(ctx_);
        soap_free(ctx_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    soap* get() const { return ctx_; }
    operator soap*() const { return ctx_; }

  private:
    soap* ctx_;
};

// The object's element as written under tag, without the XML declaration and namespaces.
template <class T>
std::string WriteXml(soap* ctx, const T& object, const char* tag) {
    std::ostringstream out;
    ctx->os = &out;
    ctx->encodingStyle = nullptr;
    object.soap_serialize(ctx);
    soap_begin_send(ctx);
    ctx->ns = 2;  // namespaces declared already: none written on the element
    object.soap_out(ctx, tag, -1, "");
    soap_end_send(ctx);
    ctx->os = nullptr;
    std::string text = out.str();
    const size_t start = text.find('<', text.find("?>") == std::string::npos ? 0 : text.find("?>"));
    return text.substr(start);
}

// Wraps element text in a SOAP 1.2 envelope's body, as it stands in an answer.
inline std::string Bound(const std::string& element) {
    return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:ns1=\"" +
           std::string(soapc::kTargetNamespace) + "\"><SOAP-ENV:Body>" + element +
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Reads the first element of the body of Bound(text) with the object's soap_get, then the end of
// the body and envelope; returns the error code.
template <class T>
int ReadXml(soap* ctx, const std::string& element, T& object, const char* tag) {
    std::istringstream in(Bound(element));
    ctx->is = &in;
    object.soap_default(ctx);
    int error = soap_begin_recv(ctx) || soap_envelope_begin_in(ctx) || soap_recv_header(ctx) ||
                        soap_body_begin_in(ctx)
                    ? ctx->error
                    : SOAP_OK;
    if (!error) {
        object.soap_get(ctx, tag, nullptr);
        error = ctx->error;
    }
    if (!error && (soap_body_end_in(ctx) || soap_envelope_end_in(ctx) || soap_end_recv(ctx)))
        error = ctx->error;
    ctx->is = nullptr;
    return error;
}

}  // namespace kvr::test
