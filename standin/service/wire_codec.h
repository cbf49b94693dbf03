// The SOAP side of the stand-in service: turns one HTTP request as received into the bytes of its
// answer, asking the service what to answer once the request has been read. The real codec is built on
// the protocol library's server side; tests of the HTTP plumbing substitute a plain one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "standin/service/service_message.h"
#include "standin/service/test_control.h"

namespace kvr::standin {

// What the service decided for a call whose request was read.
struct CallOutcome {
    enum class Kind {
        Answer,    // the answer (or its fault) as the operation's response
        Envelope,  // an odd envelope a test scripted (ScriptKind Soap11Envelope to EmptyResult)
        Raw,       // these bytes as they are (a scripted HTTP error or an early close)
        Drop,      // close without answering
    };
    Kind kind = Kind::Answer;
    ServiceAnswer answer;
    ScriptKind envelope = ScriptKind::Value;
    std::string raw;
};

using CallHandler = std::function<CallOutcome(const ServiceRequest& request)>;

class WireCodec {
  public:
    virtual ~WireCodec() = default;
    // httpRequest is the whole request (header and body). handler runs once the request was read; a
    // request that cannot be read is answered with a fault without it. Returns the bytes to send back
    // (a complete HTTP answer), or nothing to close the connection at once.
    virtual std::string Exchange(const std::string& httpRequest, const CallHandler& handler) = 0;
};

// The codec on the protocol library's message classes and server side, and the gSOAP runtime.
std::unique_ptr<WireCodec> MakeSoapCodec();

}  // namespace kvr::standin
