// The stand-in's wire codec on the protocol library's server side: the gSOAP runtime reads the HTTP
// request and its envelope from memory, the handler of the operation turns the request object into a
// ServiceRequest and fills the response object (or the fault) from the service's answer.
#include <sstream>

#include "platform/text/text_codec.h"
#include "protocol/soap_server.h"
#include "standin/service/http_exchange.h"
#include "standin/service/wire_codec.h"

namespace kvr::standin {
namespace {

using soapc::kOperations;

// Per exchange, reached through the context's user pointer.
struct CallState {
    const CallHandler* handler = nullptr;
    std::string operation;
    bool called = false;
    CallOutcome outcome;
};

// Copies the request object's fields into a ServiceRequest, named without their "ns1:" prefix.
struct ToRequest {
    ServiceRequest& request;
    static std::string Name(const char* tag) { return std::string(tag).substr(4); }
    void operator()(const char* tag, wchar_t* const& value) const {
        if (value != nullptr) request.texts[Name(tag)] = WideToUtf8(value);
    }
    void operator()(const char* tag, const int& value) const { request.numbers[Name(tag)] = value; }
    void operator()(const char* tag, const LONG64& value) const { request.numbers[Name(tag)] = value; }
    void operator()(const char* tag, const std::wstring& value) const {
        request.texts[Name(tag)] = WideToUtf8(value);
    }
    template <class Other>
    void operator()(const char*, const Other&) const {}
};

// Puts the answer into the response's result field, whatever the answer's kind, so that a test may script
// any value for any operation.
struct FromAnswer {
    soap* ctx;
    const ServiceAnswer& answer;
    std::string Text() const {
        return answer.kind == ServiceAnswer::Kind::Number ? std::to_string(answer.number) : answer.text;
    }
    void operator()(const char*, wchar_t*& value) const { value = soapc::DupWide(ctx, Utf8ToWide(Text())); }
    void operator()(const char*, int& value) const { value = static_cast<int>(answer.number); }
    void operator()(const char*, ns1__ArrayOfString*& value) const {
        std::vector<std::wstring> items;
        for (const auto& text : answer.texts) items.push_back(Utf8ToWide(text));
        value = soapc::NewArrayOfString(ctx, items);
    }
    void operator()(const char*, ns1__ArrayOfInt*& value) const {
        value = soapc::NewArrayOfInt(ctx, answer.numbers);
    }
    void operator()(const char*, xsd__base64Binary*& value) const {
        value = soapc::NewBase64Binary(ctx, answer.text);
    }
    template <class Other>
    void operator()(const char*, Other&) const {}
};

int AnswerFault(soap* ctx, const ServiceAnswer& answer) {
    const char* reason = answer.text.c_str();
    switch (answer.fault) {
        case FaultCode::Sender:
            return soapc::SenderFault(ctx, reason);
        case FaultCode::Receiver:
            return soapc::ReceiverFault(ctx, reason);
        case FaultCode::MustUnderstand:
            return soapc::FaultWithCode(ctx, "SOAP-ENV:MustUnderstand", reason);
        case FaultCode::VersionMismatch:
            return soapc::FaultWithCode(ctx, "SOAP-ENV:VersionMismatch", reason);
        case FaultCode::Other:
            return soapc::FaultWithCode(ctx, "SOAP-ENV:DataEncodingUnknown", reason);
    }
    return soapc::ReceiverFault(ctx, reason);
}

template <class Request>
int HandleCall(soap* ctx, const Request& request, typename soapc::OperationOf<Request>::Response& response) {
    auto* state = static_cast<CallState*>(ctx->user);
    ServiceRequest serviceRequest;
    serviceRequest.operation = kOperations[soapc::OperationOf<Request>::index].name.c_str();
    state->operation = serviceRequest.operation;
    Request::VisitFields(request, ToRequest{serviceRequest});
    state->outcome = (*state->handler)(serviceRequest);
    state->called = true;
    const ServiceAnswer& answer = state->outcome.answer;
    // Other outcomes replace the written answer afterwards.
    if (state->outcome.kind != CallOutcome::Kind::Answer) return SOAP_OK;
    if (answer.kind == ServiceAnswer::Kind::Fault) return AnswerFault(ctx, answer);
    std::remove_reference_t<decltype(response)>::VisitFields(response, FromAnswer{ctx, answer});
    return SOAP_OK;
}

std::string Envelope(const char* envelopeNamespace, const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") +
           envelopeNamespace + "\" xmlns:ns1=\"" + soapc::kTargetNamespace + "\"><SOAP-ENV:Body>" + body +
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

// The odd envelopes tests script, each as the body of an HTTP 200 answer.
std::string ScriptedEnvelope(ScriptKind kind, const std::string& operation) {
    static const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
    static const char* const kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
    const std::string response = "ns1:" + operation + "Response";
    const std::string result = "ns1:" + operation + "Result";
    std::string body;
    switch (kind) {
        case ScriptKind::Soap11Envelope:
            body =
                Envelope(kSoap11, "<" + response + "><" + result + ">1</" + result + "></" + response + ">");
            break;
        case ScriptKind::WrongElement:
            body = Envelope(
                kSoap12, "<ns1:UnexpectedElement><" + result + ">1</" + result + "></ns1:UnexpectedElement>");
            break;
        case ScriptKind::MissingResult:
            body = Envelope(kSoap12, "<" + response + "/>");
            break;
        default:
            body = Envelope(kSoap12, "<" + response + "><" + result + "/></" + response + ">");
            break;
    }
    return HttpResponse(200, "application/soap+xml; charset=utf-8", body);
}

class SoapCodec : public WireCodec {
  public:
    SoapCodec() {
#define KVR_STANDIN_REGISTER(k, op, called, fields, result) \
    if constexpr (called) service_.On<_ns1__##op>(HandleCall<_ns1__##op>);
        KVR_OPERATION_CATALOGUE(KVR_STANDIN_REGISTER)
#undef KVR_STANDIN_REGISTER
    }

    std::string Exchange(const std::string& httpRequest, const CallHandler& handler) override {
        std::istringstream in(httpRequest);
        std::ostringstream out;
        CallState state;
        state.handler = &handler;
        soap* ctx = soap_new();
        ctx->is = &in;
        ctx->os = &out;
        ctx->user = &state;
        service_.Serve(ctx);
        std::string answer = out.str();
        // A request the runtime could not even begin to read is answered here, so that no caller waits.
        if (answer.empty() && !state.called) answer = UnreadableRequestFault();
        soap_destroy(ctx);
        soap_end(ctx);
        soap_free(ctx);
        if (!state.called) return answer;
        switch (state.outcome.kind) {
            case CallOutcome::Kind::Answer:
                return answer;
            case CallOutcome::Kind::Envelope:
                return ScriptedEnvelope(state.outcome.envelope, state.operation);
            case CallOutcome::Kind::Raw:
                return state.outcome.raw;
            case CallOutcome::Kind::Drop:
                return {};
        }
        return {};
    }

  private:
    static std::string UnreadableRequestFault() {
        std::ostringstream out;
        soap* ctx = soap_new();
        ctx->os = &out;
        soap_set_version(ctx, 2);
        soapc::SenderFault(ctx, "the request is no SOAP 1.2 request of the service");
        soap_send_fault(ctx);
        soap_destroy(ctx);
        soap_end(ctx);
        soap_free(ctx);
        return out.str();
    }

    soapc::SoapService service_;
};

}  // namespace

std::unique_ptr<WireCodec> MakeSoapCodec() {
    return std::make_unique<SoapCodec>();
}

}  // namespace kvr::standin
