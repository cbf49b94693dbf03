// The SOAP side of the stand-in service: reads a request envelope into a ServiceRequest and writes the
// SOAP 1.2 envelope of an answer or a fault. The real codec is built on the protocol library's message
// classes.
#pragma once

#include <memory>
#include <string>

#include "standin/service/service_message.h"
#include "standin/service/test_control.h"

namespace kvr::standin {

class WireCodec {
public:
    virtual ~WireCodec() = default;
    // False with a reason when the body is no request the service can read. request.operation is set
    // whenever the first element of the Body could be named, even when its content is unreadable.
    virtual bool ReadRequest(const std::string& body, ServiceRequest& request, std::string& reason) = 0;
    // The XML of the operation's response envelope holding the answer, or of a fault envelope.
    virtual std::string WriteAnswer(const std::string& operation, const ServiceAnswer& answer) = 0;
    // The odd envelopes tests script: kinds Soap11Envelope, WrongElement, MissingResult and EmptyResult.
    virtual std::string WriteScripted(ScriptKind kind, const std::string& operation) = 0;
};

// The codec on the protocol library's message classes and the gSOAP runtime.
std::unique_ptr<WireCodec> MakeSoapCodec();

}  // namespace kvr::standin
