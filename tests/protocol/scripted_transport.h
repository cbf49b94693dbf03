// A scripted transport for the protocol tests: the context's send and receive callbacks write
// the request into a string and read the answer from one, so that a call needs no network.
#pragma once

#include <string>

#include <stdsoap2.h>

namespace kvr::test {

class ScriptedTransport {
  public:
    // Installs the callbacks on ctx; the transport must outlive the calls made on ctx.
    explicit ScriptedTransport(soap* ctx);

    // The bytes the peer answers with, HTTP header included.
    void SetAnswer(std::string answer) {
        answer_ = std::move(answer);
        readPos_ = 0;
    }
    // An HTTP 200 answer around a SOAP body.
    void SetSoapAnswer(const std::string& envelope, int status = 200);

    ~ScriptedTransport();
    ScriptedTransport(const ScriptedTransport&) = delete;
    ScriptedTransport& operator=(const ScriptedTransport&) = delete;

    // Gives the context a live socket (one end of a local pair, never read or written) so that a
    // server answers over HTTP rather than as a CGI program, and finds its peer still there when
    // it sends a fault.
    void ActAsAcceptedConnection(soap* ctx);

    const std::string& Sent() const { return sent_; }
    // The request's HTTP header and body.
    std::string SentHeader() const;
    std::string SentBody() const;
    const std::string& OpenedEndpoint() const { return endpoint_; }
    void Clear() { sent_.clear(); }

    // A SOAP 1.2 envelope with the ns1 namespace of the service around the body's content.
    static std::string Envelope(const std::string& body, const std::string& header = "");

  private:
    static SOAP_SOCKET Open(soap* ctx, const char* endpoint, const char* host, int port);
    static int Send(soap* ctx, const char* data, size_t size);
    static size_t Receive(soap* ctx, char* buffer, size_t size);
    static int Close(soap* ctx);

    std::string answer_;
    size_t readPos_ = 0;
    std::string sent_;
    std::string endpoint_;
    int pair_[2] = {-1, -1};
};

}  // namespace kvr::test
