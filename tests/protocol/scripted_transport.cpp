#include "scripted_transport.h"

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include "protocol/operation_table.h"

namespace kvr::test {

namespace {
ScriptedTransport* Of(soap* ctx) {
    return static_cast<ScriptedTransport*>(ctx->user);
}
}  // namespace

ScriptedTransport::ScriptedTransport(soap* ctx) {
    ctx->user = this;
    ctx->fopen = Open;
    ctx->fsend = Send;
    ctx->frecv = Receive;
    ctx->fclose = Close;
}

ScriptedTransport::~ScriptedTransport() {
    for (int fd : pair_)
        if (fd >= 0) close(fd);
}

void ScriptedTransport::ActAsAcceptedConnection(soap* ctx) {
    if (pair_[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM, 0, pair_) != 0) return;
    ctx->socket = pair_[0];
}

void ScriptedTransport::SetSoapAnswer(const std::string& envelope, int status) {
    SetAnswer("HTTP/1.1 " + std::to_string(status) +
              " Answer\r\nContent-Type: application/soap+xml; charset=utf-8\r\n" +
              "Content-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" + envelope);
}

std::string ScriptedTransport::SentHeader() const {
    return sent_.substr(0, sent_.find("\r\n\r\n"));
}

std::string ScriptedTransport::SentBody() const {
    const size_t end = sent_.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : sent_.substr(end + 4);
}

std::string ScriptedTransport::Envelope(const std::string& body, const std::string& header) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ns1=\"" +
           soapc::kTargetNamespace + "\">" + header + "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

SOAP_SOCKET ScriptedTransport::Open(soap* ctx, const char* endpoint, const char*, int) {
    ScriptedTransport* self = Of(ctx);
    self->endpoint_ = endpoint != nullptr ? endpoint : "";
    // A descriptor of our own, so that whatever the runtime does to its socket touches no other.
    self->ActAsAcceptedConnection(ctx);
    return self->pair_[0];
}

int ScriptedTransport::Send(soap* ctx, const char* data, size_t size) {
    Of(ctx)->sent_.append(data, size);
    return SOAP_OK;
}

size_t ScriptedTransport::Receive(soap* ctx, char* buffer, size_t size) {
    ScriptedTransport* self = Of(ctx);
    const size_t n = std::min(size, self->answer_.size() - self->readPos_);
    std::memcpy(buffer, self->answer_.data() + self->readPos_, n);
    self->readPos_ += n;
    return n;
}

int ScriptedTransport::Close(soap* ctx) {
    ctx->socket = SOAP_INVALID_SOCKET;  // the pair, if any, is closed with the transport
    return SOAP_OK;
}

}  // namespace kvr::test
