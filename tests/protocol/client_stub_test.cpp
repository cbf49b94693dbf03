#include <gtest/gtest.h>

#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "loopback_peer.h"
#include "message_fields.h"
#include "protocol/operation_table.h"
#include "protocol/soap_client.h"
#include "protocol/soap_envelope.h"
#include "protocol/string_array.h"
#include "scripted_transport.h"
#include "xml_io.h"

namespace kvr::test {
namespace {

using soapc::kOperations;

std::string PrintLogAnswer(int result) {
    return "<ns1:writePrintLogResponse><ns1:writePrintLogResult>" + std::to_string(result) +
           "</ns1:writePrintLogResult></ns1:writePrintLogResponse>";
}

TEST(ClientStubs, SendsTheRequestAsTheServiceExpects) {
    Context ctx;
    ScriptedTransport transport(ctx);
    transport.SetSoapAnswer(ScriptedTransport::Envelope(PrintLogAnswer(1)));
    _ns1__writePrintLog request;
    request.soap_default(ctx);
    request.printer = soapc::DupWide(ctx, L"打印机####驱动####USB001");
    request.tag = soapc::DupWide(ctx, L"");
    _ns1__writePrintLogResponse response;
    ASSERT_EQ(soap_call___ns1__writePrintLog(ctx, nullptr, &request, &response), SOAP_OK);
    EXPECT_EQ(response.writePrintLogResult, 1);

    EXPECT_EQ(transport.OpenedEndpoint(), soapc::kDefaultEndpoint);
    const std::string header = transport.SentHeader();
    EXPECT_EQ(header.rfind("POST /kelvaronWS/service.asmx HTTP/1.1\r\n", 0), 0u) << header;
    EXPECT_NE(header.find("Content-Type: application/soap+xml; charset=utf-8"), std::string::npos) << header;
    EXPECT_NE(header.find("SOAPAction: \"" + soapc::SoapAction(21) + "\""), std::string::npos) << header;
    const std::string body = transport.SentBody();
    EXPECT_NE(header.find("Content-Length: " + std::to_string(body.size())), std::string::npos) << header;

    const std::string expectedBody =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:ns3=\"http://127.0.0.1/kelvaronWS/ServiceSoap\" xmlns:ns1=\"http://127.0.0.1/kelvaronWS/\" "
        "xmlns:ns4=\"http://127.0.0.1/kelvaronWS/ServiceSoap12\"><SOAP-ENV:Body><ns1:writePrintLog>"
        "<ns1:ncopy>0</ns1:ncopy><ns1:npage>0</ns1:npage><ns1:tag/>"
        "<ns1:printer>打印机####驱动####USB001</ns1:printer></ns1:writePrintLog></SOAP-ENV:Body></"
        "SOAP-ENV:Envelope>\r\n";
    EXPECT_EQ(body, expectedBody);
}

TEST(ClientStubs, UsesTheEndpointGivenAndTheOperationsOwnAction) {
    Context ctx;
    ScriptedTransport transport(ctx);
    transport.SetSoapAnswer(ScriptedTransport::Envelope("<ns1:GetRulesResponse/>"));
    _ns1__GetRules request;
    request.soap_default(ctx);
    _ns1__GetRulesResponse response;
    ASSERT_EQ(soap_call___ns1__GetRules(ctx, "http://127.0.0.1:9/x/service.asmx", &request, &response),
              SOAP_OK);
    EXPECT_EQ(transport.OpenedEndpoint(), "http://127.0.0.1:9/x/service.asmx");
    EXPECT_NE(transport.SentHeader().find("SOAPAction: \"http://127.0.0.1/kelvaronWS/GetRules\""),
              std::string::npos);
    EXPECT_NE(transport.SentBody().find("<SOAP-ENV:Body><ns1:GetRules></ns1:GetRules></SOAP-ENV:Body>"),
              std::string::npos)
        << transport.SentBody();
    EXPECT_EQ(transport.SentBody().find("SOAP-ENV:Header"), std::string::npos);
    EXPECT_EQ(response.GetRulesResult, nullptr) << "a missing result string arrives as null with status 0";
}

TEST(ClientStubs, WithoutAResponseObjectOnlySends) {
    Context ctx;
    ScriptedTransport transport(ctx);
    transport.SetAnswer("");
    _ns1__SaveLogInfo request;
    request.soap_default(ctx);
    EXPECT_EQ(soap_call___ns1__SaveLogInfo(ctx, nullptr, &request, nullptr), SOAP_OK);
    EXPECT_NE(transport.SentBody().find("<ns1:SaveLogInfo></ns1:SaveLogInfo>"), std::string::npos);
}

struct AnswerCase {
    const char* name;
    std::string answer;  // the whole HTTP answer
    int status;
};

std::string Http(const std::string& envelope, int status = 200, const char* type = "application/soap+xml") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
}

std::string Fault(const std::string& code) {
    return ScriptedTransport::Envelope("<soap:Fault><soap:Code><soap:Value>" + code +
                                       "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"zh\">原因"
                                       "</soap:Text></soap:Reason></soap:Fault>");
}

TEST(ClientStubs, ReturnsTheStatusOfEveryKindOfAnswer) {
    const std::string soap11 = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" +
                               PrintLogAnswer(1) + "</s:Body></s:Envelope>";
    const std::vector<AnswerCase> cases = {
        {"response", Http(ScriptedTransport::Envelope(PrintLogAnswer(3))), SOAP_OK},
        {"children in another order and a stranger",
         Http(ScriptedTransport::Envelope(
             "<ns1:writePrintLogResponse><ns1:x>1</ns1:x><ns1:writePrintLogResult>3"
             "</ns1:writePrintLogResult></ns1:writePrintLogResponse>")),
         SOAP_OK},
        {"receiver fault", Http(Fault("soap:Receiver"), 500), SOAP_SVR_FAULT},
        {"server fault", Http(Fault("soap:Server"), 500), SOAP_SVR_FAULT},
        {"sender fault", Http(Fault("soap:Sender"), 400), SOAP_CLI_FAULT},
        {"must-understand fault", Http(Fault("soap:MustUnderstand"), 500), SOAP_MUSTUNDERSTAND},
        {"version-mismatch fault", Http(Fault("soap:VersionMismatch"), 500), SOAP_VERSIONMISMATCH},
        {"other fault code", Http(Fault("ns1:Busy"), 500), SOAP_FAULT},
        {"fault with only SOAP 1.1 children",
         Http(ScriptedTransport::Envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>x"
                                          "</faultstring></soap:Fault>"),
              500),
         SOAP_SVR_FAULT},
        {"unreadable fault: two reason texts",
         Http(ScriptedTransport::Envelope(
                  "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
                  "<soap:Reason><soap:Text>a</soap:Text><soap:Text>b</soap:Text>"
                  "</soap:Reason></soap:Fault>"),
              500),
         SOAP_TAG_MISMATCH},
        {"a foreign first element", Http(ScriptedTransport::Envelope("<ns1:getContentResponse/>")),
         SOAP_TAG_MISMATCH},
        {"an unknown element after the response",
         Http(ScriptedTransport::Envelope(PrintLogAnswer(1) + "<ns1:Unknown/>")), SOAP_TAG_MISMATCH},
        {"a SOAP 1.1 envelope", Http(soap11), SOAP_VERSIONMISMATCH},
        {"an error page", Http("<html><body>Not Found</body></html>", 404, "text/html"), 404},
        {"a server error page", Http("<html>boom</html>", 500, "text/html"), 500},
        {"an error page sent as a success", Http("<html>Service busy</html>", 200, "text/html"), 200},
        {"an error page sent as accepted", Http("<html>queued</html>", 202, "text/html"), 202},
        {"a text page sent as a success", Http("Service Unavailable", 200, "text/plain"), 200},
        {"an empty success", Http("", 200), 200},
        {"an empty accepted", "HTTP/1.1 202 Accepted\r\nConnection: close\r\n\r\n", 202},
        {"a success cut off after its headers",
         "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: 4096\r\n\r\n", SOAP_EOF},
        {"an accepted answer cut off after its headers",
         "HTTP/1.1 202 Accepted\r\nContent-Type: application/soap+xml\r\nContent-Length: 4096\r\n\r\n",
         SOAP_EOF},
        {"letters in the int result",
         Http(ScriptedTransport::Envelope("<ns1:writePrintLogResponse><ns1:writePrintLogResult>x1"
                                          "</ns1:writePrintLogResult></ns1:writePrintLogResponse>")),
         SOAP_TYPE},
        {"a header child that must be understood",
         Http(ScriptedTransport::Envelope(
             PrintLogAnswer(1), "<soap:Header><ns1:h soap:mustUnderstand=\"true\"/></soap:Header>")),
         SOAP_MUSTUNDERSTAND},
        {"an ordinary header child",
         Http(ScriptedTransport::Envelope(PrintLogAnswer(1), "<soap:Header><ns1:h/></soap:Header>")),
         SOAP_OK},
        {"the connection closes early inside the body",
         [] {
             const std::string full = Http(ScriptedTransport::Envelope(PrintLogAnswer(1)));
             return full.substr(0, full.find("<ns1:writePrintLogResult>") + 3);
         }(),
         SOAP_EOF},
    };
    for (const AnswerCase& c : cases) {
        Context ctx;
        ScriptedTransport transport(ctx);
        transport.SetAnswer(c.answer);
        _ns1__writePrintLog request;
        request.soap_default(ctx);
        _ns1__writePrintLogResponse response;
        EXPECT_EQ(soap_call___ns1__writePrintLog(ctx, nullptr, &request, &response), c.status) << c.name;
        if (c.status != SOAP_OK && c.status != SOAP_TYPE &&
            std::string(c.name) != "an unknown element after the response") {
            EXPECT_EQ(response.writePrintLogResult, 0) << c.name;
        }
    }
}

TEST(ClientStubs, AFaultIsKeptInTheContextUntilTheCleanUp) {
    Context ctx;
    ScriptedTransport transport(ctx);
    transport.SetAnswer(
        Http(ScriptedTransport::Envelope(
                 "<soap:Fault><soap:Code><soap:Value>soap:Receiver</"
                 "soap:Value><soap:Subcode><soap:Value>ns1:A</soap:Value>"
                 "<soap:Subcode><soap:Value>ns1:B</soap:Value></soap:Subcode></soap:Subcode></soap:Code>"
                 "<soap:Reason><soap:Text>数据库忙</soap:Text></soap:Reason><soap:Detail><ns1:Whatever>1</"
                 "ns1:Whatever>"
                 "</soap:Detail></soap:Fault>"),
             500));
    _ns1__GetPoint request;
    request.soap_default(ctx);
    _ns1__GetPointResponse response;
    ASSERT_EQ(soap_call___ns1__GetPoint(ctx, nullptr, &request, &response), SOAP_SVR_FAULT);
    const SOAP_ENV__Fault* fault = ctx.get()->fault;
    ASSERT_NE(fault, nullptr);
    EXPECT_STREQ(fault->SOAP_ENV__Code->SOAP_ENV__Value, "SOAP-ENV:Receiver");
    ASSERT_NE(fault->SOAP_ENV__Code->SOAP_ENV__Subcode, nullptr);
    EXPECT_STREQ(fault->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Value, "ns1:A");
    ASSERT_NE(fault->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Subcode, nullptr);
    EXPECT_STREQ(soap_fault_string(ctx), "数据库忙");
    ASSERT_NE(fault->SOAP_ENV__Detail, nullptr);
    EXPECT_EQ(fault->SOAP_ENV__Detail->fault, nullptr);
    ASSERT_NE(fault->SOAP_ENV__Detail->__any, nullptr);
    EXPECT_NE(std::string(fault->SOAP_ENV__Detail->__any).find("Whatever"), std::string::npos);
    EXPECT_EQ(fault->faultcode, nullptr);
    soap_destroy(ctx);
    soap_end(ctx);
    EXPECT_EQ(ctx.get()->fault, nullptr);
}

TEST(ClientStubs, DeeplyNestedSubcodesMakeTheFaultUnreadable) {
    std::string code = "<soap:Value>ns1:x</soap:Value>";
    for (int i = 0; i < kMaxSubcodeDepth + 4; ++i)
        code = "<soap:Value>ns1:x</soap:Value><soap:Subcode>" + code + "</soap:Subcode>";
    Context ctx;
    ScriptedTransport transport(ctx);
    transport.SetAnswer(Http(
        ScriptedTransport::Envelope("<soap:Fault><soap:Code>" + code + "</soap:Code></soap:Fault>"), 500));
    _ns1__GetPoint request;
    request.soap_default(ctx);
    _ns1__GetPointResponse response;
    EXPECT_EQ(soap_call___ns1__GetPoint(ctx, nullptr, &request, &response), SOAP_TAG_MISMATCH);
}

// A GetPoint answer followed by further elements in its body, as read on one context twice, so
// that what one message spends does not carry over to the next.
int GetPointWithRest(soap* ctx, ScriptedTransport& transport, const std::string& rest) {
    transport.SetAnswer(Http(ScriptedTransport::Envelope(
        "<ns1:GetPointResponse><ns1:GetPointResult>5</ns1:GetPointResult></ns1:GetPointResponse>" + rest)));
    _ns1__GetPoint request;
    request.soap_default(ctx);
    _ns1__GetPointResponse response;
    const int status = soap_call___ns1__GetPoint(ctx, nullptr, &request, &response);
    soap_destroy(ctx);
    soap_end(ctx);
    return status;
}

constexpr char kEncodingNamespace[] = "http://www.w3.org/2003/05/soap-encoding";

std::string StringArrays(int count, const std::string& size) {
    std::string arrays;
    for (int i = 0; i < count; ++i)
        arrays += "<a xmlns:enc=\"" + std::string(kEncodingNamespace) +
                  "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" enc:itemType=\"xsd:string\" "
                  "enc:arraySize=\"" +
                  size + "\"></a>";
    return arrays;
}

TEST(ClientStubs, StringArraysAfterTheResponseAreBoundedPerMessage) {
    Context ctx;
    ScriptedTransport transport(ctx);
    // Announced millions in a few hundred bytes: refused, not allocated.
    EXPECT_EQ(GetPointWithRest(ctx, transport, StringArrays(3, "1000 1000")), SOAP_OCCURS);
    const std::string half = std::to_string(kMaxStringArrayItemsPerMessage / 2);
    EXPECT_EQ(GetPointWithRest(ctx, transport, StringArrays(2, half)), SOAP_OK);
    EXPECT_EQ(GetPointWithRest(ctx, transport, StringArrays(3, half)), SOAP_OCCURS)
        << "the bound is for all arrays of a message together";
    EXPECT_EQ(GetPointWithRest(ctx, transport, StringArrays(2, half)), SOAP_OK)
        << "and starts again with the next";
}

// Runs the call on a thread with a 1 MB stack, as small as a worker's may be.
int OnSmallStack(const std::function<int()>& call) {
    struct Job {
        const std::function<int()>* call;
        int status = 0;
    } job{&call};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    pthread_t thread;
    const auto run = [](void* arg) -> void* {
        auto* j = static_cast<Job*>(arg);
        j->status = (*j->call)();
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return job.status;
}

TEST(ClientStubs, DeepNestingInAnAnswerIsRefusedNotFollowed) {
    // Unknown children that carry ids are read through the registry, which hands their own
    // unknown children back to the skip routine: one round per level.
    std::string withIds;
    std::string plain;
    const int levels = 10000;
    for (int i = 0; i < levels; ++i) {
        withIds += "<ns1:CheckLoginResponse enc:id=\"i" + std::to_string(i) + "\">";
        plain += "<ns1:x>";
    }
    for (int i = 0; i < levels; ++i) {
        withIds += "</ns1:CheckLoginResponse>";
        plain += "</ns1:x>";
    }
    const auto answer = [](const std::string& inner) {
        return Http(ScriptedTransport::Envelope(
            "<ns1:GetPointResponse xmlns:enc=\"" + std::string(kEncodingNamespace) + "\">" + inner +
            "<ns1:GetPointResult>5</ns1:GetPointResult></ns1:GetPointResponse>"));
    };
    for (const auto& [name, inner, status] :
         {std::tuple{"with ids", withIds, SOAP_LEVEL}, std::tuple{"without ids", plain, SOAP_OK}}) {
        const std::string& body = inner;
        const int result = OnSmallStack([&] {
            Context ctx;
            ScriptedTransport transport(ctx);
            transport.SetAnswer(answer(body));
            _ns1__GetPoint request;
            request.soap_default(ctx);
            _ns1__GetPointResponse response;
            return soap_call___ns1__GetPoint(ctx, nullptr, &request, &response);
        });
        EXPECT_EQ(result, status) << name;
    }
}

int UnusedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(ClientStubs, ARefusedConnectionIsATcpError) {
    Context ctx;
    ctx.get()->connect_timeout = 5;
    _ns1__GetPoint request;
    request.soap_default(ctx);
    _ns1__GetPointResponse response;
    const std::string endpoint =
        "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/kelvaronWS/service.asmx";
    EXPECT_EQ(soap_call___ns1__GetPoint(ctx, endpoint.c_str(), &request, &response), SOAP_TCP_ERROR);
}

// ---- against a peer on the loopback interface ----

// Registers, for every called operation, a handler that checks the request the stub sent and
// answers with a filled response; the stub's result must read back equal.
struct EchoCheck {
    std::vector<std::string> failures;
};

template <class Request>
void RegisterEcho(soapc::SoapService& service, EchoCheck& check) {
    using Response = typename soapc::OperationOf<Request>::Response;
    service.On<Request>([&check](soap* ctx, const Request& request, Response& response) {
        Context scratch;
        Request expected;
        expected.soap_default(scratch);
        FillFields fill{scratch, soapc::OperationOf<Request>::index};
        Request::VisitFields(expected, fill);
        if (Describe(request) != Describe(expected))
            check.failures.push_back("request arrived as " + Describe(request));
        FillFields answer{ctx, soapc::OperationOf<Request>::index + 1000};
        Response::VisitFields(response, answer);
        return SOAP_OK;
    });
}

template <class Request>
void CallEcho(const std::string& endpoint, EchoCheck& check,
              int (*stub)(soap*, const char*, Request*, typename soapc::OperationOf<Request>::Response*)) {
    using Response = typename soapc::OperationOf<Request>::Response;
    constexpr int k = soapc::OperationOf<Request>::index;
    Context ctx;
    Request request;
    request.soap_default(ctx);
    FillFields fill{ctx, k};
    Request::VisitFields(request, fill);
    Response response;
    const int status = stub(ctx, endpoint.c_str(), &request, &response);
    Context scratch;
    Response expected;
    expected.soap_default(scratch);
    FillFields answer{scratch, k + 1000};
    Response::VisitFields(expected, answer);
    if (status != SOAP_OK || Describe(response) != Describe(expected))
        check.failures.push_back(std::string(kOperations[k].name.c_str()) + ": status " +
                                 std::to_string(status) + ", " + Describe(response));
}

TEST(ClientStubs, EveryStubRoundTripsThroughALoopbackPeer) {
    soapc::SoapService service;
    EchoCheck check;
#define KVR_REGISTER_ECHO(k, op, called, fields, result) \
    KVR_STUB_IF_##called(RegisterEcho<_ns1__##op>(service, check);)
    KVR_OPERATION_CATALOGUE(KVR_REGISTER_ECHO)
#undef KVR_REGISTER_ECHO
    LoopbackPeer peer(service);
    ASSERT_TRUE(peer.Started());
    int stubs = 0;
#define KVR_CALL_ECHO(k, op, called, fields, result) \
    KVR_STUB_IF_##called(CallEcho<_ns1__##op>(peer.Endpoint(), check, soap_call___ns1__##op); ++stubs;)
    KVR_OPERATION_CATALOGUE(KVR_CALL_ECHO)
#undef KVR_CALL_ECHO
    EXPECT_EQ(stubs, 39);
    for (const std::string& f : check.failures) ADD_FAILURE() << f;
}

TEST(ClientStubs, ThePeersFaultsReachTheCaller) {
    soapc::SoapService service;
    service.On<_ns1__CheckLogin>([](soap* ctx, const _ns1__CheckLogin& request, _ns1__CheckLoginResponse&) {
        if (request.pw == nullptr) return soapc::SenderFault(ctx, "密码为空");
        return soapc::FaultWithCode(ctx, "SOAP-ENV:MustUnderstand", "x");
    });
    LoopbackPeer peer(service);
    ASSERT_TRUE(peer.Started());
    Context ctx;
    _ns1__CheckLogin request;
    request.soap_default(ctx);
    _ns1__CheckLoginResponse response;
    EXPECT_EQ(soap_call___ns1__CheckLogin(ctx, peer.Endpoint().c_str(), &request, &response), SOAP_CLI_FAULT);
    EXPECT_STREQ(soap_fault_string(ctx), "密码为空");
    soap_destroy(ctx);
    soap_end(ctx);
    request.soap_default(ctx);
    request.pw = soapc::DupWide(ctx, L"p");
    EXPECT_EQ(soap_call___ns1__CheckLogin(ctx, peer.Endpoint().c_str(), &request, &response),
              SOAP_MUSTUNDERSTAND);
    soap_destroy(ctx);
    soap_end(ctx);
    _ns1__GetRules rules;
    rules.soap_default(ctx);
    _ns1__GetRulesResponse rulesResponse;
    EXPECT_EQ(soap_call___ns1__GetRules(ctx, peer.Endpoint().c_str(), &rules, &rulesResponse), SOAP_SVR_FAULT)
        << "an operation without a handler is a receiver fault";
}

TEST(ClientStubs, AThousandCallsOnOneContextLeaveNothingBehind) {
    soapc::SoapService service;
    service.On<_ns1__GetTip>([](soap* ctx, const _ns1__GetTip& request, _ns1__GetTipResponse& response) {
        response.GetTipResult = soapc::NewArrayOfString(
            ctx, {request.name != nullptr ? std::wstring(request.name) : L"", L"提示"});
        return SOAP_OK;
    });
    LoopbackPeer peer(service);
    ASSERT_TRUE(peer.Started());
    Context ctx;
    int failures = 0;
    for (int i = 0; i < 1000; ++i) {
        _ns1__GetTip request;
        request.soap_default(ctx);
        request.name = soapc::DupWide(ctx, L"名" + std::to_wstring(i));
        _ns1__GetTipResponse response;
        const int status = soap_call___ns1__GetTip(ctx, peer.Endpoint().c_str(), &request, &response);
        if (status != SOAP_OK || response.GetTipResult == nullptr ||
            response.GetTipResult->__sizestring != 2 ||
            response.GetTipResult->string[0] != L"名" + std::to_wstring(i))
            ++failures;
        soap_destroy(ctx);
        soap_end(ctx);
    }
    EXPECT_EQ(failures, 0);
    // Leaks of any call would be reported by the sanitizer build at exit.
}

}  // namespace
}  // namespace kvr::test
